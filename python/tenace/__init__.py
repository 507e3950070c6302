"""Double-dummy bridge analysis: tables, par, the values of positions, and reviews of played deals.

    >>> import tenace
    >>> deal = tenace.Deal("N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982")
    >>> table = tenace.solve_table(deal)
    >>> table["N", "H"]
    10
    >>> str(tenace.par(table, board=1))
    'Par: 5HX-1 N. E/W +100'
"""

import random as _random

from ._tenace import (Deal, Game, NoDealFound, Par, Position, Review, ReviewedCard, ReviewedClaim,
                      Table, _Dealer, __version__, imps, matchpoints, par, review, score,
                      solve_position, solve_table, solve_tables)
from .simulation import (ContractSimulation, LeadSimulation, SimulationInterrupted, simulate_contracts,
                         simulate_leads)

__all__ = ["Deal", "Game", "NoDealFound", "Par", "Position", "Review", "ReviewedCard", "ReviewedClaim", "Table",
           "imps", "matchpoints", "par", "review", "score", "solve_position", "solve_table", "solve_tables", "deal",
           "ContractSimulation", "LeadSimulation", "SimulationInterrupted", "simulate_contracts", "simulate_leads"]


def deal(count=None, *, seed=None, condition="", fixed=None, predicate=None, max_tries=1_000_000):
    """Random deals: a generator of `count` deals, or of deals without end when count is None.

    `seed` (a 64-bit integer; None for a fresh one) makes the deals the same on every run and
    platform. `condition` is a condition in the dealer's language, such as
    "hcp(north) >= 15 && shape(north, any 4333 + any 4432)"; `fixed` gives seats' cards before
    the deal, {"N": "AKQ2.K32.Q2.J432", "S": "A..."}; `predicate(deal)` is asked of each deal
    that meets the condition. A bad condition or bad fixed cards raise ValueError at once;
    NoDealFound is raised when max_tries deals in a row meet neither the condition nor, after it,
    the predicate.
    """
    if seed is None:
        seed = _random.SystemRandom().getrandbits(64)
    dealer = _Dealer(seed, condition, dict(fixed or {}), max_tries)
    return _dealt(dealer, count, predicate, max_tries)


def _dealt(dealer, count, predicate, max_tries):
    produced = 0
    while count is None or produced < count:
        for _ in range(max_tries):
            hand_out = dealer.next()
            if predicate is None or predicate(hand_out):
                break
        else:
            raise NoDealFound(f"no deal satisfied the predicate in {max_tries} tries")
        yield hand_out
        produced += 1
