#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing (run as root).
# With --m32 also the i386 multiarch packages of the 32-bit build; with --arm the
# armhf multiarch packages, the ARM binutils, qemu's user-mode emulator and lld
# for the ARM cross-build made with clang; with --plain the benchmarks' optional
# peers (GLU's tessellator, cairo and AGG).
set -euo pipefail

packages=(build-essential cmake pkg-config libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
          libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev)

# add_architecture <arch>: lets apt install that architecture's packages beside ours.
add_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" || dpkg --add-architecture "$1"
}

case "${1:-}" in
  --m32)
    add_architecture i386
    packages+=(g++-multilib libgles-dev:i386 libegl-dev:i386 libgl1-mesa-dri:i386 libegl-mesa0:i386
               libgtest-dev:i386 libgmock-dev:i386 libpng-dev:i386) ;;
  --arm)
    # GCC's ARM cross compiler cannot be installed beside g++-multilib: clang cross-compiles,
    # against the armhf C and C++ runtimes installed by multiarch.
    add_architecture armhf
    packages+=(clang lld binutils-arm-linux-gnueabihf qemu-user
               libc6-dev:armhf libstdc++-12-dev:armhf libgcc-12-dev:armhf
               libgles-dev:armhf libegl-dev:armhf libgl1-mesa-dri:armhf libegl-mesa0:armhf
               libgtest-dev:armhf libgmock-dev:armhf libpng-dev:armhf) ;;
  --plain)
    packages+=(libglu1-mesa-dev libcairo2-dev libagg-dev) ;;
  "") ;;
  *) echo "usage: tools/setup.sh [--m32|--arm|--plain]" >&2; exit 2 ;;
esac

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
