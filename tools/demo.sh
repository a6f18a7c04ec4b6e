#!/usr/bin/env bash
# Sets up, builds and runs the demo; the presented frame is written to demo.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=OFF
"$root/build/examples/lvdemo" "$root/demo.png"
