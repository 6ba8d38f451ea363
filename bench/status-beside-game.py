#!/usr/bin/env python3
"""GET /status latency while the game thread is busy or requests wait for it, on the development host.

Two cases, each run RUNS times (median and spread printed at the end):
- stall: `sim stall 12000`, three GET /presets, then GET /status every 20 ms during the stall;
- looping: 20 clients looping GET /presets on the sample garage, GET /status every 10 ms for 5 s.
Run it inside its own network namespace (it binds 127.0.0.1:45163):

    unshare -n bash -c 'ip link set lo up; bench/status-beside-game.py build/release/liverydock-host 3'

Options: --case stall|looping runs one case only; --garage FILE loads that garage instead of the
sample (the 13-MB document: make_garage --owned 5000 --presets 1000 --slots 30); --readers N loops
with N clients instead of 20. The Windows host runs under Wine when the program ends in .exe
(WINEPREFIX as for its tests).
"""
import argparse
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REQUEST = "{} {} HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n\r\n"


def round_trip(method, path):
    """Seconds for one request and the status line's code (0 when it failed)."""
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", 45163), timeout=30) as s:
            s.sendall(REQUEST.format(method, path).encode())
            data = b""
            while True:
                chunk = s.recv(1 << 20)
                if not chunk:
                    break
                data += chunk
        code = int(data.split(b" ", 2)[1]) if data.startswith(b"HTTP/1.1 ") else 0
    except OSError:
        code = 0
    return time.monotonic() - start, code


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))]


def start_host(program, garage=None):
    command = [program, "--data", tempfile.mkdtemp(prefix="liverydock-bench-")]
    if garage:
        command += ["--garage", garage]
    if program.endswith(".exe"):
        command = ["wine"] + command
    host = subprocess.Popen(command,
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, bufsize=1)
    while "game running" not in host.stderr.readline():
        pass
    time.sleep(0.3)
    return host


def stop_host(host):
    host.stdin.write("quit\n")
    host.stdin.flush()
    host.wait(timeout=30)


def stall_case(program, garage, readers):
    host = start_host(program, garage)
    try:
        host.stdin.write("sim stall 12000\n")
        host.stdin.flush()
        time.sleep(0.1)
        presets = []
        threads = [threading.Thread(target=lambda: presets.append(round_trip("GET", "/presets")))
                   for _ in range(3)]
        for t in threads:
            t.start()
        time.sleep(0.1)
        status = []
        end = time.monotonic() + 11
        while time.monotonic() < end:
            status.append(round_trip("GET", "/status")[0])
            time.sleep(0.02)
        for t in threads:
            t.join()
        return status, sorted((round(s, 1), c) for s, c in presets)
    finally:
        stop_host(host)


def looping_case(program, garage, readers):
    host = start_host(program, garage)
    try:
        stop = threading.Event()
        counts = []

        def reader():
            n = 0
            while not stop.is_set():
                n += round_trip("GET", "/presets")[1] == 200
            counts.append(n)

        threads = [threading.Thread(target=reader) for _ in range(readers)]
        for t in threads:
            t.start()
        time.sleep(0.5)
        status = []
        end = time.monotonic() + 5
        while time.monotonic() < end:
            status.append(round_trip("GET", "/status")[0])
            time.sleep(0.01)
        stop.set()
        for t in threads:
            t.join()
        return status, sum(counts)
    finally:
        stop_host(host)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("runs", type=int, nargs="?", default=3)
    parser.add_argument("--case", choices=["stall", "looping"])
    parser.add_argument("--garage")
    parser.add_argument("--readers", type=int, default=20)
    args = parser.parse_args()
    cases = {"stall": stall_case, "looping": looping_case}
    if args.case:
        cases = {args.case: cases[args.case]}
    results = {name: [] for name in cases}
    for run in range(args.runs):
        for name, case in cases.items():
            status, presets = case(args.program, args.garage, args.readers)
            results[name].append(percentile(status, 0.99) * 1000)
            what = "presets (s, status)" if name == "stall" else "presets answered 200"
            print("%-7s run %d: status p50 %.1f ms p99 %.1f ms max %.1f ms (%d); %s: %s"
                  % (name, run, percentile(status, 0.5) * 1000, percentile(status, 0.99) * 1000,
                     max(status) * 1000, len(status), what, presets), flush=True)
    for name, values in results.items():
        print("%-8s status p99: median %.1f ms [%.1f-%.1f]"
              % (name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
