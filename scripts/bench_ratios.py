#!/usr/bin/env python3
"""Prints the table of ratios from Google Benchmark JSON files of comparisons.

A comparison is a case run as "<case>/ours" and as "<case>/<peer><goal>", with a
goal such as "<1" or "<=1.5". Each row is the median time of ours divided by the
median of the peer, marked ok or MISSED against the goal. Times are printed in
microseconds whatever unit a benchmark reports in.

A benchmark that reports an "allocs" counter (allocations per iteration once
warm) gets a row of its own with the goal 0: a frame or step that allocates
is a hitch waiting to happen.

The time is the CPU time of the benchmark's thread: every comparison runs on one
thread, and on a machine shared with other work the wall-clock time also counts
the time the thread waited for a processor, which swamps the ratios. --real
takes the wall-clock time instead, for a machine that is otherwise idle.

A run that ended in an error (a case that skipped itself) counts for nothing,
and a peer whose "ours" has no run is a row that misses: a case that stopped
running must not drop out of the table unseen.

Exits with 1 when a row misses its goal, with 2 when no comparison was found.
"""
import json
import re
import statistics
import sys
from collections import defaultdict

# Google Benchmark's time units, as multiples of a microsecond.
TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
PEER_NAME = re.compile(r"^(.*)/([A-Za-z0-9_]+)(<=?)([0-9.]+)$")
# A case that times a fixed number of iterations (a crypt's flood that rises
# only so long) gets it appended to its name; it is still the same case.
FIXED_ITERATIONS = re.compile(r"/iterations:[0-9]+$")


def read_runs(paths, clock):
    times = defaultdict(list)
    allocs = defaultdict(list)
    errors = {}
    for path in paths:
        with open(path) as f:
            runs = json.load(f)["benchmarks"]
        for run in runs:
            if run.get("run_type") != "iteration":
                continue
            name = FIXED_ITERATIONS.sub("", run["run_name"])
            if run.get("error_occurred"):
                errors[name] = run.get("error_message", "error")
                continue
            times[name].append(run[clock] * TO_US[run.get("time_unit", "ns")])
            if "allocs" in run:
                allocs[name].append(run["allocs"])
    return times, allocs, errors


def ratio_rows(medians, errors):
    rows = []
    for name in set(medians) | set(errors):
        match = PEER_NAME.match(name)
        if not match:
            continue
        case, peer, op, goal = match.groups()
        ours = medians.get(case + "/ours")
        peer_time = medians.get(name)
        if ours is None or peer_time is None:
            rows.append((case, peer, ours, peer_time, None, op + goal, False))
            continue
        if peer_time <= 0:
            continue
        ratio = ours / peer_time
        limit = float(goal)
        met = ratio < limit if op == "<" else ratio <= limit
        rows.append((case, peer, ours, peer_time, ratio, op + goal, met))
    return sorted(rows)


def main(paths, clock="cpu_time"):
    times, allocs, errors = read_runs(paths, clock)
    medians = {name: statistics.median(values) for name, values in times.items()}
    rows = ratio_rows(medians, errors)
    if not rows:
        print("no comparisons found")
        return 2
    missed = 0
    width = max(len(r[0]) for r in rows)
    print(f"{'case':<{width}}  {'peer':<16} {'ours us':>12} {'peer us':>12} {'ratio':>7}  goal    ")
    for case, peer, ours, peer_time, ratio, goal, met in rows:
        missed += not met
        verdict = "ok" if met else "MISSED"
        if ratio is None:
            side, name = ("ours", case + "/ours") if ours is None else ("peer", f"{case}/{peer}{goal}")
            why = errors.get(name, "no run")
            shown = [f"{t:>12.3f}" if t is not None else f"{'-':>12}" for t in (ours, peer_time)]
            print(f"{case:<{width}}  {peer:<16} {shown[0]} {shown[1]} {'-':>7}  {goal:<7} {verdict} ({side}: {why})")
            continue
        print(f"{case:<{width}}  {peer:<16} {ours:>12.3f} {peer_time:>12.3f} {ratio:>7.2f}  {goal:<7} {verdict}")
    if allocs:
        label = "allocations per iteration, once warm"
        width = max([len(label)] + [len(name) for name in allocs])
        print()
        print(f"{label:<{width}}  {'median':>10} {'most':>10}  goal")
        for name in sorted(allocs):
            values = allocs[name]
            met = max(values) == 0
            missed += not met
            verdict = "ok" if met else "MISSED"
            print(f"{name:<{width}}  {statistics.median(values):>10.4f} {max(values):>10.4f}  0     {verdict}")
    if missed:
        print(f"\n{missed} row(s) missed their goal")
        return 1
    return 0


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--real"]
    if not args:
        sys.exit("usage: bench_ratios.py [--real] results.json...")
    sys.exit(main(args, "real_time" if "--real" in sys.argv[1:] else "cpu_time"))
