#!/usr/bin/python3
"""What tenace-web really holds under load: solves the opening lead of DEALS distinct random
deals (a fixed seed), three clients at a time, against a server started with --memory MEMORY,
and prints its resident memory every 100 deals. Fails when a solve is not answered 200, or when
the process holds more than MEMORY and a fixed allowance for the rest of the program.

Usage: memory_load.py TENACE_WEB [DEALS [MEMORY]]; only 127.0.0.1 is used; the whole run is
bounded to ten minutes.
"""
import json
import random
import re
import socket
import subprocess
import sys
import threading
import time

TENACE_WEB = sys.argv[1]
DEALS = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
MEMORY = sys.argv[3] if len(sys.argv) > 3 else "256M"
ALLOWANCE_MIB = 96  # the program, its threads' stacks and the allocator's own
RANKS = "AKQJT98765432"
LIMIT_SECONDS = 600


def mebibytes(size):
    units = {"K": 1 / 1024, "M": 1, "G": 1024}
    return int(size[:-1]) * units[size[-1].upper()] if size[-1].upper() in units else int(size) / 2**20


def random_deal(rng):
    cards = [(suit, rank) for suit in range(4) for rank in RANKS]
    rng.shuffle(cards)
    hands = []
    for seat in range(4):
        held = set(cards[seat * 13:(seat + 1) * 13])
        hands.append(".".join("".join(r for r in RANKS if (s, r) in held) for s in range(4)))
    return "N:" + " ".join(hands)


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) // 1024
    return 0


def post(port, body):
    with socket.create_connection(("127.0.0.1", port), timeout=120) as client:
        client.sendall(b"POST /api/solve HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n"
                       b"Connection: close\r\nContent-Length: %d\r\n\r\n" % (port, len(body)) + body)
        answer = b""
        while True:
            piece = client.recv(65536)
            if not piece:
                return answer
            answer += piece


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
                answer = post(port, json.dumps(request).encode())
                with lock:
                    state["done"] += 1
                    if not answer.startswith(b"HTTP/1.1 200 "):
                        state["failed"] += 1
                        print("not answered 200:", answer[:80])
                    if state["done"] % 100 == 0:
                        print("%4d deals, %3.0f s, resident %d MiB" %
                              (state["done"], time.time() - start, resident_mib(server.pid)), flush=True)

        clients = [threading.Thread(target=work) for _ in range(3)]
        for client in clients:
            client.start()
        for client in clients:
            client.join()
        held = resident_mib(server.pid)
        bound = mebibytes(MEMORY) + ALLOWANCE_MIB
        print("after %d deals: resident %d MiB, bound %d MiB" % (state["done"], held, bound))
        ok = state["done"] == DEALS and state["failed"] == 0 and held <= bound
        return 0 if ok else 1
    finally:
        server.terminate()
        server.wait(timeout=30)


sys.exit(main())
