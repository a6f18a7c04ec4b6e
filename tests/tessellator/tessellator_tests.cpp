// The tessellator seen from outside: edges in, triangles (or one strip) out,
// checked against the independent reference of polygon_reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lvtessellator.h"
#include "lvtesshotpixels.h"
#include "lvtesswide.h"
#include "polygon_reference.h"
#include "wincore/testhooks.h"

namespace {

const int kNonZero = 0;
const int kEvenOdd = 1;

typedef std::vector<std::vector<int>> Contours;  // x0, y0, x1, y1, ... per contour

std::vector<reference::Edge> EdgesOf(const Contours& contours) {
  std::vector<reference::Edge> edges;
  for (const std::vector<int>& c : contours) {
    size_t n = c.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      reference::Edge e = {double(c[2 * i]), double(c[2 * i + 1]), double(c[2 * j]),
                           double(c[2 * j + 1])};
      if (e.x0 != e.x1 || e.y0 != e.y1)
        edges.push_back(e);
    }
  }
  return edges;
}

// Feeds each contour as closed edges in order; returns the triangles.
std::vector<reference::Triangle> Tessellate(lvStripTessellator& t, const Contours& contours,
                                            int mode) {
  t.Begin(mode);
  for (const std::vector<int>& c : contours) {
    size_t n = c.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      t.AddEdge(c[2 * i], c[2 * i + 1], c[2 * j], c[2 * j + 1]);
    }
  }
  t.Finish();
  std::vector<reference::Triangle> out;
  const lvArray2<lvTriangle, false>& list = t.Triangles();
  for (int i = 0; i < list.Size(); ++i) {
    const lvTriangle& s = list[i];
    reference::Triangle r = {{s.v0.x.ToFloat(), s.v1.x.ToFloat(), s.v2.x.ToFloat()},
                             {s.v0.y.ToFloat(), s.v1.y.ToFloat(), s.v2.y.ToFloat()}};
    for (int k = 0; k < 3; ++k) {
      const lvVector2& v = k == 0 ? s.v0 : k == 1 ? s.v1 : s.v2;
      r.x[k] = v.x.Raw() / 65536.0;
      r.y[k] = v.y.Raw() / 65536.0;
    }
    out.push_back(r);
  }
  return out;
}

std::string Check(lvStripTessellator& t, const Contours& contours, int mode, int samples = 400) {
  std::vector<reference::Edge> edges = EdgesOf(contours);
  std::vector<reference::Triangle> triangles = Tessellate(t, contours, mode);
  // Crossings are rounded to the 16.16 grid: each moves by under 2^-15.
  double tolerance = reference::Perimeter(edges) * 1e-4 + 1e-6;
  return reference::Compare(edges, mode == kEvenOdd, triangles, tolerance, samples, 1e-3);
}

std::vector<int> Rect(int x0, int y0, int x1, int y1) {
  return {x0, y0, x1, y0, x1, y1, x0, y1};
}
// Clockwise from the lower left corner, up first: the corner order in which
// an enclosing rectangle makes an enclosed one redundant.
std::vector<int> RectUpFirst(int x0, int y0, int x1, int y1) {
  return {x0, y0, x0, y1, x1, y1, x1, y0};
}
std::vector<int> Reversed(std::vector<int> c) {
  std::vector<int> r;
  for (size_t i = c.size() / 2; i-- > 0;) {
    r.push_back(c[2 * i]);
    r.push_back(c[2 * i + 1]);
  }
  return r;
}

struct ShapeCase {
  const char* name;
  Contours contours;
};

class TessellatorTest : public ::testing::Test {
 protected:
  lvStripTessellator tessellator;
};

TEST_F(TessellatorTest, ShapesMatchReferenceUnderBothRules) {
  const ShapeCase cases[] = {
      {"square", {Rect(0, 0, 10, 10)}},
      {"clockwise square", {Reversed(Rect(0, 0, 10, 10))}},
      {"plus sign", {Rect(0, 4, 12, 8), Rect(4, 0, 8, 12), Rect(40, 40, 42, 42)}},
      {"hole across a bar", {Rect(0, 4, 12, 8), Reversed(Rect(4, 0, 8, 12)), Rect(40, 40, 42, 42)}},
      {"square with hole", {Rect(0, 0, 10, 10), Reversed(Rect(3, 3, 7, 7))}},
      {"star", {{0, 30, 90, 30, 15, -20, 45, 70, 75, -20}}},
      {"bow-tie", {{0, 0, 10, 10, 10, 0, 0, 10}}},
      {"coincident edges", {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect(0, 10, 20, 20)}},
      {"overlapping squares", {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)}},
      {"same square twice", {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)}},
      {"square and its reverse", {Rect(0, 0, 10, 10), Reversed(Rect(0, 0, 10, 10))}},
      {"zero-height edges", {{0, 0, 5, 0, 10, 0, 10, 5, 7, 5, 3, 5, 0, 5}}},
      {"collinear spike", {{0, 0, 10, 0, 20, 0, 10, 0, 10, 10}}},
      {"comb", {{0, 0, 12, 0, 12, 6, 10, 2, 8, 6, 6, 2, 4, 6, 2, 2, 0, 6}}},
      {"vertical edges", {{0, 0, 0, 10, 0, 20, 5, 20, 5, 0}, Rect(5, 5, 9, 9)}},
      {"huge coordinates", {{-32000, -32000, 32000, -31000, 31000, 32000, -30000, 30000}}},
      {"huge crossing", {{-32768, -32768, 32767, 32767, 32767, -32768, -32768, 32767}}},
      {"spiral", {{0,  0,  30, 0,  30, 30, 5,  30, 5,  5,  25, 5,  25, 25, 10, 25,
                   10, 10, 20, 10, 20, 20, 15, 20, 15, 15, 35, 15, 35, -5, -5, -5}}},
      {"nested same orientation", {RectUpFirst(2, 2, 8, 8), RectUpFirst(0, 0, 10, 10)}},
      {"nested reverse order", {RectUpFirst(0, 0, 10, 10), RectUpFirst(2, 2, 8, 8)}},
      {"three nested", {Rect(0, 0, 30, 30), Reversed(Rect(5, 5, 25, 25)), Rect(10, 10, 20, 20)}},
      {"nested pair over a hole",
       {Rect(0, 0, 30, 30), RectUpFirst(10, 10, 20, 20), RectUpFirst(5, 5, 25, 25)}},
      {"twice through the second point",
       {{0, 2, -3, -3, -4, 2, 4, 1, -3, -3, 1, 3, -3, 2, -1, 1, 1, 3}}},
      {"lap then a detour", {{3, 0, -2, -1, -2, 0, 3, 0, -2, -1, -2, 0, -2, -1, -2, 3, -3, 1}}},
      {"back to the start twice", {{0, 0, 10, 0, 10, 10, 0, 0, -10, 0, -10, -10, 0, 0, 5, -8}}},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(Check(tessellator, c.contours, kNonZero), "") << c.name << " non-zero";
    EXPECT_EQ(Check(tessellator, c.contours, kEvenOdd), "") << c.name << " even-odd";
  }
}

TEST_F(TessellatorTest, TriangleCountsOfSimpleShapes) {
  for (int mode : {kNonZero, kEvenOdd}) {
    EXPECT_EQ(Tessellate(tessellator, {Rect(0, 0, 10, 10)}, mode).size(), 2u) << mode;
    for (int n = 3; n <= 40; ++n) {
      std::vector<int> polygon;
      for (int i = 0; i < n; ++i) {
        double a = 6.283185307179586 * i / n;
        polygon.push_back(int(std::lround(1000 * std::cos(a))));
        polygon.push_back(int(std::lround(1000 * std::sin(a))));
      }
      EXPECT_EQ(Tessellate(tessellator, {polygon}, mode).size(), size_t(n - 2)) << n;
    }
    // The bow-tie's crossing leaves one triangle on each side.
    EXPECT_EQ(Tessellate(tessellator, {{0, 0, 10, 10, 10, 0, 0, 10}}, mode).size(), 2u);
  }
}

TEST_F(TessellatorTest, CancellingAndDoublyWoundInput) {
  Contours cancelling = {Rect(0, 0, 10, 10), Reversed(Rect(0, 0, 10, 10))};
  EXPECT_TRUE(Tessellate(tessellator, cancelling, kNonZero).empty());
  EXPECT_TRUE(Tessellate(tessellator, cancelling, kEvenOdd).empty());
  // One contour going twice around a triangle.
  Contours twice = {{0, 0, 10, 0, 0, 10, 0, 0, 10, 0, 0, 10}};
  EXPECT_TRUE(Tessellate(tessellator, twice, kEvenOdd).empty());
  EXPECT_NEAR(reference::TriangleArea(Tessellate(tessellator, twice, kNonZero)), 50.0, 1e-9);
}

// Twice around a contour of more than 13 points: no early close, so the
// lap check sees both laps. Non-zero must keep the area.
TEST_F(TessellatorTest, LongDoublyWoundContourKeepsAreaUnderNonZero) {
  std::vector<int> ring;
  for (int i = 0; i < 20; ++i) {
    double a = 6.283185307179586 * i / 20;
    ring.push_back(int(std::lround(100 * std::cos(a))));
    ring.push_back(int(std::lround(100 * std::sin(a))));
  }
  std::vector<int> twice = ring;
  twice.insert(twice.end(), ring.begin(), ring.end());
  EXPECT_EQ(Check(tessellator, {twice}, kNonZero), "");
  EXPECT_EQ(Check(tessellator, {twice}, kEvenOdd), "");
  // With a reversed copy on top the doubly wound ring still shows once.
  EXPECT_EQ(Check(tessellator, {twice, Reversed(ring)}, kNonZero), "");
}

TEST_F(TessellatorTest, FourEdgeSquareClosesItselfUnderNonZero) {
  // Square, then an edge elsewhere: the square must stay whole under both
  // rules whether it closed early or at the disconnected edge.
  for (int mode : {kNonZero, kEvenOdd}) {
    tessellator.Begin(mode);
    tessellator.AddEdge(0, 0, 10, 0);
    tessellator.AddEdge(10, 0, 10, 10);
    tessellator.AddEdge(10, 10, 0, 10);
    tessellator.AddEdge(0, 10, 0, 0);
    tessellator.AddEdge(20, 0, 30, 0);
    tessellator.AddEdge(30, 0, 20, 10);
    tessellator.AddEdge(20, 10, 20, 0);
    tessellator.Finish();
    EXPECT_EQ(tessellator.Triangles().Size(), 3) << mode;
  }
}

// Edges that do not come back to the start: the contour closes itself with
// the edge from its last point to its first.
TEST_F(TessellatorTest, OpenContoursCloseFromLastToFirstPoint) {
  const std::vector<int> open[] = {
      {0, 0, 10, 0, 10, 10, 5, 10, 10, 10, 5, 10},
      {0, 0, 10, 0, 10, 10, 0, 10, 10, 10, 0, 10, 10, 10},
  };
  for (const std::vector<int>& c : open) {
    for (int mode : {kNonZero, kEvenOdd}) {
      tessellator.Begin(mode);
      for (size_t i = 0; i + 3 < c.size(); i += 2)
        tessellator.AddEdge(c[i], c[i + 1], c[i + 2], c[i + 3]);
      tessellator.Finish();
      std::vector<reference::Triangle> triangles;
      for (int i = 0; i < tessellator.Triangles().Size(); ++i) {
        const lvTriangle& s = tessellator.Triangles()[i];
        triangles.push_back({{s.v0.x.ToFloat(), s.v1.x.ToFloat(), s.v2.x.ToFloat()},
                             {s.v0.y.ToFloat(), s.v1.y.ToFloat(), s.v2.y.ToFloat()}});
      }
      // The same points as a closed contour.
      EXPECT_EQ(reference::Compare(EdgesOf({c}), mode == kEvenOdd, triangles, 1e-6, 300, 1e-3), "")
          << mode;
    }
  }
}

TEST_F(TessellatorTest, StripCoversTheTriangles) {
  Contours shape = {Rect(0, 0, 10, 10), Reversed(Rect(3, 3, 7, 7)), Rect(20, 0, 25, 5)};
  std::vector<reference::Triangle> triangles = Tessellate(tessellator, shape, kNonZero);
  tessellator.StripTriangles();
  int count = tessellator.GetStripVertexCount();
  ASSERT_GE(count, 3);
  std::vector<lvNumber> xy(2 * count);
  EXPECT_EQ(tessellator.CopyStripVertices(xy.data()), count);
  std::vector<reference::Triangle> fromStrip;
  for (int i = 2; i < count; ++i) {
    reference::Triangle t;
    for (int k = 0; k < 3; ++k) {
      t.x[k] = xy[2 * (i - 2 + k)].Raw() / 65536.0;
      t.y[k] = xy[2 * (i - 2 + k) + 1].Raw() / 65536.0;
    }
    fromStrip.push_back(t);
  }
  EXPECT_EQ(reference::Compare(EdgesOf(shape), false, fromStrip, 1e-6, 400, 1e-3), "");
}

// A non-zero group of more than 10 points that yields nothing is retried on
// smaller grids and then given to the even-odd rule; small groups are not.
TEST_F(TessellatorTest, EmptyLargeGroupFallsBackToEvenOdd) {
  std::vector<int> hexagon = {0, 0, 10, 0, 15, 8, 10, 16, 0, 16, -5, 8};
  EXPECT_TRUE(Tessellate(tessellator, {hexagon, Reversed(hexagon)}, kNonZero).empty());
  EXPECT_EQ(tessellator.Mode(), kEvenOdd);
  EXPECT_TRUE(Tessellate(tessellator, {Rect(0, 0, 10, 10), Reversed(Rect(0, 0, 10, 10))}, kNonZero)
                  .empty());
  EXPECT_EQ(tessellator.Mode(), kNonZero);
}

// Failing the Nth allocation, for every N a run makes: no crash, and what
// comes out (triangles and strip) is either nothing or lies inside the shape
// without overlaps; afterwards the same object tessellates correctly again.
TEST_F(TessellatorTest, AllocationFailuresNeverYieldForeignGeometry) {
  Contours shape = {Rect(0, 0, 20, 20),
                    Reversed(Rect(5, 5, 15, 15)),
                    {30, 0, 40, 10, 40, 0, 30, 10},
                    Rect(2, 8, 18, 12)};
  std::vector<reference::Edge> edges = EdgesOf(shape);
  unsigned long start = wcAllocationCount();
  Tessellate(tessellator, shape, kNonZero);
  tessellator.StripTriangles();
  long total = long(wcAllocationCount() - start);
  ASSERT_GT(total, 0);
  for (long n = 0; n <= total; ++n) {
    wcFailAllocationsAfter(n);
    std::vector<reference::Triangle> triangles = Tessellate(tessellator, shape, kNonZero);
    tessellator.StripTriangles();
    int count = tessellator.GetStripVertexCount();
    std::vector<lvNumber> xy(2 * size_t(count) + 2);
    wcFailAllocationsAfter(-1);
    tessellator.CopyStripVertices(xy.data());
    std::vector<reference::Triangle> fromStrip;
    for (int i = 2; i < count; ++i) {
      reference::Triangle t;
      for (int k = 0; k < 3; ++k) {
        t.x[k] = xy[2 * (i - 2 + k)].Raw() / 65536.0;
        t.y[k] = xy[2 * (i - 2 + k) + 1].Raw() / 65536.0;
      }
      fromStrip.push_back(t);
    }
    for (int i = 0; i < 300; ++i) {
      double x = -1 + 42 * std::fmod(0.318 + i * 0.6180339887, 1.0);
      double y = -1 + 22 * std::fmod(0.236 + i * 0.7548776662, 1.0);
      if (reference::DistanceToEdges(edges, x, y) < 1e-3)
        continue;
      int limit = reference::Covered(edges, false, x, y) ? 1 : 0;
      ASSERT_LE(reference::TrianglesContaining(triangles, x, y), limit) << n;
      ASSERT_LE(reference::TrianglesContaining(fromStrip, x, y), limit) << n;
    }
  }
  EXPECT_EQ(Check(tessellator, shape, kNonZero), "");
}

// A tessellator whose sweep engine could not be made at construction makes
// one per group and still gives the right triangles.
TEST(TessellatorConstruction, FailedAllocationsAtConstruction) {
  Contours shape = {Rect(0, 0, 20, 20), Reversed(Rect(5, 5, 15, 15))};
  for (long n = 0; n < 40; ++n) {
    wcFailAllocationsAfter(n);
    lvStripTessellator* t = new lvStripTessellator();
    wcFailAllocationsAfter(-1);
    if (!t)
      continue;
    EXPECT_EQ(Check(*t, shape, kNonZero), "") << n;
    t->StripTriangles();
    EXPECT_TRUE(t->GetStripVertexCount() == 0 || t->GetStripVertexCount() >= 8) << n;
    delete t;
  }
}

TEST_F(TessellatorTest, EmptyAndDegenerateInput) {
  EXPECT_TRUE(Tessellate(tessellator, {}, kNonZero).empty());
  EXPECT_TRUE(Tessellate(tessellator, {{0, 0, 10, 0}}, kNonZero).empty());
  EXPECT_TRUE(Tessellate(tessellator, {{0, 0, 10, 0, 20, 0}}, kEvenOdd).empty());
  EXPECT_TRUE(Tessellate(tessellator, {{5, 5, 5, 5, 5, 5}}, kNonZero).empty());
  tessellator.StripTriangles();
  EXPECT_EQ(tessellator.GetStripVertexCount(), 0);
}

// Seeded random polygons: self-intersecting, several contours, points on a
// coarse lattice so that shared and collinear points are common.
TEST_F(TessellatorTest, RandomPolygonsMatchReference) {
  std::mt19937 rng(12345);
  struct Size {
    int runs, minVertices, maxVertices, contours, extent;
  };
  const Size sizes[] = {
      {1500, 3, 12, 1, 8},      {800, 3, 20, 3, 16},    {300, 20, 60, 2, 1000},
      {20, 100, 200, 1, 30000}, {2, 400, 500, 1, 2000},
  };
  for (const Size& s : sizes) {
    for (int run = 0; run < s.runs; ++run) {
      Contours contours;
      int count = 1 + int(rng() % s.contours);
      for (int c = 0; c < count; ++c) {
        int n = s.minVertices + int(rng() % (s.maxVertices - s.minVertices + 1));
        std::vector<int> polygon;
        for (int i = 0; i < 2 * n; ++i)
          polygon.push_back(int(rng() % (2 * s.extent + 1)) - s.extent);
        contours.push_back(polygon);
      }
      int samples = s.maxVertices > 100 ? 300 : 150;
      for (int mode : {kNonZero, kEvenOdd}) {
        std::string result = Check(tessellator, contours, mode, samples);
        ASSERT_EQ(result, "") << "extent " << s.extent << " run " << run << " mode " << mode;
      }
    }
  }
}

// Triangles equal word for word, and strips of the same length.
void ExpectSameOutput(lvStripTessellator& a, lvStripTessellator& b, const std::string& where) {
  const lvArray2<lvTriangle, false>& ta = a.Triangles();
  const lvArray2<lvTriangle, false>& tb = b.Triangles();
  ASSERT_EQ(ta.Size(), tb.Size()) << where;
  for (int i = 0; i < ta.Size(); ++i) {
    const lvVector2 va[3] = {ta[i].v0, ta[i].v1, ta[i].v2};
    const lvVector2 vb[3] = {tb[i].v0, tb[i].v1, tb[i].v2};
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(va[k].x.Raw(), vb[k].x.Raw()) << where << " triangle " << i;
      ASSERT_EQ(va[k].y.Raw(), vb[k].y.Raw()) << where << " triangle " << i;
    }
  }
  a.StripTriangles();
  b.StripTriangles();
  ASSERT_EQ(a.GetStripVertexCount(), b.GetStripVertexCount()) << where;
}

// One tessellator per search choice.
struct SearchChoices {
  SearchChoices() {
    linear.UseSearches(kSearchesLinear);
    indexed.UseSearches(kSearchesIndexed);
  }
  lvStripTessellator linear;
  lvStripTessellator indexed;
  lvStripTessellator adaptive;
};

// The indexed and adaptive searches give the linear ones' output under both
// rules.
void ExpectSearchesAgree(SearchChoices& t, const Contours& contours, const std::string& name) {
  for (int mode : {kNonZero, kEvenOdd}) {
    Tessellate(t.linear, contours, mode);
    Tessellate(t.indexed, contours, mode);
    Tessellate(t.adaptive, contours, mode);
    const std::string where = name + " mode " + std::to_string(mode);
    ExpectSameOutput(t.indexed, t.linear, where + " indexed");
    ExpectSameOutput(t.adaptive, t.linear, where + " adaptive");
    if (::testing::Test::HasFatalFailure())
      return;
  }
}

// The sweep's indexes (pass 1's pruning heap, copy index, crossings from the
// order along the sweep line and hot pixel tree, pass 2's ordered sweep line), used from the start
// and as the adaptive searches take them up, against its plain linear searches, on seeded random
// input of many kinds: the triangles and the strip must be the same, word for word. Repeated
// contours and shared end points are common, so that segment copies, coincident edges and events on
// edges all occur; wide flat polygons keep hundreds of edges active at once; stacked copies put
// interior edges (filled on both sides) between an event and the boundary above it; a large group
// is snapped on the coarse grid.
TEST(TessellatorSearches, IndexedSearchesGiveTheLinearSearchesTriangles) {
  SearchChoices searches;
  std::mt19937 rng(4711);
  struct Family {
    const char* name;
    int runs, minVertices, maxVertices, contours, extentX, extentY, copies;
  };
  const Family families[] = {
      {"small lattice", 600, 3, 12, 3, 6, 6, 1},
      {"copies", 300, 3, 8, 2, 20, 20, 4},
      {"medium", 200, 10, 60, 3, 1000, 1000, 1},
      {"huge", 60, 20, 80, 2, 32767, 32767, 1},
      {"many copies", 20, 3, 5, 1, 100, 100, 40},
      {"wide and flat", 6, 100, 200, 2, 30000, 300, 1},
      {"stacked copies", 40, 10, 40, 3, 400, 400, 7},
      {"large group", 1, 620, 640, 1, 3000, 3000, 1},
  };
  for (const Family& f : families) {
    for (int run = 0; run < f.runs; ++run) {
      Contours contours;
      int count = 1 + int(rng() % f.contours);
      for (int c = 0; c < count; ++c) {
        int n = f.minVertices + int(rng() % (f.maxVertices - f.minVertices + 1));
        std::vector<int> polygon;
        for (int i = 0; i < n; ++i) {
          polygon.push_back(int(rng() % (2 * f.extentX + 1)) - f.extentX);
          polygon.push_back(int(rng() % (2 * f.extentY + 1)) - f.extentY);
        }
        int copies = 1 + int(rng() % f.copies);
        for (int k = 0; k < copies; ++k)
          contours.push_back(k % 2 && rng() % 2 ? Reversed(polygon) : polygon);
      }
      ExpectSearchesAgree(searches, contours, std::string(f.name) + " run " + std::to_string(run));
      if (::testing::Test::HasFatalFailure())
        return;
    }
  }
}

// Large groups (tens of edges or more) whose crossings fall where the order
// along pass 1's sweep line is hardest to keep: many edges through one
// point, crossings on the x of other vertices, vertical edges among slanted
// ones and on top of each other, long nearly parallel teeth, many edges
// starting at one x (where the adaptive searches take the order up). Their crossings
// found from that order must give the linear searches' triangles, word for
// word.
std::vector<int> Fan(std::mt19937& rng, int pairs, int reach) {
  // Each pair of vertices lies on a line through the centre, so every other
  // edge passes through it.
  std::vector<int> c;
  const int cx = int(rng() % 21) - 10, cy = int(rng() % 21) - 10;
  for (int i = 0; i < pairs; ++i) {
    int dx = int(rng() % (2 * reach + 1)) - reach, dy = int(rng() % (2 * reach + 1)) - reach;
    c.insert(c.end(), {cx + dx, cy + dy, cx - dx, cy - dy});
  }
  return c;
}
std::vector<int> Columns(std::mt19937& rng, int n, int columns, int reach) {
  // x from a few columns: vertical edges, shared x and collinear overlaps.
  std::vector<int> c;
  for (int i = 0; i < n; ++i)
    c.insert(c.end(),
             {10 * (int(rng() % columns) - columns / 2), int(rng() % (2 * reach + 1)) - reach});
  return c;
}
std::vector<int> Teeth(std::mt19937& rng, int teeth, int lean) {
  // A comb whose teeth lean by slightly different amounts: long edges with
  // overlapping boxes, crossing now and then.
  std::vector<int> c;
  for (int k = 0; k < teeth; ++k) {
    const int base = 3 * k, top = base + lean + int(rng() % 9) - 4;
    c.insert(c.end(), {base, 0, top, 400, top + 1, 400, base + 1, 0});
  }
  c.insert(c.end(), {3 * teeth, -5, 0, -5});
  return c;
}

TEST(TessellatorSearches, OrderedCrossingsGiveTheLinearSearchesTriangles) {
  SearchChoices searches;
  std::mt19937 rng(2718);
  struct Family {
    const char* name;
    int runs;
    Contours (*make)(std::mt19937&);
  };
  const Family families[] = {
      {"fan", 40, [](std::mt19937& r) { return Contours{Fan(r, 40, 30)}; }},
      {"two fans", 20,
       [](std::mt19937& r) {
         return Contours{Fan(r, 30, 500), Fan(r, 30, 8)};
       }},
      {"columns", 40, [](std::mt19937& r) { return Contours{Columns(r, 80, 5, 300)}; }},
      {"column lattice", 40, [](std::mt19937& r) { return Contours{Columns(r, 70, 4, 3)}; }},
      {"lattice", 40,
       [](std::mt19937& r) {
         std::vector<int> c;
         for (int i = 0; i < 90; ++i)
           c.insert(c.end(), {int(r() % 9) - 4, int(r() % 9) - 4});
         return Contours{c};
       }},
      {"teeth", 20, [](std::mt19937& r) { return Contours{Teeth(r, 40, 300)}; }},
      {"teeth across", 20,
       [](std::mt19937& r) {
         // Bases on one vertical line: many segments start at one x.
         std::vector<int> c = Teeth(r, 40, 300);
         for (size_t i = 0; i + 1 < c.size(); i += 2)
           std::swap(c[i], c[i + 1]);
         return Contours{c, Fan(r, 10, 300)};
       }},
      {"crossed teeth", 20,
       [](std::mt19937& r) {
         Contours c = {Teeth(r, 30, 200)};
         c.push_back(Reversed(Teeth(r, 30, -200)));
         return c;
       }},
  };
  for (const Family& f : families) {
    for (int run = 0; run < f.runs; ++run) {
      const Contours contours = f.make(rng);
      ExpectSearchesAgree(searches, contours, std::string(f.name) + " run " + std::to_string(run));
      if (::testing::Test::HasFatalFailure())
        return;
    }
  }
}

// The orientation test against exact 64-bit integer arithmetic, with
// differences of up to 2^29 so that the products straddle 2^53 (where the
// double-precision shortcut stops being exact) and collinear and nearly
// collinear triples are frequent.
TEST(TessellatorPredicates, OrientationIsExactAroundTheDoubleLimit) {
  std::mt19937_64 rng(53);
  for (int run = 0; run < 200000; ++run) {
    const int bits = 20 + int(rng() % 10);
    const int64_t range = int64_t(1) << bits;
    auto coordinate = [&]() { return int64_t(rng() % uint64_t(2 * range)) - range; };
    int64_t ax = coordinate(), ay = coordinate(), bx = coordinate(), by = coordinate();
    int64_t cx, cy;
    if (run % 3 == 0) {
      // On the line through a and b, or one unit off it.
      int64_t t = int64_t(rng() % 5) - 2;
      cx = ax + t * (bx - ax) / 2 + int64_t(rng() % 3) - 1;
      cy = ay + t * (by - ay) / 2;
    } else {
      cx = coordinate();
      cy = coordinate();
    }
    const int64_t det = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    const int expected = det > 0 ? 1 : (det < 0 ? -1 : 0);
    ASSERT_EQ(lvOrient(ax, ay, bx, by, cx, cy), expected)
        << ax << " " << ay << " " << bx << " " << by << " " << cx << " " << cy;
  }
}

// Snapping to a group's grid: values on the grid stay put (power-of-two
// steps as well as the reduced steps of retries), values between grid points
// go to the nearer one and halves away from zero.
TEST(TessellatorSnap, GridValuesStayAndOthersRoundToTheNearest) {
  const int32_t steps[] = {0x8000, 0x2000, 0x8000 - 3276, 0x2000 - 327, 0x2000 - 5 * 327};
  std::mt19937 rng(31);
  for (int32_t step : steps) {
    const int64_t most = int64_t(INT32_MAX) / step;
    for (int run = 0; run < 2000; ++run) {
      int64_t k = int64_t(rng() % uint64_t(2 * most + 1)) - most;
      if (run < 4)
        k = run % 2 ? most : -most;
      const lvNumber on = lvNumber::FromRaw(int32_t(k * step));
      ASSERT_EQ(lvTessSnap(on, lvNumber::FromRaw(step)).Raw(), on.Raw()) << step << " " << k;
      // Away from the limits of the range: a quarter step off and a half.
      if (k > 1000 || k < -1000)
        continue;
      const int64_t quarter = step / 4, half = step / 2;
      const lvNumber near = lvNumber::FromRaw(int32_t(k * step + quarter));
      EXPECT_EQ(lvTessSnap(near, lvNumber::FromRaw(step)).Raw(), k * step) << step << " " << k;
      if (step % 2 == 0) {
        const int64_t away = k >= 0 ? (k + 1) * step : k * step;
        const lvNumber middle = lvNumber::FromRaw(int32_t(k * step + half));
        EXPECT_EQ(lvTessSnap(middle, lvNumber::FromRaw(step)).Raw(), away) << step << " " << k;
      }
    }
  }
}

// A fraction num / den with den > 0.
struct Fraction {
  int64_t num, den;
};
bool NotAbove(Fraction a, Fraction b) {
  return lvWideCompare(lvWideMul(a.num, b.den), lvWideMul(b.num, a.den)) <= 0;
}

// Does the segment from P to Q (doubled coordinates) meet the closed box?
// Clips the parameter range [0, 1] by both slabs, in exact fractions.
bool ClipsToBox(int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t x0, int64_t y0, int64_t x1,
                int64_t y1) {
  Fraction low = {0, 1}, high = {1, 1};
  const int64_t start[2] = {px, py}, delta[2] = {qx - px, qy - py};
  const int64_t lo[2] = {x0, y0}, hi[2] = {x1, y1};
  for (int axis = 0; axis < 2; ++axis) {
    int64_t d = delta[axis];
    if (d == 0) {
      if (start[axis] < lo[axis] || start[axis] > hi[axis])
        return false;
      continue;
    }
    Fraction enter = {lo[axis] - start[axis], d}, leave = {hi[axis] - start[axis], d};
    if (d < 0) {
      enter = {start[axis] - hi[axis], -d};
      leave = {start[axis] - lo[axis], -d};
    }
    if (NotAbove(low, enter))
      low = enter;
    if (NotAbove(leave, high))
      high = leave;
  }
  return NotAbove(low, high);
}

// The segment-box test of the snapping (with its double-precision shortcut)
// against exact clipping, on raw coordinates over the whole range: boxes
// with a corner exactly on the segment's line, at its ends or beyond them,
// or one doubled unit off, in every quadrant, and boxes that are cells.
TEST(TessellatorPredicates, SegmentTouchesBoxAsExactClippingDoes) {
  std::mt19937_64 rng(2718);
  int touching = 0;
  for (int run = 0; run < 200000; ++run) {
    const int bits = 4 + int(rng() % 27);
    auto raw = [&](int b) { return int64_t(rng() % (uint64_t(2) << b)) - (int64_t(1) << b); };
    lvSweepPoint p = {int32_t(raw(30)), int32_t(raw(30))};
    int64_t dx = raw(bits % 12), dy = raw(bits % 9);
    int64_t m = 1 + int64_t(rng() % (uint64_t(1) << (bits / 2)));
    int64_t qx = p.x + m * dx, qy = p.y + m * dy;
    if (qx < INT32_MIN || qx > INT32_MAX || qy < INT32_MIN || qy > INT32_MAX)
      continue;
    lvSweepPoint q = {int32_t(qx), int32_t(qy)};
    // A corner on the line through 2p and 2q, j steps of d from 2p.
    int64_t j = int64_t(rng() % uint64_t(2 * m + 5)) - 2;
    int64_t cx = 2 * int64_t(p.x) + j * dx + (run % 5 == 0 ? int64_t(rng() % 3) - 1 : 0);
    int64_t cy = 2 * int64_t(p.y) + j * dy;
    int64_t w = run % 7 == 0 ? 2 : 1 + raw(bits) * (run % 2 ? 1 : -1);
    int64_t h = run % 7 == 0 ? 2 : 1 + raw(bits) * (run % 3 ? 1 : -1);
    int64_t x0 = std::min(cx, cx + w), x1 = std::max(cx, cx + w);
    int64_t y0 = std::min(cy, cy + h), y1 = std::max(cy, cy + h);
    bool expected = ClipsToBox(2 * int64_t(p.x), 2 * int64_t(p.y), 2 * qx, 2 * qy, x0, y0, x1, y1);
    touching += expected;
    ASSERT_EQ(lvTouchesBox(p, q, x0, y0, x1, y1), expected)
        << p.x << " " << p.y << " " << q.x << " " << q.y << " box " << x0 << " " << y0 << " " << x1
        << " " << y1;
  }
  // Both answers are common.
  EXPECT_GT(touching, 20000);
  EXPECT_LT(touching, 180000);
}

}  // namespace
