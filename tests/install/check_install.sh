#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, then builds and runs an outside
# program against it twice: through find_package(lvcanvas) and through pkg-config.
#   check_install.sh <build-dir> <source-dir-of-outside> <cxx> <cxx-flags> <link-flags>
set -euo pipefail
build=$1 outside=$2 cxx=$3 cxxflags=$4 linkflags=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"

cmake -S "$outside" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$linkflags" > "$work/configure.log"
cmake --build "$work/cmake" > "$work/build.log"
"$work/cmake/outside_cmake"

pcdir=$(dirname "$(find "$work/prefix" -name lvcanvas.pc)")
# shellcheck disable=SC2046,SC2086
"$cxx" $cxxflags "$outside/outside.cpp" -o "$work/outside_pc" \
  $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs lvcanvas) \
  -Wl,-rpath,"$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir lvcanvas)" $linkflags
"$work/outside_pc"
