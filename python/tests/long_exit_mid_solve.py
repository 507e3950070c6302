"""The interpreter exiting while a daemon thread solves, 100 times: 25 runs of each long call,
four at a time. Run by CTest under the long label (PythonExitMidSolve)."""
import subprocess
import sys

import pytest

from test_tenace import EXIT_MID_SOLVE, known_tables

RUNS = 25


@pytest.mark.parametrize("call", ["solve_tables", "solve_table", "review", "Game.values", "deal"])
def test_the_interpreter_exits_cleanly_in_every_run(call):
    hard = str(known_tables("hard.txt", 25)[-1][0])
    outcomes = []
    for _ in range(RUNS // 5):
        runs = [subprocess.Popen([sys.executable, "-c", EXIT_MID_SOLVE, hard, call],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for _ in range(5)]
        for run in runs:
            out, err = run.communicate(timeout=120)
            outcomes.append((run.returncode, out, err))
    assert outcomes == [(0, "True\n", "")] * RUNS
