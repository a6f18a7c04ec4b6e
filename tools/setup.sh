#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing (run as root).
# With --m32 also the i386 multiarch packages of the 32-bit build; with --bench
# also the peers the benchmarks compare against (cairo, AGG).
set -euo pipefail

packages=(build-essential cmake pkg-config libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
          libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev)
if [[ "${1:-}" == "--m32" ]]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt_updated=no
  fi
  packages+=(g++-multilib libgles-dev:i386 libegl-dev:i386 libgl1-mesa-dri:i386 libegl-mesa0:i386
             libgtest-dev:i386 libgmock-dev:i386 libpng-dev:i386)
fi
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libcairo2-dev libagg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
