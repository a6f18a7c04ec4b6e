#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, then builds and runs an outside
# program against it twice: through find_package(lvcanvas) and through pkg-config.
#   check_install.sh <build-dir> <source-dir-of-outside> <cxx> <cxx-flags> <link-flags>
#                    [<toolchain-file> [<emulator> <emulator-args>...]]
# A cross-build passes its toolchain file (used by the CMake build) and the
# emulator that runs the target's programs.
set -euo pipefail
build=$1 outside=$2 cxx=$3 cxxflags=$4 linkflags=$5
toolchain=${6:-}
emulator=("${@:7}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"

# run <program>: runs a program built for the target, through the emulator if any.
run() {
  "${emulator[@]}" "$@"
}

toolchain_args=()
[[ -n "$toolchain" ]] && toolchain_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
cmake -S "$outside" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" "${toolchain_args[@]}" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$linkflags" > "$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/cmake" > "$work/build.log" || { cat "$work/build.log"; exit 1; }
run "$work/cmake/outside_cmake"

pcdir=$(dirname "$(find "$work/prefix" -name lvcanvas.pc)")
# shellcheck disable=SC2046,SC2086
"$cxx" $cxxflags "$outside/outside.cpp" -o "$work/outside_pc" \
  $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs lvcanvas) \
  -Wl,-rpath,"$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir lvcanvas)" $linkflags
run "$work/outside_pc"
