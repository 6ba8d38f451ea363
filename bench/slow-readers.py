#!/usr/bin/env python3
"""64 slow readers of a large GET /presets answer, then 10 honest GET /status that connect at once.

Each slow reader asks for a 128 KiB receive buffer, reads 256 KiB every 0.5 s and reconnects when
closed, so the server's table is full of writers. Once they have read for 3 s, ten honest clients
connect at the same moment; each must have its whole 200 answer within 5 s. Prints, per round, how
many readers were mid-answer when the ten connected, how many of the ten were answered, their p99
(of 10: the slowest), how the others failed, and the host's peak resident memory; then the median
of each figure with its spread. Run it inside its own network namespace, on the release build:

    unshare -n bash -c 'ip link set lo up; bench/slow-readers.py build/release/liverydock-host GARAGE 3'

Make GARAGE with make_garage (about 13 MB of document): --owned 5000 --presets 1000 --slots 30.
The Windows build runs under Wine when the program ends in .exe (WINEPREFIX as for its tests):

    unshare -n bash -c 'ip link set lo up; WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all \
        bench/slow-readers.py build/windows/liverydock-host.exe GARAGE 3'
"""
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


def slow_reader(stop, reading, index):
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


def honest(start_line, results, index):
    start_line.wait()
    start = time.monotonic()
    outcome = "no answer"
    try:
        with socket.create_connection(("127.0.0.1", 45163), timeout=HONEST_LIMIT) as s:
            s.sendall(REQUEST.format("/status").encode())
            data = b""
            while time.monotonic() - start < HONEST_LIMIT:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
            if data.startswith(b"HTTP/1.1 200 ") and b"\r\n\r\n" in data:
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


def one_round(program, garage):
    runner = [os.environ.get("WINE", "wine")] if program.endswith(".exe") else []
    host = subprocess.Popen(runner + [program, "--garage", garage, "--data", tempfile.mkdtemp(prefix="ld-")],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, bufsize=1)
    try:
        while "game running" not in host.stderr.readline():
            pass
        time.sleep(0.3)
        peak = [rss_mb(host.pid)]
        stop = threading.Event()
        reading = [False] * 64
        readers = [threading.Thread(target=slow_reader, args=(stop, reading, i)) for i in range(64)]
        for t in readers:
            t.start()

        def sample():
            while not stop.is_set():
                peak[0] = max(peak[0], rss_mb(host.pid))
                stop.wait(0.1)

        sampler = threading.Thread(target=sample)
        sampler.start()
        time.sleep(3)
        mid_answer = sum(reading)
        start_line = threading.Barrier(HONEST)
        results = [None] * HONEST
        clients = [threading.Thread(target=honest, args=(start_line, results, i)) for i in range(HONEST)]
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
        return answered, worst, peak[0], failures, mid_answer
    finally:
        host.stdin.write("quit\n")
        host.stdin.flush()
        host.wait(timeout=60)


def main():
    program, garage = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    rows = []
    for number in range(rounds):
        answered, worst, peak, failures, mid_answer = one_round(program, garage)
        rows.append((answered, worst, peak))
        others = ", ".join("%d %s" % (n, what) for what, n in sorted(failures.items())) or "none lost"
        print("round %d: %d of 64 readers mid-answer; honest answered %d/%d (%s), p99 (of %d: the slowest) "
              "%.1f ms, host peak RSS %.0f MB" % (number, mid_answer, answered, HONEST, others, HONEST, worst, peak),
              flush=True)
    for i, name in enumerate(("answered", "p99 ms", "peak RSS MB")):
        values = [r[i] for r in rows]
        print("%-12s median %.1f [%.1f-%.1f]" % (name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
