#!/usr/bin/env bash
# Builds the game and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"
if [[ -x build/release/vek ]]; then
  # The program reads the bundle "Bundle" beside it, the one the build assembles.
  cd build/release
  exec ./vek "$@"
fi
echo "Built the framework libraries; the game program itself is not part of the build yet."
