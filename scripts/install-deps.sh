#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent and quiet: when everything is present it prints nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  clang libclang-rt-dev lld
  libsdl2-dev libopenal-dev libglew-dev libpugixml-dev zlib1g-dev libpng-dev
  libogg-dev libvorbis-dev libbox2d-dev libutfcpp-dev libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3
  libfreetype-dev fonts-dejavu-core fonts-ipafont-gothic
  # Benchmark-only peers, the libraries our kernels are compared with.
  libabsl-dev libgeos-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 libopenal1
  # The coverage command's report.
  gcovr
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root, or install them with apt-get." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
