// Edge clamping: an edge whose ends may lie anywhere (64-bit raw 16.16
// coordinates, such as points a matrix has carried beyond the number range)
// is brought into a box without changing the winding number of any point
// inside the box. The edge is cut where it crosses a side of the box, and
// every part outside is pressed onto the box by clamping its coordinates:
// parts pressed onto a side run along it, and what a contour runs along a
// side it also runs back, so the points inside see the same crossings.
//
// How to use: lvClampEdge(box, x0, y0, x1, y1, pieces) writes up to
// kMaxClampedPieces pieces (two points each) and returns their count.
#pragma once

#include <stdint.h>

#include "lvvecmat.h"

struct lvEdgeBox {
  int32_t minX;  // raw
  int32_t minY;
  int32_t maxX;
  int32_t maxY;
};

// The whole number range.
lvEdgeBox lvNumberRangeBox();

// An edge crosses each of the four sides at most once.
const int kMaxClampedPieces = 5;

int lvClampEdge(const lvEdgeBox& box, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                lvVector2 pieces[2 * kMaxClampedPieces]);

// Does the edge a-b lie on one side line of the box (a point on one counts)?
bool lvOnBoxSide(const lvEdgeBox& box, const lvVector2& a, const lvVector2& b);
// The edge's signed crossing of the ray from the box's middle rightwards
// (+1 upwards, -1 downwards, half-open at its lower end), for an edge on a
// side line: summed over a closed contour on the box's sides, the winding
// number of every point inside the box.
int lvBoxSideWinding(const lvEdgeBox& box, const lvVector2& a, const lvVector2& b);
