#!/usr/bin/env python3
"""Soak: drives the development host for a while with the mix a player's machine sees, then judges it.

    unshare -n bash -c 'ip link set lo up; bench/soak.py build/release/liverydock-host [options]'

The mix, all on 127.0.0.1:45163 with Host 127.0.0.1:45163 and Origin http://localhost:8080:
  - honest clients, as the companion page: three that ask GET /status every 1.5-3.5 s and now and
    then GET /presets (read whole) or POST /import, and a probe, a process of its own, that asks GET /status every second;
  - slow readers of GET /presets (64 KiB a second), silent readers (ask and never read), idle
    connections (never send), and clients that reset the connection mid-answer;
  - a burst of 64 GET /status at once, up to the connection limit, every --burst-every seconds;
  - on the host's console: `plugin reload` every --reload-every s, `sim stall MS` every
    --stall-every s, `sim inventory off` for 5 s every --inventory-every s.
Every second it records the host's resident memory, open descriptors (and how many of them are
connections on the port) and threads from /proc. Honest requests are counted as answered (a complete
answer), refused (a complete 503, or the port closed) or lost: no complete answer while the plugin was
loaded and the game answering (outside a reload, a stall or the second after them). GET /status
latency is kept for the percentiles.

The verdict, each goal on a line, exit status 0 only when all hold:
  - memory: resident memory settled (clients paused 4 s) at the end of the warm-up (the first 5
    minutes, or half a shorter run) and at the end differ by at most 5 MB;
  - descriptors and threads: 3 s after every reload, the descriptors other than connections and the
    threads are back at their level before the first client; at the end, with every client gone,
    all descriptors are;
  - lost honest answers: 0;
  - GET /status p99 outside stalls: at most 50 ms, as the probe (a process of its own) measures it;
  - no crash: the host ran to the end, quit with status 0 and printed no sanitizer report.
Writes soak.png (memory, descriptors and threads, GET /status latency over time; reloads, stalls
and inventory gaps marked; needs python3-matplotlib) and soak.csv to --out. Bounded: a fixed set of
client threads, every socket with a time-out; it stops by itself and ends only the host it started.
A program ending in .exe runs under Wine (set WINEPREFIX as for the Windows tests).
Options: --seconds (default 600), --garage FILE, --tick-ms N, --out DIR, the intervals above, and
--latency-reported (scripts/test's run: the p99 is printed, not judged).
"""
import argparse
import multiprocessing
import os
import random
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

PORT = 45163
HEAD = "{} {} HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n"
IMPORT_TEXT = b"name Soak\nitem 0 0 23 0 0 0\n"
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer")


def request(method, path, body=b""):
    head = HEAD.format(method, path)
    if body:
        head += "Content-Type: text/plain\r\nContent-Length: %d\r\n" % len(body)
    return (head + "\r\n").encode() + body


def complete_status(data):
    """The status of a complete answer in `data`, else None."""
    head, sep, body = data.partition(b"\r\n\r\n")
    if not sep or not head.startswith(b"HTTP/1.1 "):
        return None
    length = content_length(head)
    return int(head[9:12]) if length is not None and len(body) >= length else None


def content_length(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            return int(value)
    return None


def exchange(payload, timeout=15.0):
    """One request on its own connection: (status of a complete answer or None, seconds, what went wrong)."""
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", PORT), timeout=timeout) as s:
            s.sendall(payload)
            data = bytearray()
            head_end = length = None
            while time.monotonic() - start < timeout:
                chunk = s.recv(1 << 20)
                if not chunk:
                    break
                data += chunk
                if head_end is None and b"\r\n\r\n" in data:
                    head_end = data.index(b"\r\n\r\n") + 4
                    length = content_length(bytes(data[:head_end - 4]))
                if head_end is not None and length is not None and len(data) - head_end >= length:
                    return int(data[9:12]), time.monotonic() - start, ""
            return None, time.monotonic() - start, "cut" if data else "closed"
    except ConnectionRefusedError:
        return None, time.monotonic() - start, "refused"
    except ConnectionResetError:
        return None, time.monotonic() - start, "reset"
    except socket.timeout:
        return None, time.monotonic() - start, "timed out"
    except OSError as e:
        return None, time.monotonic() - start, "error %s" % e.errno


class Run:
    """What every thread shares: the clock, the stop and pause flags, the records."""

    def __init__(self, seconds):
        self.t0 = time.monotonic()
        self.seconds = seconds
        self.stop = threading.Event()
        self.running = threading.Event()  # cleared while clients pause
        self.running.set()
        self.lock = threading.Lock()
        self.honest = []  # (start, end, what, status, problem)
        self.bursts = []  # (start, answered, of)
        self.windows = []  # (start, end, kind): when the plugin or the game may not answer
        self.samples = []  # (t, rss MB, fds, connection fds, threads)
        self.marks = {}

    def now(self):
        return time.monotonic() - self.t0

    def pause_point(self):
        """Clients call this between requests: waits while paused; False once stopping."""
        while not self.stop.is_set():
            if self.running.wait(0.2):
                return True
        return False

    def record(self, start, what, result):
        status, elapsed, problem = result
        with self.lock:
            self.honest.append((start, start + elapsed, what, status, problem))


def page_client(run, seed):
    rnd = random.Random(seed)
    next_presets = rnd.uniform(5, 20)
    next_import = rnd.uniform(20, 45)
    while run.pause_point():
        start = run.now()
        if start >= next_presets:
            run.record(start, "GET /presets", exchange(request("GET", "/presets")))
            next_presets = start + rnd.uniform(15, 30)
        elif start >= next_import:
            run.record(start, "POST /import", exchange(request("POST", "/import", IMPORT_TEXT)))
            next_import = start + rnd.uniform(30, 60)
        else:
            run.record(start, "GET /status", exchange(request("GET", "/status")))
        run.stop.wait(rnd.uniform(1.5, 3.5))


def status_probe(t0, stop, out):
    """GET /status every second, in a process of its own: the other clients' threads share one
    interpreter lock, which would add their work to the latency measured."""
    results = []
    while not stop.is_set():
        start = time.monotonic() - t0
        status, elapsed, problem = exchange(request("GET", "/status"))
        results.append((start, start + elapsed, "GET /status (probe)", status, problem))
        stop.wait(max(0.0, 1.0 - elapsed))
    out.send(results)


def slow_reader(run, seed):
    rnd = random.Random(seed)
    while run.pause_point():
        try:
            with socket.socket() as s:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
                s.settimeout(10)
                s.connect(("127.0.0.1", PORT))
                s.sendall(request("GET", "/presets"))
                while run.running.is_set() and not run.stop.is_set() and s.recv(64 * 1024):
                    run.stop.wait(1.0)
        except OSError:
            pass
        run.stop.wait(rnd.uniform(0.1, 0.5))


def silent_reader(run, seed):
    rnd = random.Random(seed)
    while run.pause_point():
        try:
            with socket.socket() as s:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 * 1024)
                s.settimeout(10)
                s.connect(("127.0.0.1", PORT))
                s.sendall(request("GET", "/presets"))
                run.stop.wait(rnd.uniform(4, 8))  # never reads
        except OSError:
            pass
        run.stop.wait(rnd.uniform(0.1, 0.5))


def idle_connection(run, seed):
    rnd = random.Random(seed)
    while run.pause_point():
        try:
            with socket.socket() as s:
                s.settimeout(12)
                s.connect(("127.0.0.1", PORT))
                s.recv(1)  # until the server closes it
        except OSError:
            pass
        run.stop.wait(rnd.uniform(0.1, 1.0))


def resetter(run, seed):
    rnd = random.Random(seed)
    while run.pause_point():
        try:
            s = socket.socket()
            s.settimeout(5)
            s.connect(("127.0.0.1", PORT))
            s.sendall(request("GET", "/presets"))
            got = 0
            want = rnd.choice([0, 1024, 64 * 1024, 512 * 1024])
            while got < want:
                chunk = s.recv(min(65536, want - got))
                if not chunk:
                    break
                got += len(chunk)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            s.close()  # a reset, mid-answer
        except OSError:
            pass
        run.stop.wait(rnd.uniform(0.5, 2.0))


def burst(run, count=64):
    start = run.now()
    sockets = []
    for _ in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", PORT), timeout=5)
            s.sendall(request("GET", "/status"))
            sockets.append(s)
        except OSError:
            pass
    answered = 0
    for s in sockets:
        data = b""
        try:
            while complete_status(data) is None:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass
        answered += complete_status(data) is not None
        s.close()
    with run.lock:
        run.bursts.append((start, answered, count))


def proc_numbers(pid, port_hex):
    """(rss MB, descriptors, descriptors that are connections on the port, threads)."""
    rss, threads = 0.0, 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1]) / 1024
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    # The connection tables are read before and after the descriptors are listed: a connection
    # accepted in between is in the second, so it is not taken for a descriptor of another kind.
    connections = connection_inodes(port_hex)
    targets = []
    for name in os.listdir("/proc/%d/fd" % pid):
        try:
            targets.append(os.readlink("/proc/%d/fd/%s" % (pid, name)))
        except OSError:
            continue
    connections |= connection_inodes(port_hex)
    conn = sum(1 for t in targets if t.startswith("socket:[") and t[8:-1] in connections)
    return rss, len(targets), conn, threads


def connection_inodes(port_hex):
    """The socket inodes of the TCP connections on the port (not its listener)."""
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                for line in f.readlines()[1:]:
                    fields = line.split()
                    if fields[1].endswith(":" + port_hex) and fields[3] != "0A":  # not the listener
                        inodes.add(fields[9])
        except OSError:
            pass
    return inodes


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--garage")
    parser.add_argument("--tick-ms", type=int)
    parser.add_argument("--out", default=".")
    parser.add_argument("--reload-every", type=float, default=60)
    parser.add_argument("--stall-every", type=float, default=150)
    parser.add_argument("--stall-ms", type=int, default=4000)
    parser.add_argument("--inventory-every", type=float, default=45)
    parser.add_argument("--burst-every", type=float, default=30)
    parser.add_argument("--latency-reported", action="store_true",
                        help="print the GET /status p99 without making it part of the verdict (test runs)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    warm_up = min(300.0, args.seconds / 2)

    # The Windows build runs under Wine (WINEPREFIX as for its tests); /proc then reads Wine's process.
    runner = [os.environ.get("WINE", "wine")] if args.program.endswith(".exe") else []
    command = runner + [args.program, "--data", tempfile.mkdtemp(prefix="ld-soak-")]
    if args.garage:
        command += ["--garage", args.garage]
    if args.tick_ms:
        command += ["--tick-ms", str(args.tick_ms)]
    log_path = os.path.join(args.out, "soak-host.log")
    log = open(log_path, "w")
    host = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=log, stderr=subprocess.PIPE, text=True, bufsize=1)
    started = threading.Event()
    stderr_lines = []

    def drain():
        for line in host.stderr:
            stderr_lines.append(line)
            log.write(line)
            if "game running" in line:
                started.set()

    drainer = threading.Thread(target=drain, daemon=True)
    drainer.start()
    if not started.wait(60):
        host.kill()
        sys.exit("the host did not start: " + "".join(stderr_lines[-5:]))
    time.sleep(0.5)
    port_hex = "%04X" % PORT
    run = Run(args.seconds)
    console_lock = threading.Lock()
    crashed = []

    def console(line):
        with console_lock:
            try:
                host.stdin.write(line + "\n")
                host.stdin.flush()
            except OSError:
                crashed.append(line)

    def sample():
        try:
            return proc_numbers(host.pid, port_hex)
        except OSError:
            return None

    start_numbers = sample()
    run.t0 = time.monotonic()

    def sampler():
        while not run.stop.wait(1.0):
            numbers = sample()
            if numbers is None or host.poll() is not None:
                crashed.append("the host exited at %.0f s" % run.now())
                run.stop.set()
                return
            with run.lock:
                run.samples.append((run.now(),) + numbers)

    def conductor():
        """The console schedule, the bursts and the two pauses; ends the run."""
        next_reload, next_stall = args.reload_every, args.stall_every
        # Bursts fall between the console's events rather than on them (a reload resets connections).
        next_inventory, next_burst = args.inventory_every, args.burst_every / 2 + 0.5
        inventory_back = None
        paused_for_warm_up = False
        while not run.stop.is_set():
            t = run.now()
            if t >= args.seconds:
                break
            if not paused_for_warm_up and t >= warm_up:
                paused_for_warm_up = True
                run.running.clear()
                run.stop.wait(4.0)
                numbers = sample()
                run.marks["warm-up"] = (run.now(), numbers)
                run.running.set()
                continue
            if t >= next_reload:
                console("plugin reload")
                run.windows.append((t, t + 1.0, "reload"))
                run.marks.setdefault("reloads", []).append(t)
                next_reload += args.reload_every
            if t >= next_stall:
                console("sim stall %d" % args.stall_ms)
                run.windows.append((t, t + args.stall_ms / 1000 + 1.0, "stall"))
                next_stall += args.stall_every
            if inventory_back is None and t >= next_inventory:
                console("sim inventory off")
                inventory_back = t + 5
                next_inventory += args.inventory_every
            if inventory_back is not None and t >= inventory_back:
                console("sim inventory on")
                run.windows.append((inventory_back - 5, t, "inventory off"))
                inventory_back = None
            if t >= next_burst:
                threading.Thread(target=burst, args=(run,), daemon=True).start()
                next_burst += args.burst_every
            run.stop.wait(0.1)
        if inventory_back is not None:
            console("sim inventory on")
        run.stop.set()

    spawn = multiprocessing.get_context("spawn")
    probe_stop = spawn.Event()
    probe_results, probe_out = spawn.Pipe(duplex=False)
    probe = spawn.Process(target=status_probe, args=(run.t0, probe_stop, probe_out))
    probe.start()
    clients = [threading.Thread(target=page_client, args=(run, i)) for i in range(3)]
    clients += [threading.Thread(target=slow_reader, args=(run, 10 + i)) for i in range(6)]
    clients += [threading.Thread(target=silent_reader, args=(run, 20 + i)) for i in range(4)]
    clients += [threading.Thread(target=idle_connection, args=(run, 30 + i)) for i in range(4)]
    clients += [threading.Thread(target=resetter, args=(run, 40 + i)) for i in range(2)]
    helpers = [threading.Thread(target=sampler), threading.Thread(target=conductor)]
    for t in clients + helpers:
        t.start()
    for t in helpers:
        t.join()
    probe_stop.set()
    if probe_results.poll(30):
        run.honest += probe_results.recv()
    probe.join(10)
    if probe.is_alive():
        probe.kill()
    for t in clients:
        t.join(20)
    time.sleep(4.0)  # every client gone: connections left are the server's to close within 3 s
    end_numbers = sample()
    end_t = run.now()

    console("quit")
    try:
        status = host.wait(timeout=60)
    except subprocess.TimeoutExpired:
        host.kill()
        status = host.wait()
    drainer.join(5)
    log.close()

    # The verdict.
    def in_window(start, end, kinds, slack=1.0):
        return any(ws - 0.05 <= end and start <= we + slack for ws, we, kind in run.windows if kind in kinds)

    answered = refused = 0
    lost = []
    latencies = []
    page_latencies = []
    for start, end, what, status_code, problem in run.honest:
        excused = in_window(start, end, ("reload", "stall"))
        if status_code is not None and status_code < 500:
            answered += 1
        elif status_code == 503 or (status_code is None and excused):
            refused += 1
        else:
            lost.append((start, what, status_code, problem))
        if what.startswith("GET /status") and status_code == 200 and not in_window(start, end, ("stall",), 0.0):
            (latencies if what.endswith("(probe)") else page_latencies).append((end - start) * 1000)
    p99 = percentile(latencies, 99)
    lines = []

    def verdict(ok, text):
        lines.append(("PASS " if ok else "FAIL ") + text)
        return ok

    ok = True
    warm = run.marks.get("warm-up")
    if warm and warm[1] and end_numbers:
        drift = end_numbers[0] - warm[1][0]
        ok &= verdict(abs(drift) <= 5.0, "memory: %.1f MB settled at %.0f s, %.1f MB at the end (%+.1f MB; goal within 5)"
                      % (warm[1][0], warm[0], end_numbers[0], drift))
    else:
        ok &= verdict(False, "memory: no settled sample")
    bad_reloads = []
    for t in run.marks.get("reloads", []):
        after = next((s for s in run.samples if s[0] >= t + 3.0), None)
        if after is None:
            continue
        fixed, threads = after[2] - after[3], after[4]
        if start_numbers and (fixed != start_numbers[1] - start_numbers[2] or threads != start_numbers[3]):
            bad_reloads.append("%.0f s: %d descriptors besides connections, %d threads" % (t, fixed, threads))
    reloads = len(run.marks.get("reloads", []))
    end_fds_ok = bool(start_numbers and end_numbers and end_numbers[1] == start_numbers[1])
    ok &= verdict(not bad_reloads and end_fds_ok,
                  "descriptors and threads: before the clients %s descriptors, %s threads; after %d reloads %s; at the "
                  "end %s descriptors" % (start_numbers[1] if start_numbers else "?", start_numbers[3] if start_numbers else "?",
                                          reloads, "; ".join(bad_reloads) or "back every time",
                                          end_numbers[1] if end_numbers else "?"))
    ok &= verdict(not lost, "honest requests: %d answered, %d refused, %d lost%s" % (
        answered, refused, len(lost), "".join("\n       lost at %.1f s: %s -> %s %s" % l for l in lost[:10])))
    # A test run (--latency-reported) prints the figure without failing on it: a speed goal is a
    # benchmark's, and a shared test machine's load would decide it.
    latency_ok = p99 <= 50 or args.latency_reported
    ok &= verdict(latency_ok, "GET /status outside stalls (the probe): p50 %.1f ms, p99 %.1f ms, max %.1f ms over %d "
                  "(goal p99 <= 50; the page clients, sharing a process with the others: p99 %.1f ms over %d)"
                  % (percentile(latencies, 50), p99, max(latencies or [float("nan")]), len(latencies),
                     percentile(page_latencies, 99), len(page_latencies)))
    reports = [l.strip() for l in stderr_lines if any(m in l for m in SANITIZER_MARKS)]
    ok &= verdict(not crashed and status == 0 and not reports,
                  "no crash: host %s, quit with status %s%s" % (
                      "ran to the end" if not crashed else "; ".join(crashed), status,
                      "; sanitizer: " + reports[0] if reports else ""))
    clear_bursts = [b for b in run.bursts if not in_window(b[0], b[0] + 5, ("reload", "stall"))]
    bursts = sum(b[1] for b in clear_bursts), sum(b[2] for b in clear_bursts)
    print("soak of %s for %.0f s (load average %s)" % (args.program, args.seconds,
                                                        " ".join(open("/proc/loadavg").read().split()[:3])))
    print("bursts: %d of %d GET /status answered in the %d bursts clear of reloads and stalls, of %d (not judged)"
          % (bursts[0], bursts[1], len(clear_bursts), len(run.bursts)))
    if run.samples:
        print("memory: start %.1f MB, peak %.1f MB; descriptors peak %d; threads %d-%d" % (
            start_numbers[0] if start_numbers else 0, max(s[1] for s in run.samples), max(s[2] for s in run.samples),
            min(s[4] for s in run.samples), max(s[4] for s in run.samples)))
    print("\n".join(lines))

    with open(os.path.join(args.out, "soak.csv"), "w") as f:
        f.write("t,rss_mb,fds,connection_fds,threads\n")
        for s in run.samples:
            f.write("%.1f,%.1f,%d,%d,%d\n" % s)
    try:
        draw(run, latencies_over_time(run), os.path.join(args.out, "soak.png"), args, lines, end_t)
        print("picture: %s" % os.path.join(args.out, "soak.png"))
    except ImportError:
        print("picture: none (python3-matplotlib is not installed)")
    print("VERDICT: %s" % ("PASS" if ok else "FAIL"))
    sys.exit(0 if ok else 1)


def latencies_over_time(run):
    return [(start, (end - start) * 1000) for start, end, what, status, _ in run.honest
            if what == "GET /status (probe)" and status == 200]


def draw(run, latency_points, path, args, lines, end_t):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (mem, fds, lat) = plt.subplots(3, 1, figsize=(12, 9), sharex=True)
    t = [s[0] for s in run.samples]
    mem.plot(t, [s[1] for s in run.samples], color="tab:blue")
    mem.set_ylabel("resident memory (MB)")
    fds.plot(t, [s[2] for s in run.samples], label="descriptors", color="tab:green")
    fds.plot(t, [s[2] - s[3] for s in run.samples], label="descriptors besides connections", color="tab:olive")
    fds.plot(t, [s[4] for s in run.samples], label="threads", color="tab:red")
    fds.legend(loc="upper right", fontsize="small")
    fds.set_ylabel("count")
    lat.scatter([p[0] for p in latency_points], [p[1] for p in latency_points], s=4, color="tab:purple")
    lat.set_yscale("log")
    lat.axhline(50, color="grey", linestyle="--", linewidth=0.8)
    lat.set_ylabel("GET /status, probe (ms)")
    lat.set_xlabel("seconds")
    colours = {"reload": "tab:orange", "stall": "tab:red", "inventory off": "tab:grey"}
    for axis in (mem, fds, lat):
        for start, end, kind in run.windows:
            if kind == "reload":
                axis.axvline(start, color=colours[kind], linewidth=0.8)
            else:
                axis.axvspan(start, end, color=colours[kind], alpha=0.15)
    mem.set_title("soak: %s, %.0f s (orange: reload, red: stall, grey: inventory off)"
                  % (os.path.basename(args.program), args.seconds), fontsize="medium")
    fig.text(0.01, 0.005, "   ".join(l.split(":")[0] for l in lines), fontsize="small")
    fig.tight_layout(rect=(0, 0.02, 1, 1))
    fig.savefig(path, dpi=100)


if __name__ == "__main__":
    main()
