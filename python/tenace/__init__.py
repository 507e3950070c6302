"""Double-dummy bridge analysis: tables, par, the values of positions, and reviews of played deals.

    >>> import tenace
    >>> deal = tenace.Deal("N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982")
    >>> table = tenace.solve_table(deal)
    >>> table["N", "H"]
    10
    >>> str(tenace.par(table, board=1))
    'Par: 5HX-1 N. E/W +100'
"""

import dataclasses as _dataclasses
import os as _os
import random as _random
import signal as _signal
import threading as _threading
from typing import Optional as _Optional

from ._tenace import (Deal, Game, NoDealFound, Par, Position, Review, ReviewedCard, ReviewedClaim,
                      Table, _BoardReader, _Dealer, __version__, _note_interrupt, imps, makes,
                      matchpoints, par, review, score, solve_position, solve_positions, solve_table,
                      solve_tables)
from .simulation import (ContractSimulation, LeadSimulation, SimulationInterrupted, simulate_contracts,
                         simulate_leads)

__all__ = ["Board", "Deal", "Game", "NoDealFound", "Par", "Position", "Review", "ReviewedCard", "ReviewedClaim", "Table",
           "imps", "makes", "matchpoints", "par", "review", "score", "solve_position", "solve_positions", "solve_table", "solve_tables", "deal", "read_boards", "tables_frame",
           "ContractSimulation", "LeadSimulation", "SimulationInterrupted", "simulate_contracts", "simulate_leads"]



def _table_to_numpy(self):
    """The table as a 4x5 numpy array of ints: rows the seats N E S W, columns the strains
    C D H S NT, so that array[0, 4] is North's tricks in no trumps. Needs numpy."""
    import numpy
    return numpy.array([[self[seat, strain] for strain in range(5)] for seat in range(4)], dtype=numpy.int64)


Table.to_numpy = _table_to_numpy


def tables_frame(deals, tables):
    """A pandas DataFrame of one row a deal: the column "deal" (the deal string from North),
    then one a cell, "N_C" to "W_NT" (seats N E S W, each with the strains C D H S NT). Needs
    pandas, imported here and only here."""
    import pandas
    deals, tables = list(deals), list(tables)
    if len(deals) != len(tables):
        raise ValueError(f"{len(deals)} deals but {len(tables)} tables")
    columns = [f"{seat}_{strain}" for seat in "NESW" for strain in ("C", "D", "H", "S", "NT")]
    rows = [[str(deal)] + [tricks for _, _, tricks in table] for deal, table in zip(deals, tables)]
    return pandas.DataFrame(rows, columns=["deal"] + columns)


def _install_interrupt_note():
    """Ctrl-C stops the calls under way on every thread, not only on the main one, where Python
    raises KeyboardInterrupt: the default SIGINT handler is wrapped to note the Ctrl-C for them
    first. A handler of the program's own is left as it is."""
    if _threading.current_thread() is not _threading.main_thread():
        return
    if _signal.getsignal(_signal.SIGINT) is not _signal.default_int_handler:
        return

    def interrupt(signum, frame):
        _note_interrupt()
        _signal.default_int_handler(signum, frame)

    _signal.signal(_signal.SIGINT, interrupt)


_install_interrupt_note()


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


@_dataclasses.dataclass(frozen=True, repr=False)
class Board:
    """A board of a hand-record file, as tenace-batch reads it (see read_boards)."""
    file: str
    line: int
    board: int
    dealer: str
    vulnerable: str
    deal: _Optional[Deal]
    error: _Optional[str]
    contract: _Optional[str]
    declarer: _Optional[str]
    play: tuple
    claim: _Optional[int]
    play_error: _Optional[str]
    auction: tuple
    players: dict
    event: str
    tags: dict
    result: _Optional[int]

    def table(self):
        """The deal's table (solve_table); ValueError when the board has no deal."""
        return solve_table(self._readable_deal())

    def review(self):
        """The review of the board's play, as tenace-batch --review gives it: the cards played
        that stand, then the claim when the play was read to its end. ValueError when the board
        has no deal or no contract, or a card cannot be played."""
        if self.contract is None:
            raise ValueError(f"{self._place()}: no contract to review")
        strain = self.contract.rstrip("X")[1:]
        claim = self.claim if self.play_error is None else None
        return review(self._readable_deal(), strain, self.declarer, list(self.play), claim=claim)

    def _readable_deal(self):
        if self.deal is None:
            raise ValueError(f"{self._place()}: {self.error}")
        return self.deal

    def _place(self):
        return f"{self.file}, line {self.line}, board {self.board}"

    def __hash__(self):
        return hash((self.file, self.line, self.board, self.deal, self.contract, self.declarer, self.play))

    def __repr__(self):
        if self.deal is None:
            return f"<tenace.Board {self.board} ({self.file}:{self.line}) error={self.error!r}>"
        contract = "no contract" if self.contract is None else f"{self.contract} by {self.declarer}"
        return (f"<tenace.Board {self.board} ({self.file}:{self.line}) {contract}, "
                f"{len(self.play)} {'card' if len(self.play) == 1 else 'cards'} played>")


def read_boards(source, *, name=None):
    """The boards of a PBN or LIN file, or of deal lines, one at a time as Board objects.

    `source` is a path (a str without a line break, or an os.PathLike) or the file's text (a
    str with a line break, or bytes). The format is found as tenace-batch finds it; a board that
    cannot be read comes with its `error` and the reading goes on. `name` is the file name the
    boards give (the path itself, or "-" for a text); a name ending in .lin reads LIN.
    """
    if isinstance(source, bytes):
        source = source.decode("utf-8", "surrogateescape")
    is_path = isinstance(source, _os.PathLike) or (isinstance(source, str) and "\n" not in source)
    if is_path:
        path = _os.fspath(source)
        with open(path, "rb"):  # the usual OSError for a file that cannot be read
            pass
        reader = _BoardReader(path, True, path if name is None else name)
    elif isinstance(source, str):
        reader = _BoardReader(source, False, "-" if name is None else name)
    else:
        raise TypeError(f"source must be a path or a file's text, not {type(source).__name__}")
    return (Board(**fields) for fields in reader)
