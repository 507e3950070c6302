"""Simulations: single-dummy questions answered over random deals, each solved double dummy.

Deal number n of a seed depends on n alone, so a run over numbers 0-499 and one over 500-999
merge into exactly the run over 0-999, wherever each ran; with ``client=`` (a Dask client) the
deals are split into such ranges, one task each, and merged.
"""

import copy
import json
import math
import random

from ._tenace import Deal, _merge_reports, _simulate_contracts, _simulate_leads

__all__ = ["ContractSimulation", "LeadSimulation", "SimulationInterrupted", "simulate_contracts",
           "simulate_leads"]


class SimulationInterrupted(KeyboardInterrupt):
    """Ctrl-C stopped a simulation. ``results`` holds the deals solved before the first one not
    finished: a range that a run with ``start=results.start + results.solved`` takes up from."""

    def __init__(self, results):
        super().__init__(f"interrupted after {results.solved} deals")
        self.results = results


def _reported(field, doc):
    """A read-only attribute of a simulation: its report's field."""
    return property(lambda self: self._report[field], doc=doc)


class _Simulation:
    """The results of a simulation: the report of tenace-sim's JSON, and the deals when kept."""

    def __init__(self, report, deals=None):
        self._report = report
        self.deals = deals

    seed = _reported("seed", "The seed of the deals.")
    start = _reported("start", "The number of the first deal.")
    solved = _reported("solved", "The deals solved: numbers start to start + solved - 1.")
    stopped = _reported("stopped", "Whether the run stopped before every deal asked was solved.")

    def to_dict(self):
        """The results as a dict of plain values: tenace-sim's JSON report."""
        return copy.deepcopy(self._report)

    def merge(self, other):
        """The results of this run and of one over the deals that follow on from it (or that it
        follows on from): the run over both. ValueError for runs that do not join."""
        merged = json.loads(_merge_reports(json.dumps(self._report), json.dumps(other._report)))
        deals = None
        if self.deals is not None and other.deals is not None:
            deals = sorted(self.deals + other.deals, key=lambda deal: deal["number"])
        return type(self)(merged, deals)

    def __eq__(self, other):
        return type(self) is type(other) and self._report == other._report

    def __repr__(self):
        return f"<{type(self).__name__}: {self.solved} deals of seed {self.seed} from {self.start}>"


def _estimate_columns(row, name, estimate):
    row[name] = estimate["mean"]
    row[name + "_error"] = estimate["error"]


class ContractSimulation(_Simulation):
    """The results of simulate_contracts."""

    @property
    def figures(self):
        """For each pair: its name ('S:S'), its deals by tricks, the mean tricks, and for each
        level the chance of making and the average score, each {'mean': ..., 'error': ...}."""
        return copy.deepcopy(self._report["figures"])

    @property
    def comparison(self):
        """The two contracts compared (scores, IMPs and matchpoints for the first contract's
        side), or None."""
        return copy.deepcopy(self._report.get("comparison"))

    def to_frame(self):
        """A pandas DataFrame: a row for each pair and level (pair, contract, level, tricks,
        makes, score, each with its standard error in a column after it)."""
        import pandas
        rows = []
        for figure in self._report["figures"]:
            strain, seat = figure["pair"].split(":")
            for level in range(1, 8):
                row = {"pair": figure["pair"], "contract": f"{level}{strain}:{seat}", "level": level}
                _estimate_columns(row, "tricks", figure["tricks"])
                _estimate_columns(row, "makes", figure["makes"][level - 1])
                _estimate_columns(row, "score", figure["score"][level - 1])
                rows.append(row)
        return pandas.DataFrame(rows)


class LeadSimulation(_Simulation):
    """The results of simulate_leads."""

    @property
    def leads(self):
        """Every lead, best first: its equal cards, its deals by the defenders' tricks, and the
        mean tricks, chance of defeating the contract and average score of the defence."""
        return copy.deepcopy(self._report["leads"])

    def to_frame(self):
        """A pandas DataFrame: a row for each lead, best first (lead, tricks, defeats, score,
        each with its standard error in a column after it)."""
        import pandas
        rows = []
        for lead in self._report["leads"]:
            row = {"lead": " ".join(lead["cards"])}
            for name in ("tricks", "defeats", "score"):
                _estimate_columns(row, name, lead[name])
            rows.append(row)
        return pandas.DataFrame(rows)


def _deals_of(lines):
    if lines is None:
        return None
    deals = []
    for line in lines.splitlines():
        record = json.loads(line)
        record["deal"] = Deal(record["deal"])
        deals.append(record)
    return deals


def _run_local(kind, arguments, start, count, progress=None):
    """One run on this machine: the results as (report, deals, interrupted)."""
    simulate = _simulate_contracts if kind == "contracts" else _simulate_leads
    report, lines, interrupted = simulate(start=start, count=count, progress=progress, **arguments)
    return json.loads(report), _deals_of(lines), interrupted


def _chunk_task(kind, arguments, start, count):
    report, deals, _ = _run_local(kind, arguments, start, count)
    return report, deals


def _run_on_cluster(kind, arguments, start, count, client, chunk_size, progress):
    """The deals split into ranges, one task each, merged in order as they come."""
    from distributed import as_completed
    if chunk_size is None:
        workers = max(1, len(client.scheduler_info().get("workers", {})))
        chunk_size = max(1, math.ceil(count / (4 * workers)))
    starts = list(range(start, start + count, chunk_size))
    futures = {client.submit(_chunk_task, kind, arguments, first, min(chunk_size, start + count - first),
                             pure=False): index for index, first in enumerate(starts)}
    done = {}
    solved = 0
    try:
        for future in as_completed(futures):
            done[futures[future]] = future.result()
            solved += done[futures[future]][0]["solved"]
            if progress is not None:
                progress(solved, count)
    except KeyboardInterrupt:
        client.cancel(list(futures))
        prefix = []
        for index in range(len(starts)):
            if index not in done:
                break
            prefix.append(done[index])
        results = _joined(kind, prefix)
        if results is None:
            raise
        raise SimulationInterrupted(results) from None
    return _joined(kind, [done[index] for index in range(len(starts))])


def _joined(kind, parts):
    if not parts:
        return None
    result_type = ContractSimulation if kind == "contracts" else LeadSimulation
    results = result_type(*parts[0])
    for part in parts[1:]:
        results = results.merge(result_type(*part))
    return results


def _simulate(kind, arguments, start, count, client, chunk_size, progress):
    if client is not None:
        return _run_on_cluster(kind, arguments, start, count, client, chunk_size, progress)
    report, deals, interrupted = _run_local(kind, arguments, start, count, progress)
    results = (ContractSimulation if kind == "contracts" else LeadSimulation)(report, deals)
    if interrupted:
        raise SimulationInterrupted(results)
    return results


def _fresh_seed(seed):
    return random.SystemRandom().getrandbits(64) if seed is None else seed


def simulate_contracts(pairs=(), *, compare=None, count=1000, seed=None, start=0, condition="", fixed=None,
                       vulnerable="None", max_tries=1_000_000, threads=0, keep_deals=False, progress=None,
                       client=None, chunk_size=None):
    """The tricks of declarers in strains over `count` random deals, and two contracts compared.

    `pairs` are strains and their declarers, as 'S:S' (spades by South) or 'NT:N'; `compare`
    two contracts and declarers, as ('4S:S', '3NT:N'), scored at IMPs and matchpoints under
    `vulnerable` ('None', 'NS', 'EW', 'All'). The deals are numbers start .. start + count - 1
    of `seed` (None: a fresh one, in the results), each satisfying `condition` around the
    `fixed` cards ({'N': 'AKQ2.K32.Q2.J432'}), as tenace.deal takes them. The deals are solved
    on `threads` threads (0: every core) with the GIL released; `progress(done, count)` is called
    as they are. `keep_deals` keeps each deal and its tricks in `.deals`. With a Dask `client`
    the deals are split into ranges of `chunk_size`, one task each: the same seed gives the
    same results. Ctrl-C raises SimulationInterrupted, a KeyboardInterrupt whose `results`
    hold the deals solved so far. ValueError for bad arguments; NoDealFound when a deal's
    max_tries deals miss the condition.
    """
    arguments = dict(seed=_fresh_seed(seed), condition=condition, fixed=dict(fixed or {}), max_tries=max_tries,
                     pairs=list(pairs), compare=list(compare or ()), vulnerable=vulnerable, threads=threads,
                     keep_deals=keep_deals)
    return _simulate("contracts", arguments, start, count, client, chunk_size, progress)


def simulate_leads(contract, *, fixed, count=1000, seed=None, start=0, condition="", vulnerable="None",
                   max_tries=1_000_000, threads=0, keep_deals=False, progress=None, client=None,
                   chunk_size=None):
    """Every opening lead against `contract` ('3NT:S', the declarer after the colon), ranked.

    The leader, the declarer's left-hand opponent, has its hand fixed whole in `fixed`; the
    `condition` speaks of the other hands. For each lead (cards that always take the same
    tricks grouped): the defenders' mean tricks, the chance of beating the contract and the
    defence's average score, with standard errors. The other arguments are those of
    simulate_contracts.
    """
    arguments = dict(seed=_fresh_seed(seed), condition=condition, fixed=dict(fixed), max_tries=max_tries,
                     contract=contract, vulnerable=vulnerable, threads=threads, keep_deals=keep_deals)
    return _simulate("leads", arguments, start, count, client, chunk_size, progress)
