"""The Python module against the trusted results in tests/data and the console tool."""
import copy
import json
import os
import pickle
import signal
import subprocess
import sys
import threading
import time

import pytest

import tenace

DATA = os.environ["TENACE_TEST_DATA"]
SAMPLE = "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982"
SEATS = "NESW"
STRAINS = ["C", "D", "H", "S", "NT"]


def data_lines(name):
    with open(os.path.join(DATA, name)) as lines:
        return [line.split() for line in lines if line.strip() and not line.startswith("#")]


def known_tables(name, count):
    """(deal, {seat: {strain: tricks}}) of the first `count` deals of a tables file."""
    known = []
    for fields in data_lines(name)[:count]:
        deal = tenace.Deal.from_hands(north=fields[0], east=fields[1], south=fields[2], west=fields[3])
        cells = [int(word) for word in fields[4:24]]
        known.append((deal, {seat: {strain: cells[s * 5 + t] for t, strain in enumerate(STRAINS)}
                             for s, seat in enumerate(SEATS)}))
    return known


def test_tables_equal_the_test_data_in_input_order_and_use_threads():
    known = known_tables("tables.txt", 5)
    deals = [deal if i % 2 else str(deal) for i, (deal, _) in enumerate(known)]
    calls = []
    caller = threading.get_ident()
    ticks = []
    stop = threading.Event()

    def tick():  # runs only while the GIL is free
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.005)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        tables = tenace.solve_tables(
            deals, threads=3,
            progress=lambda done, total: calls.append((done, total, threading.get_ident())))
    finally:
        stop.set()
        ticker.join()
    assert [table.to_dict() for table in tables] == [cells for _, cells in known]
    assert len(ticks) > 20, "the GIL was held while the tables were solved"
    assert [done for done, _, _ in calls] == sorted({done for done, _, _ in calls})
    assert calls[-1][:2] == (5, 5)
    assert {thread for _, _, thread in calls} == {caller}
    assert tenace.solve_tables(iter([])) == []
    assert tenace.solve_table(known[0][0])["E", "NT"] == known[0][1]["E"]["NT"]


def test_table_and_par_print_as_the_console_tool_does():
    deal = tenace.Deal(SAMPLE)
    table = tenace.solve_table(deal)
    par = tenace.par(table, board=1)
    # North and South take ten tricks in hearts and in spades: each declares either.
    assert (par.score, par.contracts) == (-100, ["5HX-1 N", "5HX-1 S", "5SX-1 N", "5SX-1 S"])
    hands = {seat: deal.hand(seat) for seat in SEATS}
    console = subprocess.run(
        [os.environ["TENACE_EXECUTABLE"], "-p", "-b1"] + [f"-{seat.lower()}{hands[seat]}" for seat in SEATS],
        capture_output=True, text=True, check=True).stdout
    assert console == f"{table}\n{par}\n" and par.line == str(par)
    assert str(tenace.par(table)) == str(par)
    # Board 6: dealer East, East-West vulnerable.
    assert str(tenace.par(table, dealer="E", vulnerable="EW")) == str(tenace.par(table, 6))


def test_positions_equal_the_test_data():
    for fields in data_lines("positions.txt")[:10]:
        bar = fields.index("|", 7)
        deal = tenace.Deal.from_hands(north=fields[2], east=fields[3], south=fields[4], west=fields[5])
        position = tenace.solve_position(deal, trumps=fields[1], declarer=fields[0], played=fields[7:bar])
        assert position.seat == fields[bar + 1]
        assert position.tricks == int(fields[bar + 2])
        expected = {word.split(":")[0]: int(word.split(":")[1]) for word in fields[bar + 3:]}
        assert position.cards == expected
        assert list(position.cards) == list(expected)
        assert position.best == [card for card, tricks in expected.items() if tricks == position.tricks]


def lin_hand(hand):
    """A hand as LIN's md| gives it: each suit's letter, then its ranks."""
    return "".join(suit + ranks for suit, ranks in zip("SHDC", hand.split(".")))


@pytest.mark.skipif("TENACE_BATCH_EXECUTABLE" not in os.environ,
                    reason="tenace-batch is not built: it needs libcli11-dev and nlohmann-json3-dev")
def test_a_review_equals_the_review_of_tenace_batch(tmp_path):
    """30 cards of 4H by North, each picked in turn from the legal ones so that some cost
    tricks, then a claim of one trick more than best play gives: to_dict() is what
    tenace-batch --review writes for the same deal as a LIN file."""
    deal = tenace.Deal(SAMPLE)
    game = tenace.Game(deal, "H", "N")
    while len(game.played) < 30:
        legal = list(game.values().cards)
        game.play(legal[len(game.played) * 7 % len(legal)])
    unclaimed = tenace.review(deal, "H", "N", game.played)
    claim = unclaimed.cards[-1].declarer_tricks + 1
    review = tenace.review(deal, trumps="H", declarer="N", played=game.played, claim=claim)
    assert review.cards == unclaimed.cards and unclaimed.claim is None
    assert (review.claim.tricks, review.claim.declarer_tricks) == (claim, claim - 1)
    assert (review.declarer, review.strain) == ("N", "H")
    assert [card.card for card in review.cards] == game.played
    assert any(card.cost > 0 for card in review.cards)

    hands = ",".join(lin_hand(deal.hand(seat)) for seat in "SWNE")
    lin = (f"md|3{hands}|ah|Board 1|mb|4H|mb|p|mb|p|mb|p|"
           + "".join(f"pc|{card}|" for card in game.played) + f"mc|{claim}|\n")
    path = tmp_path / "played.lin"
    path.write_text(lin)
    batch = subprocess.run([os.environ["TENACE_BATCH_EXECUTABLE"], "--review", "--quiet", "-f", "json", str(path)],
                           capture_output=True, text=True, timeout=60)
    assert batch.returncode == 0, batch.stderr
    assert review.to_dict() == json.loads(batch.stdout)["review"]


def test_deals_with_a_hand_left_out_or_tens_as_10_and_seat_and_strain_words_are_read():
    deal = tenace.Deal(SAMPLE)
    hands = {name: deal.hand(name[0].upper()) for name in ("north", "east", "south", "west")}
    assert tenace.Deal.from_hands(**{**hands, "east": "-"}) == deal
    assert tenace.Deal(SAMPLE.rsplit(" ", 1)[0]) == deal
    assert tenace.Deal(SAMPLE.rsplit(" ", 1)[0] + " -") == deal
    assert tenace.Deal(SAMPLE.replace("T", "10")) == deal
    assert tenace.Deal(f'[Deal "{SAMPLE}"]') == deal
    table = tenace.solve_table(deal)
    assert table["north", "spades"] == table["N", "S"] == table["N", "\u2660"]
    assert table["West", "notrump"] == table["W", "NT"]
    with pytest.raises(ValueError, match=r"leaves out the hands of East and West"):
        tenace.Deal.from_hands(**{**hands, "east": "-", "west": "-"})


@pytest.mark.parametrize("call, message", [
    (lambda: tenace.Deal(SAMPLE[:-1]), "bad deal: West holds 12 cards, not 13"),
    (lambda: tenace.Deal("KQ76.642.T86.764"), "bad deal: a deal string starts with N:, E:, S: or W:"),
    (lambda: tenace.Deal.from_hands(north="AKQ.JT9.876.5431", east="", south="", west=""),
     "bad deal: North's hand \"AKQ.JT9.876.5431\" is not spades.hearts.diamonds.clubs in rank letters"),
    (lambda: tenace.solve_position(tenace.Deal(SAMPLE), trumps="S", declarer="N", played=["D2", "S4"]),
     "played card 2, S4 cannot be played: South must follow suit"),
    (lambda: tenace.solve_position(tenace.Deal(SAMPLE), trumps="S", declarer="N", played=["DX"]),
     "\"DX\" is no card: a suit letter then a rank letter, as S5 or hk"),
    (lambda: tenace.review(tenace.Deal(SAMPLE), trumps="S", declarer="N", played=["D2", "S4", "SA"]),
     "trick 1, card S4: South must follow suit"),
    (lambda: tenace.review(tenace.Deal(SAMPLE), "S", "N", ["D2"], claim=14),
     "a claim of 14 tricks: the declarer has won 0 and 13 are still to play"),
    (lambda: tenace.solve_position(tenace.Deal(SAMPLE), trumps="Z", declarer="N"),
     "\"Z\" names no strain: C, D, H, S or NT"),
    (lambda: tenace.Game(tenace.Deal(SAMPLE), "S", "X"), "\"X\" names no seat: N, E, S or W"),
    (lambda: tenace.Game(tenace.Deal(SAMPLE), "S", "N").undo(), "no card has been played to take back"),
    (lambda: tenace.par(tenace.solve_table(tenace.Deal(SAMPLE)), dealer="N", vulnerable="Some"),
     "\"Some\" names no vulnerability: None, NS, EW or All"),
    (lambda: tenace.par(tenace.solve_table(tenace.Deal(SAMPLE)), 1, dealer="N"),
     "give either board or dealer and vulnerable, not both"),
    (lambda: tenace.solve_tables([SAMPLE], threads=-2),
     "the number of threads must be 0 (one per core) or more, not -2"),
    (lambda: tenace.Deal("N:AK... Q... J... T..."), "bad deal: North holds 2 cards, East 1: every hand holds as many cards"),
    (lambda: tenace.Deal(ENDING, first="X"), "\"X\" names no seat: N, E, S or W"),
    (lambda: tenace.par(tenace.solve_table(tenace.Deal(ENDING)), 1),
     "par needs a deal of 13 cards a hand, not an ending of 2"),
])
def test_refusals_raise_value_error_with_the_message(call, message):
    with pytest.raises(ValueError) as refusal:
        call()
    assert str(refusal.value) == message


# Two cards a hand: North the top spades, East the next two, South two hearts, West two diamonds.
ENDING = "N:AK... QJ... .32.. ..32."


def test_an_ending_is_entered_with_its_first_seat_and_solved_from_it():
    deal = tenace.Deal(ENDING, first="S")
    assert deal.first == "S" and deal.tricks == 2 and tenace.Deal(ENDING).first is None
    assert repr(deal) == "tenace.Deal('N:AK... QJ... .32.. ..32.', first='S')"
    assert tenace.Deal.from_hands(north="AK...", east="QJ...", south=".32..", west="..32.", first="S") == deal
    assert deal != tenace.Deal(ENDING) and pickle.loads(pickle.dumps(deal)) == deal
    # South's hearts take both tricks at no trumps from South's lead, none from West's.
    game = tenace.Game(deal, "NT", "N")
    assert game.seat_to_play == "S" and game.values().tricks == 2
    west = tenace.solve_position(tenace.Deal(ENDING, first="W"), "NT", "N", ["D2"])
    assert (west.seat, west.tricks) == ("N", 0)
    assert tenace.review(deal, "NT", "N", ["H2"]).start == 2
    # The table counts the declarer's tricks with the next seat on lead; the leader plays no part.
    table = tenace.solve_table(deal)
    assert table == tenace.solve_table(tenace.Deal(ENDING)) and table.deal_tricks == 2
    assert (table["N", "NT"], table["S", "NT"], table["E", "D"]) == (2, 0, 2)
    assert table.leader_tricks("W", "NT") == 2 and table.leader_tricks("W", "H") == 0
    assert str(table) == "N 2 0 2 2 2\nS 0 0 2 2 0\nE 0 2 0 0 0\nW 0 2 0 0 0"
    assert pickle.loads(pickle.dumps(table)) == table


def test_a_game_played_through_by_best_cards_keeps_its_value():
    deal = tenace.Deal(SAMPLE)
    game = tenace.Game(deal, "H", "N")
    start = game.values()
    assert (start.seat, start.tricks) == ("E", 13 - tenace.solve_table(deal)["N", "H"])
    assert (game.deal, game.trumps, game.declarer) == (deal, "H", "N")
    assert repr(game) == "<tenace.Game H by N, 0 cards played, E to play>"
    with pytest.raises(ValueError, match="SA cannot be played: SA is not in East's hand"):
        game.play("SA")
    assert game.played == []
    values = start
    declarer_tricks = 13 - start.tricks  # North-South's, from the trick in progress on
    won = {"NS": 0, "EW": 0}  # counted here from each trick's winner, the next to lead
    while values.seat is not None:
        assert game.seat_to_play == values.seat and game.tricks_won == won
        assert game.trick == game.played[len(game.played) // 4 * 4:]
        ends_trick = len(game.played) % 4 == 3
        game.play(values.best[0])
        values = game.values()
        if values.seat is None:
            break
        if ends_trick:
            won["NS" if values.seat in "NS" else "EW"] += 1
        left = 13 - len(game.played) // 4
        now = values.tricks if values.seat in "NS" else left - values.tricks
        assert now == declarer_tricks or (ends_trick and now == declarer_tricks - 1)
        declarer_tricks = now
    assert len(game.played) == 52 and values.cards == {} and values.best == []
    # Best cards throughout: each side ends with the tricks the opening position was worth.
    assert (game.seat_to_play, game.trick) == (None, [])
    assert game.tricks_won == {"NS": 13 - start.tricks, "EW": start.tricks}
    assert repr(game) == "<tenace.Game H by N, 52 cards played, played out>"
    for _ in range(51):
        game.undo()
    assert game.values().cards == tenace.solve_position(deal, "H", "N", game.played).cards


@pytest.mark.parametrize("call", [
    lambda hard: tenace.solve_tables([hard] * 4, threads=2),
    lambda hard: tenace.review(hard, "NT", "S"),
], ids=["solve_tables", "review"])
def test_ctrl_c_interrupts_a_long_call_soon(call):
    hard = known_tables("hard.txt", 25)[-1][0]
    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        call(hard)
    assert time.monotonic() - started < 2
    timer.join()


def test_an_exception_from_progress_ends_the_call():
    known = known_tables("tables.txt", 4)

    def refuse(done, total):
        raise RuntimeError(f"stop at {done} of {total}")

    with pytest.raises(RuntimeError, match="stop at [123] of 4"):
        tenace.solve_tables([deal for deal, _ in known], threads=1, progress=refuse)


EXIT_MID_SOLVE = """
import sys, threading, time, tenace
deal = tenace.Deal(sys.argv[1])
calls = {
    "solve_tables": lambda: tenace.solve_tables([deal] * 100, threads=1),
    "solve_table": lambda: [tenace.solve_table(deal) for _ in range(100)],
    "review": lambda: [tenace.review(deal, "NT", "S") for _ in range(100)],
    "Game.values": lambda: [tenace.Game(deal, "NT", "S").values() for _ in range(100)],
    "deal": lambda: next(tenace.deal(condition="hcp(north) > 37", max_tries=10**15)),
}
solving = threading.Thread(target=calls[sys.argv[2]], daemon=True)
solving.start()
time.sleep(0.05)
print(solving.is_alive())
"""


@pytest.mark.parametrize("call", ["solve_tables", "solve_table", "review", "Game.values", "deal"])
def test_the_interpreter_exits_cleanly_while_a_thread_solves(call):
    # A daemon thread in a long call when Python shuts down: the race between the shutdown and
    # the call taking the GIL back once made 4 runs in 6 abort; several runs at once catch it.
    hard = str(known_tables("hard.txt", 25)[-1][0])
    runs = [subprocess.Popen([sys.executable, "-c", EXIT_MID_SOLVE, hard, call],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for _ in range(4)]
    for run in runs:
        out, err = run.communicate(timeout=60)
        assert (run.returncode, out, err) == (0, "True\n", "")


def test_results_pickle_copy_compare_and_hash_by_value():
    deal = tenace.Deal(SAMPLE)
    table = tenace.solve_table(deal)
    review = tenace.review(deal, "H", "N", ["D2", "D3"], claim=8)
    results = [deal, table, tenace.par(table, 1), tenace.solve_position(deal, "H", "N", ["D2"]), review,
               review.cards[0], review.claim]
    for result in results:
        for twin in (pickle.loads(pickle.dumps(result)), copy.copy(result), copy.deepcopy(result)):
            assert type(twin) is type(result) and twin is not result
            assert twin == result and hash(twin) == hash(result) and repr(twin) == repr(result)
    # Different values differ, and a set holds each once.
    others = [tenace.Deal(SAMPLE.replace("N:", "E:")), tenace.solve_table(tenace.Deal(SAMPLE.replace("N:", "E:"))),
              tenace.par(table, 2), tenace.solve_position(deal, "H", "N"), tenace.review(deal, "H", "N", ["D2"]),
              review.cards[1], tenace.review(deal, "H", "N", ["D2", "D3"], claim=7).claim]
    for result, other in zip(results, others):
        assert result != other
    assert len(set(results + [copy.deepcopy(result) for result in results])) == len(results)
    assert results[0] != results[1]
    # What pickles is plain data: a position's cards cannot be changed through the result.
    position = results[3]
    position.cards.clear()
    assert position.cards and position == pickle.loads(pickle.dumps(position))


@pytest.mark.parametrize("state, message", [
    ((14,) * 20 + (13,), "a table holds tricks from 0 to 13, not 14"),
    ((3,) * 20 + (2,), "a table holds tricks from 0 to 2, not 3"),
    ((0,) * 20 + (0,), "a deal plays 1 to 13 tricks, not 0"),
    ((7,) * 20, "not the pickled state of a tenace.Table"),
])
def test_a_bad_pickled_state_raises_value_error(state, message):
    table = tenace.Table.__new__(tenace.Table)
    with pytest.raises(ValueError) as refusal:
        table.__setstate__(state)
    assert str(refusal.value) == message


@pytest.mark.parametrize("call, error, message", [
    (lambda table: tenace.solve_tables([SAMPLE, 5]), TypeError, "deals[1] must be a Deal or a deal string, not int"),
    (lambda table: tenace.solve_tables(iter([tenace.Deal(SAMPLE), SAMPLE, None])), TypeError,
     "deals[2] must be a Deal or a deal string, not NoneType"),
    (lambda table: tenace.par(table, 2**40), ValueError, "board 1099511627776 is out of range"),
    (lambda table: tenace.par(table, "3"), TypeError, "board must be an int, not str"),
])
def test_bad_arguments_are_named_without_the_other_arguments(call, error, message):
    with pytest.raises(error) as refusal:
        call(tenace.solve_table(tenace.Deal(SAMPLE)))
    assert str(refusal.value) == message
