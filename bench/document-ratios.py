#!/usr/bin/env python3
"""The presets document's goals as ratios against the previous single pass, over several rounds.
   bench/document-ratios.py [--rounds N] BENCH [BENCH...]
Runs each liverydock-bench binary in turn, N rounds (default 3), interleaved so that every binary sees
the same load, and prints for each binary and garage the median and the range of the game-thread
ratio (snapshot / previous) and of the document ratio ((snapshot + text) / previous) from the separate
benchmarks' CPU times in the same run (game_thread/snapshot, worker/document, game_thread/previous),
with the load average before and after each round; and, for a binary that has them, the counters of
game_thread/ratio and document/ratio (both answers timed in the same iterations, alternating), and
of game_thread/floor: the bare SDK calls the document needs, against the same previous pass, the
least any game-thread reader can cost.
"""
import argparse
import json
import os
import statistics
import subprocess
from collections import defaultdict


def run(binary):
    out = subprocess.run([binary, "--benchmark_filter=game_thread|worker|document/ratio", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    by_name = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    ratios = {}
    for case in range(4):
        label = by_name.get(f"game_thread/previous/{case}", {}).get("label", str(case))
        previous = by_name[f"game_thread/previous/{case}"]["cpu_time"]
        snapshot = by_name[f"game_thread/snapshot/{case}"]["cpu_time"]
        worker = by_name[f"worker/document/{case}"]["cpu_time"]
        figures = [snapshot / previous, (snapshot + worker) / previous, snapshot, previous, snapshot + worker]
        if f"game_thread/ratio/{case}" in by_name:
            figures += [by_name[f"game_thread/ratio/{case}"]["ratio"], by_name[f"document/ratio/{case}"]["ratio"]]
        if f"game_thread/floor/{case}" in by_name:
            figures += [by_name[f"game_thread/floor/{case}"]["ratio"]]
        ratios[label] = tuple(figures)
    return ratios


def spread(values):
    return f"{statistics.median(values):.3f} ({min(values):.3f}-{max(values):.3f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("binaries", nargs="+")
    args = parser.parse_args()
    results = defaultdict(lambda: defaultdict(list))
    for round_number in range(args.rounds):
        for binary in args.binaries:
            before = os.getloadavg()[0]
            for label, figures in run(binary).items():
                results[binary][label].append(figures)
            print(f"round {round_number + 1} {binary}: load {before:.2f} -> {os.getloadavg()[0]:.2f}", flush=True)
    for binary in args.binaries:
        print(f"\n{binary}: median (min-max) of {args.rounds} rounds")
        print(f"{'garage':<14} {'game ratio':<22} {'document ratio':<22} {'game us':<10} {'previous us':<12} "
              f"{'document us':<12} {'game ratio, same iterations':<28} {'document ratio, same iterations':<32} "
              f"{'game floor ratio'}")
        for label, rows in results[binary].items():
            columns = list(zip(*rows))
            print(f"{label:<14} {spread(columns[0]):<22} {spread(columns[1]):<22} {statistics.median(columns[2]):<10.0f} "
                  f"{statistics.median(columns[3]):<12.0f} {statistics.median(columns[4]):<12.0f} "
                  + (f"{spread(columns[5]):<28} {spread(columns[6]):<32} " if len(columns) > 5 else "")
                  + (spread(columns[7]) if len(columns) > 7 else ""))


if __name__ == "__main__":
    main()
