// GL geometry: the one triangle strip in which every shape reaches GL.
//
// Terminology:
//   strip     vertices back to back, each two signed 32-bit words holding
//             16.16 numbers (x, then y), no header; the vertex count travels
//             beside the pointer. Consecutive vertices form a GL triangle
//             strip. Strips are allocated with lvNewArray<int32_t> and their
//             owner (a path cache, a draw body) releases them with
//             lvDeleteArray.
//   fill grid a per-build integer grid per axis on which the tessellator
//             works (it takes whole numbers of at most 16 bits): the finest
//             power-of-two step of the 16.16 number that brings the bounding
//             box of a fill's edges within 64000 lines. A box up to about one
//             unit wide keeps every raw unit; a wider one moves each end point
//             to the nearest line, by at most half a step: 1/64000 of the box.
//             Vertices come back through the same step exactly.
//
// How to use (the rasterizer's geometry build):
//   1. A stroke on the GL route: the stroker's strip points become the strip
//      as they are, lvStripFromPoints(points, vertexData, vertexCount).
//   2. A fill, or a stroke outline collected for read-back: every raw edge,
//      horizontal ones included, in the order given,
//      lvStripFromEdges(tessellator, edges, fillRule, vertexData, vertexCount).
//   Both return false, having written nothing, when there is nothing to build.
//   A fill whose tessellation is empty (or that ran out of memory) returns
//   true with a count of 0 and leaves the pointer as it was: callers neither
//   draw, cache nor release a strip of 0 vertices.
#pragma once

#include <VG/openvg.h>
#include <stdint.h>

#include "lvarray2.h"
#include "lvedgeclamp.h"
#include "lvnumber.h"
#include "lvtessellator.h"
#include "lvvecmat.h"

// Takes over the stroker's strip points as a strip: vertex i is point i's raw
// x and y words. The point list is empty afterwards.
bool lvStripFromPoints(lvArray2<lvVector2>& points, int32_t*& vertexData, int& vertexCount);

// The fill grid of one build.
//
// Per axis: min is the smallest coordinate of every edge end point and the
// step 2^shift raw units, shift the smallest for which the box (max - min)
// spans at most kLines steps. A coordinate v goes to the line nearest to it,
// round((v - min) / step) - kLines / 2 (ties upward), which lies within the
// tessellator's 16-bit integers; a tessellator value g (16.16, crossings
// carry fractions) comes back as min + (g + kLines / 2) x step, rounded to the
// nearest raw unit and saturated to the number range. Everything is integer
// arithmetic in 64 bits, so boxes wider than the number range (max - min
// above 32767) map without wrapping.
//
// How to use: Include every end point, Fix, then ToGrid / FromGrid.
class lvFillGrid {
 public:
  // Lines of the grid per axis: the tessellator's 16-bit integers with room
  // to spare at both ends.
  static constexpr int64_t kLines = 64000;

  lvFillGrid();
  void Include(const lvVector2& point);
  void Fix();

  int64_t ToGridX(lvNumber v) const { return x.ToGrid(v); }
  int64_t ToGridY(lvNumber v) const { return y.ToGrid(v); }
  lvNumber FromGridX(lvNumber g) const { return x.FromGrid(g); }
  lvNumber FromGridY(lvNumber g) const { return y.FromGrid(g); }
  // log2 of the step in raw units (tests and benchmarks read it).
  int ShiftX() const { return x.shift; }
  int ShiftY() const { return y.shift; }
  // Whether every vertex stays within 1/64 of a surface pixel of its place
  // when GL applies the matrix: the grid's half steps, carried through the
  // matrix's 2x2 part, stay within that on both surface axes.
  bool HoldsDetail(const lvMatrix3& matrix) const;

 private:
  struct Axis {
    int32_t min;  // raw
    int32_t max;  // raw
    int shift;    // the step is 2^shift raw units
    void Include(lvNumber v);
    void Fix();
    int64_t ToGrid(lvNumber v) const;
    lvNumber FromGrid(lvNumber g) const;
  };
  Axis x;
  Axis y;
};

// Tessellates the strip of vertices the tessellator holds after its edges
// were given in grid units, maps them back through the grid and installs the
// result (count 0: nothing allocated, pointer untouched).
void lvFinishFillStrip(lvStripTessellator* tessellator, const lvFillGrid& grid,
                       int32_t*& vertexData, int& vertexCount);

// The fill grid of a list of edges (any list with Size() and elements with
// lvVector2 p0 and p1).
template <class EdgeList>
lvFillGrid lvFillGridOf(const EdgeList& edges) {
  lvFillGrid grid;
  for (int i = 0; i < edges.Size(); ++i) {
    grid.Include(edges[i].p0);
    grid.Include(edges[i].p1);
  }
  grid.Fix();
  return grid;
}

// The end of the contour that starts at edge `first`: the edges after it
// that each start where the one before ended (the tessellator closes each
// such run from its last point back to its first).
template <class EdgeList>
int lvContourEnd(const EdgeList& edges, int first) {
  int end = first + 1;
  while (end < edges.Size() && edges[end].p0 == edges[end - 1].p1)
    ++end;
  return end;
}

// Whether the contour of edges [first, end), closed, lies on the sides of
// the box and winds around it zero times: its winding number is then 0 at
// every point off the box's side lines, and it adds nothing to any fill.
// (A contour pressed onto the box from outside, such as a subpath beside
// the surface, is one.)
template <class EdgeList>
bool lvContourVanishesOnBox(const EdgeList& edges, int first, int end, const lvEdgeBox& box) {
  int winding = 0;
  for (int i = first; i <= end; ++i) {
    const lvVector2& a = i < end ? edges[i].p0 : edges[end - 1].p1;
    const lvVector2& b = i < end ? edges[i].p1 : edges[first].p0;
    if (!lvOnBoxSide(box, a, b))
      return false;
    winding += lvBoxSideWinding(box, a, b);
  }
  return winding == 0;
}

// Builds a fill's strip from a list of edges (any list with Size() and
// elements with lvVector2 p0 and p1): mode 0 (non-zero) for VG_NON_ZERO,
// 1 (even-odd) otherwise, whatever rule the rasterizer itself holds.
// With `pressedOnto` (the box surface-space edges were clamped into), the
// contours that vanish on it are left out; the grid stays that of every
// edge, so that the others come out as without them. A contour stays when
// leaving it out would join the contours around it into one.
template <class EdgeList>
bool lvStripFromEdges(lvStripTessellator* tessellator, const EdgeList& edges, VGint fillRule,
                      int32_t*& vertexData, int& vertexCount, const lvEdgeBox* pressedOnto = NULL) {
  const int count = edges.Size();
  if (count == 0 || !tessellator)
    return false;
  const lvFillGrid grid = lvFillGridOf(edges);
  tessellator->Begin(fillRule == VG_NON_ZERO ? 0 : 1);
  const lvVector2* lastEnd = NULL;  // where the last edge given ended
  for (int first = 0; first < count;) {
    const int end = lvContourEnd(edges, first);
    const bool joins = lastEnd && end < count && edges[end].p0 == *lastEnd;
    if (pressedOnto && !joins && lvContourVanishesOnBox(edges, first, end, *pressedOnto)) {
      first = end;
      continue;
    }
    for (int i = first; i < end; ++i) {
      const lvVector2& a = edges[i].p0;
      const lvVector2& b = edges[i].p1;
      tessellator->AddEdge(grid.ToGridX(a.x), grid.ToGridY(a.y), grid.ToGridX(b.x),
                           grid.ToGridY(b.y));
    }
    lastEnd = &edges[end - 1].p1;
    first = end;
  }
  lvFinishFillStrip(tessellator, grid, vertexData, vertexCount);
  return true;
}
