// Scissor edges and the scissor sweep of the software clears and copies.
//
// A scissor rectangle {x, y, w, h} is two vertical edges: its left side
// (x, y, y + h, +1) and its right side (x + w, y, y + h, -1), with the sums
// saturating. A pixel lies in the scissor region (the union of the rectangles)
// when the directions of the edges of its row at or left of it add up to a
// non-zero winding; the right and top sides of each rectangle are exclusive.
//
// How to use lvScissorSweep:
//   1. Build(rects): takes the edges of every rectangle at least one pixel wide
//      and high and sorts them by x. False when the edge list could not be
//      allocated (the caller then writes nothing).
//   2. IsEmpty(): no rectangle gave an edge, so nothing is inside.
//   3. ForEachSpan(y, x0, x1, f): calls f(left, right) for every run of pixels
//      [left, right) of row y inside both [x0, x1) and the scissor region,
//      left to right.
#pragma once

#include "lvarray2.h"
#include "lvdebug.h"
#include "lvrect.h"

// One vertical side of a scissor rectangle; it covers rows minY to maxY - 1.
struct lvScissorEdge {
  lvScissorEdge() : x(0), minY(0), maxY(0), direction(0) {}
  lvScissorEdge(int ex, int eMinY, int eMaxY, int eDirection)
      : x(ex), minY(eMinY), maxY(eMaxY), direction(eDirection) {}

  int x;
  int minY;
  int maxY;
  int direction;
};

// Orders edges by x: 1 when the first x is greater, -1 when smaller, 0 when equal.
int lvCompareScissorEdges(const lvScissorEdge* a, const lvScissorEdge* b);

// Appends the two edges of a rectangle at least one pixel wide and high; false
// only when the array could not grow (nothing is then appended).
bool lvAppendScissorEdges(lvArray2<lvScissorEdge>& edges, const lvRect& rect);

class lvScissorSweep {
 public:
  lvScissorSweep() {}
  lvScissorSweep(const lvScissorSweep&) = delete;
  lvScissorSweep& operator=(const lvScissorSweep&) = delete;

  bool Build(const lvArray2<lvRect>& rects);
  bool IsEmpty() const { return edges.Size() == 0; }

  template <class SpanFunction>
  void ForEachSpan(int y, int x0, int x1, SpanFunction&& f) const {
    int winding = 0;
    int runStart = x0;
    for (int i = 0; i < edges.Size(); ++i) {
      const lvScissorEdge& e = edges[i];
      if (y < e.minY || y >= e.maxY)
        continue;
      if (e.x >= x1)
        break;
      // Pixels [runStart, e.x) keep the winding reached before this edge.
      if (winding != 0 && e.x > runStart)
        f(runStart, e.x);
      winding += e.direction;
      DEBUGCHK(winding >= 0);
      if (e.x > runStart)
        runStart = e.x;
    }
    if (winding != 0 && runStart < x1)
      f(runStart, x1);
  }

 private:
  lvArray2<lvScissorEdge> edges;
};
