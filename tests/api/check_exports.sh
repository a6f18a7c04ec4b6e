#!/usr/bin/env bash
# check_exports.sh <liblvcanvas.so> <include dir>: the shared library exports
# published names only: the vg and vgu functions of the public headers and the
# vgi functions that the platform's EGL calls.
set -euo pipefail
lib=$1
include=$2

published=$(mktemp)
trap 'rm -f "$published"' EXIT
grep -ohE '\b(vg|vgu)[A-Z][A-Za-z]*\(' "$include/VG/openvg.h" "$include/VG/vgu.h" | tr -d '(' > "$published"
cat >> "$published" <<'NAMES'
vgiInitDisplay
vgiCloseDisplay
vgiInitContext
vgiWipeContext
vgiMakeCurrent
vgiAllocNewSurface
vgiAllocWindowSurface
vgiAllocPBufferSurface
vgiDeleteSurfaceMem
vgiGetSurfaceDimensions
vgiSwapBuffers
vgiSwapInterval
vgiWaitVG
vgiProcessAllQueuedPrimitiveLists
vgiMapWindowSurface
vgiGetWindowSurfaceDimensions
vgiPreserveWindowSurfaceContents
vgiSetWindowSurfaceClipRegion
NAMES

count=$(sort -u "$published" | wc -l)
if [ "$count" -ne 114 ]; then
  echo "expected 87 vg, 9 vgu and 18 vgi names, found $count" >&2
  exit 1
fi

# Symbols the toolchain itself defines in every shared object.
toolchain='^(_init|_fini|_edata|_end|__bss_start)$'
unexpected=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -Ev "$toolchain" |
             grep -vxF -f "$published" || true)
if [ -n "$unexpected" ]; then
  echo "exported but not published:" >&2
  echo "$unexpected" >&2
  exit 1
fi
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -cxF -f "$published" || true)
echo "$exported published names exported, nothing else"
