#!/usr/bin/python3
"""tenace-web under load and faults, at --memory 64M, all on 127.0.0.1:

1. a burst of 300 connections opened at once, then a page load on each;
2. 100 distinct deals' tables, three clients at a time;
3. for SECONDS, three good clients at a steady rate (page loads, small solves, streams, tables,
   reviews) against 1,000 slow clients (a byte every 2 s of headers or of a body, each
   reconnecting once cut off) and 100 clients abandoning their requests at random moments.

Prints the good requests' p50/p99 latency, their errors, the peak resident memory against the
bound and the peak thread count. Fails when a good request is not answered 200, the p99 of the
small solves is 1 s or more, memory passes the bound, threads pass their bound, or the server
does not answer right after the run.

Usage: load_test.py TENACE_WEB TESTDATA_DIR [SECONDS]
"""
import random
import re
import resource
import selectors
import socket
import subprocess
import sys
import threading
import time

from web_load import exchange, get, post, proc_status, random_deal

TENACE_WEB = sys.argv[1]
TESTDATA = sys.argv[2]
SECONDS = int(sys.argv[3]) if len(sys.argv) > 3 else 60
MEMORY_MIB = 64
ALLOWANCE_MIB = 32  # the program, its threads' stacks, the allocator's own and the buffers
MOST_THREADS = 64   # the workers, the reception, the solves' watches and strain threads
SLOW_CLIENTS = 1000
ABANDONING_CLIENTS = 100


def position_requests():
    """The positions of tests/data/positions.txt as solve requests: small solves."""
    requests = []
    with open(TESTDATA + "/positions.txt") as lines:
        for line in lines:
            w = line.split()
            if not w or w[0].startswith("#"):
                continue
            end = w.index("|", 7)
            requests.append({"hands": {"north": w[2], "east": w[3], "south": w[4], "west": w[5]},
                             "trumps": w[1], "declarer": w[0], "played": w[7:end]})
    return requests


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else 0.0


class Sampler(threading.Thread):
    """The server's peak resident memory and thread count, sampled twenty times a second."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.peak_mib, self.peak_threads, self.running = pid, 0, 0, True

    def run(self):
        while self.running:
            self.peak_mib = max(self.peak_mib, proc_status(self.pid, "VmRSS") // 1024)
            self.peak_threads = max(self.peak_threads, proc_status(self.pid, "Threads"))
            time.sleep(0.05)


class SlowClients(threading.Thread):
    """Connections each sending a byte every 2 s: half of them headers, half a body after its
    headers. One cut off by the server is opened again."""

    def __init__(self, port, count, until):
        super().__init__(daemon=True)
        self.port, self.count, self.until = port, count, until
        self.opened = 0
        head = b"POST /api/solve HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n" % port
        self.texts = [head + b"X-Pad: " + b"a" * 200 + b"\r\n\r\n",
                      head + b"Content-Length: 1000\r\n\r\n" + b" " * 1000]

    def open(self, selector, index):
        client = socket.socket()
        client.setblocking(False)
        client.connect_ex(("127.0.0.1", self.port))
        # The body trickler sends its headers at once, then the body byte by byte.
        text = self.texts[index % 2]
        sent = text.index(b"\r\n\r\n") + 4 if index % 2 else 0
        selector.register(client, selectors.EVENT_READ, [index, sent, time.time() + random.random() * 2])
        self.opened += 1
        return client

    def run(self):
        selector = selectors.DefaultSelector()
        clients = [self.open(selector, i) for i in range(self.count)]
        while time.time() < self.until:
            for key, _ in selector.select(timeout=0.1):
                try:
                    key.fileobj.recv(4096)
                except OSError:
                    pass
                selector.unregister(key.fileobj)
                key.fileobj.close()
                clients[key.data[0]] = self.open(selector, key.data[0])
            now = time.time()
            for client in clients:
                state = selector.get_key(client).data
                if now < state[2]:
                    continue
                index, sent = state[0], state[1]
                text = self.texts[index % 2]
                try:
                    if sent < len(text):
                        state[1] += client.send(text[sent:sent + 1])
                except OSError:
                    pass
                state[2] = now + 2
        for client in clients:
            client.close()


def abandoning_client(port, until, rng):
    """Sends part of a request, or a whole one, and goes away at a random moment."""
    requests = [get(port, "/"), post(port, "/api/solve", {"deal": random_deal(rng), "trumps": "N",
                                                           "declarer": "S"})]
    while time.time() < until:
        request = rng.choice(requests)
        cut = rng.randrange(1, len(request))
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as client:
                client.sendall(request[:cut] if rng.random() < 0.8 or request[:3] == b"POS" else request)
                time.sleep(rng.random() * 0.5)
        except OSError:
            pass


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    server = subprocess.Popen([TENACE_WEB, "--port", "0", "--memory", "%dM" % MEMORY_MIB],
                              stdout=subprocess.PIPE, text=True)
    failures = []
    try:
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        sampler = Sampler(server.pid)
        sampler.start()
        rng = random.Random(2026)

        # 1. The burst: 300 connections open at once, then a page load on each.
        burst = [socket.create_connection(("127.0.0.1", port), timeout=60) for _ in range(300)]
        for client in burst:
            client.sendall(get(port, "/"))
        answers = []
        for client in burst:
            answer = b""
            try:
                while True:
                    piece = client.recv(65536)
                    if not piece:
                        break
                    answer += piece
            except OSError as error:
                answer = str(error).encode()
            client.close()
            answers.append(answer)
        burst_ok = sum(a.startswith(b"HTTP/1.1 200 ") for a in answers)
        print("burst: %d of 300 page loads answered, resident %d MiB, %d threads" %
              (burst_ok, proc_status(server.pid, "VmRSS") // 1024, proc_status(server.pid, "Threads")))
        if burst_ok != 300:
            failures.append("a page load of the burst failed")

        # 2. Distinct tables.
        deals = [random_deal(rng) for _ in range(100)]
        lock = threading.Lock()
        table_failures = []
        def tables(part):
            for deal in deals[part::3]:
                answer = exchange(port, post(port, "/api/table", {"deal": deal}), timeout=120)
                if not answer.startswith(b"HTTP/1.1 200 "):
                    with lock:
                        table_failures.append(answer[:80])
        workers = [threading.Thread(target=tables, args=(part,)) for part in range(3)]
        for thread in workers:
            thread.start()
        for thread in workers:
            thread.join()
        print("tables: %d of 100 answered, peak resident %d MiB" % (100 - len(table_failures), sampler.peak_mib))
        if table_failures:
            failures.append("tables not answered 200: %s" % table_failures[:3])

        # 3. Good clients against slow and abandoning ones.
        until = time.time() + SECONDS
        slow = SlowClients(port, SLOW_CLIENTS, until)
        slow.start()
        abandoning = [threading.Thread(target=abandoning_client, args=(port, until, random.Random(i)), daemon=True)
                      for i in range(ABANDONING_CLIENTS)]
        for thread in abandoning:
            thread.start()
        time.sleep(3)  # the slow clients all connected
        positions = position_requests()
        latencies = {}
        errors = []
        def good(part):
            kinds = ["page", "solve", "stream", "table", "review"]
            for n in range(10 ** 6):
                if time.time() >= until:
                    return
                kind = kinds[(n + part) % len(kinds)]
                position = positions[(n * 3 + part) % len(positions)]
                request = {"page": lambda: get(port, "/app.js"),
                           "solve": lambda: post(port, "/api/solve", position),
                           "stream": lambda: post(port, "/api/stream", position),
                           "table": lambda: post(port, "/api/table", {"deal": random_deal(rng)}),
                           "review": lambda: post(port, "/api/review", position)}[kind]()
                start = time.perf_counter()
                try:
                    answer = exchange(port, request)
                except OSError as error:
                    answer = str(error).encode()
                took = time.perf_counter() - start
                with lock:
                    latencies.setdefault(kind, []).append(took)
                    if not answer.startswith(b"HTTP/1.1 200 ") or (kind == "stream" and b"event: result" not in answer):
                        errors.append((kind, answer[:100]))
                time.sleep(0.1)
        clients = [threading.Thread(target=good, args=(part,)) for part in range(3)]
        for thread in clients:
            thread.start()
        for thread in clients:
            thread.join()
        slow.join()
        for thread in abandoning:
            thread.join()
        every = [t for kind in latencies for t in latencies[kind]]
        print("load: %d s, %d good requests, %d errors, %d slow connections opened, %d threads at most" %
              (SECONDS, len(every), len(errors), slow.opened, sampler.peak_threads))
        for kind in sorted(latencies):
            print("  %-6s %4d requests, p50 %6.3f s, p99 %6.3f s" %
                  (kind, len(latencies[kind]), percentile(latencies[kind], 0.5), percentile(latencies[kind], 0.99)))
        if errors:
            failures.append("good requests failed: %s" % errors[:3])
        if percentile(latencies.get("solve", []), 0.99) >= 1.0:
            failures.append("the p99 of small solves is 1 s or more")

        after = exchange(port, get(port, "/"))
        if not after.startswith(b"HTTP/1.1 200 "):
            failures.append("the server did not answer after the run")
        sampler.running = False
        bound = MEMORY_MIB + ALLOWANCE_MIB
        print("peak resident %d MiB (bound %d MiB = --memory %dM + %d MiB), peak threads %d (bound %d)" %
              (sampler.peak_mib, bound, MEMORY_MIB, ALLOWANCE_MIB, sampler.peak_threads, MOST_THREADS))
        if sampler.peak_mib > bound:
            failures.append("resident memory passed the bound")
        if sampler.peak_threads > MOST_THREADS:
            failures.append("threads passed their bound")
    finally:
        server.terminate()
        server.wait(timeout=30)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


sys.exit(main())
