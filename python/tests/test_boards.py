"""Hand-record files read with tenace-batch's reader: every field, bad boards, reviews."""
import json
import os
import pathlib
import pickle
import subprocess
import sys

import pytest

import tenace
from test_tenace import DATA, SAMPLE

PBN = os.path.join(DATA, "bbo-export.pbn")
LIN = os.path.join(DATA, "bbo-hand.lin")


def test_a_pbn_board_gives_every_field_of_the_file():
    first = next(tenace.read_boards(PBN))
    assert (first.file, first.line, first.board, first.dealer, first.vulnerable) == (PBN, 13, 5, "N", "NS")
    assert str(first.deal) == "N:AT986.8.A8432.Q7 J75.763.95.AJ983 K3.AKJT5.KQT.KT6 Q42.Q942.J76.542"
    assert (first.contract, first.declarer, first.claim, first.result, first.error, first.play_error) == \
        ("3HX", "N", 9, 9, None, None)
    assert first.play == ("H6", "H5", "H2", "H8", "SA", "SJ", "SK", "S2")
    assert first.auction == ("1H", "Pass", "2H", "Pass", "Pass", "2S", "3H", "X!", "Pass", "Pass", "Pass")
    assert first.players == {"N": "norma", "E": "easton", "S": "southpaw", "W": "westie"}
    assert first.event == "Friday pairs"
    assert first.tags["Scoring"] == "MP" and first.tags["Deal"] == str(first.deal)
    assert list(first.tags)[:3] == ["Event", "Site", "Date"]


def test_the_same_board_as_lin_and_as_text_reads_alike():
    pbn = next(tenace.read_boards(PBN))
    lin = next(tenace.read_boards(pathlib.Path(LIN)))
    same = ("board", "dealer", "vulnerable", "deal", "contract", "declarer", "play", "claim", "auction", "players")
    assert [getattr(lin, field) for field in same] == [getattr(pbn, field) for field in same]
    assert (lin.tags, lin.result, lin.line) == ({}, 9, 1)
    with open(PBN) as text:
        pbn_text = text.read()
    with open(LIN, "rb") as raw:
        lin_bytes = raw.read()
    assert list(tenace.read_boards(pbn_text)) == [board for board in
                                                   (_renamed(b, "-") for b in tenace.read_boards(PBN))]
    assert next(tenace.read_boards(lin_bytes, name="hand.lin")).play == lin.play


def _renamed(board, file):
    fields = {field: getattr(board, field) for field in board.__dataclass_fields__}
    return tenace.Board(**{**fields, "file": file})


def test_a_board_that_cannot_be_read_carries_its_message_and_the_reading_goes_on():
    good = f'[Board "1"]\n[Deal "{SAMPLE}"]\n[Contract "4H"]\n[Declarer "N"]\n'
    text = (good + "\n" + '[Board "2"]\n[Deal "N:AKQ.JT9.876.5431 - - -"]\n\n'
            + good.replace('"1"', '"3"') + '[Play "E"]\nD2 D3 DK D6\nSZ\n')
    boards = list(tenace.read_boards(text))
    assert [board.board for board in boards] == [1, 2, 3]
    bad = boards[1]
    message = 'the deal leaves out the hands of East, South and West ("-"); only one can be filled in'
    assert (bad.deal, bad.error, bad.line) == (None, message, 7)
    with pytest.raises(ValueError, match=r"^-, line 7, board 2: the deal leaves out"):
        bad.table()
    # The play is read up to the card it cannot read; the review follows the cards that stand.
    assert boards[2].play == ("D2", "D3", "DK", "D6") and "SZ" in boards[2].play_error
    assert [card.card for card in boards[2].review().cards] == ["D2", "D3", "DK", "D6"]
    assert boards[0].review().cards == [] and boards[0].table() == tenace.solve_table(tenace.Deal(SAMPLE))
    passed = next(tenace.read_boards(f'[Deal "{SAMPLE}"]\n[Contract "Pass"]\n'))
    with pytest.raises(ValueError, match="no contract to review"):
        passed.review()


@pytest.mark.parametrize("source, error", [
    ("no/such/file.pbn", FileNotFoundError),
    (5, TypeError),
])
def test_a_source_that_is_no_file_or_text_is_refused(source, error):
    with pytest.raises(error):
        next(tenace.read_boards(source))


def test_boards_pickle_compare_and_hash_by_value():
    boards = list(tenace.read_boards(PBN))
    twins = pickle.loads(pickle.dumps(boards))
    assert twins == boards and [hash(b) for b in twins] == [hash(b) for b in boards]
    assert boards[0] != boards[1] and len({*boards, *twins}) == 2
    assert repr(boards[0]) == f"<tenace.Board 5 ({PBN}:13) 3HX by N, 8 cards played>"


@pytest.mark.skipif("TENACE_BATCH_EXECUTABLE" not in os.environ,
                    reason="tenace-batch is not built: it needs libcli11-dev and nlohmann-json3-dev")
@pytest.mark.parametrize("path", [PBN, LIN, os.path.join(DATA, "composer-kept.pbn")])
def test_board_reviews_equal_those_of_tenace_batch(path):
    batch = subprocess.run([os.environ["TENACE_BATCH_EXECUTABLE"], "--review", "--quiet", "-f", "json", path],
                           capture_output=True, text=True, timeout=120)
    records = [json.loads(line) for line in batch.stdout.splitlines()]
    boards = [board for board in tenace.read_boards(path) if board.deal is not None]
    assert len(boards) == len(records) > 0
    for board, record in zip(boards, records):
        assert board.board == record["board"]
        if board.contract is None:
            assert record["review"]["declarer"] is None
        else:
            assert board.review().to_dict() == record["review"]


@pytest.mark.skipif("TENACE_BATCH_EXECUTABLE" not in os.environ,
                    reason="tenace-batch is not built: it needs libcli11-dev and nlohmann-json3-dev")
@pytest.mark.parametrize("path", [PBN, LIN])
def test_the_costly_cards_example_writes_the_costly_rows_of_tenace_batch(path):
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "costly_cards.py")
    written = subprocess.run([sys.executable, example, path], capture_output=True, text=True, timeout=120,
                             check=True).stdout.splitlines()
    batch = subprocess.run([os.environ["TENACE_BATCH_EXECUTABLE"], "--review", "--quiet", "-f", "csv", path],
                           capture_output=True, text=True, timeout=120).stdout.splitlines()
    costly = [row for row in batch[1:] if int(row.split(",")[8]) > 0]
    assert written == batch[:1] + costly and costly
