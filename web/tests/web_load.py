"""Shared by the load scripts of tenace-web: random deals, the server's /proc figures and a
request on a connection of its own, all on 127.0.0.1."""
import json
import socket

RANKS = "AKQJT98765432"


def random_deal(rng):
    cards = [(suit, rank) for suit in range(4) for rank in RANKS]
    rng.shuffle(cards)
    hands = []
    for seat in range(4):
        held = set(cards[seat * 13:(seat + 1) * 13])
        hands.append(".".join("".join(r for r in RANKS if (s, r) in held) for s in range(4)))
    return "N:" + " ".join(hands)


def proc_status(pid, field):
    """A figure of /proc/PID/status: VmRSS in KiB, Threads."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def exchange(port, request, timeout=60):
    """Sends one request on a new connection; the whole answer once the server closes it."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as client:
        client.sendall(request)
        answer = b""
        while True:
            piece = client.recv(65536)
            if not piece:
                return answer
            answer += piece


def get(port, path):
    return b"GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % (path.encode(), port)


def post(port, path, body):
    data = json.dumps(body).encode()
    return (b"POST %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n"
            b"Connection: close\r\nContent-Length: %d\r\n\r\n" % (path.encode(), port, len(data)) + data)
