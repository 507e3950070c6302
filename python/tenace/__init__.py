"""Double-dummy bridge analysis: tables, par, the values of positions, and reviews of played deals.

    >>> import tenace
    >>> deal = tenace.Deal("N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982")
    >>> table = tenace.solve_table(deal)
    >>> table["N", "H"]
    10
    >>> str(tenace.par(table, board=1))
    'Par: 5HX-1 N. E/W +100'
"""

from ._tenace import (Deal, Game, Par, Position, Review, ReviewedCard, ReviewedClaim, Table,
                      __version__, par, review, solve_position, solve_table, solve_tables)

__all__ = ["Deal", "Game", "Par", "Position", "Review", "ReviewedCard", "ReviewedClaim", "Table",
           "par", "review", "solve_position", "solve_table", "solve_tables"]
