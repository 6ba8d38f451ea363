#!/usr/bin/env python3
"""64 slow readers of a large GET /presets answer, then 10 honest GET /status that connect at once.

Each slow reader asks for a 128 KiB receive buffer, reads 256 KiB every 0.5 s and reconnects when
closed, so the server's table is full of writers. Once they have read for 3 s, ten honest clients
connect at the same moment; each must have its whole 200 answer within 5 s. Prints, per round, how
many readers were mid-answer when the ten connected, how many of the ten were answered, their p99
(of 10: the slowest), how the others failed, and the host's peak resident memory; then the median
of each figure with its spread. Run it inside its own network namespace, on the release build:

    unshare -n bash -c 'ip link set lo up; bench/slow-readers.py build/release/liverydock-host GARAGE 3'

Options: --tick-ms 1,4,8 runs the rounds at each of those game ticks (the host's --tick-ms; default
its own 8 ms) and prints the medians per tick; --honest-presets N makes N of the ten honest clients
ask for GET /presets instead (each must have the whole document within the same 5 s); --spread-ms S
starts reader i only i*S ms after the first, so that their requests reach the game on different ticks
and each may get a document of its own (the worst case for memory; the ten honest clients then start
3 s after the last reader).

Make GARAGE with make_garage (about 13 MB of document): --owned 5000 --presets 1000 --slots 30.
The Windows build runs under Wine when the program ends in .exe (WINEPREFIX as for its tests):

    unshare -n bash -c 'ip link set lo up; WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all \
        bench/slow-readers.py build/windows/liverydock-host.exe GARAGE 3'
"""
import argparse
import collections
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REQUEST = "GET {} HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n\r\n"
HONEST = 10
HONEST_LIMIT = 5.0


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def slow_reader(stop, reading, index, spread_s):
    stop.wait(index * spread_s)
    while not stop.is_set():
        reading[index] = False
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 128 * 1024)
                s.settimeout(10)
                s.connect(("127.0.0.1", 45163))
                s.sendall(REQUEST.format("/presets").encode())
                while not stop.is_set():
                    if not s.recv(256 * 1024):
                        break
                    reading[index] = True
                    stop.wait(0.5)
        except OSError:
            stop.wait(0.1)


def complete(data):
    head, _, body = data.partition(b"\r\n\r\n")
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            return len(body) == int(line.split(b":")[1])
    return False


def honest(start_line, results, index, path):
    start_line.wait()
    start = time.monotonic()
    outcome = "no answer"
    try:
        with socket.create_connection(("127.0.0.1", 45163), timeout=HONEST_LIMIT) as s:
            s.sendall(REQUEST.format(path).encode())
            chunks = []
            while time.monotonic() - start < HONEST_LIMIT:
                chunk = s.recv(1 << 20)
                if not chunk:
                    break
                chunks.append(chunk)
            data = b"".join(chunks)
            if data.startswith(b"HTTP/1.1 200 ") and complete(data):
                outcome = "answered"
            elif data:
                outcome = "cut answer"
    except ConnectionResetError:
        outcome = "reset"
    except socket.timeout:
        outcome = "timed out"
    except OSError as e:
        outcome = "error %s" % e.errno
    elapsed = time.monotonic() - start
    if elapsed > HONEST_LIMIT and outcome == "answered":
        outcome = "too late"
    results[index] = (elapsed, outcome)


def one_round(program, garage, tick_ms, honest_presets, spread_ms):
    runner = [os.environ.get("WINE", "wine")] if program.endswith(".exe") else []
    tick = ["--tick-ms", str(tick_ms)] if tick_ms else []
    host = subprocess.Popen(runner + [program, "--garage", garage, "--data", tempfile.mkdtemp(prefix="ld-")] + tick,
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, bufsize=1)
    try:
        while "game running" not in host.stderr.readline():
            pass
        time.sleep(0.3)
        start_rss = rss_mb(host.pid)
        peak = [start_rss]
        stop = threading.Event()
        reading = [False] * 64
        readers = [threading.Thread(target=slow_reader, args=(stop, reading, i, spread_ms / 1000)) for i in range(64)]
        for t in readers:
            t.start()

        def sample():
            while not stop.is_set():
                peak[0] = max(peak[0], rss_mb(host.pid))
                stop.wait(0.1)

        sampler = threading.Thread(target=sample)
        sampler.start()
        time.sleep(3 + 63 * spread_ms / 1000)
        mid_answer = sum(reading)
        start_line = threading.Barrier(HONEST)
        results = [None] * HONEST
        clients = [threading.Thread(target=honest, args=(start_line, results, i,
                                                         "/presets" if i < honest_presets else "/status"))
                   for i in range(HONEST)]
        for t in clients:
            t.start()
        for t in clients:
            t.join()
        stop.set()
        for t in readers + [sampler]:
            t.join()
        answered = sum(outcome == "answered" for _, outcome in results)
        worst = max(elapsed for elapsed, _ in results) * 1000
        failures = collections.Counter(outcome for _, outcome in results if outcome != "answered")
        return answered, worst, peak[0], failures, mid_answer, start_rss
    finally:
        host.stdin.write("quit\n")
        host.stdin.flush()
        host.wait(timeout=60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("garage")
    parser.add_argument("rounds", type=int, nargs="?", default=3)
    parser.add_argument("--tick-ms", default="", help="comma-separated game ticks, one set of rounds each")
    parser.add_argument("--honest-presets", type=int, default=0)
    parser.add_argument("--spread-ms", type=float, default=0)
    args = parser.parse_args()
    ticks = [int(t) for t in args.tick_ms.split(",") if t] or [0]
    print("load average at start: %s" % " ".join(open("/proc/loadavg").read().split()[:3]), flush=True)
    summary = []
    for tick_ms in ticks:
        rows = []
        for number in range(args.rounds):
            answered, worst, peak, failures, mid_answer, start_rss = one_round(
                args.program, args.garage, tick_ms, args.honest_presets, args.spread_ms)
            rows.append((answered, worst, peak))
            others = ", ".join("%d %s" % (n, what) for what, n in sorted(failures.items())) or "none lost"
            print("tick %s round %d: %d of 64 readers mid-answer; honest answered %d/%d (%s), p99 (of %d: the "
                  "slowest) %.1f ms, host RSS %.0f MB at start, peak %.0f MB" % (
                      tick_ms or "default", number, mid_answer, answered, HONEST, others, HONEST, worst, start_rss,
                      peak), flush=True)
        for i, name in enumerate(("answered", "p99 ms", "peak RSS MB")):
            values = [r[i] for r in rows]
            summary.append("tick %-7s %-12s median %.1f [%.1f-%.1f]" % (
                tick_ms or "default", name, statistics.median(values), min(values), max(values)))
    print("\n".join(summary))
    print("load average at end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))


if __name__ == "__main__":
    main()
