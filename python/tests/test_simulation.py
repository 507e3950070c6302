"""tenace.simulate_contracts and tenace.simulate_leads: values that agree with the solver's, runs
that merge, Ctrl-C that keeps the results so far, and Dask runs equal to local ones."""
import signal
import threading

import pytest

import tenace

# North-South's hands fixed, East-West's dealt: quick deals.
FIXED_LINE = {"N": "AK3.KQ2.A93.J542", "S": "QJT92.A5.K82.A73"}
LEADER = {"W": "KQJ5.T98.A2.KJ93"}


def contracts(**kwargs):
    arguments = dict(pairs=["S:S", "NT:N"], compare=("6S:S", "6NT:N"), count=8, seed=3, fixed=FIXED_LINE,
                     vulnerable="NS")
    arguments.update(kwargs)
    return tenace.simulate_contracts(**arguments)


def test_contract_figures_count_the_tricks_the_tables_give_whatever_the_threads():
    results = contracts(keep_deals=True, threads=3)
    assert results.solved == 8 and not results.stopped
    for record in results.deals:
        table = tenace.solve_table(record["deal"])
        assert record["tricks"] == {"S:S": table["S", "S"], "NT:N": table["N", "NT"]}
    spades = results.figures[0]
    assert spades["pair"] == "S:S"
    assert sum(spades["deals_by_tricks"]) == 8
    # 6S makes on the deals where South takes twelve tricks or more.
    twelve = sum(1 for record in results.deals if record["tricks"]["S:S"] >= 12)
    assert spades["makes"][5]["mean"] == twelve / 8
    assert contracts(threads=1) == results

    frame = results.to_frame()
    assert list(frame.columns) == ["pair", "contract", "level", "tricks", "tricks_error", "makes",
                                   "makes_error", "score", "score_error"]
    assert len(frame) == 14
    assert list(frame["contract"][:2]) == ["1S:S", "2S:S"]
    assert results.to_dict()["comparison"]["contracts"] == ["6S:S", "6NT:N"]


def test_lead_runs_over_adjoining_deals_merge_into_the_run_over_both():
    whole = tenace.simulate_leads("3NT:S", fixed=LEADER, count=6, seed=2, condition="hcp(north) >= 10")
    front = tenace.simulate_leads("3NT:S", fixed=LEADER, count=2, seed=2, condition="hcp(north) >= 10")
    back = tenace.simulate_leads("3NT:S", fixed=LEADER, count=4, start=2, seed=2, condition="hcp(north) >= 10")
    assert front.merge(back) == whole
    assert back.merge(front) == whole
    with pytest.raises(ValueError, match="do not join"):
        front.merge(front)
    frame = whole.to_frame()
    assert list(frame["tricks"]) == sorted(frame["tricks"], reverse=True)
    # Each card of the leader's hand leads once, in its group of equal cards.
    cards = " ".join(frame["lead"]).split()
    assert sorted(cards) == sorted(["SK", "SQ", "SJ", "S5", "HT", "H9", "H8", "DA", "D2", "CK", "CJ", "C9", "C3"])


def test_ctrl_c_raises_with_the_deals_solved_so_far():
    def interrupt(done, total):
        if done >= 2:
            signal.raise_signal(signal.SIGINT)

    with pytest.raises(tenace.SimulationInterrupted) as caught:
        contracts(count=400, threads=2, progress=interrupt)
    partial = caught.value.results
    assert isinstance(caught.value, KeyboardInterrupt)
    assert partial.stopped and partial.solved < 400
    # The deals kept are a range a later run takes up from.
    rest = contracts(count=400 - partial.solved, start=partial.solved)
    assert partial.merge(rest) == contracts(count=400)


def test_a_long_rejection_run_of_the_dealer_gives_way_to_ctrl_c():
    timer = threading.Timer(0.3, signal.raise_signal, (signal.SIGINT,))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            next(tenace.deal(seed=1, condition="hcp(north) > 37", max_tries=10**12))
    finally:
        timer.cancel()


@pytest.mark.parametrize("arguments, message", [
    (dict(pairs=["S"]), "is no strain and declarer"),
    (dict(pairs=[], compare=None), "needs a declarer and strain or two contracts"),
    (dict(compare=("4S:S",)), "compare takes two contracts"),
    (dict(condition="hcp(north) >"), "bad condition"),
])
def test_bad_questions_raise_value_error(arguments, message):
    with pytest.raises(ValueError, match=message):
        contracts(**arguments)


def test_a_lead_simulation_needs_the_leaders_hand():
    with pytest.raises(ValueError, match="West's.*must be fixed whole"):
        tenace.simulate_leads("3NT:S", fixed={"N": FIXED_LINE["N"]}, count=1)


def test_a_dask_cluster_of_two_workers_gives_the_local_results():
    distributed = pytest.importorskip("distributed", reason="the Dask test needs python3-distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        arguments = dict(fixed=LEADER, count=8, seed=4, condition="hcp(north) >= 10", threads=1, keep_deals=True)
        local = tenace.simulate_leads("3NT:S", **arguments)
        spread = tenace.simulate_leads("3NT:S", client=client, chunk_size=3, **arguments)
        assert spread == local
        assert [record["number"] for record in spread.deals] == list(range(8))
        assert spread.deals == local.deals
