import os
from typing import Any, Callable, Iterable, Iterator, Literal, Mapping, Optional, Union, overload

SeatName = Literal["N", "E", "S", "W"]
StrainName = Literal["C", "D", "H", "S", "NT"]
VulnerabilityName = Literal["None", "NS", "EW", "All"]

__version__: str

class Deal:
    """All four hands of a deal: 13 cards each, or for an ending the same number each, 1 to 13,
    with the seat on lead when it is not the declarer's left-hand opponent."""
    def __init__(self, text: str, *, first: Optional[SeatName] = None) -> None:
        """A PBN deal string, 'N:' (or E, S, W) then four hands clockwise, all of one size;
        `first` the seat on lead at the first trick (None: the declarer's left-hand opponent).
        ValueError if bad."""
    @staticmethod
    def from_hands(*, north: str, east: str, south: str, west: str,
                   first: Optional[SeatName] = None) -> Deal:
        """The deal of four hands, each spades.hearts.diamonds.clubs, and its seat on lead."""
    @property
    def first(self) -> Optional[SeatName]:
        """The seat on lead at the first trick, or None for the declarer's left-hand opponent."""
    @property
    def tricks(self) -> int:
        """The tricks the deal plays: the cards each hand holds, 13 unless it is an ending."""
    def hand(self, seat: SeatName) -> str:
        """The seat's hand as spades.hearts.diamonds.clubs."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Table:
    """Declarer's tricks for every seat and strain, the seat after the declarer on lead; in an
    ending, of its fewer tricks."""
    def __init__(self, cells: Iterable[int]) -> None:
        """The table of a deal of 13 tricks from 20 numbers of tricks, 0 to 13: the strains
        C D H S NT of North, then of East, South and West."""
    @staticmethod
    def from_dict(seats: Mapping[str, Mapping[str, int]]) -> Table:
        """The table of a dict as to_dict() gives it: every seat and strain, by any of their names."""
    def __getitem__(self, cell: tuple[Union[str, int], Union[str, int]]) -> int:
        """table['N', 'NT'] or table[0, 4]: the declarer's tricks; seats N E S W (0 to 3),
        strains C D H S NT (0 to 4)."""
    def __len__(self) -> int:
        """20: the cells."""
    def __iter__(self) -> Iterator[tuple[SeatName, StrainName, int]]:
        """The cells as (seat, strain, tricks), seats N E S W, each with the strains C D H S NT."""
    def to_numpy(self) -> Any:
        """A 4x5 numpy array of ints: rows the seats N E S W, columns the strains C D H S NT."""
    @property
    def deal_tricks(self) -> int:
        """The tricks the deal plays: 13, fewer in an ending."""
    def leader_tricks(self, leader: SeatName, strain: StrainName) -> int:
        """The tricks the side of `leader` takes with that seat on lead."""
    def to_dict(self) -> dict[str, dict[str, int]]:
        """{'N': {'C': 9, ..., 'NT': ...}, 'E': ..., 'S': ..., 'W': ...}"""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Par:
    """The par result: perfect bidding by both sides, by duplicate scoring."""
    @property
    def score(self) -> int:
        """The par score from North-South's side; 0 when passed out."""
    @property
    def contracts(self) -> list[str]:
        """Every par contract as the par report writes them, in auction order, by each declarer who makes the par score in it, e.g. ['4SX-1 E', '4SX-1 W']; empty when passed out."""
    @property
    def line(self) -> str:
        """The par report's line, 'Par: 4SX-1 E. N/S +100'."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Position:
    """The values of a position, counted for the side of the seat to play."""
    @property
    def seat(self) -> Optional[SeatName]:
        """The seat to play, or None once every card dealt is played."""
    @property
    def tricks(self) -> int:
        """Its side's tricks from the trick in progress on, counted whole."""
    @property
    def cards(self) -> dict[str, int]:
        """Each legal card, in card order, with that value after the card (a new dict)."""
    @property
    def best(self) -> list[str]:
        """The cards worth `tricks`."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

DealLike = Union[Deal, str]
Names = Union[str, Iterable[str]]

@overload
def solve_table(deal: DealLike, *, strains: None = None, declarers: None = None,
                timeout: Optional[float] = None) -> Table: ...
@overload
def solve_table(deal: DealLike, *, strains: Optional[Names] = None, declarers: Optional[Names] = None,
                timeout: Optional[float] = None) -> Union[Table, dict[str, dict[str, int]]]:
    """The deal's table. With `strains` or `declarers`, only those cells, as a dict in
    to_dict()'s shape. Releases the GIL; Ctrl-C interrupts it; `timeout` (seconds) raises
    TimeoutError."""

def makes(deal: DealLike, contract: str, declarer: str, *, timeout: Optional[float] = None) -> bool:
    """Whether `declarer` makes `contract` ('4S', '3NT') against best defence: one search."""

PositionSpec = Union[tuple[DealLike, str, str], tuple[DealLike, str, str, list[str]], Mapping[str, Any]]

def solve_positions(positions: Iterable[PositionSpec], threads: int = 0, *,
                    progress: Optional[Callable[[int, int], object]] = None,
                    timeout: Optional[float] = None) -> list[Position]:
    """The values of every position, (deal, trumps, declarer[, played]) or a dict of those keys,
    in their order, on `threads` threads (0: every core)."""

def solve_tables(deals: Iterable[Union[Deal, str]], threads: int = 0, *,
                 progress: Optional[Callable[[int, int], object]] = None,
                 timeout: Optional[float] = None) -> list[Table]:
    """The tables of the deals in their order, on `threads` threads (0: every core); an item
    that is neither a Deal nor a string raises TypeError naming its index.

    Releases the GIL; Ctrl-C interrupts it. `progress(done, total)` is called on the calling
    thread as deals are done."""

def par(table: Table, board: Optional[int] = None, *, dealer: Optional[SeatName] = None,
        vulnerable: Optional[VulnerabilityName] = None) -> Par:
    """The par result under the board's dealer and vulnerability (board 1 by default), or
    under `dealer` and `vulnerable`."""

def score(contract: str, declarer: str, tricks: int, vulnerable: Union[bool, str] = False) -> int:
    """The declaring side's duplicate score of `contract` ('4S', '3NT', '5DX', '6HXX') when
    `declarer` took `tricks` of 13; `vulnerable` is the declarer side's vulnerability, or the
    board's by name ('None', 'NS', 'EW', 'All')."""

def imps(difference: int) -> int:
    """The IMPs a difference of scores is worth, with its sign."""

def matchpoints(scores: Iterable[int]) -> list[float]:
    """The matchpoints of each score among all of them: one for each score it beats, a half for
    each it ties."""

def solve_position(deal: DealLike, trumps: str, declarer: str,
                   played: list[str] = ..., *, timeout: Optional[float] = None) -> Position:
    """The values of the position the cards played (from the opening lead by the deal's first
    seat, or the declarer's left-hand opponent) lead to; ValueError names an illegal card."""

class ReviewedCard:
    """A card of a reviewed play."""
    @property
    def seat(self) -> SeatName:
        """The seat that played the card."""
    @property
    def card(self) -> str:
        """The card, as 'SK'."""
    @property
    def declarer_tricks(self) -> int:
        """The declarer's tricks in the whole deal after the card: those won plus best play on."""
    @property
    def cost(self) -> int:
        """The tricks the card gave away for its side; 0 for a best card."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class ReviewedClaim:
    """The claim a reviewed play ends in."""
    @property
    def tricks(self) -> int:
        """The tricks claimed for the declarer, in the whole deal."""
    @property
    def declarer_tricks(self) -> int:
        """The declarer's tricks with best play where the claim was made."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Review:
    """The double-dummy review of a played deal; every value counts the declarer's tricks in
    the whole deal."""
    @property
    def declarer(self) -> SeatName:
        """The declarer."""
    @property
    def strain(self) -> StrainName:
        """The trumps, or 'NT'."""
    @property
    def start(self) -> int:
        """The declarer's tricks with best play before the opening lead."""
    @property
    def cards(self) -> list[ReviewedCard]:
        """A ReviewedCard for each card played, in order."""
    @property
    def claim(self) -> Optional[ReviewedClaim]:
        """The ReviewedClaim the play ends in, or None."""
    def to_dict(self) -> dict[str, Any]:
        """The review as tenace-batch --review writes it in JSON: {'declarer': 'S', 'strain':
        'NT', 'start': 9, 'cards': [{'seat': 'W', 'card': 'SK', 'declarer_tricks': 9, 'cost': 0},
        ...], 'claim': {'tricks': 10, 'declarer_tricks': 10}}, the claim only when there is one."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def review(deal: DealLike, trumps: str, declarer: str, played: list[str] = ...,
           claim: Optional[int] = None, *, timeout: Optional[float] = None) -> Review:
    """The review of the cards played from the opening lead (by the deal's first seat, or the
    declarer's left-hand opponent), then of a claim of `claim` tricks
    for the declarer when given. Releases the GIL; Ctrl-C interrupts it. ValueError names the
    trick and the card that cannot be played."""

class Game:
    """A deal played card by card, its table kept warm for every position."""
    def __init__(self, deal: Deal, trumps: StrainName, declarer: SeatName) -> None: ...
    def play(self, card: str) -> None:
        """Plays a card of the seat to play ('S5'); an illegal one raises ValueError."""
    def undo(self) -> None:
        """Takes back the last card played."""
    def values(self, *, timeout: Optional[float] = None) -> Position:
        """The values of the current position, as solve_position gives them."""
    @property
    def played(self) -> list[str]:
        """The cards played so far."""
    @property
    def trick(self) -> list[str]:
        """The cards of the trick in progress, in the order played; empty between tricks."""
    @property
    def deal(self) -> Deal:
        """The deal played."""
    @property
    def trumps(self) -> StrainName:
        """The trumps, or 'NT'."""
    @property
    def declarer(self) -> SeatName:
        """The declarer."""
    @property
    def seat_to_play(self) -> Optional[SeatName]:
        """The seat to play, or None once every card dealt is played."""
    @property
    def tricks_won(self) -> dict[str, int]:
        """The tricks each side has won so far, {'NS': 3, 'EW': 1}."""

class NoDealFound(RuntimeError):
    """No deal satisfied the condition (or the predicate) in the dealer's tries."""

def deal(count: Optional[int] = None, *, seed: Optional[int] = None, condition: str = "",
         fixed: Optional[Mapping[SeatName, str]] = None,
         predicate: Optional[Callable[[Deal], object]] = None,
         max_tries: int = 1_000_000) -> Iterator[Deal]:
    """Random deals from a seed under a condition, around fixed cards; ValueError at once for a
    bad condition or bad fixed cards, NoDealFound when max_tries deals in a row fail."""

class Board:
    """A board of a hand-record file, as tenace-batch reads it."""
    file: str
    line: int
    board: int
    dealer: SeatName
    vulnerable: VulnerabilityName
    deal: Optional[Deal]
    error: Optional[str]
    contract: Optional[str]
    declarer: Optional[SeatName]
    play: tuple[str, ...]
    claim: Optional[int]
    play_error: Optional[str]
    auction: tuple[str, ...]
    players: dict[str, str]
    event: str
    tags: dict[str, str]  # a PBN game's tags in the file's order; a repeated tag keeps its first value
    result: Optional[int]
    def __init__(self, file: str, line: int, board: int, dealer: SeatName, vulnerable: VulnerabilityName,
                 deal: Optional[Deal], error: Optional[str], contract: Optional[str],
                 declarer: Optional[SeatName], play: tuple[str, ...], claim: Optional[int],
                 play_error: Optional[str], auction: tuple[str, ...], players: dict[str, str], event: str,
                 tags: dict[str, str], result: Optional[int]) -> None: ...
    def table(self) -> Table:
        """The deal's table; ValueError when the board has no deal."""
    def review(self) -> Review:
        """The review of the board's play as tenace-batch --review gives it; ValueError without
        a deal or a contract, or for a card that cannot be played."""
    def __hash__(self) -> int: ...

def read_boards(source: Union[str, bytes, os.PathLike[str]], *, name: Optional[str] = None) -> Iterator[Board]:
    """The boards of a PBN or LIN file or of deal lines: a path (a str without a line break, or
    an os.PathLike) or the file's text (a str with a line break, or bytes)."""

def tables_frame(deals: Iterable[Union[Deal, str]], tables: Iterable[Table]) -> Any:
    """A pandas DataFrame of one row a deal: "deal", then "N_C" to "W_NT"."""

Estimate = dict[str, float]  # {'mean': ..., 'error': ...}

class _Simulation:
    deals: Optional[list[dict[str, Any]]]
    """Each deal kept: {'number': n, 'deal': Deal, 'tricks' or 'defence': {name: tricks}}."""
    @property
    def seed(self) -> int: ...
    @property
    def start(self) -> int: ...
    @property
    def solved(self) -> int:
        """The deals solved: numbers start to start + solved - 1."""
    @property
    def stopped(self) -> bool:
        """Whether the run stopped before every deal asked was solved."""
    def to_dict(self) -> dict[str, Any]:
        """The results as tenace-sim's JSON report."""
    def to_frame(self) -> Any:
        """The figures as a pandas DataFrame (pandas is imported on demand)."""

class ContractSimulation(_Simulation):
    """The results of simulate_contracts."""
    def merge(self, other: ContractSimulation) -> ContractSimulation:
        """The run over both ranges of deals; ValueError when they do not join."""
    @property
    def figures(self) -> list[dict[str, Any]]:
        """For each pair: deals by tricks, mean tricks, and each level's chance and score."""
    @property
    def comparison(self) -> Optional[dict[str, Any]]:
        """The two contracts compared: scores, IMPs and matchpoints, or None."""

class LeadSimulation(_Simulation):
    """The results of simulate_leads."""
    def merge(self, other: LeadSimulation) -> LeadSimulation:
        """The run over both ranges of deals; ValueError when they do not join."""
    @property
    def leads(self) -> list[dict[str, Any]]:
        """Every lead, best first: cards, deals by tricks, tricks, defeats and score."""

class SimulationInterrupted(KeyboardInterrupt):
    """Ctrl-C stopped a simulation; `results` holds the deals solved before it."""
    results: Union[ContractSimulation, LeadSimulation]
    def __init__(self, results: Union[ContractSimulation, LeadSimulation]) -> None: ...

def simulate_contracts(pairs: Iterable[str] = (), *, compare: Optional[tuple[str, str]] = None,
                       count: int = 1000, seed: Optional[int] = None, start: int = 0,
                       condition: str = "", fixed: Optional[Mapping[str, str]] = None,
                       vulnerable: VulnerabilityName = "None", max_tries: int = 1_000_000,
                       threads: int = 0, keep_deals: bool = False,
                       progress: Optional[Callable[[int, int], object]] = None,
                       client: Any = None, chunk_size: Optional[int] = None) -> ContractSimulation:
    """Declarers' tricks in strains ('S:S', 'NT:N') over random deals, and two contracts
    ('4S:S', '3NT:N') compared; with a Dask client, one task per range of deals."""

def simulate_leads(contract: str, *, fixed: Mapping[str, str], count: int = 1000,
                   seed: Optional[int] = None, start: int = 0, condition: str = "",
                   vulnerable: VulnerabilityName = "None", max_tries: int = 1_000_000,
                   threads: int = 0, keep_deals: bool = False,
                   progress: Optional[Callable[[int, int], object]] = None,
                   client: Any = None, chunk_size: Optional[int] = None) -> LeadSimulation:
    """Every opening lead of the leader's fixed hand against the contract ('3NT:S'), ranked."""
