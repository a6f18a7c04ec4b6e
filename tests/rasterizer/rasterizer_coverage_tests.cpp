// The software sweep: coverage and sample masks against the point-sampled
// reference over seeded random polygons, hand-worked cases (pixel centres on
// edges, fill rules, coverage steps, scissoring), the limit cases, and the
// coverage-buffer mode.
#include <VG/openvg.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "lvrasterizer.h"
#include "raster_reference.h"
#include "rastertestcontext.h"

using namespace rastertest;

namespace {

const int kViewW = 32;
const int kViewH = 24;

struct Quality {
  const char* name;
  int quality;
  int drawableSamples;
};
const Quality kQualities[] = {
    {"non-antialiased", VG_RENDERING_QUALITY_NONANTIALIASED, 1},
    {"faster", VG_RENDERING_QUALITY_FASTER, 1},
    {"better", VG_RENDERING_QUALITY_BETTER, 1},
    {"4 samples", VG_RENDERING_QUALITY_BETTER, 4},
    {"8 samples", VG_RENDERING_QUALITY_NONANTIALIASED, 8},
};

// A shape as a list of closed polygons in raw 16.16 units.
using Polygon = std::vector<std::pair<int32_t, int32_t>>;

std::vector<RefEdge> EdgesOf(const std::vector<Polygon>& shape) {
  std::vector<RefEdge> edges;
  for (const Polygon& p : shape)
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      edges.push_back({a.first, a.second, b.first, b.second});
    }
  return edges;
}

std::vector<RefSample> SamplesOf(const lvRasterizer& r) {
  std::vector<RefSample> samples;
  for (int i = 0; i < r.GetSampleCount(); ++i)
    samples.push_back(
        {r.GetSample(i).x.Raw(), r.GetSample(i).y.Raw(), r.GetSample(i).weight.Raw()});
  return samples;
}

struct SweepResult {
  PixelMap pixels;
  int dirty[4];
};

// Sweeps the edges once through a recording sink.
SweepResult Sweep(const std::vector<RefEdge>& edges, const Quality& q, int fillRule,
                  const std::vector<RefRect>* scissor, RefRect view = {0, 0, kViewW, kViewH},
                  lvRasterizer* out = nullptr) {
  lvRasterizer local;
  lvRasterizer& r = out ? *out : local;
  if (scissor) {
    lvArray2<lvRect> rects;
    for (const RefRect& s : *scissor)
      rects.Append(lvRect(s.x, s.y, s.w, s.h));
    r.SetScissor(rects);
  }
  r.SetupSamples(q.quality, q.drawableSamples);
  for (const RefEdge& e : edges)
    r.AddEdge(RawPoint(static_cast<int32_t>(e.ax), static_cast<int32_t>(e.ay)),
              RawPoint(static_cast<int32_t>(e.bx), static_cast<int32_t>(e.by)));
  static uint32_t dummy;
  r.Setup(view.x, view.y, view.w, view.h, fillRule, nullptr, &dummy);
  RecordingSink sink;
  r.CoverSpans(sink);
  SweepResult run;
  run.pixels = sink.pixels;
  r.GetDirtyRect(run.dirty[0], run.dirty[1], run.dirty[2], run.dirty[3]);
  return run;
}

Pixel At(const SweepResult& run, int x, int y) {
  auto it = run.pixels.find({x, y});
  return it == run.pixels.end() ? Pixel() : it->second;
}
bool Has(const SweepResult& run, int x, int y) {
  return run.pixels.count({x, y}) != 0;
}

// The pixels the sweep visits: the edges' bounding box, floored, clipped to
// the viewport (not widened by the sample reach).
RefRect VisitedArea(const std::vector<RefEdge>& edges, const RefRect& view) {
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (const RefEdge& e : edges) {
    if (e.ay == e.by)
      continue;
    minX = std::min({minX, e.ax, e.bx});
    maxX = std::max({maxX, e.ax, e.bx});
    minY = std::min({minY, e.ay, e.by});
    maxY = std::max({maxY, e.ay, e.by});
  }
  auto floorPx = [](int64_t raw) { return static_cast<int>(raw >> 16); };
  const int x0 = std::max(view.x, floorPx(minX)), x1 = std::min(view.x + view.w, floorPx(maxX) + 1);
  const int y0 = std::max(view.y, floorPx(minY)), y1 = std::min(view.y + view.h, floorPx(maxY) + 1);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void ExpectSame(const PixelMap& got, const PixelMap& want) {
  for (const auto& kv : want) {
    auto it = got.find(kv.first);
    if (it == got.end()) {
      ADD_FAILURE() << "pixel " << kv.first.first << "," << kv.first.second << " missing";
      return;
    }
    if (it->second.count != 1 || it->second.coverage != kv.second.coverage ||
        it->second.mask != kv.second.mask) {
      ADD_FAILURE() << "pixel " << kv.first.first << "," << kv.first.second << ": count "
                    << it->second.count << " coverage " << it->second.coverage << " mask "
                    << it->second.mask << ", want coverage " << kv.second.coverage << " mask "
                    << kv.second.mask;
      return;
    }
  }
  for (const auto& kv : got) {
    if (!want.count(kv.first)) {
      ADD_FAILURE() << "pixel " << kv.first.first << "," << kv.first.second
                    << " covered, should not be";
      return;
    }
  }
}

// Random polygons; `grid` snaps coordinates to multiples of grid raw units.
std::vector<Polygon> RandomShape(std::mt19937& rng, int32_t grid, int w = kViewW, int h = kViewH) {
  std::uniform_int_distribution<int> polygons(1, 3), vertices(3, 9);
  std::uniform_int_distribution<int32_t> x(-4 * 65536, (w + 4) * 65536);
  std::uniform_int_distribution<int32_t> y(-4 * 65536, (h + 4) * 65536);
  std::vector<Polygon> shape(polygons(rng));
  for (Polygon& p : shape) {
    p.resize(vertices(rng));
    for (auto& v : p)
      v = {x(rng) / grid * grid, y(rng) / grid * grid};
  }
  return shape;
}

// The sweep against the reference: every quality, both fill rules, with and
// without scissoring, over polygons with arbitrary coordinates and with
// coordinates on the 1/16-pixel grid where sample points and pixel centres lie.
TEST_F(RasterTest, SweepMatchesPointSampledReference) {
  std::mt19937 rng(20261226);
  const std::vector<RefRect> scissor = {{3, 2, 10, 9}, {8, 6, 15, 12}, {20, 0, 0, 5}};
  const RefRect view = {0, 0, kViewW, kViewH};
  for (int grid : {1, 4096}) {
    for (int round = 0; round < 60; ++round) {
      const std::vector<RefEdge> edges = EdgesOf(RandomShape(rng, grid));
      const RefRect area = VisitedArea(edges, view);
      for (const Quality& q : kQualities) {
        for (int rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
          for (const std::vector<RefRect>* s :
               {static_cast<const std::vector<RefRect>*>(nullptr), &scissor}) {
            SCOPED_TRACE(::testing::Message()
                         << "grid " << grid << " round " << round << " " << q.name << " rule "
                         << rule << (s ? " scissored" : ""));
            lvRasterizer r;
            SweepResult run = Sweep(edges, q, rule, s, view, &r);
            ExpectSame(run.pixels, ReferenceCoverage(edges, SamplesOf(r), rule, area, s));
            if (HasFailure())
              return;
          }
        }
      }
    }
  }
}

// Shapes a few hundred pixels across, where products of 16.16 coordinates
// leave the number range: the sweep must still decide every sample exactly.
TEST_F(RasterTest, SweepMatchesReferenceOnLargeShapes) {
  std::mt19937 rng(7741);
  const RefRect view = {0, 0, 320, 240};
  for (int round = 0; round < 4; ++round) {
    const std::vector<RefEdge> edges = EdgesOf(RandomShape(rng, 1, view.w, view.h));
    const RefRect area = VisitedArea(edges, view);
    for (const Quality& q : {kQualities[0], kQualities[1]}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " " << q.name);
      lvRasterizer r;
      SweepResult run = Sweep(edges, q, VG_NON_ZERO, nullptr, view, &r);
      ExpectSame(run.pixels, ReferenceCoverage(edges, SamplesOf(r), VG_NON_ZERO, area, nullptr));
      if (HasFailure())
        return;
    }
  }
}

TEST_F(RasterTest, RectangleCoversPixelCentresHalfOpen) {
  // Left side through the centres of column 2, right side through those of
  // column 5, bottom through row 1's centres, top through row 3's.
  const int32_t c2 = (2 << 16) + 32768, c5 = (5 << 16) + 32768;
  const int32_t r1 = (1 << 16) + 32768, r3 = (3 << 16) + 32768;
  const Polygon rect = {{c2, r1}, {c5, r1}, {c5, r3}, {c2, r3}};
  SweepResult run = Sweep(EdgesOf({rect}), kQualities[0], VG_EVEN_ODD, nullptr);
  PixelMap want;
  for (int y = 1; y <= 2; ++y)
    for (int x = 2; x <= 4; ++x)
      want[{x, y}] = {1, 0x10000, 1};
  ExpectSame(run.pixels, want);
  // Visited: floor of the bounds up to floor of the far bounds plus one.
  EXPECT_EQ(run.dirty[0], 2);
  EXPECT_EQ(run.dirty[1], 1);
  EXPECT_EQ(run.dirty[2], 6);
  EXPECT_EQ(run.dirty[3], 4);
}

Polygon Square(int x0, int y0, int x1, int y1) {
  return {{x0 << 16, y0 << 16}, {x1 << 16, y0 << 16}, {x1 << 16, y1 << 16}, {x0 << 16, y1 << 16}};
}

TEST_F(RasterTest, OverlapOfTwoSquaresByFillRule) {
  const std::vector<RefEdge> edges = EdgesOf({Square(1, 1, 6, 6), Square(4, 4, 9, 9)});
  for (int rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
    SweepResult run = Sweep(edges, kQualities[0], rule, nullptr);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool a = x >= 1 && x < 6 && y >= 1 && y < 6;
        const bool b = x >= 4 && x < 9 && y >= 4 && y < 9;
        const bool in = rule == VG_EVEN_ODD ? a != b : a || b;
        EXPECT_EQ(Has(run, x, y), in) << rule << " " << x << "," << y;
      }
  }
}

TEST_F(RasterTest, FasterCoverageStepsInEighths) {
  // A vertical edge through the centre of column 3: half of its 8 samples.
  // A vertical edge at x = 7 + 3/16: samples with offsets x >= -5/16 covered.
  const std::vector<RefEdge> edges = EdgesOf(
      {{{3 * 65536 + 32768, 0}, {10 << 16, 0}, {10 << 16, 2 << 16}, {3 * 65536 + 32768, 2 << 16}},
       {{7 * 65536 + 12288, 4 << 16},
        {10 << 16, 4 << 16},
        {10 << 16, 5 << 16},
        {7 * 65536 + 12288, 5 << 16}}});
  SweepResult run = Sweep(edges, kQualities[1], VG_NON_ZERO, nullptr);
  ASSERT_TRUE(Has(run, 3, 0));
  EXPECT_EQ(At(run, 3, 0).coverage, 0x8000);
  EXPECT_EQ(At(run, 4, 0).coverage, 0x10000);
  // Offsets (slot + 0.5) / 8 - 0.5 >= 3/16 - 1/2 for slots 1 .. 7: 7 of 8.
  ASSERT_TRUE(Has(run, 7, 4));
  EXPECT_EQ(At(run, 7, 4).coverage, 7 * 0x2000);
}

TEST_F(RasterTest, BetterCoverageOfAFullPixelIsExactlyOne) {
  SweepResult run = Sweep(EdgesOf({Square(2, 2, 8, 8)}), kQualities[2], VG_NON_ZERO, nullptr);
  ASSERT_TRUE(Has(run, 5, 5));
  EXPECT_EQ(At(run, 5, 5).coverage, 0x10000);
  EXPECT_EQ(At(run, 5, 5).mask, 0xFFFFFFFFu);
  // A pixel at the shape's side is partly covered.
  ASSERT_TRUE(Has(run, 2, 5));
  EXPECT_GT(At(run, 2, 5).coverage, 0);
  EXPECT_LT(At(run, 2, 5).coverage, 0x10000);
}

TEST_F(RasterTest, ScissorRectangles) {
  const std::vector<RefEdge> edges = EdgesOf({Square(0, 0, kViewW, kViewH)});
  struct Case {
    const char* what;
    std::vector<RefRect> rects;
  };
  const Case cases[] = {
      {"no rectangle", {}},
      {"only empty rectangles", {{1, 1, 0, 4}, {2, 2, 5, -1}}},
      {"two overlapping rectangles", {{1, 1, 6, 5}, {4, 3, 6, 6}}},
      {"rectangles beyond the viewport", {{-5, -5, 8, 8}, {30, 20, 10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepResult run = Sweep(edges, kQualities[0], VG_EVEN_ODD, &c.rects);
    PixelMap want;
    for (int y = 0; y < kViewH; ++y)
      for (int x = 0; x < kViewW; ++x)
        for (const RefRect& r : c.rects)
          if (r.w > 0 && r.h > 0 && InRect(x, y, r))
            want[{x, y}] = {1, 0x10000, 1};
    // Each pixel of the overlap is reported once.
    ExpectSame(run.pixels, want);
  }
}

// Shapes at the edges of the number range and of the sweep's shortcuts.
// Expected pixels are given by hand as a predicate over the viewport.
TEST_F(RasterTest, LimitCases) {
  const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const int32_t big = 20000 << 16;
  struct Case {
    const char* what;
    std::vector<Polygon> shape;
    bool (*inside)(int x, int y);
  };
  const Case cases[] = {
      {"the whole number range",
       {{{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}}},
       [](int, int) { return true; }},
      {"a diagonal 40000 pixels long",
       {{{-big, -big}, {big, big}, {big, -big}}},
       [](int x, int y) { return y <= x; }},
      {"a band 32784 pixels wide",
       {{{-16384 * 65536, 3 << 16},
         {16400 << 16, 3 << 16},
         {16400 << 16, 7 << 16},
         {-16384 * 65536, 7 << 16}}},
       [](int, int y) { return y >= 3 && y < 7; }},
      {"a slope spanning the range",
       {{{kMin, 0}, {kMax, 8 << 16}, {kMax, 0}}},
       // The line from (-32768, 0) to (32768, 8) crosses this viewport at
       // y = 4 + x / 8192, below one pixel: row 3 is under it everywhere.
       [](int, int y) { return y < 4; }},
      {"only horizontal edges",
       {{{0, 2 << 16}, {9 << 16, 2 << 16}}},
       [](int, int) { return false; }},
      {"zero-height edges inside a square",
       {Square(2, 2, 6, 6), {{3 << 16, 4 << 16}, {5 << 16, 4 << 16}}},
       [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6; }},
      {"coincident edges of opposite direction",
       {Square(2, 2, 6, 6), {{4 << 16, 1 << 16}, {4 << 16, 7 << 16}}},
       [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6; }},
      {"vertices on pixel centres",
       {{{(1 << 16) + 32768, (1 << 16) + 32768},
         {(7 << 16) + 32768, (1 << 16) + 32768},
         {(1 << 16) + 32768, (7 << 16) + 32768}}},
       // Centres with x - 1 >= 0, y - 1 >= 0 and (x - 1) + (y - 1) < 6, the
       // slanted side going down counts only what lies strictly left of it.
       [](int x, int y) { return x >= 1 && y >= 1 && x + y < 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepResult run = Sweep(EdgesOf(c.shape), kQualities[0], VG_NON_ZERO, nullptr);
    PixelMap want;
    for (int y = 0; y < kViewH; ++y)
      for (int x = 0; x < kViewW; ++x)
        if (c.inside(x, y))
          want[{x, y}] = {1, 0x10000, 1};
    ExpectSame(run.pixels, want);
    // Non-antialiased and antialiased agree on pixels far from any edge.
    SweepResult better = Sweep(EdgesOf(c.shape), kQualities[2], VG_NON_ZERO, nullptr);
    if (c.inside(10, 5) && c.inside(9, 5) && c.inside(11, 5) && c.inside(10, 4) &&
        c.inside(10, 6)) {
      ASSERT_TRUE(Has(better, 10, 5));
      EXPECT_EQ(At(better, 10, 5).coverage, 0x10000);
    }
  }
}

// The same 40000-pixel diagonal at the faster quality. Sample (ox, oy) of
// pixel (x, y) is inside when y + oy <= x + ox; with ox = (slot + 0.5) / 8 -
// 0.5 and oy = (i + 0.5) / 8 - 0.5, a pixel on the diagonal has samples 0, 1,
// 4 and 6 (i <= slot), pixels right of it all, pixels left of it none.
TEST_F(RasterTest, LongDiagonalAtFasterQuality) {
  const int32_t big = 20000 << 16;
  const std::vector<RefEdge> edges = EdgesOf({{{-big, -big}, {big, big}, {big, -big}}});
  SweepResult run = Sweep(edges, kQualities[1], VG_NON_ZERO, nullptr);
  PixelMap want;
  for (int y = 0; y < kViewH; ++y)
    for (int x = 0; x < kViewW; ++x) {
      if (x > y)
        want[{x, y}] = {1, 0x10000, 0xFF};
      else if (x == y)
        want[{x, y}] = {1, 0x8000, 0x53};
    }
  ExpectSame(run.pixels, want);
}

TEST_F(RasterTest, EmptyShapeLeavesTheDirtyRectangleEmpty) {
  SweepResult run = Sweep({}, kQualities[1], VG_NON_ZERO, nullptr, {2, 3, 10, 8});
  EXPECT_TRUE(run.pixels.empty());
  EXPECT_EQ(run.dirty[0], 12);
  EXPECT_EQ(run.dirty[1], 11);
  EXPECT_EQ(run.dirty[2], 2);
  EXPECT_EQ(run.dirty[3], 3);
}

// Coverage mode: masks are ORed into the caller's buffer, so a pixel reached
// by two pieces holds the union of both; nothing outside is written.
TEST_F(RasterTest, CoverageBufferHoldsTheUnionOfPieces) {
  const int w = 8, h = 4;
  std::vector<uint32_t> buffer(w * h, 0);
  lvRasterizer r;
  r.SetupSamples(VG_RENDERING_QUALITY_FASTER, 1);
  r.Setup(0, 0, w, h, VG_NON_ZERO, nullptr, buffer.data());
  // Piece 1: x in [1, 3.5); piece 2: x in [3.5, 6), both over rows 1 and 2.
  const std::vector<Polygon> pieces = {{{1 << 16, 1 << 16},
                                        {(3 << 16) + 32768, 1 << 16},
                                        {(3 << 16) + 32768, 3 << 16},
                                        {1 << 16, 3 << 16}},
                                       {{(3 << 16) + 32768, 1 << 16},
                                        {6 << 16, 1 << 16},
                                        {6 << 16, 3 << 16},
                                        {(3 << 16) + 32768, 3 << 16}}};
  uint32_t left = 0, right = 0;
  for (int i = 0; i < 8; ++i) {
    const int slot[8] = {3, 7, 0, 2, 5, 1, 6, 4};
    (slot[i] < 4 ? left : right) |= 1u << i;
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    r.Clear();
    for (const RefEdge& e : EdgesOf({pieces[k]}))
      r.AddEdge(RawPoint(static_cast<int32_t>(e.ax), static_cast<int32_t>(e.ay)),
                RawPoint(static_cast<int32_t>(e.bx), static_cast<int32_t>(e.by)));
    r.Fill();
    EXPECT_EQ(buffer[1 * w + 3], k == 0 ? left : left | right);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t want =
          (y == 1 || y == 2) && x >= 1 && x < 6 ? (x == 3 ? left | right : 0xFFu) : 0u;
      EXPECT_EQ(buffer[y * w + x], want) << x << "," << y;
    }
  int minX, minY, maxX, maxY;
  r.GetDirtyRect(minX, minY, maxX, maxY);
  EXPECT_EQ(minX, 1);
  EXPECT_EQ(minY, 1);
  EXPECT_EQ(maxX, 7);
  EXPECT_EQ(maxY, 4);
}

}  // namespace
