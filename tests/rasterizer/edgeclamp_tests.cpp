// Edge clamping: polygons whose corners lie far outside a box (beyond the
// number range too) keep the winding number of every point inside the box
// once their edges are clamped into it. The winding numbers are computed in
// double from the unclamped corners.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "exactgeometry.h"
#include "lvedgeclamp.h"

namespace {

using exact::Edge;
using exact::Point;

TEST(EdgeClamp, WindingInsideTheBoxIsKept) {
  // The box of a 40 x 30 surface with a pixel around it, in raw units.
  const lvEdgeBox box = {-65536, -65536, 41 * 65536, 31 * 65536};
  uint32_t seed = 99;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return std::floor((lo + (hi - lo) * ((seed >> 8) / double(1 << 24))) * 65536);
  };
  struct Case {
    const char* name;
    double lo, hi;  // corner coordinates, units
  } const cases[] = {{"around the box", -20, 60},
                     {"far out", -5000, 5000},
                     {"beyond the number range", -70000, 70000}};
  for (const Case& c : cases)
    for (int polygon = 0; polygon < 20; ++polygon) {
      SCOPED_TRACE(testing::Message() << c.name << " " << polygon);
      std::vector<Point> corners;
      for (int i = 0; i < 7; ++i)
        corners.push_back({next(c.lo, c.hi), next(c.lo, c.hi)});
      std::vector<Edge> original, clamped;
      for (size_t i = 0; i < corners.size(); ++i) {
        const Point a = corners[i], b = corners[(i + 1) % corners.size()];
        original.push_back({a, b});
        lvVector2 pieces[2 * kMaxClampedPieces];
        const int n =
            lvClampEdge(box, int64_t(a.x), int64_t(a.y), int64_t(b.x), int64_t(b.y), pieces);
        ASSERT_LE(n, kMaxClampedPieces);
        for (int k = 0; k < 2 * n; ++k) {
          EXPECT_GE(pieces[k].x.Raw(), box.minX);
          EXPECT_LE(pieces[k].x.Raw(), box.maxX);
          EXPECT_GE(pieces[k].y.Raw(), box.minY);
          EXPECT_LE(pieces[k].y.Raw(), box.maxY);
        }
        for (int k = 0; k < n; ++k)
          clamped.push_back(
              {{double(pieces[2 * k].x.Raw()), double(pieces[2 * k].y.Raw())},
               {double(pieces[2 * k + 1].x.Raw()), double(pieces[2 * k + 1].y.Raw())}});
      }
      // Pixel centres, away from the edges by more than the rounding of the
      // cuts (a raw unit).
      int wrong = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          const double px = (x + 0.5) * 65536, py = (y + 0.5) * 65536;
          bool nearEdge = false;
          for (const Edge& e : original)
            nearEdge |= exact::DistanceToSegment({px, py}, e.a, e.b) < 4;
          if (!nearEdge && exact::Winding(original, px, py) != exact::Winding(clamped, px, py))
            ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
}

// An edge inside the box comes back as it is; one wholly outside beside a
// side is pressed onto that side; one past a corner becomes nothing.
TEST(EdgeClamp, InsideOutsideAndCorner) {
  const lvEdgeBox box = {0, 0, 100, 100};
  lvVector2 pieces[2 * kMaxClampedPieces];
  ASSERT_EQ(lvClampEdge(box, 10, 20, 30, 40, pieces), 1);
  EXPECT_EQ(pieces[0], lvVector2(lvNumber::FromRaw(10), lvNumber::FromRaw(20)));
  EXPECT_EQ(pieces[1], lvVector2(lvNumber::FromRaw(30), lvNumber::FromRaw(40)));
  ASSERT_EQ(lvClampEdge(box, -50, 10, -70, 90, pieces), 1);
  EXPECT_EQ(pieces[0], lvVector2(lvNumber::FromRaw(0), lvNumber::FromRaw(10)));
  EXPECT_EQ(pieces[1], lvVector2(lvNumber::FromRaw(0), lvNumber::FromRaw(90)));
  EXPECT_EQ(lvClampEdge(box, -50, -10, -70, -90, pieces), 0);
  // Across the box from far left to far right: cut at both sides, the parts
  // outside pressed into points.
  ASSERT_EQ(lvClampEdge(box, -(int64_t(1) << 40), 50, int64_t(1) << 40, 50, pieces), 1);
  EXPECT_EQ(pieces[0], lvVector2(lvNumber::FromRaw(0), lvNumber::FromRaw(50)));
  EXPECT_EQ(pieces[1], lvVector2(lvNumber::FromRaw(100), lvNumber::FromRaw(50)));
}

}  // namespace
