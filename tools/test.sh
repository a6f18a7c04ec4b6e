#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   tools/test.sh           sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)
#   tools/test.sh --m32     32-bit x86 build
#   tools/test.sh --arm     32-bit ARM (armhf) cross-build with trapping undefined-behaviour
#                           checks, tests run under qemu's user-mode emulator
#   tools/test.sh --plain   optimised build without sanitizers
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:---sanitize}

case "$mode" in
  --sanitize)
    "$root/tools/setup.sh"
    dir="$root/build-sanitize"
    "$root/tools/build.sh" "$dir" -DLV_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  --m32)
    "$root/tools/setup.sh" --m32
    dir="$root/build-m32"
    PKG_CONFIG_LIBDIR=/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig \
      "$root/tools/build.sh" "$dir" -DCMAKE_C_FLAGS="-m32 -msse2 -mfpmath=sse" \
      -DCMAKE_CXX_FLAGS="-m32 -msse2 -mfpmath=sse" -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_BUILD_BENCH=OFF -DLV_BUILD_EXAMPLES=OFF ;;
  --arm)
    "$root/tools/setup.sh" --arm
    dir="$root/build-arm"
    "$root/tools/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-armhf.cmake" \
      -DLV_UBSAN_TRAP=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_BUILD_BENCH=OFF
    # Under emulation llvmpipe's generated code samples textures wrongly; softpipe
    # interprets its shading and samples as on x86.
    export GALLIUM_DRIVER=softpipe ;;
  --plain)
    "$root/tools/setup.sh" --plain
    dir="$root/build"
    "$root/tools/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  *) echo "usage: tools/test.sh [--sanitize|--m32|--arm|--plain]" >&2; exit 2 ;;
esac

ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
