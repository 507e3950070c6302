#!/usr/bin/python3
"""What tenace-web really holds under load: solves the opening lead of DEALS distinct random
deals (a fixed seed), three clients at a time, against a server started with --memory MEMORY,
and prints its resident memory every 100 deals. Fails when a solve is not answered 200, or when
the process holds more than MEMORY and a fixed allowance for the rest of the program.

Usage: memory_load.py TENACE_WEB [DEALS [MEMORY]]; only 127.0.0.1 is used; the whole run is
bounded to ten minutes.
"""
import random
import re
import subprocess
import sys
import threading
import time

from web_load import exchange, post, proc_status, random_deal

TENACE_WEB = sys.argv[1]
DEALS = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
MEMORY = sys.argv[3] if len(sys.argv) > 3 else "256M"
ALLOWANCE_MIB = 96  # the program, its threads' stacks and the allocator's own
LIMIT_SECONDS = 600


def mebibytes(size):
    units = {"K": 1 / 1024, "M": 1, "G": 1024}
    return int(size[:-1]) * units[size[-1].upper()] if size[-1].upper() in units else int(size) / 2**20


def main():
    server = subprocess.Popen([TENACE_WEB, "--port", "0", "--memory", MEMORY], stdout=subprocess.PIPE,
                              text=True)
    try:
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        rng = random.Random(12345)
        deals = [random_deal(rng) for _ in range(DEALS)]
        lock = threading.Lock()
        state = {"next": 0, "done": 0, "failed": 0}
        start = time.time()

        def work():
            while time.time() - start < LIMIT_SECONDS:
                with lock:
                    i = state["next"]
                    state["next"] += 1
                if i >= DEALS:
                    return
                request = {"deal": deals[i], "trumps": "SHDCN"[i % 5], "declarer": "NESW"[i % 4]}
                answer = exchange(port, post(port, "/api/solve", request), timeout=120)
                with lock:
                    state["done"] += 1
                    if not answer.startswith(b"HTTP/1.1 200 "):
                        state["failed"] += 1
                        print("not answered 200:", answer[:80])
                    if state["done"] % 100 == 0:
                        print("%4d deals, %3.0f s, resident %d MiB" %
                              (state["done"], time.time() - start, proc_status(server.pid, "VmRSS") // 1024), flush=True)

        clients = [threading.Thread(target=work) for _ in range(3)]
        for client in clients:
            client.start()
        for client in clients:
            client.join()
        held = proc_status(server.pid, "VmRSS") // 1024
        bound = mebibytes(MEMORY) + ALLOWANCE_MIB
        print("after %d deals: resident %d MiB, bound %d MiB" % (state["done"], held, bound))
        ok = state["done"] == DEALS and state["failed"] == 0 and held <= bound
        return 0 if ok else 1
    finally:
        server.terminate()
        server.wait(timeout=30)


sys.exit(main())
