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
  "${cmd[@]}"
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

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEK_SANITIZE=thread -DVEK_BUILD_BENCHMARKS=OFF >/dev/null
# The test executables alone: the rest was built and checked above.
cmake --build build/tsan -j "$jobs" --target vek_tests
run_ctest build/tsan
