#!/usr/bin/env bash
# Measures what the real game runs: builds the play-through (test_end_to_end),
# the in-game test over the assembled bundle (test_bundle_game) and the bundle
# with GCC's line coverage in a build folder of its own (VEK_COVERAGE_BUILD,
# build/cov by default), runs each, and prints per library the share of its
# lines each one ran, then the component types, behaviour node kinds, script
# node kinds and sequence kinds they never used and the simulators whose
# per-frame pass never found anything, from gcovr's function call counts.
# gcovr's HTML report of the play-through is left in <build>/coverage. It
# measures and gates nothing: it exits 0 whatever the figures (and whether the
# tests pass; a failing test is said, and its figures still printed).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 0
source scripts/env.sh
build=${VEK_COVERAGE_BUILD:-build/cov}
out="$build/coverage"

# Objects from the compiler cache would carry the counter paths of the
# folder they were first built in, so this build compiles everything itself.
# Atomic counters keep the figures of the game's threads exact from run to run;
# they and the unoptimised code play the end-to-end tests several times slower,
# so their time limit is an hour.
export CCACHE_DISABLE=1
flags="--coverage -fprofile-update=atomic"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=--coverage -DVEK_BUILD_BENCHMARKS=OFF -DVEK_END_TO_END_TIMEOUT=3600 >/dev/null ||
  ! cmake --build "$build" -j "$jobs" --target test_end_to_end test_bundle_game vek_bundle; then
  echo "coverage: the build failed; nothing measured" >&2
  exit 0
fi

with_display() {
  if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  else
    "$@"
  fi
}

# The counters of everything that ran so far (the bundle's tools during the
# build, an earlier measurement) go, so that each report holds one run alone.
clear_counters() { find "$build" -name '*.gcda' -delete; }

# gcovr over the game's and the framework's sources; Tests/ and Tools/ are left out.
report() {
  gcovr --root . --object-directory "$build" --filter 'Code/' --filter 'Framework/' \
    -j "$jobs" "$@"
}

mkdir -p "$out"
clear_counters
if ! with_display ctest --test-dir "$build" -L EndToEnd --output-on-failure >"$out/endtoend.log" 2>&1; then
  echo "coverage: a test of the play-through failed (see $out/endtoend.log)"
fi
report --json "$out/endtoend.json" --html-details "$out/index.html" >/dev/null 2>"$out/gcovr.log" ||
  echo "coverage: gcovr failed over the play-through (see $out/gcovr.log)"

clear_counters
if ! with_display "$build/Tests/test_bundle_game" >"$out/bundle_game.log" 2>&1; then
  echo "coverage: a test of test_bundle_game failed (see $out/bundle_game.log)"
fi
report --json "$out/bundle_game.json" >/dev/null 2>>"$out/gcovr.log" ||
  echo "coverage: gcovr failed over test_bundle_game (see $out/gcovr.log)"

python3 scripts/coverage_report.py "$out/endtoend.json" "$out/bundle_game.json" ||
  echo "coverage: the report could not be written"
echo "HTML report of the play-through: $out/index.html"
exit 0
