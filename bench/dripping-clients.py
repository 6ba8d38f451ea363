#!/usr/bin/env python3
"""GET /status latency beside 80 reconnecting clients that drip one byte every 2 s, with the host's
descriptor limit at 32 (so accept fails for want of descriptors before the table is full). Prints
the p50, p99 and max of 100 GET /status per run, then the medians with spread. Run it inside its own
network namespace:

    unshare -n bash -c 'ip link set lo up; bench/dripping-clients.py build/release/liverydock-host 3'
"""
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HEAD = "GET /status HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\nX-Drip: "
REQUEST = "GET /status HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n\r\n"


def dripper(stop):
    while not stop.is_set():
        try:
            with socket.create_connection(("127.0.0.1", 45163), timeout=5) as s:
                for i in range(10 ** 6):
                    if stop.is_set():
                        return
                    s.sendall(HEAD[i % len(HEAD)].encode())
                    stop.wait(2)
        except OSError:
            stop.wait(0.05)


def status():
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", 45163), timeout=20) as s:
            s.sendall(REQUEST.encode())
            while s.recv(65536):
                pass
    except OSError:
        pass
    return time.monotonic() - start


def one_run(program):
    host = subprocess.Popen(["bash", "-c", 'ulimit -n 32; exec "$0" --data "$1"', program,
                             tempfile.mkdtemp(prefix="ld-")],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, bufsize=1)
    try:
        while "game running" not in host.stderr.readline():
            pass
        stop = threading.Event()
        drippers = [threading.Thread(target=dripper, args=(stop,)) for _ in range(80)]
        for t in drippers:
            t.start()
        time.sleep(3)
        times = []
        for _ in range(100):
            times.append(status())
            time.sleep(0.02)
        stop.set()
        for t in drippers:
            t.join()
        times.sort()
        return times[50] * 1000, times[98] * 1000, times[-1] * 1000
    finally:
        host.stdin.write("quit\n")
        host.stdin.flush()
        host.wait(timeout=60)


def main():
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rows = []
    for run in range(runs):
        rows.append(one_run(sys.argv[1]))
        print("run %d: status p50 %.1f ms, p99 %.1f ms, max %.1f ms" % ((run,) + rows[-1]), flush=True)
    for i, name in enumerate(("p50 ms", "p99 ms", "max ms")):
        values = [r[i] for r in rows]
        print("%-7s median %.1f [%.1f-%.1f]" % (name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
