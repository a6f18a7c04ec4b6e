// Strips of the GL route: the stroke form takes the stroker's points as they
// are; the fill form snaps edges to the 129-line grid, tessellates and maps
// back. Fill strips are drawn through GL on a pbuffer and compared with an
// independent winding-number reference at the pixel centres.
#include <math.h>
#include <wincore/testhooks.h>

#include <algorithm>
#include <vector>

#include "gltestsurface.h"
#include "lvglgeometry.h"
#include "lvmemory.h"
#include "lvtessellator.h"
#include "polygon_coverage.h"

using reference::Contour;
using reference::Polygon;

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
      const reference::Point& a = c[i];
      const reference::Point& b = c[(i + 1) % c.size()];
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
        if (reference::DistanceToOutline(outline, cx, cy) <= margin)
          continue;
        ++compared;
        const bool want = reference::Inside(outline, cx, cy, nonZero);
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

// A rectangle from (0, 0) to (127, 127) has extent 127: scale 1 and offset 1,
// its corners go to grid 1 and 128 and come back exactly.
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

// The grid in 16.16 steps, computed here from its definition: scale =
// 128 / (extent + 1) and offset = 1 - min, each a truncated 16.16 quotient or
// product; v goes to floor((v + offset) x scale) and g back to g / scale -
// offset.
struct GridAxis {
  int64_t scale, offset;
  GridAxis(double lo, double hi) {
    const int64_t min = llround(lo * 65536), extentPlusOne = llround(hi * 65536) - min + 65536;
    scale = (int64_t(128) << 32) / extentPlusOne;
    offset = 65536 - min;
  }
  double Snap(double v) const {
    const int64_t grid = ((llround(v * 65536) + offset) * scale >> 16) >> 16;
    return double((grid << 32) / scale - offset) / 65536;
  }
};

// A box of extent 300 has a grid step of 301 / 128: every end point moves down
// onto a grid line (the maximum too, since the truncated scale puts it just
// below line 128), and the strip draws the snapped shape. Coordinates are
// exact in 16.16.
TEST_F(GLGeometry, EndPointsMoveDownOntoTheGrid) {
  MakeSurface(160, 160);
  const Polygon shape = {{{-10.25, -10.25}, {289.75, 40.125}, {120.5, 289.75}, {30.75, 150.625}}};
  const GridAxis axis(-10.25, 289.75);
  Polygon snapped = shape;
  for (reference::Point& p : snapped[0]) {
    EXPECT_LE(axis.Snap(p.x), p.x);
    EXPECT_GT(axis.Snap(p.x), p.x - 2 * 301.0 / 128);
    p = {axis.Snap(p.x), axis.Snap(p.y)};
  }
  Strip strip;
  Fill(shape, VG_NON_ZERO, &strip);
  ExpectCoverage(strip, snapped, true, 0.5);
  for (int i = 0; i < strip.count; ++i) {
    bool onCorner = false;
    for (const reference::Point& p : snapped[0])
      onCorner |= strip.X(i) == p.x && strip.Y(i) == p.y;
    EXPECT_TRUE(onCorner) << strip.X(i) << "," << strip.Y(i);
  }
}

// A box wider than the number range (extent 60000) does not wrap: the strip
// stays within the box and covers the surface inside it.
TEST_F(GLGeometry, BoxWiderThanTheNumberRangeDoesNotWrap) {
  MakeSurface(64, 64);
  Strip strip;
  Fill({Rect(-30000, -30000, 30000, 30000)}, VG_NON_ZERO, &strip);
  ASSERT_GT(strip.count, 0);
  const double step = 60001.0 / 128;
  for (int i = 0; i < strip.count; ++i)
    for (double v : {strip.X(i), strip.Y(i)}) {
      const bool nearLow = v >= -30001.5 && v <= -30000 + step;
      const bool nearHigh = v <= 30000 && v >= 30000 - 2 * step;
      EXPECT_TRUE(nearLow || nearHigh) << v;
    }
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
