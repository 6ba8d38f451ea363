#!/usr/bin/env python3
"""How long `plugin unload` takes while a GET /presets waits for the game thread.

Starts the development host with slow ticks, so the request's task sits queued on the game thread;
then types `plugin unload`, which the game thread runs ahead of that task. Prints the time from the
command to the host's "unloaded the plugin" line and what the waiting client got, for each run, then
the median and the spread. Run it inside its own network namespace (it binds 127.0.0.1:45163):

    unshare -n bash -c 'ip link set lo up; bench/unload-under-wait.py build/dev/liverydock-host 5'
"""
import http.client
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def wait_for_line(stream, text, limit=20.0):
    """Reads lines of `stream` until one holds `text`; returns the time it was read."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        line = stream.readline()
        if not line:
            break
        if text in line:
            return time.monotonic()
    raise RuntimeError("no line with %r" % text)


def one_run(host_program):
    data = tempfile.mkdtemp(prefix="liverydock-unload-")
    host = subprocess.Popen(
        [host_program, "--tick-ms", "10000", "--data", data],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, bufsize=1)
    try:
        wait_for_line(host.stderr, "game running")
        time.sleep(0.3)  # the first tick after load has run; the next is 10 s away
        reply = {}

        def client():
            connection = http.client.HTTPConnection("127.0.0.1", 45163, timeout=30)
            connection.request("GET", "/presets", headers={"Origin": "http://localhost:8080"})
            response = connection.getresponse()
            reply["status"] = response.status
            reply["body"] = response.read().decode()
            reply["at"] = time.monotonic()

        thread = threading.Thread(target=client)
        thread.start()
        time.sleep(0.5)  # the request now waits for its queued task
        start = time.monotonic()
        host.stdin.write("plugin unload\n")
        host.stdin.flush()
        unloaded = wait_for_line(host.stderr, "unloaded the plugin")
        thread.join(30)
        host.stdin.write("quit\n")
        host.stdin.flush()
        host.wait(30)
        return unloaded - start, reply.get("at", start) - start, reply.get("status"), reply.get("body")
    finally:
        if host.poll() is None:
            host.kill()
            host.wait()


def main():
    host_program = sys.argv[1] if len(sys.argv) > 1 else "build/dev/liverydock-host"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    unloads = []
    for _ in range(runs):
        unload, answered, status, body = one_run(os.path.abspath(host_program))
        unloads.append(unload)
        print("unload %.3f s, client answered after %.3f s: %s %s" % (unload, answered, status, body))
    print("unload median %.3f s (min %.3f, max %.3f) over %d runs"
          % (statistics.median(unloads), min(unloads), max(unloads), runs))


if __name__ == "__main__":
    main()
