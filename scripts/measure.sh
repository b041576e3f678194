#!/usr/bin/env bash
# Builds the end-to-end driver in Release and plays the new player's way into
# the hub under Xvfb a few times (VEK_MEASURE_RUNS, 3 by default), then loads
# every other level of the demo world in turn. Prints the medians: the time
# from the program's start to the main menu's first frame (with each start-up
# screen's part of it, from the stage before), from "new game" to
# the hub's first frame with its HUD shown (goal: the first at most twice the
# second), and each level's load to its first update in play with its ratio
# to the smallest level's beside the ratio of their tile counts (goal: the
# hub's, from the in-game screen's start, at most twice the slowest other
# level's) and the menus' hand-over before that start; then
# each level's frame once it has run two seconds, over ten seconds of
# updates: the main thread's CPU per update and per drawn frame, the drawn
# frames a second and the heap allocations per drawn frame, each against the
# smallest level's.
# VEK_MEASURE_BUILD names the build folder (build/rel by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
build=${VEK_MEASURE_BUILD:-build/rel}
runs=${VEK_MEASURE_RUNS:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target test_end_to_end
times=$(mktemp)
trap 'rm -f "$times"' EXIT
for run in $(seq "$runs"); do
  echo "run $run" >>"$times"
  cmd=("$build/Tests/test_end_to_end" --gtest_filter='PlayThrough.ANewPlayer*')
  if [[ -z "${DISPLAY:-}" ]]; then
    cmd=(xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}")
  fi
  VEK_END_TO_END_TIMES="$times" "${cmd[@]}" >/dev/null
done
python3 scripts/measure_times.py "$times" Bundle/Sources/Levelgraph/levelgraph.txt
