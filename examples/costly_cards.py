"""Costly cards of a PBN or LIN file as CSV, in tenace-batch --review's columns."""
import csv
import sys
import tenace

out = csv.writer(sys.stdout, lineterminator="\n")
out.writerow(["board", "declarer", "strain", "trick", "seat", "card", "before", "declarer_tricks", "cost", "claim"])
for board in tenace.read_boards(sys.argv[1]):
    if board.deal is not None and board.contract is not None:
        review = board.review()
        before = [review.start] + [card.declarer_tricks for card in review.cards]
        out.writerows([board.board, review.declarer, review.strain, i // 4 + 1, card.seat, card.card, before[i],
                       card.declarer_tricks, card.cost, review.claim.tricks if review.claim else ""]
                      for i, card in enumerate(review.cards) if card.cost > 0)
