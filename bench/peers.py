#!/usr/bin/env python3
"""Processor time per full double-dummy table against both peers, deal by deal on one core.

For each deal of each FILE (deal lines as in tests/data: the hands of North, East, South and
West, then the 20 expected tricks), runs in turn, each as a process of its own pinned to one
core:

  tenace      tenace-batch -j1 on the one deal (the whole process's CPU time);
  peer        tenace_bench peer on the one deal, which solves it with our solver and then with
              the peer library in one process: the peer's figures are its own table call and its
              twenty single solves, as tenace_bench measures them (built with libdds-dev);
  bridge-solver  the binary given by --bridge-solver, solving all 20 cells of the deal (the
              whole process's CPU time).

Every table is checked against the file's expected tricks. Then, for each file, the median,
90th percentile and worst of the ratios tenace / peer table call, tenace / peer 20 solves and
tenace / bridge-solver. Deals with a void in every hand (constructed deals, such as the last two
of tests/data/hard.txt) are left out of their file's figures and summed up apart.

Exit status 0 when every table was right, 1 when any was wrong or a solver failed, 2 for bad
usage.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile

VERSION = "1.0.0"
SEATS = "NESW"  # the order of the hands on a deal line
STRAINS = ["C", "D", "H", "S", "NT"]  # the expected cells: seat * 5 + strain
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class SolverFailed(Exception):
    pass


def read_deals(path, limit):
    deals = []
    with open(path) as lines:
        for number, line in enumerate(lines, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if len(words) < 24:
                raise SystemExit(f"{path}:{number}: a deal line needs four hands and 20 tricks")
            deals.append((words[:4], [int(w) for w in words[4:24]], line))
            if len(deals) == limit:
                break
    return deals


def constructed(hands):
    """A void in every hand: the constructed deals, far from what real play deals."""
    return all("" in hand.split(".") for hand in hands)


def cpu_of(command, core, timeout):
    """Runs `command` pinned to `core`: ((stdout, stderr, status), CPU seconds), or (None, CPU
    seconds) when it ran past `timeout` seconds of wall time and was stopped."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               preexec_fn=lambda: os.sched_setaffinity(0, {core}))
    try:
        output, errors = process.communicate(timeout=timeout)
        result = (output, errors, process.returncode)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        result = None
    # The child has been waited for: its usage is in the children's totals.
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return result, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def wrong_cells(tricks, expected):
    return sum(tricks.get((seat, strain)) != expected[s * 5 + k]
               for s, seat in enumerate(SEATS) for k, strain in enumerate(STRAINS))


def tenace_table(batch, deal_path, core, timeout, expected):
    result, cpu = cpu_of([batch, "-j1", "-q", "-f", "csv", deal_path], core, timeout)
    if result is None:
        return None, cpu
    output, errors, status = result
    lines = output.splitlines()
    if status != 0 or len(lines) != 2:
        raise SolverFailed(f"tenace-batch failed ({status}): {errors.strip()}")
    row = dict(zip(lines[0].split(","), lines[1].split(",")))
    tricks = {(seat, strain): int(row[f"{seat}_{strain}"]) for seat in SEATS for strain in STRAINS}
    return wrong_cells(tricks, expected), cpu


def peer_table(bench, deal_path, core, timeout):
    """The peer's CPU seconds for its table call and for its twenty single solves, and whether
    either table was wrong, from tenace_bench peer's line for the deal."""
    result, _ = cpu_of([bench, "peer", deal_path], core, timeout)
    if result is None:
        return None
    output, errors, status = result
    for line in output.splitlines():
        words = line.split()
        if len(words) >= 8 and words[0] == "0":
            wrong = sum(flag in line for flag in ("WRONG peer", "WRONG peer table"))
            return wrong, float(words[5]) / 1000, float(words[4]) / 1000
    raise SolverFailed(f"tenace_bench peer failed ({status}): {errors.strip()}")


def bridge_solver_input(hands):
    """bridge-solver's deal file: North; West, four blanks, East; South; each hand as its four
    suits separated by blanks, - for a void."""
    def hand(text):
        return " ".join(suit or "-" for suit in text.split("."))
    north, east, south, west = hands
    return f"{hand(north)}\n{hand(west)}    {hand(east)}\n{hand(south)}\n"


def bridge_solver_table(solver, hands, core, timeout, expected, work):
    path = os.path.join(work, "bridge-solver-deal.txt")
    with open(path, "w") as out:
        out.write(bridge_solver_input(hands))
    result, cpu = cpu_of([solver, "-f", path], core, timeout)
    if result is None:
        return None, cpu
    output, errors, status = result
    # One row per strain, NT S H D C, of the tricks with S, N, W, E declaring.
    tricks = {}
    for line in output.splitlines():
        words = line.split()
        if len(words) >= 5 and words[0] in ("N", "S", "H", "D", "C") and all(w.isdigit() for w in words[1:5]):
            strain = "NT" if words[0] == "N" else words[0]
            for seat, count in zip("SNWE", words[1:5]):
                tricks[(seat, strain)] = int(count)
    if status != 0 or len(tricks) != 20:
        raise SolverFailed(f"bridge-solver failed ({status}): {errors.strip()}")
    return wrong_cells(tricks, expected), cpu


def spread(values):
    """Median, 90th percentile (nearest rank) and worst of `values`."""
    ordered = sorted(values)
    p90 = ordered[max(0, -(-9 * len(ordered) // 10) - 1)]
    return statistics.median(ordered), p90, ordered[-1]


def summary(name, rows):
    """The ratios of one set of deals, leaving out those with a run stopped at the limit."""
    whole = [row for row in rows if None not in (row["tenace"], row["peer"], row["bridge"])]
    print(f"\n{name}: {len(rows)} deals" + (f", {len(rows) - len(whole)} left out (a run past the limit)"
                                            if len(whole) < len(rows) else ""))
    if not whole:
        return
    ratios = [("tenace / peer table call", lambda r: r["tenace"] / r["peer"]),
              ("tenace / peer 20 solves", lambda r: r["tenace"] / r["peer_solves"]),
              ("tenace / bridge-solver", lambda r: r["tenace"] / r["bridge"]),
              ("peer table call / bridge-solver", lambda r: r["peer"] / r["bridge"])]
    for label, ratio in ratios:
        median, p90, worst = spread([ratio(row) for row in whole])
        print(f"  {label:32} median {median:6.2f}  p90 {p90:6.2f}  worst {worst:6.2f}")
    for solver in ("tenace", "peer", "bridge"):
        median, p90, worst = spread([row[solver] for row in whole])
        print(f"  {solver + ' CPU s':32} median {median:6.3f}  p90 {p90:6.3f}  worst {worst:6.3f}"
              f"  total {sum(row[solver] for row in whole):8.2f}")


def main():
    parser = argparse.ArgumentParser(
        description="CPU per full table of tenace-batch -j1, the peer library (through tenace_bench "
                    "peer) and bridge-solver, each as a process on one core in turn, deal by deal.")
    parser.add_argument("files", nargs="+", metavar="FILE", help="deal lines with their expected tricks")
    parser.add_argument("--bridge-solver", required=True, metavar="PATH", help="the bridge-solver binary")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), metavar="DIR",
                        help="the build tree holding tenace-batch and tenace_bench (default: build/)")
    parser.add_argument("--core", type=int, default=0, metavar="N", help="the core to run on (default 0)")
    parser.add_argument("--limit", type=int, default=0, metavar="N", help="the first N deals of each file")
    parser.add_argument("--timeout", type=float, default=None, metavar="SECONDS",
                        help="stop a run after this much wall time; its deal is left out of the ratios")
    parser.add_argument("--version", action="version", version=f"peers.py {VERSION}")
    args = parser.parse_args()
    batch = os.path.join(args.build, "batch", "tenace-batch")
    bench = os.path.join(args.build, "bench", "tenace_bench")
    for path in (batch, bench, args.bridge_solver):
        if not os.access(path, os.X_OK):
            parser.error(f"cannot run {path}")
    if args.core not in os.sched_getaffinity(0):
        parser.error(f"core {args.core} is not available to this process")

    failed = False
    with tempfile.TemporaryDirectory() as work:
        deal_path = os.path.join(work, "deal.txt")
        print("set                  deal   tenace s     peer s  peer 20 s  bridge s  tenace/peer"
              "  tenace/bridge")
        sets = {}
        for path in args.files:
            name = os.path.basename(path)
            for index, (hands, expected, line) in enumerate(read_deals(path, args.limit or None)):
                with open(deal_path, "w") as out:
                    out.write(line)
                row = {}
                try:
                    wrong, row["tenace"] = tenace_table(batch, deal_path, args.core, args.timeout, expected)
                    tenace_out = wrong is None
                    peer = peer_table(bench, deal_path, args.core, args.timeout)
                    if peer is None:
                        peer_wrong, row["peer"], row["peer_solves"] = None, None, None
                    else:
                        peer_wrong, row["peer"], row["peer_solves"] = peer
                    bridge_wrong, row["bridge"] = bridge_solver_table(args.bridge_solver, hands, args.core,
                                                                      args.timeout, expected, work)
                    bridge_out = bridge_wrong is None
                except SolverFailed as error:
                    print(f"{name} deal {index}: {error}", file=sys.stderr)
                    failed = True
                    continue
                flags = [label for label, count in (("WRONG tenace", wrong), ("WRONG peer", peer_wrong),
                                                    ("WRONG bridge-solver", bridge_wrong)) if count]
                failed = failed or bool(flags)
                if tenace_out:
                    row["tenace_limit"], row["tenace"] = row["tenace"], None
                if bridge_out:
                    row["bridge_limit"], row["bridge"] = row["bridge"], None
                group = "constructed (a void in every hand)" if constructed(hands) else name
                sets.setdefault(group, []).append(row)

                def shown(key, limit_key=None):
                    if row.get(key) is not None:
                        return f"{row[key]:9.3f}"
                    return f">{row[limit_key]:8.1f}" if limit_key and limit_key in row else "        -"

                def ratio(a, b):
                    return f"{row[a] / row[b]:11.2f}" if row.get(a) and row.get(b) else "          -"
                print(f"{name[:20]:20} {index:4} {shown('tenace', 'tenace_limit')} {shown('peer')}"
                      f" {shown('peer_solves')} {shown('bridge', 'bridge_limit')}  {ratio('tenace', 'peer')}"
                      f"    {ratio('tenace', 'bridge')}  {'  '.join(flags)}", flush=True)
        for group, rows in sets.items():
            summary(group, rows)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
