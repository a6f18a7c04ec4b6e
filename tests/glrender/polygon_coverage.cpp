/*
 * Judges points against polygons in double precision, treating each contour as closed by an edge
 * from its last point back to its first. Inside reduces Winding's signed crossing count to a
 * non-zero or even-odd answer, while DistanceToOutline and Area walk the same edges on their own.
 */
#include "polygon_coverage.h"

#include <math.h>

#include <algorithm>

namespace reference {

int Winding(const Polygon& polygon, double x, double y) {
  int w = 0;
  for (const Contour& c : polygon) {
    for (size_t i = 0; i < c.size(); ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % c.size()];
      const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
      // Edges are half-open in y, so a vertex shared by two edges is not counted twice and a
      // horizontal edge never counts.
      if (a.y <= y && b.y > y && side > 0)
        ++w;
      else if (a.y > y && b.y <= y && side < 0)
        --w;
    }
  }
  return w;
}

double DistanceToOutline(const Polygon& polygon, double x, double y) {
  double best = 1e300;
  for (const Contour& c : polygon) {
    for (size_t i = 0; i < c.size(); ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % c.size()];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double len2 = dx * dx + dy * dy;
      // A zero-length edge is treated as its start point, which avoids dividing by zero.
      double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
      t = std::min(1.0, std::max(0.0, t));
      best = std::min(best, hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
  }
  return best;
}

bool Inside(const Polygon& polygon, double x, double y, bool nonZero) {
  const int w = Winding(polygon, x, y);
  // The low bit is also right for negative counts: -1 is odd.
  return nonZero ? w != 0 : (w & 1) != 0;
}

double Area(const Polygon& polygon) {
  double twice = 0;
  for (const Contour& c : polygon)
    for (size_t i = 0; i < c.size(); ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % c.size()];
      twice += a.x * b.y - b.x * a.y;
    }
  return fabs(twice) / 2;
}

}  // namespace reference
