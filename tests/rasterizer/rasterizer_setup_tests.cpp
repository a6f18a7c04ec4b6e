// Sample tables, edge collection and scissor edges of the rasterizer. The
// expected tables are computed here from their definitions (grid cells,
// radical inverse, Gaussian weights) in double precision.
#include <VG/openvg.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lvrasterizer.h"
#include "rastertestcontext.h"

using namespace rastertest;

namespace {

double ToDouble(lvNumber n) {
  return n.Raw() / 65536.0;
}

TEST(RadicalInverse, MirrorsTheBitsBehindThePoint) {
  struct Case {
    int i;
    int32_t raw;
  };
  const Case cases[] = {
      {0, 0},      {1, 0x8000},  {2, 0x4000},  {3, 0xC000},  {5, 0xA000},
      {6, 0x6000}, {31, 0xF800}, {1 << 15, 1}, {1 << 16, 0}, {(1 << 16) | 1, 0x8000}};
  for (const Case& c : cases)
    EXPECT_EQ(lvRadicalInverse(c.i).Raw(), c.raw) << c.i;
}

struct GridCase {
  const char* what;
  int quality;
  int drawableSamples;
  std::vector<int> slots;  // column of sample i in an n x n grid
  double weight;
  double radius;
};

// Grid patterns: sample i at column slot[i], row i of an n x n grid of the
// pixel, offsets measured from the pixel centre.
TEST_F(RasterTest, GridPatterns) {
  const GridCase cases[] = {
      {"one sample, non-antialiased", VG_RENDERING_QUALITY_NONANTIALIASED, 1, {0}, 1.0, 0.0},
      {"faster", VG_RENDERING_QUALITY_FASTER, 1, {3, 7, 0, 2, 5, 1, 6, 4}, 1.0 / 8, 0.5},
      {"4 samples, non-antialiased",
       VG_RENDERING_QUALITY_NONANTIALIASED,
       4,
       {1, 3, 0, 2},
       1.0,
       0.5},
      {"4 samples, better", VG_RENDERING_QUALITY_BETTER, 4, {1, 3, 0, 2}, 1.0, 0.5},
      {"8 samples, faster", VG_RENDERING_QUALITY_FASTER, 8, {3, 7, 0, 2, 5, 1, 6, 4}, 1.0, 0.5},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.what);
    lvRasterizer r;
    const int n = static_cast<int>(c.slots.size());
    ASSERT_EQ(r.SetupSamples(c.quality, c.drawableSamples), n);
    EXPECT_EQ(r.drawableSamples, c.drawableSamples);
    EXPECT_EQ(ToDouble(r.GetSampleRadius()), c.radius);
    EXPECT_EQ(ToDouble(r.GetWeightSum()), c.weight * n);
    for (int i = 0; i < n; ++i) {
      const double x = n == 1 ? 0.0 : (c.slots[i] + 0.5) / n - 0.5;
      const double y = n == 1 ? 0.0 : (i + 0.5) / n - 0.5;
      EXPECT_EQ(ToDouble(r.GetSample(i).x), x) << i;
      EXPECT_EQ(ToDouble(r.GetSample(i).y), y) << i;
      EXPECT_EQ(ToDouble(r.GetSample(i).weight), c.weight) << i;
    }
  }
}

// 32 samples on a disc of radius 0.75: radius sqrt(radical inverse) * 0.75,
// angle (i + 0.5) / 32 of a turn, weight exp(-s^2 / 2) with s the radius
// over 0.75. The fixed-point functions are close to, not equal to, these.
TEST_F(RasterTest, BetterPatternAndItsWeightSum) {
  lvRasterizer r;
  ASSERT_EQ(r.SetupSamples(VG_RENDERING_QUALITY_BETTER, 1), 32);
  EXPECT_EQ(r.GetSampleRadius().Raw(), 0xC000);
  int64_t sum = 0;
  for (int i = 0; i < 32; ++i) {
    double u = 0, f = 0.5;
    for (int b = 0; b < 5; ++b, f /= 2)
      if (i & (1 << b))
        u += f;
    const double radius = std::sqrt(u) * 0.75;
    const double angle = (i + 0.5) / 32 * 2 * M_PI;
    const double s = radius / 0.75;
    EXPECT_NEAR(ToDouble(r.GetSample(i).x), radius * std::sin(angle), 2e-3) << i;
    EXPECT_NEAR(ToDouble(r.GetSample(i).y), radius * std::cos(angle), 2e-3) << i;
    EXPECT_NEAR(ToDouble(r.GetSample(i).weight), std::exp(-0.5 * s * s), 2e-3) << i;
    sum += r.GetSample(i).weight.Raw();
  }
  EXPECT_EQ(r.GetWeightSum().Raw(), sum);
  EXPECT_TRUE(context->betterSamplesFilled);

  // Every context computes the same table; a second operation reuses it.
  VGContext* other = VGContext::Create(nullptr);
  ASSERT_NE(other, nullptr);
  lvMakeContextCurrent(other);
  lvRasterizer again;
  again.SetupSamples(VG_RENDERING_QUALITY_BETTER, 1);
  lvMakeContextCurrent(context);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(again.GetSample(i).x, r.GetSample(i).x);
    EXPECT_EQ(again.GetSample(i).y, r.GetSample(i).y);
    EXPECT_EQ(again.GetSample(i).weight, r.GetSample(i).weight);
  }
  delete other;
  context->betterSamples[0].weight = lvNumber::Zero;  // a marker
  lvRasterizer cached;
  cached.SetupSamples(VG_RENDERING_QUALITY_BETTER, 1);
  EXPECT_EQ(cached.GetSample(0).weight, lvNumber::Zero);
}

TEST_F(RasterTest, EdgesAreNormalisedAndBounded) {
  lvRasterizer r;
  r.AddEdge(Point(1, 2), Point(4, 7));   // upwards
  r.AddEdge(Point(4, 7), Point(-3, 7));  // horizontal: dropped
  r.AddEdge(Point(-3, 7), Point(1, 2));  // downwards
  ASSERT_EQ(r.GetEdges().Size(), 2);
  EXPECT_EQ(r.GetEdges()[0].p0, Point(1, 2));
  EXPECT_EQ(r.GetEdges()[0].p1, Point(4, 7));
  EXPECT_EQ(r.GetEdges()[0].direction, 1);
  EXPECT_EQ(r.GetEdges()[1].p0, Point(1, 2));
  EXPECT_EQ(r.GetEdges()[1].p1, Point(-3, 7));
  EXPECT_EQ(r.GetEdges()[1].direction, -1);
  EXPECT_EQ(r.GetEdgeMin(), Point(-3, 2));
  EXPECT_EQ(r.GetEdgeMax(), Point(4, 7));
  // The software route keeps no raw list.
  EXPECT_EQ(r.GetRawEdges().Size(), 0);

  r.Clear();
  EXPECT_EQ(r.GetEdges().Size(), 0);
  EXPECT_EQ(r.GetEdgeMin().x.Raw(), 0x7FFFFFFF);
  EXPECT_EQ(r.GetEdgeMax().y.Raw(), static_cast<int32_t>(0x80000001));

  // The GL route keeps every edge in its given order, horizontal ones too.
  context->useGL = true;
  r.AddEdge(Point(1, 2), Point(4, 7));
  r.AddEdge(Point(4, 7), Point(-3, 7));
  r.AddPoint(Point(5, 5));
  context->useGL = false;
  ASSERT_EQ(r.GetRawEdges().Size(), 2);
  EXPECT_EQ(r.GetRawEdges()[1].p0, Point(4, 7));
  EXPECT_EQ(r.GetRawEdges()[1].p1, Point(-3, 7));
  EXPECT_EQ(r.GetRawEdges()[1].direction, 1);
  EXPECT_EQ(r.GetEdges().Size(), 1);
  EXPECT_EQ(r.GetStrokePoints().Size(), 1);
  r.Clear();
  EXPECT_EQ(r.GetRawEdges().Size(), 0);
  EXPECT_EQ(r.GetStrokePoints().Size(), 0);
}

TEST_F(RasterTest, ScissorRectanglesBecomeEdgePairs) {
  lvArray2<lvRect> rects;
  rects.Append(lvRect(1, 2, 3, 4));
  rects.Append(lvRect(5, 5, 0, 3));                            // empty: nothing
  rects.Append(lvRect(5, 5, 3, -1));                           // empty: nothing
  rects.Append(lvRect(0x7FFFFFF0, 0x7FFFFFF0, 0x100, 0x100));  // saturating sums
  lvRasterizer r;
  r.SetScissor(rects);
  EXPECT_TRUE(r.scissoring);
  ASSERT_EQ(r.scissorEdges.Size(), 4);
  const int expected[4][4] = {{1, 2, 6, 1},
                              {4, 2, 6, -1},
                              {0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 1},
                              {0x7FFFFFFF, 0x7FFFFFF0, 0x7FFFFFFF, -1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.scissorEdges[i].x, expected[i][0]) << i;
    EXPECT_EQ(r.scissorEdges[i].minY, expected[i][1]) << i;
    EXPECT_EQ(r.scissorEdges[i].maxY, expected[i][2]) << i;
    EXPECT_EQ(r.scissorEdges[i].direction, expected[i][3]) << i;
  }
}

}  // namespace
