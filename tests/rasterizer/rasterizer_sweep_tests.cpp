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
#include "lvrasterrow.h"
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

namespace {

// Stacked copies of one shape: windings that reach and pass what a byte
// holds, with active edge counts on both sides of 256.
TEST_F(SampleSweepTest, StackedCopiesAroundTheWindingLimit) {
  const int32_t P = 0x10000;
  const std::vector<lvVector2> square =
      Closed({RawPoint(2 * P, 2 * P), RawPoint(9 * P + 77, 2 * P), RawPoint(9 * P, 7 * P),
              RawPoint(2 * P - 5, 7 * P)});
  // One edge going up: everything right of it winds once per copy.
  const std::vector<lvVector2> open = {RawPoint(5 * P + 3, P), RawPoint(6 * P - 9, 8 * P)};
  // The square has twice as many edges as copies in every row.
  const struct {
    const std::vector<lvVector2>* shape;
    std::vector<int> copies;
  } stacks[] = {{&square, {1, 127, 128}}, {&open, {1, 255, 256, 257}}};
  for (const auto& stack : stacks) {
    const std::vector<lvVector2>* shape = stack.shape;
    for (int copies : stack.copies) {
      std::vector<lvVector2> ends;
      for (int c = 0; c < copies; ++c)
        ends.insert(ends.end(), shape->begin(), shape->end());
      // And as many again one raw unit to the right, going the other way:
      // the windings cancel only between the two.
      std::vector<lvVector2> paired = ends;
      for (size_t i = 0; i + 1 < shape->size(); i += 2)
        for (int c = 0; c < copies; ++c) {
          paired.push_back(RawPoint((*shape)[i + 1].x.Raw() + 1, (*shape)[i + 1].y.Raw()));
          paired.push_back(RawPoint((*shape)[i].x.Raw() + 1, (*shape)[i].y.Raw()));
        }
      for (int quality : kQualities)
        for (int rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
          const Setting s{quality, 1, rule, lvRect(0, 0, 12, 9), {}};
          ExpectSameSpans(ends, s, "stacked copies");
          ExpectSameSpans(paired, s, "stacked copies and their reverses");
        }
    }
  }
}

// A scissor with gaps between its rows: edges resume after rows the sweep
// skipped, and begin or end inside the gaps.
TEST_F(SampleSweepTest, RowsSkippedByTheScissor) {
  std::mt19937 rng(1907);
  for (int shape = 0; shape < 60; ++shape) {
    const int size = shape % 2 ? 120 : 30;
    std::vector<lvVector2> points;
    const int n = 3 + static_cast<int>(rng() % 20);
    for (int i = 0; i < n; ++i)
      points.push_back(RawPoint(static_cast<int32_t>(rng() % (size * 0x10000)),
                                static_cast<int32_t>(rng() % (size * 0x10000))));
    Setting s;
    s.quality = kQualities[shape % 3];
    s.drawableSamples = 1;
    s.rule = shape % 4 < 2 ? VG_NON_ZERO : VG_EVEN_ODD;
    s.viewport = lvRect(0, 0, 128, 128);
    s.scissor = {lvRect(0, 1, 128, 2), lvRect(3, 7, 50, 1), lvRect(0, 11, 128, 9),
                 lvRect(20, 40, 90, 30), lvRect(0, 97, 128, 1)};
    ExpectSameSpans(Closed(points), s, "rows skipped by the scissor");
  }
}

// Edges at the ends of the number range, edges almost horizontal or
// vertical across the whole range, and shapes wider than 32768 pixels, each
// through a small viewport and through the widest one the sample sweep takes.
TEST_F(SampleSweepTest, EdgesAtTheLimitsOfTheRange) {
  const int32_t P = 0x10000;
  const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    const char* what;
    std::vector<lvVector2> ends;
  };
  const Case cases[] = {
      {"corners of the number range",
       Closed({RawPoint(kMin, kMin), RawPoint(kMax, kMin + 3), RawPoint(kMax - 7, kMax),
               RawPoint(kMin + 11, kMax - 1)})},
      {"a diagonal through the whole range",
       Closed({RawPoint(kMin, kMin), RawPoint(kMax, kMax), RawPoint(kMin, kMax)})},
      {"one raw unit high across the range",
       Closed({RawPoint(kMin, 5 * P + P / 2), RawPoint(kMax, 5 * P + P / 2 + 1),
               RawPoint(kMax, 6 * P), RawPoint(kMin, 6 * P + 1)})},
      {"one raw unit wide from the bottom to the top of the range",
       Closed({RawPoint(7 * P, kMin), RawPoint(7 * P + 1, kMax), RawPoint(12 * P, kMax - 5),
               RawPoint(12 * P - 1, kMin + 9)})},
      {"steep and shallow edges meeting in the viewport",
       Closed({RawPoint(-32000 * P, 3 * P + 1), RawPoint(9 * P + 3, 4 * P),
               RawPoint(9 * P, 32000 * P), RawPoint(9 * P - 1, -32000 * P),
               RawPoint(32000 * P, 9 * P)})},
      {"40000 pixels wide", Closed({RawPoint(-20000 * P, P + 123), RawPoint(20000 * P, 2 * P),
                                    RawPoint(20000 * P, 8 * P), RawPoint(-20000 * P, 9 * P - 45)})},
      {"ends on the sample rows of the centre",
       Closed({RawPoint(3 * P, 2 * P + P / 2), RawPoint(8 * P, 2 * P + P / 2),
               RawPoint(8 * P + P / 3, 6 * P + P / 2), RawPoint(3 * P - P / 3, 6 * P + P / 2)})},
  };
  for (const Case& c : cases)
    for (int quality : kQualities)
      for (int rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
        Setting s{quality, 1, rule, lvRect(0, 0, 24, 12), {}};
        ExpectSameSpans(c.ends, s, c.what);
        s.viewport = lvRect(-16383, 4, 32766, 3);
        ExpectSameSpans(c.ends, s, c.what);
        s.viewport = lvRect(-5, -16383, 30, 16383 + 12);
        s.scissor = {lvRect(-5, -16383, 30, 3), lvRect(-5, -3, 30, 15)};
        ExpectSameSpans(c.ends, s, c.what);
      }
}

// Edges whose x at the top of a row's sample band lies one raw unit past a
// pixel boundary of the span ends, at rows the sweep reaches by stepping
// from the edge's first row: every third row of a slope of one third.
TEST_F(SampleSweepTest, BandExtentsOnSpanBoundaries) {
  const int32_t P = 0x10000;
  for (int quality : kQualities) {
    lvRasterizer pattern;
    pattern.SetupSamples(quality, 1);
    const int32_t r = pattern.GetSampleRadius().Raw();
    const int32_t x0 = 5 * P + P / 2 + r + 1, y0 = P / 2 - r;
    for (int32_t slant : {1, -1}) {
      const std::vector<lvVector2> ends =
          Closed({RawPoint(x0, y0), RawPoint(x0 + slant * 4 * P, y0 + 12 * P),
                  RawPoint(x0 + 9 * P, y0 + 12 * P), RawPoint(x0 + 9 * P - slant * 4 * P, y0)});
      for (int rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
        const Setting s{quality, 1, rule, lvRect(0, 0, 24, 16), {}};
        ExpectSameSpans(ends, s, "band extents on span boundaries");
      }
    }
  }
}

// The sample sweep's coverage by multiplication against the division it
// stands for, for every weight a pixel's samples can sum to under each
// pattern, and over the whole range it claims for other weight sums.
TEST_F(SampleSweepTest, CoverageScaleIsTheQuotient) {
  std::vector<lvNumber> sums;
  for (int quality : kQualities)
    for (int drawableSamples : {1, 4, 8}) {
      lvRasterizer r;
      r.SetupSamples(quality, drawableSamples);
      sums.push_back(r.GetWeightSum());
    }
  // 49 and 98 are sums whose rounded reciprocal falls short of a whole quotient.
  for (int32_t raw : {1, 3, 49, 98, 0x10000, 0x12345})
    sums.push_back(lvNumber::FromRaw(raw));
  auto expectQuotient = [](const lvraster::CoverageScale& scale, int32_t covered, lvNumber sum) {
    ASSERT_EQ(scale.Of(covered).Raw(), (lvNumber::FromRaw(covered) / sum).Raw())
        << covered << " of " << sum.Raw();
  };
  for (lvNumber sum : sums) {
    const lvraster::CoverageScale scale(sum);
    for (int32_t covered = 0; covered <= sum.Raw(); ++covered)
      expectQuotient(scale, covered, sum);
  }
  // Near the top of the range, the weights on either side of every step of
  // the quotient: where it is closest to whole.
  for (int32_t raw : {0x2FFFFF, 0x3FFFF0, 0x3FFFFF}) {
    const lvNumber sum = lvNumber::FromRaw(raw);
    const lvraster::CoverageScale scale(sum);
    for (int64_t step = 0; step <= 0x10000; ++step) {
      const int64_t at = step * raw / 0x10000;
      for (int64_t covered = at - 1; covered <= at + 1; ++covered)
        if (covered >= 0 && covered <= raw)
          expectQuotient(scale, static_cast<int32_t>(covered), sum);
    }
  }
}

// One rasterizer swept under one pattern and then set up for another gives
// the spans a fresh one gives.
TEST_F(SampleSweepTest, SetUpAgainForAnotherPattern) {
  const int32_t P = 0x10000;
  const std::vector<lvVector2> ends =
      Closed({RawPoint(P + 123, P / 3), RawPoint(13 * P, 2 * P + 77), RawPoint(6 * P, 9 * P + 5)});
  auto sweep = [&](lvRasterizer& r, int quality) {
    r.SetupSamples(quality, 1);
    r.Clear();
    for (size_t i = 0; i + 1 < ends.size(); i += 2)
      r.AddEdge(ends[i], ends[i + 1]);
    r.Setup(0, 0, 16, 12, VG_NON_ZERO, nullptr, &word);
    Recorder spans;
    r.CoverSpans(spans);
    return spans.spans;
  };
  for (int first : kQualities)
    for (int second : kQualities) {
      lvRasterizer reused, fresh;
      sweep(reused, first);
      EXPECT_EQ(sweep(reused, second), sweep(fresh, second)) << first << " then " << second;
    }
}

}  // namespace
