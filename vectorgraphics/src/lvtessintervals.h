// The y ranges of pass 1's active segments, so that a new segment meets only
// the segments whose y range overlaps its own instead of every active one.
//
// How to use (lvSweepTriangulator's indexed pass 1 does this):
//   1. Reset(keep) before a group.
//   2. Grow(count) before segment count - 1 is inserted.
//   3. Insert(segment, low, high) when a segment becomes active, Remove when
//      it can meet nothing more.
//   4. Overlapping(low, high, out) lists the active segments whose closed
//      range meets [low, high], in no particular order.
//
// Terminology: an interval tree. Nodes are ordered by (low, segment), and
// each keeps the largest high end in its subtree, so that a search skips
// every subtree that ends below the range.
#pragma once

#include <stdint.h>

#include "lvtesstreap.h"

struct lvIntervalNode {
  int left;
  int right;
  int parent;
  uint32_t priority;
  int32_t low;
  int32_t high;
  int32_t highest;  // largest high in the subtree
};

class lvSegmentIntervals : public lvTreap<lvIntervalNode, lvSegmentIntervals> {
 public:
  void Insert(int segment, int32_t low, int32_t high);
  void Remove(int segment) { Detach(segment); }
  // False when `out` could not grow (it then holds part of the answer).
  bool Overlapping(int32_t low, int32_t high, lvTessList<int>& out);

 private:
  friend class lvTreap<lvIntervalNode, lvSegmentIntervals>;
  bool Recount(int node);
  bool Before(int a, int b) const {
    return nodes[a].low < nodes[b].low || (nodes[a].low == nodes[b].low && a < b);
  }

  lvTessList<int> pending;  // search stack
};
