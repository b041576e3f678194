#!/usr/bin/env bash
# Builds the benchmarks in Release, runs the comparisons with the libraries a user
# would choose instead (five repetitions, interleaved in one process) and prints
# the medians as ratios of our time to the peer's, each against its goal.
# Extra arguments go to the benchmark program (a --benchmark_filter, say).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/rel -j "$jobs" --target vek_benchmarks
out=build/rel/benchmarks.json
build/rel/Benchmarks/vek_benchmarks --benchmark_filter='/ours$|/[a-z0-9_]+[<]' \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_out="$out" --benchmark_out_format=json "$@" >/dev/null
python3 scripts/bench_ratios.py "$out"
