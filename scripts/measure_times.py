#!/usr/bin/env python3
"""Prints the start-up and load figures of the measuring runs.

    measure_times.py TIMES LEVELGRAPH

TIMES holds the driver's marks, "<label>\t<seconds since start>" a line, each
run after a line "run <n>"; the start-up is also broken down by the stages
the driver passed on its way to the main menu, and the hub's load at the
in-game screen's start. A line "frame <level>" with
four figures (the main thread's CPU seconds per update and per drawn frame,
the drawn frames a second and the heap allocations per drawn frame, -1 when
not counted) gives a level's frame. LEVELGRAPH is the level
graph's source, whose "level <name> <width> <height>" lines give each level's
tile count. Exits 1 when the start-up is slower than twice the way from "new
game" into the hub, or the hub's load than twice the slowest other level's.
"""

import statistics
import sys

MAIN_MENU = "the main menu"
NEW_GAME = "new game"
HUB = "the hub at the outset's entrance"
HUB_PLAYS = "the hub plays"
IN_GAME = "the in-game screen"


def read_runs(path):
    """Each run's marks (label: seconds) and its levels' frames (level: the
    four figures)."""
    runs = []
    frames = []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("run "):
                runs.append({})
                frames.append({})
            elif line.startswith("frame ") and runs:
                label, *figures = line.split("\t")
                frames[-1][label[len("frame "):]] = [float(f) for f in figures]
            elif "\t" in line and runs:
                label, seconds = line.rsplit("\t", 1)
                runs[-1][label] = float(seconds)
    return runs, frames


def read_tile_counts(path):
    counts = {}
    hub = None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            words = line.split()
            if len(words) >= 4 and words[0] == "level":
                counts[words[1]] = int(words[2]) * int(words[3])
                hub = hub or words[1]
    return counts, hub


def median(runs, span):
    values = [span(run) for run in runs]
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def between(first, second):
    return lambda run: run[second] - run[first] if first in run and second in run else None


def start_up_stages(runs):
    """The driver's stages up to the main menu, in the order the first run
    that reached it passed them."""
    first = next((run for run in runs if MAIN_MENU in run), None)
    if first is None:
        return []
    return sorted((label for label, at in first.items() if at <= first[MAIN_MENU]), key=first.get)


def print_frames(frames_by_run, tiles, smallest):
    """Each level's frame, the medians over the runs, with its CPU per update
    and per drawn frame against the smallest level's, and the busiest level
    (the most main-thread CPU per drawn frame) named."""
    frames = {}
    for level in tiles:
        readings = [run[level] for run in frames_by_run if level in run]
        if readings:
            frames[level] = [statistics.median(column) for column in zip(*readings)]
    if not frames:
        print("\nno level's frame was measured")
        return
    base = frames.get(smallest)
    print(f"\n{'frame':<16}{'update ms':>10}{'draw ms':>9}{'drawn fps':>10}{'allocs':>8}{'update x':>10}{'draw x':>8}")
    for level, (update, draw, fps, allocs) in frames.items():
        counted = f"{allocs:8.3f}" if allocs >= 0 else f"{'-':>8}"
        ratios = ""
        if base and base[0] > 0 and base[1] > 0:
            ratios = f"{update / base[0]:10.2f}{draw / base[1]:8.2f}"
        print(f"{level:<16}{update * 1e3:10.3f}{draw * 1e3:9.3f}{fps:10.1f}{counted}{ratios}")
    busiest = max(frames, key=lambda level: frames[level][1])
    print(f"(main-thread CPU; allocations per drawn frame; x: against the smallest level, {smallest};"
          f" the busiest by CPU per drawn frame: {busiest})")


def main():
    runs, frames = read_runs(sys.argv[1])
    tiles, hub = read_tile_counts(sys.argv[2])
    start = median(runs, lambda run: run.get(MAIN_MENU))
    into_hub = median(runs, between(NEW_GAME, HUB))
    if start is None or into_hub is None:
        print("The runs never reached the hub; nothing to measure.")
        return 1
    print(f"start to the main menu's first frame:  {start:8.3f} s")
    # Where the start-up goes: each stage's time since the one before.
    before = None
    for stage in start_up_stages(runs):
        span = (lambda run, stage=stage: run.get(stage)) if before is None else between(before, stage)
        seconds = median(runs, span)
        if seconds is not None:
            print(f"  {stage:<36}{seconds:+8.3f} s")
        before = stage
    print(f"'new game' to the hub's first frame:   {into_hub:8.3f} s")
    # The hub's load as every other level's: from the in-game screen's start,
    # where its load begins, to its first update in play. What comes before
    # it is the menus' hand-over (the movie's fade and the screen switch's
    # black fade, fixed lengths the player sees), printed below the table.
    loads = {hub: median(runs, between(IN_GAME, HUB_PLAYS))}
    for level in tiles:
        if level != hub:
            loads[level] = median(runs, between("load " + level, "level " + level))
    measured = {level: seconds for level, seconds in loads.items() if seconds is not None}
    smallest = min(measured, key=lambda level: tiles[level])
    print(f"\n{'level':<16}{'load s':>9}{'ratio':>8}{'tiles':>8}{'ratio':>8}")
    for level, seconds in loads.items():
        if seconds is None:
            print(f"{level:<16}{'not loaded':>9}")
            continue
        print(f"{level:<16}{seconds:9.3f}{seconds / measured[smallest]:8.2f}{tiles[level]:8d}"
              f"{tiles[level] / tiles[smallest]:8.2f}")
    print(f"\n(the smallest level: {smallest}; the hub's load counts from the in-game screen's start to its first "
          "update in play)")
    hand_over = median(runs, between(NEW_GAME, IN_GAME))
    if hand_over is not None:
        print(f"  before it, from 'new game' to the in-game screen: {hand_over:6.3f} s")
    print_frames(frames, tiles, smallest)
    ok = start <= 2.0 * into_hub
    print(f"start-up within twice the way into the hub: {'yes' if ok else 'NO'}")
    others = [seconds for level, seconds in measured.items() if level != hub]
    if hub in measured and others:
        hub_ok = measured[hub] <= 2.0 * max(others)
        print(f"the hub's load within twice the slowest other level's: {'yes' if hub_ok else 'NO'}")
        ok = ok and hub_ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
