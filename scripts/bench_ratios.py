#!/usr/bin/env python3
"""Prints the table of ratios from a Google Benchmark JSON file of comparisons.

A comparison is a case run as "<case>/ours" and as "<case>/<peer><goal>", with a
goal such as "<1" or "<=1.5". Each row is the median time of ours divided by the
median of the peer, marked ok or MISSED against the goal.

The time is the CPU time of the benchmark's thread: every comparison runs on one
thread, and on a machine shared with other work the wall-clock time also counts
the time the thread waited for a processor, which swamps the ratios. --real
takes the wall-clock time instead, for a machine that is otherwise idle.
"""
import json
import re
import statistics
import sys
from collections import defaultdict


def main(path, clock="cpu_time"):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    times = defaultdict(list)
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        times[run["run_name"]].append(run[clock])
    medians = {name: statistics.median(values) for name, values in times.items()}
    peer_name = re.compile(r"^(.*)/([A-Za-z0-9_]+)(<=?)([0-9.]+)$")
    rows = []
    for name, peer_time in medians.items():
        match = peer_name.match(name)
        if not match:
            continue
        case, peer, op, goal = match.groups()
        ours = medians.get(case + "/ours")
        if ours is None or peer_time <= 0:
            continue
        ratio = ours / peer_time
        limit = float(goal)
        met = ratio < limit if op == "<" else ratio <= limit
        rows.append((case, peer, ours, peer_time, ratio, op + goal, "ok" if met else "MISSED"))
    if not rows:
        print("no comparisons found")
        return 1
    rows.sort()
    width = max(len(r[0]) for r in rows)
    print(f"{'case':<{width}}  {'peer':<16} {'ours ns':>12} {'peer ns':>12} {'ratio':>7}  goal    ")
    for case, peer, ours, peer_time, ratio, goal, verdict in rows:
        print(f"{case:<{width}}  {peer:<16} {ours:>12.1f} {peer_time:>12.1f} {ratio:>7.2f}  {goal:<7} {verdict}")
    return 0


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--real"]
    sys.exit(main(args[0], "real_time" if "--real" in sys.argv[1:] else "cpu_time"))
