// The sample sweep against its twin, the per-pixel sweep that evaluates
// every sample at each pixel it visits: the same edges and settings through
// both must give the same spans (row, extent, coverage and sample mask) in
// the same order. Seeded random polygons of every size, qualities, sample
// counts, fill rules and scissors, and a table of the limit cases.
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "lvrasterizer.h"
#include "rastertestcontext.h"

namespace {

using rastertest::RawPoint;

struct Span {
  int y, x0, x1;
  int32_t coverage;
  uint32_t mask;
  bool operator==(const Span& o) const {
    return y == o.y && x0 == o.x0 && x1 == o.x1 && coverage == o.coverage && mask == o.mask;
  }
};

std::ostream& operator<<(std::ostream& out, const Span& s) {
  return out << "row " << s.y << " [" << s.x0 << ", " << s.x1 << ") coverage " << s.coverage
             << " mask " << std::hex << s.mask << std::dec;
}

class Recorder : public lvRasterSpanSink {
 public:
  void CoverSpan(int y, int x0, int x1, lvNumber coverage, uint32_t mask) override {
    spans.push_back(Span{y, x0, x1, coverage.Raw(), mask});
  }
  std::vector<Span> spans;
};

// One shape under one setting.
struct Setting {
  int quality;
  int drawableSamples;
  int rule;
  lvRect viewport;
  std::vector<lvRect> scissor;  // none: no scissoring
};

class SampleSweepTest : public rastertest::RasterTest {
 protected:
  // The spans of both sweeps for the edges (pairs of points).
  void ExpectSameSpans(const std::vector<lvVector2>& ends, const Setting& s, const char* what) {
    Recorder got[2];
    for (int k = 0; k < 2; ++k) {
      lvRasterizer r;
      r.perPixelSweep = k == 1;
      if (!s.scissor.empty()) {
        lvArray2<lvRect> rects;
        for (const lvRect& rect : s.scissor)
          rects.Append(rect);
        r.SetScissor(rects);
      }
      r.SetupSamples(s.quality, s.drawableSamples);
      for (size_t i = 0; i + 1 < ends.size(); i += 2)
        r.AddEdge(ends[i], ends[i + 1]);
      r.Setup(s.viewport.x, s.viewport.y, s.viewport.width, s.viewport.height, s.rule, nullptr,
              &word);
      r.CoverSpans(got[k]);
    }
    ASSERT_EQ(got[0].spans.size(), got[1].spans.size()) << what;
    for (size_t i = 0; i < got[0].spans.size(); ++i)
      ASSERT_EQ(got[0].spans[i], got[1].spans[i]) << what << ", span " << i;
  }
  uint32_t word = 0;
};

// The edges of a closed polygon.
std::vector<lvVector2> Closed(const std::vector<lvVector2>& points) {
  std::vector<lvVector2> ends;
  for (size_t i = 0; i < points.size(); ++i) {
    ends.push_back(points[i]);
    ends.push_back(points[(i + 1) % points.size()]);
  }
  return ends;
}

const int kQualities[] = {VG_RENDERING_QUALITY_NONANTIALIASED, VG_RENDERING_QUALITY_FASTER,
                          VG_RENDERING_QUALITY_BETTER};

TEST_F(SampleSweepTest, RandomPolygonsUnderEverySetting) {
  std::mt19937 rng(61);
  const int sizes[] = {2, 7, 16, 64, 200};
  for (int shape = 0; shape < 400; ++shape) {
    const int size = sizes[shape % 5];
    const int n = 3 + static_cast<int>(rng() % 45);
    // Raw coordinates: whole pixels, halves, sixteenths and anything.
    const int grain = (shape / 5) % 4 == 0 ? 0x10000 : ((shape / 5) % 4 == 1 ? 0x1000 : 1);
    std::vector<lvVector2> points;
    for (int i = 0; i < n; ++i) {
      const int32_t x = static_cast<int32_t>(rng() % (size * 0x10000 / grain + 1)) * grain;
      const int32_t y = static_cast<int32_t>(rng() % (size * 0x10000 / grain + 1)) * grain;
      points.push_back(RawPoint(x - 3 * 0x10000 + 0x2400 * (shape % 7), y - 0x18000));
    }
    Setting s;
    s.quality = kQualities[shape % 3];
    s.drawableSamples = shape % 11 == 4 ? 4 : (shape % 11 == 8 ? 8 : 1);
    s.rule = shape % 2 ? VG_EVEN_ODD : VG_NON_ZERO;
    s.viewport = shape % 13 == 5 ? lvRect(-5, 3, 40, 30) : lvRect(0, 0, 256, 220);
    if (shape % 6 == 1)
      s.scissor = {lvRect(1, 2, 9, 40), lvRect(5, -3, 30, 9), lvRect(40, 40, 0, 5)};
    ExpectSameSpans(Closed(points), s, "random polygon");
  }
}

TEST_F(SampleSweepTest, LimitCases) {
  const int32_t P = 0x10000;
  struct Case {
    const char* what;
    std::vector<lvVector2> ends;
  };
  // A vertex on every sample point of pixel (3, 2) at the quality's
  // pattern; the other cases need no pattern.
  auto onSamples = [&](int quality) {
    lvRasterizer r;
    r.SetupSamples(quality, 1);
    std::vector<lvVector2> points;
    for (int i = 0; i < r.GetSampleCount(); ++i)
      points.push_back(
          RawPoint(3 * P + P / 2 + r.GetSample(i).x.Raw(), 2 * P + P / 2 + r.GetSample(i).y.Raw()));
    points.push_back(RawPoint(10 * P, 9 * P));
    return Closed(points);
  };
  const Case cases[] = {
      {"rectangle on pixel edges", Closed({RawPoint(2 * P, 2 * P), RawPoint(9 * P, 2 * P),
                                           RawPoint(9 * P, 7 * P), RawPoint(2 * P, 7 * P)})},
      {"rectangle through pixel centres",
       Closed({RawPoint(2 * P + P / 2, 2 * P + P / 2), RawPoint(9 * P + P / 2, 2 * P + P / 2),
               RawPoint(9 * P + P / 2, 7 * P + P / 2), RawPoint(2 * P + P / 2, 7 * P + P / 2)})},
      {"vertices on the faster samples", onSamples(VG_RENDERING_QUALITY_FASTER)},
      {"vertices on the better samples", onSamples(VG_RENDERING_QUALITY_BETTER)},
      {"coincident edges both ways",
       {RawPoint(3 * P, P), RawPoint(8 * P, 9 * P), RawPoint(8 * P, 9 * P), RawPoint(3 * P, P),
        RawPoint(3 * P, P), RawPoint(8 * P, 9 * P), RawPoint(8 * P, 9 * P), RawPoint(9 * P, P),
        RawPoint(9 * P, P), RawPoint(3 * P, P)}},
      {"sliver one raw unit wide", Closed({RawPoint(4 * P, 0), RawPoint(4 * P + 1, 0),
                                           RawPoint(4 * P + 1, 12 * P), RawPoint(4 * P, 12 * P)})},
      {"shallow edges along a row", Closed({RawPoint(0, 3 * P + 5), RawPoint(30 * P, 3 * P + 900),
                                            RawPoint(30 * P, 4 * P), RawPoint(0, 4 * P - 7)})},
      {"an open edge: the winding runs to the viewport's right",
       {RawPoint(5 * P + 3, 2 * P), RawPoint(6 * P - 9, 8 * P)}},
      {"open edges, one passed early",
       {RawPoint(P, 0), RawPoint(2 * P, 9 * P), RawPoint(20 * P, 0), RawPoint(7 * P, 6 * P)}},
      {"huge coordinates", Closed({RawPoint(-30000 * P, -20000 * P), RawPoint(32000 * P, 5 * P),
                                   RawPoint(6 * P, 31000 * P)})},
      {"spanning the viewport and beyond",
       Closed({RawPoint(-50 * P, 3 * P), RawPoint(400 * P, 4 * P + 77), RawPoint(380 * P, 20 * P),
               RawPoint(-40 * P, 19 * P)})},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    for (int quality : kQualities) {
      for (int rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
        Setting s{quality, 1, rule, lvRect(0, 0, 40, 24), {}};
        ExpectSameSpans(c.ends, s, c.what);
        s.scissor = {lvRect(3, 1, 4, 30), lvRect(5, 5, 50, 2)};
        ExpectSameSpans(c.ends, s, c.what);
        // Past the sample sweep's range both evaluate per pixel.
        s.scissor.clear();
        s.viewport = lvRect(-20000, 0, 20040, 24);
        ExpectSameSpans(c.ends, s, c.what);
      }
    }
  }
}

}  // namespace
