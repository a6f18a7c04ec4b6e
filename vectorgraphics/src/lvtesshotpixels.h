// The hot pixels of pass 1 indexed by place, so that snapping a segment
// visits only the pixels near it instead of every one in its x range.
//
// How to use (lvSweepTriangulator's indexed pass 1 does this):
//   1. Build(pixels, count) once the hot pixels of a group are known.
//   2. Collect(p, q, out) appends the place in `pixels` of every hot pixel
//      whose closed cell the segment p-q touches, in no particular order:
//      the same pixels as testing each of them with lvTouchesCell.
//
// Terminology: a k-d tree over the pixels, split at the median of the wider
// side of each node's box. Each node keeps the tight box of its pixels; a
// node is opened only when the segment touches that box grown by half a
// raw unit (the union of its pixels' cells lies inside).
#pragma once

#include <stdint.h>

#include "lvmemory.h"
#include "lvtesssweep.h"

// Does the segment p-q touch the closed box [x0, x1] x [y0, y1] given in
// doubled raw coordinates? Exact.
bool lvTouchesBox(const lvSweepPoint& p, const lvSweepPoint& q, int64_t x0, int64_t y0, int64_t x1,
                  int64_t y1);
// Does the segment p-q touch the closed raw-grid cell centred on c (side one
// raw unit)? Exact.
bool lvTouchesCell(const lvSweepPoint& p, const lvSweepPoint& q, const lvSweepPoint& c);

class lvHotPixelIndex : public lvHeapObject {
 public:
  // False when the index could not be stored.
  bool Build(const lvSweepPoint* pixels, int count);
  // False when `out` could not grow.
  bool Collect(const lvSweepPoint& p, const lvSweepPoint& q, lvTessList<int>& out);
  void Release(int keep);

 private:
  struct Node {
    int first;  // pixels [first, end)
    int end;
    int left;  // child nodes, -1 for a leaf
    int right;
    int32_t minX, minY, maxX, maxY;
  };
  struct Entry {
    lvSweepPoint point;
    int place;  // in the pixels given to Build
  };
  int BuildNode(int first, int end);

  lvTessList<Entry> points;
  lvTessList<Node> nodes;
  lvTessList<int> pending;  // search stack
  bool failed;
};
