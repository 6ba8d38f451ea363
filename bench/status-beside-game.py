#!/usr/bin/env python3
"""GET /status latency while the game thread is busy or requests wait for it, on the development host.

Two cases, each run RUNS times (median and spread printed at the end):
- stall: `sim stall 12000`, three GET /presets, then GET /status every 20 ms during the stall;
- looping: 20 clients looping GET /presets on the sample garage, GET /status every 10 ms for 5 s.
Run it inside its own network namespace (it binds 127.0.0.1:45163):

    unshare -n bash -c 'ip link set lo up; bench/status-beside-game.py build/release/liverydock-host 3'
"""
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


def start_host(program):
    host = subprocess.Popen([program, "--data", tempfile.mkdtemp(prefix="liverydock-bench-")],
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


def stall_case(program):
    host = start_host(program)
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


def looping_case(program):
    host = start_host(program)
    try:
        stop = threading.Event()
        counts = []

        def reader():
            n = 0
            while not stop.is_set():
                n += round_trip("GET", "/presets")[1] == 200
            counts.append(n)

        threads = [threading.Thread(target=reader) for _ in range(20)]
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
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    results = {"stall": [], "looping": []}
    for run in range(runs):
        status, presets = stall_case(program)
        results["stall"].append(percentile(status, 0.99) * 1000)
        print("stall   run %d: status p50 %.1f ms p99 %.1f ms max %.1f ms (%d); presets (s, status): %s"
              % (run, percentile(status, 0.5) * 1000, percentile(status, 0.99) * 1000,
                 max(status) * 1000, len(status), presets), flush=True)
        status, answered = looping_case(program)
        results["looping"].append(percentile(status, 0.99) * 1000)
        print("looping run %d: status p50 %.1f ms p99 %.1f ms max %.1f ms (%d); presets answered 200: %d"
              % (run, percentile(status, 0.5) * 1000, percentile(status, 0.99) * 1000,
                 max(status) * 1000, len(status), answered), flush=True)
    for name, values in results.items():
        print("%-8s status p99: median %.1f ms [%.1f-%.1f]"
              % (name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
