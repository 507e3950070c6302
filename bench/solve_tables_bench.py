"""Times the Python module's solve_tables on the deals of a deal-line file (the four hands North,
East, South, West first on each line, as in tests/data), on THREADS threads (0: every core), and
prints the deals per second: the figure to set beside tenace-batch's on the same file.

    PYTHONPATH=build/python python3 bench/solve_tables_bench.py tests/data/tables.txt [THREADS]
"""
import sys
import time

import tenace

path = sys.argv[1]
threads = int(sys.argv[2]) if len(sys.argv) > 2 else 0
with open(path) as lines:
    deals = [tenace.Deal.from_hands(north=w[0], east=w[1], south=w[2], west=w[3])
             for w in (line.split() for line in lines if line.strip() and line[0] not in "#%")]
start = time.monotonic()
tenace.solve_tables(deals, threads)
seconds = time.monotonic() - start
print(f"{len(deals)} deals in {seconds:.2f} s: {len(deals) / seconds:.2f} deals/s")
