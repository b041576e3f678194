#!/usr/bin/env bash
# Builds and runs every test: once under AddressSanitizer and
# UndefinedBehaviorSanitizer with the data structures' own checks on, then
# with clang, which compiles our code and the unit tests warning-free too and
# runs each libFuzzer target over its seed corpus for a fixed number of
# inputs, then the thread-heavy tests under ThreadSanitizer. Warnings are
# errors in the first two. Window and OpenGL tests need a display: without one, the tests run under
# Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh

run_ctest() {
  local dir=$1
  local cmd=(ctest --test-dir "$dir" --output-on-failure -j "$jobs")
  if [[ -z "${DISPLAY:-}" ]]; then
    cmd=(xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}")
  fi
  # ThreadSanitizer cannot map its shadow memory under the kernel's widest
  # address randomisation; running without it is the documented workaround.
  if [[ "$dir" == *tsan* ]] && command -v setarch >/dev/null; then
    cmd=(setarch "$(uname -m)" -R "${cmd[@]}")
  fi
  if ! "${cmd[@]}"; then
    failure_digest "$dir"
    return 1
  fi
}

# What CI shows of a red run is its end: there, each failed test's first
# failure lines again, out of the long output above.
failure_digest() {
  local log=$1/Testing/Temporary/LastTest.log failed=$1/Testing/Temporary/LastTestsFailed.log
  [[ -f "$log" && -f "$failed" ]] || return 0
  echo "=== Why each test failed: its first failure lines ==="
  while IFS=: read -r _ name; do
    echo "--- $name"
    awk -v t="Testing: $name" 'index($0, t) && length($0) == index($0, t) + length(t) - 1 {on = 1; next}
      on && /^Test time/ {exit} on {print}' "$log" |
      grep -a -m 6 -A 5 -E "Failure|FAILED|ERROR|FATAL|AddressSanitizer|runtime error|Timeout" | head -n 40 || true
  done < "$failed"
}

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVEK_SANITIZE="address;undefined" -DVEK_VALIDATE=ON -DVEK_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
run_ctest build/asan

# clang builds all our code again, the unit tests included, so that they stay
# valid C++ for both compilers; the unit tests run once, above, and the fuzz
# targets' runs are the only tests here. Line tables are all the fuzz runs'
# reports need, and cost far less to write than full debug information.
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEK_WERROR=ON \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DVEK_BUILD_TESTS=ON -DVEK_BUILD_FUZZ=ON >/dev/null
cmake --build build/clang -j "$jobs"
ctest --test-dir build/clang --output-on-failure -j "$jobs" -L fuzz

# Every benchmark program of the clang build runs each of its cases once (one
# iteration), in a random order as scripts/bench.sh interleaves them, so that
# a case that aborts, reports an error or breaks when another ran before it in
# the same process fails here; no timing is judged (scripts/bench.sh
# measures). The sanitizer build's containers check themselves after every
# change, which makes one iteration of their large cases take minutes; this
# build has no such checks. The programs run side by side, each on one thread.
smoke=()
if [[ -z "${DISPLAY:-}" ]]; then
  smoke=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
smoke_dir=$(mktemp -d)
pids=()
programs=()
while read -r program; do
  name=$(basename "$program")
  "${smoke[@]}" "$program" --benchmark_min_time=0 --benchmark_enable_random_interleaving=true \
    --benchmark_out="$smoke_dir/$name.json" --benchmark_out_format=json >"$smoke_dir/$name.log" 2>&1 &
  pids+=($!)
  programs+=("$name")
done < build/clang/Benchmarks/benchmark_programs.txt
smoke_failed=0
for i in "${!pids[@]}"; do
  name=${programs[$i]}
  if ! wait "${pids[$i]}"; then
    echo "$name: exited with a failure; its output ends:" >&2
    tail -n 20 "$smoke_dir/$name.log" >&2
    smoke_failed=1
  elif grep -q '"error_occurred": true' "$smoke_dir/$name.json"; then
    echo "$name: a case reported an error:" >&2
    grep '"error_message"' "$smoke_dir/$name.json" >&2
    smoke_failed=1
  fi
done
rm -rf "$smoke_dir"
if ((smoke_failed)); then
  exit 1
fi

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEK_SANITIZE=thread -DVEK_BUILD_BENCHMARKS=OFF >/dev/null
# The test executables alone: the rest was built and checked above.
cmake --build build/tsan -j "$jobs" --target vek_tests
run_ctest build/tsan
