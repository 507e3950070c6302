"""The cheaper questions: parts of a table, whether a contract makes, many positions at once;
timeouts, and Ctrl-C reaching calls on other threads."""
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import tenace
from test_tenace import SAMPLE, STRAINS, SEATS, data_lines, known_tables


def test_parts_of_a_table_equal_the_test_data():
    for deal, cells in known_tables("tables.txt", 4):
        assert tenace.solve_table(deal, strains=["S", "NT"]) == \
            {seat: {"S": cells[seat]["S"], "NT": cells[seat]["NT"]} for seat in SEATS}
        assert tenace.solve_table(str(deal), declarers="W", strains=("hearts",)) == {"W": {"H": cells["W"]["H"]}}
        assert tenace.solve_table(deal, declarers=["N", "S"]) == {"N": cells["N"], "S": cells["S"]}
    assert tenace.solve_table(SAMPLE, strains=[]) == {}


def test_makes_answers_at_the_edge_of_every_cell():
    for deal, cells in known_tables("tables.txt", 3):
        for seat in SEATS:
            for strain in STRAINS:
                tricks = cells[seat][strain]
                if tricks >= 7:
                    assert tenace.makes(deal, f"{tricks - 6}{strain}", seat), (seat, strain, tricks)
                if 6 <= tricks <= 12:
                    assert not tenace.makes(deal, f"{tricks - 5}{strain}X", seat), (seat, strain, tricks)


def test_positions_solved_together_equal_the_test_data():
    lines = data_lines("positions.txt")[:12]
    positions, expected = [], []
    for i, fields in enumerate(lines):
        bar = fields.index("|", 7)
        deal = tenace.Deal.from_hands(north=fields[2], east=fields[3], south=fields[4], west=fields[5])
        played = fields[7:bar]
        positions.append((deal, fields[1], fields[0], played) if i % 2 else
                         {"deal": str(deal), "trumps": fields[1], "declarer": fields[0], "played": played})
        expected.append((fields[bar + 1], int(fields[bar + 2]),
                         {word.split(":")[0]: int(word.split(":")[1]) for word in fields[bar + 3:]}))
    calls = []
    values = tenace.solve_positions(positions, threads=3, progress=lambda done, total: calls.append((done, total)))
    assert [(value.seat, value.tricks, value.cards) for value in values] == expected
    assert calls[-1] == (12, 12)
    assert tenace.solve_positions([]) == []


@pytest.mark.parametrize("call, error, message", [
    (lambda: tenace.solve_positions([(SAMPLE, "S")]), ValueError,
     "positions[0] must be (deal, trumps, declarer) or (deal, trumps, declarer, played)"),
    (lambda: tenace.solve_positions([(SAMPLE, "S", "N"), 7]), TypeError, "positions[1] must be a tuple or a dict, not int"),
    (lambda: tenace.solve_positions([{"deal": SAMPLE, "trumps": "S"}]), ValueError, "positions[0] has no \"declarer\""),
    (lambda: tenace.solve_positions([(SAMPLE, "Z", "N")]), ValueError,
     "positions[0]: \"Z\" names no strain: C, D, H, S or NT"),
    (lambda: tenace.solve_positions([(SAMPLE, "S", "N"), (SAMPLE, "S", "N", ["D2", "S4"])]), ValueError,
     "position 2, played card 2, S4 cannot be played: South must follow suit"),
    (lambda: tenace.solve_table(SAMPLE, strains=["S", "Q"]), ValueError, "\"Q\" names no strain: C, D, H, S or NT"),
    (lambda: tenace.solve_table(SAMPLE, declarers=5), TypeError, "declarers must be a name or names, not int"),
    (lambda: tenace.solve_table(5), TypeError, "deal must be a Deal or a deal string, not int"),
    (lambda: tenace.makes(SAMPLE, "8S", "N"), ValueError,
     "\"8S\" is no contract: a level 1 to 7, a strain, then X or XX, as 4S, 3NT or 5DX"),
    (lambda: tenace.solve_table(SAMPLE, timeout=0), ValueError, "timeout must be a positive number of seconds"),
])
def test_bad_questions_are_refused_with_the_message(call, error, message):
    with pytest.raises(error) as refusal:
        call()
    assert str(refusal.value) == message


def hard_deal():
    return known_tables("hard.txt", 25)[-1][0]


@pytest.mark.parametrize("call", [
    lambda hard, timeout: tenace.solve_tables([hard] * 4, threads=2, timeout=timeout),
    lambda hard, timeout: tenace.solve_table(hard, timeout=timeout),
    lambda hard, timeout: tenace.solve_table(hard, strains="NT", timeout=timeout),
    lambda hard, timeout: tenace.solve_positions([(hard, "NT", "S")] * 8, threads=2, timeout=timeout),
    lambda hard, timeout: tenace.review(hard, "NT", "S", timeout=timeout),
    lambda hard, timeout: tenace.Game(hard, "NT", "S").values(timeout=timeout),
], ids=["solve_tables", "solve_table", "solve_table strains", "solve_positions", "review", "Game.values"])
def test_a_timeout_ends_the_call_with_timeout_error(call):
    with pytest.raises(TimeoutError, match=r"^the call took longer than its timeout of 0.05 s$"):
        call(hard_deal(), 0.05)


def test_a_timeout_ends_makes_and_a_generous_one_changes_nothing():
    hard = hard_deal()
    with pytest.raises(TimeoutError):
        # A hard deal's no-trump table takes seconds; its cheapest contract still several searches' worth.
        for level in range(1, 8):
            tenace.makes(hard, f"{level}NT", "S", timeout=0.001)
    assert tenace.solve_table(SAMPLE, timeout=600) == tenace.solve_table(SAMPLE)


def test_ctrl_c_in_the_main_thread_stops_a_solve_on_another_thread():
    hard = hard_deal()
    outcome = []

    def solve():
        try:
            tenace.solve_tables([hard] * 8, threads=1)
            outcome.append("finished")
        except KeyboardInterrupt:
            outcome.append("interrupted")

    worker = threading.Thread(target=solve)
    worker.start()
    time.sleep(0.2)
    with pytest.raises(KeyboardInterrupt):
        os.kill(os.getpid(), signal.SIGINT)
        worker.join(60)  # the main thread learns of the Ctrl-C here
    worker.join(60)
    assert outcome == ["interrupted"]
    # A solve started after the Ctrl-C runs as usual.
    assert tenace.solve_table(SAMPLE) == tenace.solve_table(tenace.Deal(SAMPLE))


def test_a_program_with_its_own_sigint_handler_keeps_it():
    script = ("import signal, sys\n"
              "handler = lambda signum, frame: None\n"
              "signal.signal(signal.SIGINT, handler)\n"
              "import tenace\n"
              "print(signal.getsignal(signal.SIGINT) is handler)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert (run.returncode, run.stdout, run.stderr) == (0, "True\n", "")
