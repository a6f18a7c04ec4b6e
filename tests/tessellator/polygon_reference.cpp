/*
 * Computes in plain double arithmetic what directed edges cover and checks a triangle list against
 * it. Area comes from cutting the plane into vertical slabs at the x of every end point and
 * crossing, so that inside a slab the edges keep one vertical order. Point queries instead count
 * the edges above the point, with the same sign convention and fill rule. Compare ties both
 * together, area first, then sample points. Nothing is kept between calls.
 */
#include "polygon_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reference {
namespace {

// Solves a0 + t * da = b0 + u * db by cross products. For (0,0)-(10,10) and (10,0)-(0,10), den is
// 200, t is 100 / 200 = 0.5 and x is 5.
bool Crossing(const Edge& a, const Edge& b, double* x) {
  double dax = a.x1 - a.x0, day = a.y1 - a.y0;
  double dbx = b.x1 - b.x0, dby = b.y1 - b.y0;
  double den = dax * dby - day * dbx;
  // Parallel or collinear edges add no cut; where they overlap, their end points already bound the
  // slabs.
  if (den == 0)
    return false;
  double t = ((b.x0 - a.x0) * dby - (b.y0 - a.y0) * dbx) / den;
  double u = ((b.x0 - a.x0) * day - (b.y0 - a.y0) * dax) / den;
  // Touching at an end point is no crossing here, since CoveredArea collects every end point
  // itself.
  if (t <= 0 || t >= 1 || u <= 0 || u >= 1)
    return false;
  *x = a.x0 + t * dax;
  return true;
}

// Divides by the edge's x extent, so callers must rule out vertical edges first.
double YAt(const Edge& e, double x) {
  return e.y0 + (e.y1 - e.y0) * (x - e.x0) / (e.x1 - e.x0);
}

bool Rule(int winding, bool evenOdd) {
  return evenOdd ? (winding & 1) != 0 : winding != 0;
}

}  // namespace

double CoveredArea(const std::vector<Edge>& edges, bool evenOdd) {
  std::vector<double> xs;
  for (const Edge& e : edges) {
    xs.push_back(e.x0);
    xs.push_back(e.x1);
  }
  for (size_t i = 0; i < edges.size(); ++i) {
    for (size_t j = i + 1; j < edges.size(); ++j) {
      double x;
      if (Crossing(edges[i], edges[j], &x))
        xs.push_back(x);
    }
  }
  std::sort(xs.begin(), xs.end());
  // Drops exact duplicates only; nearly equal cuts just leave a very thin slab.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  struct Piece {
    double ya, yb, ym;
    int winding;
  };
  std::vector<Piece> pieces;
  double area = 0;
  for (size_t s = 0; s + 1 < xs.size(); ++s) {
    double xa = xs[s], xb = xs[s + 1], xm = 0.5 * (xa + xb);
    pieces.clear();
    for (const Edge& e : edges) {
      double lo = std::min(e.x0, e.x1), hi = std::max(e.x0, e.x1);
      // End points are cuts, so an edge spans a slab fully or not at all. Vertical edges bound no
      // area from above or below.
      if (lo == hi || lo > xa || hi < xb)
        continue;
      pieces.push_back({YAt(e, xa), YAt(e, xb), YAt(e, xm), e.x1 > e.x0 ? 1 : -1});
    }
    // Top to bottom by the height at mid-slab, because edges may meet at the slab's sides and tie
    // there.
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.ym > b.ym; });
    int winding = 0;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
      // Passing below a leftward edge adds one, below a rightward edge subtracts one, so a
      // counterclockwise square has winding 1 inside.
      winding -= pieces[i].winding;
      if (Rule(winding, evenOdd)) {
        // Sum of the trapezoid's two side heights: a 10 by 10 square gives 20, and 0.5 * 20 * 10 =
        // 100.
        double h = (pieces[i].ya - pieces[i + 1].ya) + (pieces[i].yb - pieces[i + 1].yb);
        area += 0.5 * h * (xb - xa);
      }
    }
  }
  return area;
}

int WindingNumber(const std::vector<Edge>& edges, double x, double y) {
  int winding = 0;
  for (const Edge& e : edges) {
    // Half-open in x, so a vertex shared by two consecutive edges counts once; it is also false
    // for vertical edges, which keeps YAt from dividing by zero.
    bool spans = (e.x0 <= x && x < e.x1) || (e.x1 <= x && x < e.x0);
    if (spans && YAt(e, x) > y)
      winding -= e.x1 > e.x0 ? 1 : -1;
  }
  return winding;
}

bool Covered(const std::vector<Edge>& edges, bool evenOdd, double x, double y) {
  return Rule(WindingNumber(edges, x, y), evenOdd);
}

double DistanceToEdges(const std::vector<Edge>& edges, double x, double y) {
  double best = 1e300;
  for (const Edge& e : edges) {
    double dx = e.x1 - e.x0, dy = e.y1 - e.y0;
    double len2 = dx * dx + dy * dy;
    // Projects the point onto the edge's line; a zero-length edge is measured as its single point.
    double t = len2 > 0 ? ((x - e.x0) * dx + (y - e.y0) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    double px = e.x0 + t * dx - x, py = e.y0 + t * dy - y;
    best = std::min(best, std::sqrt(px * px + py * py));
  }
  return best;
}

double Perimeter(const std::vector<Edge>& edges) {
  double sum = 0;
  for (const Edge& e : edges)
    sum += std::hypot(e.x1 - e.x0, e.y1 - e.y0);
  return sum;
}

double TriangleArea(const std::vector<Triangle>& triangles) {
  double sum = 0;
  for (const Triangle& t : triangles) {
    double cross = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
    // The absolute value keeps triangles of opposite orientation from cancelling; overlapping ones
    // count twice.
    sum += 0.5 * std::fabs(cross);
  }
  return sum;
}

int TrianglesContaining(const std::vector<Triangle>& triangles, double x, double y) {
  int count = 0;
  for (const Triangle& t : triangles) {
    double s[3];
    for (int k = 0; k < 3; ++k) {
      int n = (k + 1) % 3;
      s[k] = (t.x[n] - t.x[k]) * (y - t.y[k]) - (t.y[n] - t.y[k]) * (x - t.x[k]);
    }
    // Accepts either orientation. A point on a side gives a zero and is not counted.
    if ((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0))
      ++count;
  }
  return count;
}

std::string Compare(const std::vector<Edge>& edges, bool evenOdd,
                    const std::vector<Triangle>& triangles, double areaTolerance, int samples,
                    double margin) {
  char text[256];
  double expected = CoveredArea(edges, evenOdd);
  double got = TriangleArea(triangles);
  if (std::fabs(expected - got) > areaTolerance) {
    std::snprintf(text, sizeof text, "area %.9g, reference %.9g (%zu triangles)", got, expected,
                  triangles.size());
    return text;
  }
  // Without edges there is no bounding box to sample, and the area check has already been made.
  if (edges.empty())
    return "";
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Edge& e : edges) {
    minX = std::min({minX, e.x0, e.x1});
    maxX = std::max({maxX, e.x0, e.x1});
    minY = std::min({minY, e.y0, e.y1});
    maxY = std::max({maxY, e.y0, e.y1});
  }
  // A fixed low-discrepancy sequence: irrational steps keep the samples off
  // the integer lattice the shapes are built on.
  for (int i = 0; i < samples; ++i) {
    double u = std::fmod(0.3183098861837907 + i * 0.6180339887498949, 1.0);
    double v = std::fmod(0.2360679774997897 + i * 0.7548776662466927, 1.0);
    double x = minX + u * (maxX - minX), y = minY + v * (maxY - minY);
    // Skipped points are not replaced, so fewer than `samples` may be tested.
    if (DistanceToEdges(edges, x, y) < margin)
      continue;
    int want = Covered(edges, evenOdd, x, y) ? 1 : 0;
    int have = TrianglesContaining(triangles, x, y);
    // Catches a gap and an overlap of equal size, which cancel out in the total area.
    if (want != have) {
      std::snprintf(text, sizeof text, "point (%.6f, %.6f): %d triangles, reference %d", x, y, have,
                    want);
      return text;
    }
  }
  return "";
}

}  // namespace reference
