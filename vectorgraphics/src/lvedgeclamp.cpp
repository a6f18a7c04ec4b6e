// Edge clamping into a box.
#include "lvedgeclamp.h"

#include <math.h>

namespace {

int64_t Clamp(int64_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

// The edge's parameter where its coordinate a0 -> a1 reaches `side`, when
// that lies strictly between the ends.
bool Crossing(int64_t a0, int64_t a1, int32_t side, double* t) {
  if ((a0 < side && a1 > side) || (a0 > side && a1 < side)) {
    *t = static_cast<double>(side - a0) / static_cast<double>(a1 - a0);
    return true;
  }
  return false;
}

struct Cut {
  double t;
  int axis;  // 0: x = side, 1: y = side
  int32_t side;
};

}  // namespace

lvEdgeBox lvNumberRangeBox() {
  lvEdgeBox box = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  return box;
}

int lvClampEdge(const lvEdgeBox& box, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                lvVector2 pieces[2 * kMaxClampedPieces]) {
  Cut cuts[4];
  int n = 0;
  const int32_t sides[4] = {box.minX, box.maxX, box.minY, box.maxY};
  for (int k = 0; k < 4; ++k) {
    const int axis = k / 2;
    double t;
    if (Crossing(axis == 0 ? x0 : y0, axis == 0 ? x1 : y1, sides[k], &t)) {
      cuts[n].t = t;
      cuts[n].axis = axis;
      cuts[n].side = sides[k];
      ++n;
    }
  }
  // In the order met along the edge.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && cuts[j].t < cuts[j - 1].t; --j) {
      const Cut c = cuts[j];
      cuts[j] = cuts[j - 1];
      cuts[j - 1] = c;
    }
  int64_t px[6], py[6];
  px[0] = x0;
  py[0] = y0;
  for (int i = 0; i < n; ++i) {
    // The cut lies on its side exactly; the other coordinate is rounded.
    const double x = static_cast<double>(x0) + static_cast<double>(x1 - x0) * cuts[i].t;
    const double y = static_cast<double>(y0) + static_cast<double>(y1 - y0) * cuts[i].t;
    px[i + 1] = cuts[i].axis == 0 ? cuts[i].side : static_cast<int64_t>(llround(x));
    py[i + 1] = cuts[i].axis == 1 ? cuts[i].side : static_cast<int64_t>(llround(y));
  }
  px[n + 1] = x1;
  py[n + 1] = y1;
  int count = 0;
  for (int i = 0; i <= n; ++i) {
    const lvVector2 a(lvNumber::FromRaw(static_cast<int32_t>(Clamp(px[i], box.minX, box.maxX))),
                      lvNumber::FromRaw(static_cast<int32_t>(Clamp(py[i], box.minY, box.maxY))));
    const lvVector2 b(
        lvNumber::FromRaw(static_cast<int32_t>(Clamp(px[i + 1], box.minX, box.maxX))),
        lvNumber::FromRaw(static_cast<int32_t>(Clamp(py[i + 1], box.minY, box.maxY))));
    // Parts pressed into a point go; an edge that was a point stays one, as
    // the rasterizer takes it.
    const bool wasPoint = x0 == x1 && y0 == y1;
    if (a == b && !wasPoint)
      continue;
    pieces[2 * count] = a;
    pieces[2 * count + 1] = b;
    ++count;
  }
  return count;
}

bool lvOnBoxSide(const lvEdgeBox& box, const lvVector2& a, const lvVector2& b) {
  const int32_t ax = a.x.Raw(), ay = a.y.Raw(), bx = b.x.Raw(), by = b.y.Raw();
  return (ax == bx && (ax == box.minX || ax == box.maxX)) ||
         (ay == by && (ay == box.minY || ay == box.maxY));
}

int lvBoxSideWinding(const lvEdgeBox& box, const lvVector2& a, const lvVector2& b) {
  const int32_t x = box.maxX;
  if (a.x.Raw() != x || b.x.Raw() != x)
    return 0;
  const int64_t middle = (static_cast<int64_t>(box.minY) + box.maxY) / 2;
  const int64_t y0 = a.y.Raw(), y1 = b.y.Raw();
  if (y0 <= middle && middle < y1)
    return 1;
  if (y1 <= middle && middle < y0)
    return -1;
  return 0;
}
