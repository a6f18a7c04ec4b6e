// Strips of the GL route: the stroke form takes the stroker's points as they
// are; the fill form puts edges on a fine integer grid over their box,
// tessellates and maps back. Fill strips are drawn through GL on a pbuffer and compared with an
// independent winding-number reference at the pixel centres.
#include <math.h>
#include <wincore/testhooks.h>

#include <algorithm>
#include <vector>

#include "exactgeometry.h"
#include "gltestsurface.h"
#include "lvglgeometry.h"
#include "lvmemory.h"
#include "lvtessellator.h"

typedef std::vector<exact::Point> Contour;  // closed implicitly
typedef std::vector<Contour> Polygon;

namespace {

struct TestEdge {
  lvVector2 p0;
  lvVector2 p1;
};

int32_t* const kUntouchedData = reinterpret_cast<int32_t*>(0x1234);
const int kUntouchedCount = -77;

lvVector2 Vec(double x, double y) {
  return lvVector2(lvNumber::FromDouble(x), lvNumber::FromDouble(y));
}

lvArray2<TestEdge> EdgesOf(const Polygon& polygon) {
  lvArray2<TestEdge> edges;
  for (const Contour& c : polygon)
    for (size_t i = 0; i < c.size(); ++i) {
      const exact::Point& a = c[i];
      const exact::Point& b = c[(i + 1) % c.size()];
      TestEdge e;
      e.p0 = Vec(a.x, a.y);
      e.p1 = Vec(b.x, b.y);
      edges.Append(e);
    }
  return edges;
}

Contour Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A built strip, released at the end of the test.
struct Strip {
  Strip() = default;
  Strip(const Strip&) = delete;
  Strip& operator=(const Strip&) = delete;
  ~Strip() {
    if (count > 0)
      lvDeleteArray(data);
  }
  double X(int i) const { return data[2 * i] / 65536.0; }
  double Y(int i) const { return data[2 * i + 1] / 65536.0; }
  // Sum of the areas of the strip's triangles (degenerate ones add nothing).
  double Area() const {
    double sum = 0;
    for (int i = 2; i < count; ++i)
      sum += fabs((X(i - 1) - X(i - 2)) * (Y(i) - Y(i - 2)) -
                  (X(i) - X(i - 2)) * (Y(i - 1) - Y(i - 2))) /
             2;
    return sum;
  }
  bool built = false;
  int32_t* data = kUntouchedData;
  int count = kUntouchedCount;
};

class GLGeometry : public gltest::GLSurfaceTest {
 protected:
  void Fill(const Polygon& polygon, VGint rule, Strip* strip) {
    lvArray2<TestEdge> edges = EdgesOf(polygon);
    strip->built = lvStripFromEdges(vg->stripTessellator, edges, rule, strip->data, strip->count);
  }

  // Draws the strip and compares every pixel whose centre lies farther than
  // `margin` from the outline with the reference.
  void ExpectCoverage(const Strip& strip, const Polygon& outline, bool nonZero, double margin) {
    ASSERT_GT(strip.count, 0);
    DrawStrip(strip.data, strip.count);
    std::vector<uint16_t> px = ReadSurface();
    int compared = 0, wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        if (exact::DistanceToOutline(outline, cx, cy) <= margin)
          continue;
        ++compared;
        const int winding = exact::Winding(outline, cx, cy);
        const bool want = nonZero ? winding != 0 : (winding & 1) != 0;
        const bool got = px[size_t(y) * width + x] == 0xFFFF;
        if (want != got && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " drawn " << got;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(compared, width * height / 2);
  }
};

// The stroke form: k points give exactly k vertices, equal to the points' raw
// words in order, and no point is left behind.
TEST_F(GLGeometry, StrokePointsBecomeTheStripAsTheyAre) {
  for (int k : {1, 2, 3, 7, 1000}) {
    SCOPED_TRACE(k);
    lvArray2<lvVector2> points;
    std::vector<int32_t> expected;
    for (int i = 0; i < k; ++i) {
      const int32_t x = int32_t(0x9E3779B1u * uint32_t(i + 1));
      const int32_t y = -x / 3 + i;
      points.Append(lvVector2(lvNumber::FromRaw(x), lvNumber::FromRaw(y)));
      expected.push_back(x);
      expected.push_back(y);
    }
    Strip strip;
    ASSERT_TRUE(lvStripFromPoints(points, strip.data, strip.count));
    ASSERT_EQ(strip.count, k);
    EXPECT_EQ(std::vector<int32_t>(strip.data, strip.data + 2 * k), expected);
    EXPECT_EQ(points.Size(), 0);
  }
}

// With nothing collected neither form writes anything.
TEST_F(GLGeometry, NothingCollectedWritesNothing) {
  lvArray2<lvVector2> points;
  Strip stroke;
  EXPECT_FALSE(lvStripFromPoints(points, stroke.data, stroke.count));
  EXPECT_EQ(stroke.data, kUntouchedData);
  EXPECT_EQ(stroke.count, kUntouchedCount);

  lvArray2<TestEdge> edges;
  Strip fill;
  EXPECT_FALSE(lvStripFromEdges(vg->stripTessellator, edges, VG_NON_ZERO, fill.data, fill.count));
  EXPECT_EQ(fill.data, kUntouchedData);
  EXPECT_EQ(fill.count, kUntouchedCount);
}

// A rectangle from (0, 0) to (127, 127): whole numbers lie on the grid, so its
// corners come back exactly.
TEST_F(GLGeometry, RectangleOnTheUnitGridComesBackExactly) {
  Strip strip;
  Fill({Rect(0, 0, 127, 127)}, VG_NON_ZERO, &strip);
  ASSERT_TRUE(strip.built);
  ASSERT_GE(strip.count, 4);
  for (int i = 0; i < strip.count; ++i) {
    EXPECT_TRUE(strip.data[2 * i] == 0 || strip.data[2 * i] == 127 << 16) << i;
    EXPECT_TRUE(strip.data[2 * i + 1] == 0 || strip.data[2 * i + 1] == 127 << 16) << i;
  }
  EXPECT_DOUBLE_EQ(strip.Area(), 127.0 * 127.0);
}

// Horizontal edges alone still reach the tessellator, which finds nothing to
// fill: a count of 0 and the pointer left as it was.
TEST_F(GLGeometry, HorizontalEdgesOnlyGiveAnEmptyStrip) {
  lvArray2<TestEdge> edges;
  for (double y : {3.0, 9.5, 20.0}) {
    TestEdge e;
    e.p0 = Vec(1, y);
    e.p1 = Vec(50, y);
    edges.Append(e);
  }
  Strip strip;
  EXPECT_TRUE(lvStripFromEdges(vg->stripTessellator, edges, VG_EVEN_ODD, strip.data, strip.count));
  EXPECT_EQ(strip.count, 0);
  EXPECT_EQ(strip.data, kUntouchedData);
}

// The fill rule passed in selects the tessellation: two overlapping squares of
// one orientation (sides 87, overlap 47 x 47) fill their overlap under
// non-zero and leave it out under even-odd.
TEST_F(GLGeometry, FillRuleSelectsTheTessellationMode) {
  const Polygon squares = {Rect(0, 0, 87, 87), Rect(40, 40, 127, 127)};
  struct Case {
    VGint rule;
    double area;
  } cases[] = {{VG_NON_ZERO, 2 * 87.0 * 87 - 47.0 * 47},
               {VG_EVEN_ODD, 2 * 87.0 * 87 - 2 * 47.0 * 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Strip strip;
    Fill(squares, c.rule, &strip);
    EXPECT_DOUBLE_EQ(strip.Area(), c.area);
  }
}

// Shapes on the unit grid (extent 127) drawn through GL: every pixel centre
// clear of the outline matches the winding-number reference.
TEST_F(GLGeometry, FillStripsDrawTheShapeOnASurface) {
  MakeSurface(128, 128);
  Contour star;
  for (int i = 0; i < 5; ++i) {
    const double a = M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back({round(63.5 + 63.5 * cos(a)), round(63.5 + 63.5 * sin(a))});
  }
  star[0].y = 127;  // the top point defines the y extent
  Contour hole = Rect(30, 30, 97, 97);
  std::reverse(hole.begin(), hole.end());
  struct Case {
    const char* name;
    Polygon shape;
  } cases[] = {
      // The two small triangles fix the box at (0, 0)-(127, 127).
      {"star", {star, {{0, 0}, {1, 0}, {0, 1}}, {{126, 0}, {127, 0}, {127, 1}}}},
      {"square with a hole", {Rect(0, 0, 127, 127), hole}},
      {"overlapping squares", {Rect(0, 0, 87, 87), Rect(40, 40, 127, 127)}},
  };
  for (const Case& c : cases)
    for (VGint rule : {VG_NON_ZERO, VG_EVEN_ODD}) {
      SCOPED_TRACE(testing::Message() << c.name << " rule " << rule);
      Strip strip;
      Fill(c.shape, rule, &strip);
      ExpectCoverage(strip, c.shape, rule == VG_NON_ZERO, 0.3);
    }
}

// The largest distance from any strip vertex to the nearest corner of the
// shape, in units.
double FarthestFromCorners(const Strip& strip, const Polygon& shape) {
  double worst = 0;
  for (int i = 0; i < strip.count; ++i) {
    double nearest = 1e300;
    for (const Contour& c : shape)
      for (const exact::Point& p : c)
        nearest = std::min(nearest, std::hypot(strip.X(i) - p.x, strip.Y(i) - p.y));
    worst = std::max(worst, nearest);
  }
  return worst;
}

double Extent(const Polygon& shape) {
  double lo = 1e300, hi = -1e300;
  for (const Contour& c : shape)
    for (const exact::Point& p : c) {
      lo = std::min({lo, p.x, p.y});
      hi = std::max({hi, p.x, p.y});
    }
  return hi - lo;
}

// Fill strips keep their detail: a vertex moves by at most half a grid step,
// and the step is the finest power of two of the 16.16 raw unit that puts the
// box within 64000 lines, so a vertex moves by at most 1/64000 of the box
// (a box up to about one unit wide keeps every raw unit; corners on the grid
// come back exactly). Coordinates are arbitrary raw words, scaled to the box.
TEST_F(GLGeometry, StripVerticesStayWithinHalfAGridStepOfTheCorners) {
  struct Case {
    const char* name;
    double size;  // of the box
  } cases[] = {
      {"within one raw step of a unit", 0.9}, {"a surface", 300}, {"the number range", 65000}};
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A concave quadrilateral whose corners fall anywhere between raw words.
    const double base = -c.size / 2;
    auto raw = [](double v) { return std::round(v * 65536) / 65536; };
    Polygon shape = {{{raw(base), raw(base)},
                      {raw(base + c.size), raw(base + c.size * (0.2 + 0.1 * next()))},
                      {raw(base + c.size * (0.3 + 0.1 * next())), raw(base + c.size * 0.3)},
                      {raw(base + c.size * (0.1 * next())), raw(base + c.size)}}};
    Strip strip;
    Fill(shape, VG_NON_ZERO, &strip);
    ASSERT_GT(strip.count, 0);
    const double halfStep = c.size <= 64000.0 / 65536 ? 0 : c.size / 64000;
    EXPECT_LE(FarthestFromCorners(strip, shape), halfStep + 1.0 / 65536) << Extent(shape);
    const double area = exact::Area(shape);
    EXPECT_NEAR(strip.Area(), area, 4 * halfStep * c.size + 1e-9);
  }
}

// A shape whose corners lie on the grid (quarter units in a box of 300 units,
// a step of 1/128) comes back exactly: the strip's vertices are its corners
// and the drawn pixels match the reference up to pixels whose centres lie
// within 1/16 pixel of the outline.
TEST_F(GLGeometry, CornersOnTheGridComeBackExactly) {
  MakeSurface(160, 160);
  const Polygon shape = {{{-10.25, -10.25}, {289.75, 40.125}, {120.5, 289.75}, {30.75, 150.625}}};
  Strip strip;
  Fill(shape, VG_NON_ZERO, &strip);
  ExpectCoverage(strip, shape, true, 1.0 / 16);
  for (int i = 0; i < strip.count; ++i) {
    bool onCorner = false;
    for (const exact::Point& p : shape[0])
      onCorner |= strip.X(i) == p.x && strip.Y(i) == p.y;
    EXPECT_TRUE(onCorner) << strip.X(i) << "," << strip.Y(i);
  }
}

// A box wider than the number range (extent 60000) does not wrap: the strip
// stays on the box's corners (whole numbers, on the grid's step of one unit)
// and covers the surface inside it.
TEST_F(GLGeometry, BoxWiderThanTheNumberRangeDoesNotWrap) {
  MakeSurface(64, 64);
  Strip strip;
  Fill({Rect(-30000, -30000, 30000, 30000)}, VG_NON_ZERO, &strip);
  ASSERT_GT(strip.count, 0);
  for (int i = 0; i < strip.count; ++i)
    for (double v : {strip.X(i), strip.Y(i)})
      EXPECT_TRUE(v == -30000 || v == 30000) << v;
  DrawStrip(strip.data, strip.count);
  for (uint16_t p : ReadSurface())
    ASSERT_EQ(p, 0xFFFF);
}

// Any allocation of a fill build may fail: the build then gives no strip or
// the whole one, never a partial or unallocated array.
TEST_F(GLGeometry, FailedAllocationsGiveNoStripOrTheWholeOne) {
  const Polygon shape = {Rect(0, 0, 127, 127), Rect(20, 20, 60, 60)};
  lvArray2<TestEdge> edges = EdgesOf(shape);
  const long start = wcAllocationCount();
  {
    Strip strip;
    ASSERT_TRUE(
        lvStripFromEdges(vg->stripTessellator, edges, VG_EVEN_ODD, strip.data, strip.count));
  }
  const long total = long(wcAllocationCount() - start);
  const double area = 127.0 * 127 - 40.0 * 40;
  wcDebugCapture(TRUE);
  for (long n = 0; n <= total; ++n) {
    SCOPED_TRACE(n);
    Strip strip;
    wcFailAllocationsAfter(n);
    lvStripFromEdges(vg->stripTessellator, edges, VG_EVEN_ODD, strip.data, strip.count);
    wcFailAllocationsAfter(-1);
    if (strip.count == 0)
      EXPECT_EQ(strip.data, kUntouchedData);
    else
      EXPECT_DOUBLE_EQ(strip.Area(), area);
  }
  wcDebugCapture(FALSE);
  // The stroke form with its one allocation failing consumes the points and
  // gives no strip.
  lvArray2<lvVector2> points;
  points.Append(Vec(1, 2));
  Strip stroke;
  wcFailAllocationsAfter(0);
  EXPECT_TRUE(lvStripFromPoints(points, stroke.data, stroke.count));
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(stroke.count, 0);
  EXPECT_EQ(stroke.data, kUntouchedData);
  EXPECT_EQ(points.Size(), 0);
}

}  // namespace
