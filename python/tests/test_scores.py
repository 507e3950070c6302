"""Scores, IMPs, matchpoints and tables built from stored numbers."""
import pytest

import tenace
from test_tenace import STRAINS, SEATS, known_tables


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
