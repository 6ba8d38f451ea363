#!/usr/bin/env python3
"""64 slow readers of a large GET /presets answer, then 10 honest GET /status connects.

Each slow reader reads 256 KB every 0.5 s and reconnects when closed. After 3 s, ten honest clients
connect one after another; prints how many were answered, their p99, and the host's peak resident
memory, per run and as median with spread. Run it inside its own network namespace:

    unshare -n bash -c 'ip link set lo up; bench/slow-readers.py build/release/liverydock-host GARAGE 3'

Make GARAGE with make_garage (about 13 MB of document: --owned 5000 --presets 750 --slots 40).
"""
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REQUEST = "GET {} HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n\r\n"


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def slow_reader(stop):
    while not stop.is_set():
        try:
            with socket.create_connection(("127.0.0.1", 45163), timeout=10) as s:
                s.sendall(REQUEST.format("/presets").encode())
                while not stop.is_set():
                    if not s.recv(256 * 1024):
                        break
                    time.sleep(0.5)
        except OSError:
            time.sleep(0.1)


def honest():
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", 45163), timeout=10) as s:
            s.sendall(REQUEST.format("/status").encode())
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
        return time.monotonic() - start, data.startswith(b"HTTP/1.1 200 ")
    except OSError:
        return time.monotonic() - start, False


def one_run(program, garage):
    host = subprocess.Popen([program, "--garage", garage, "--data", tempfile.mkdtemp(prefix="ld-")],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, bufsize=1)
    try:
        while "game running" not in host.stderr.readline():
            pass
        time.sleep(0.3)
        peak = [rss_mb(host.pid)]
        stop = threading.Event()
        readers = [threading.Thread(target=slow_reader, args=(stop,)) for _ in range(64)]
        for t in readers:
            t.start()

        def sample():
            while not stop.is_set():
                peak[0] = max(peak[0], rss_mb(host.pid))
                time.sleep(0.1)

        sampler = threading.Thread(target=sample)
        sampler.start()
        time.sleep(3)
        results = [honest() for _ in range(10)]
        time.sleep(1)
        stop.set()
        for t in readers + [sampler]:
            t.join()
        answered = sum(ok for _, ok in results)
        worst = max(t for t, _ in results) * 1000
        return answered, worst, peak[0]
    finally:
        host.stdin.write("quit\n")
        host.stdin.flush()
        host.wait(timeout=60)


def main():
    program, garage = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    rows = []
    for run in range(runs):
        answered, worst, peak = one_run(program, garage)
        rows.append((answered, worst, peak))
        print("run %d: honest answered %d/10, p99 (of 10: the slowest) %.1f ms, host peak RSS %.0f MB"
              % (run, answered, worst, peak), flush=True)
    for i, name in enumerate(("answered", "p99 ms", "peak RSS MB")):
        values = [r[i] for r in rows]
        print("%-12s median %.1f [%.1f-%.1f]" % (name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
