"""Scores, IMPs, matchpoints and tables built from stored numbers."""
import subprocess
import sys

import pytest

import tenace
from test_tenace import SAMPLE, STRAINS, SEATS, known_tables


@pytest.mark.parametrize("contract, declarer, tricks, vulnerable, expected", [
    ("4S", "N", 10, False, 420),
    ("4S", "N", 10, "NS", 620),
    ("4S", "E", 10, "NS", 420),        # the board's vulnerability, seen from the declarer's side
    ("3NT", "W", 9, "All", 600),
    ("1NTX", "S", 9, True, 580),       # made doubled with two overtricks
    ("4SXX", "N", 10, False, 880),
    ("7NTXX", "E", 0, "EW", -7600),
    ("4\u2665x", "S", 7, "None", -500),
    ("6C", "north", 12, "Both", 1370),
])
def test_scores_by_the_duplicate_table(contract, declarer, tricks, vulnerable, expected):
    assert tenace.score(contract, declarer, tricks, vulnerable) == expected


@pytest.mark.parametrize("call, error, message", [
    (lambda: tenace.score("8S", "N", 10), ValueError,
     "\"8S\" is no contract: a level 1 to 7, a strain, then X or XX, as 4S, 3NT or 5DX"),
    (lambda: tenace.score("4S", "N", 14), ValueError, "a declarer takes 0 to 13 tricks, not 14"),
    (lambda: tenace.score("4S", "N", 10, 1), TypeError, "vulnerable must be a bool or a vulnerability name, not int"),
    (lambda: tenace.Table([7] * 19), ValueError, "a table is 20 numbers, the strains C D H S NT of N, E, S and W, not 19"),
    (lambda: tenace.Table([7] * 19 + [14]), ValueError, "the tricks of W NT must be 0 to 13, not 14"),
    (lambda: tenace.Table([7] * 19 + ["7"]), TypeError, "the tricks of W NT must be an int, not str"),
    (lambda: tenace.Table.from_dict({"N": {"C": 7}}), ValueError, "the table lacks N D"),
])
def test_bad_scores_and_tables_are_refused_with_the_message(call, error, message):
    with pytest.raises(error) as refusal:
        call()
    assert str(refusal.value) == message


def test_imps_and_matchpoints():
    assert [tenace.imps(d) for d in (0, 10, 20, 50, 420, 430, -1430, 3990, 4000, 9000)] == \
        [0, 0, 1, 2, 9, 10, -16, 23, 24, 24]
    # A board played at four tables: 4S made twice, once with an overtrick, once defeated.
    scores = [tenace.score("4S", "N", tricks, "None") for tricks in (10, 10, 11, 9)]
    assert scores == [420, 420, 450, -50]
    assert tenace.matchpoints(scores) == [1.5, 1.5, 3.0, 0.0]
    assert tenace.matchpoints([]) == []


def test_tables_from_stored_numbers_give_the_solved_tables_and_their_par():
    for deal, cells in known_tables("tables.txt", 3):
        solved = tenace.solve_table(deal)
        numbers = [cells[seat][strain] for seat in SEATS for strain in STRAINS]
        words = {name: {strain_word: cells[name[0].upper()][strain] for strain_word, strain in
                        zip(["clubs", "D", "\u2665", "Spades", "notrump"], STRAINS)}
                 for name in ("north", "E", "south", "W")}
        for table in (tenace.Table(numbers), tenace.Table(iter(numbers)), tenace.Table.from_dict(words)):
            assert table == solved
            assert tenace.par(table, 7) == tenace.par(solved, 7)


def test_every_par_contract_scores_the_par_score():
    for deal, _ in known_tables("tables.txt", 20):
        table = tenace.solve_table(deal)
        for board in (1, 2, 3, 4):
            par = tenace.par(table, board)
            vulnerable = ["None", "NS", "EW", "All"][[0, 1, 2, 3, 1, 2, 3, 0][board - 1]]
            for contract in par.contracts:  # as "5HX-1 N", "3N= S"
                result, declarer = contract.split()
                bid = result.rstrip("=+-0123456789")
                tricks = table[declarer, bid[1:].rstrip("X")]
                side_score = tenace.score(bid, declarer, tricks, vulnerable)
                assert (side_score if declarer in "NS" else -side_score) == par.score, (board, contract)


def test_a_table_as_numpy_cells_and_a_pandas_frame():
    numpy = pytest.importorskip("numpy")
    known = known_tables("tables.txt", 3)
    tables = [tenace.Table([cells[seat][strain] for seat in SEATS for strain in STRAINS]) for _, cells in known]
    table, cells = tables[0], known[0][1]
    array = table.to_numpy()
    assert array.shape == (4, 5) and array.dtype.kind == "i"
    assert array.tolist() == [[cells[seat][strain] for strain in STRAINS] for seat in SEATS]
    assert len(table) == 20
    assert list(table) == [(seat, strain, cells[seat][strain]) for seat in SEATS for strain in STRAINS]
    assert table[0, 4] == table["N", "NT"] and table[-1, "spades"] == table["W", "S"] == table[3, 3]
    for cell, error in [((4, 0), IndexError), ((0, 5), IndexError), ((0.5, 0), TypeError), (("N",), TypeError)]:
        with pytest.raises(error):
            table[cell]
    pandas = pytest.importorskip("pandas")
    frame = tenace.tables_frame([deal for deal, _ in known], tables)
    assert list(frame.columns[:3]) == ["deal", "N_C", "N_D"] and frame.shape == (3, 21)
    assert frame["deal"].tolist() == [str(deal) for deal, _ in known]
    assert frame["E_NT"].tolist() == [cells["E"]["NT"] for _, cells in known]
    assert isinstance(frame, pandas.DataFrame)
    with pytest.raises(ValueError, match="2 deals but 3 tables"):
        tenace.tables_frame([deal for deal, _ in known][:2], tables)


def test_the_module_imports_and_solves_without_numpy_or_pandas():
    # numpy and pandas made unimportable: the module still loads, and only the calls that need
    # them say so.
    script = ("import sys\n"
              "sys.modules['numpy'] = None\n"
              "sys.modules['pandas'] = None\n"
              "import tenace\n"
              f"table = tenace.solve_table({SAMPLE!r})\n"
              "try:\n"
              "    table.to_numpy()\n"
              "except ImportError:\n"
              "    print('no numpy')\n"
              "try:\n"
              "    tenace.tables_frame([], [])\n"
              "except ImportError:\n"
              "    print('no pandas')\n"
              "print(table['N', 'H'])\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert (run.returncode, run.stdout, run.stderr) == (0, "no numpy\nno pandas\n10\n", "")
