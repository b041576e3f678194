#!/usr/bin/env bash
# Builds every benchmark program in Release, runs each one's comparisons (our
# code against the libraries a user would choose instead, or against a smaller
# or plainer form of the same work: five repetitions, interleaved in one
# process) and prints one table of the medians as ratios of our time to the
# peer's, each against its goal, with the allocation counts that must stay 0.
# Exits non-zero when a row misses its goal.
# Extra arguments go to every benchmark program (a --benchmark_filter, say);
# VEK_BENCH_BUILD names the build folder (build/rel by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
build=${VEK_BENCH_BUILD:-build/rel}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target vek_benchmark_programs
# The world-map and drawing benchmarks need an OpenGL context: without a
# display they run under Xvfb, as the tests do.
run=()
if [[ -z "${DISPLAY:-}" ]]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
results=()
while read -r program; do
  out="$build/$(basename "$program").json"
  # Every row whose name carries a goal, with its "ours"; the rest of a
  # program's cases are there for profiling by hand. A case of a fixed number
  # of iterations has it appended to its name.
  "${run[@]}" "$program" --benchmark_filter='/(ours|[A-Za-z0-9_]+<=?[0-9.]+)(/iterations:[0-9]+)?$' \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.1 --benchmark_out="$out" --benchmark_out_format=json "$@" >/dev/null
  # A filter from the command line can leave a program with nothing to run.
  if [[ -s "$out" ]]; then results+=("$out"); fi
done < "$build/Benchmarks/benchmark_programs.txt"
python3 scripts/bench_ratios.py "${results[@]}"
