"""North-South's hands fixed, East-West's 26 cards dealt at random: how many tricks North
takes in no trumps, over 1,000 deals solved on every core."""
import random
import time

import tenace

NORTH, SOUTH = "AK72.K54.Q85.A93", "Q95.A63.J74.K872"
COUNT = 1000
RANKS = "AKQJT98765432"


def hand_text(cards):
    return ".".join("".join(rank for rank in RANKS if (suit, rank) in cards) for suit in "SHDC")


held = {(suit, rank) for hand in (NORTH, SOUTH) for suit, ranks in zip("SHDC", hand.split("."))
        for rank in ranks}
rest = [(suit, rank) for suit in "SHDC" for rank in RANKS if (suit, rank) not in held]
deals = []
for _ in range(COUNT):
    random.shuffle(rest)
    deals.append(tenace.Deal.from_hands(north=NORTH, east=hand_text(set(rest[:13])), south=SOUTH,
                                        west=hand_text(set(rest[13:]))))

start = time.monotonic()
tables = tenace.solve_tables(deals)
seconds = time.monotonic() - start

tricks = [table["N", "NT"] for table in tables]
for count in range(min(tricks), max(tricks) + 1):
    share = tricks.count(count) / COUNT
    print(f"{count:2} tricks {share:6.1%} {'#' * round(share * 100)}")
print(f"{COUNT} deals in {seconds:.1f} s: {COUNT / seconds:.1f} deals/s")
