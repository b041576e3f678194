#!/usr/bin/env bash
# Builds and runs every test: once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the thread-heavy tests under ThreadSanitizer.
# Window and OpenGL tests need a display: without one, the tests run under Xvfb.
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
  -DVEK_SANITIZE="address;undefined" -DVEK_VALIDATE=ON >/dev/null
cmake --build build/asan -j "$jobs"
run_ctest build/asan

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEK_SANITIZE=thread -DVEK_BUILD_BENCHMARKS=OFF -DVEK_BUILD_GAME=OFF >/dev/null
cmake --build build/tsan -j "$jobs"
run_ctest build/tsan
