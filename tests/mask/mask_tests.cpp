// vgMask, vgCopyMask and the mask-layer calls, run with a context whose draw
// drawable has a mask; results read back from the drawable's mask buffer and
// from the layers. Expected values come from the mask-operation formulas,
// computed here in double precision.
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <wincore/testhooks.h>

#include <cmath>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"

namespace {

const int kW = 12;
const int kH = 8;
// One step of an 8-bit coverage value, with room for one rounding either way.
const double kTol = 1.0 / 255.0 + 1e-6;

double Coverage(const lvSampleBuffer* b, int x, int y) {
  return b->ReadCoverage(x, y).ToFloat();
}

// A context made current with a draw drawable of the given samples and mask bits.
class MaskTest : public ::testing::Test {
 protected:
  void SetUp() override { Bind(1, 8); }
  void TearDown() override {
    lvMakeContextCurrent(nullptr);
    delete context;
  }
  void Bind(int samples, int maskBits) {
    if (!context) {
      context = VGContext::Create(nullptr);
      ASSERT_NE(context, nullptr);
      lvMakeContextCurrent(context);
    }
    lvDrawable* d = lvDrawable::Create(lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16), kW, kH,
                                       samples, maskBits);
    ASSERT_NE(d, nullptr);
    context->SetDrawDrawable(d);
  }
  lvSampleBuffer* Mask() { return context->GetDrawDrawable()->GetMaskBuffer(); }
  static lvSampleBuffer* Layer(VGMaskLayer h) { return reinterpret_cast<lvSampleBuffer*>(h); }

  // An A_8 image over test-owned bytes, listed in the context's image set.
  VGHandle AlphaImage(int w, int h, std::vector<uint8_t>& bytes) {
    lvImage* image =
        lvImage::WrapMemory(lvPixelFormat::FromImageFormat(VG_A_8), w, h, w, bytes.data());
    EXPECT_NE(image, nullptr);
    EXPECT_TRUE(context->imageSet->Add(image, context));
    return reinterpret_cast<VGHandle>(image);
  }

  VGContext* context = nullptr;
};

TEST(MaskNoContext, CallsReturnAtOnce) {
  lvMakeContextCurrent(nullptr);
  EXPECT_EQ(vgCreateMaskLayer(4, 4), VG_INVALID_HANDLE);
  vgMask(VG_INVALID_HANDLE, VG_FILL_MASK, 0, 0, 1, 1);
  vgFillMaskLayer(VG_INVALID_HANDLE, 0, 0, 1, 1, 0.5f);
  vgCopyMask(VG_INVALID_HANDLE, 0, 0, 0, 0, 1, 1);
  vgDestroyMaskLayer(VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
}

TEST_F(MaskTest, ErrorsOfTheMaskCalls) {
  VGMaskLayer layer = vgCreateMaskLayer(4, 4);
  ASSERT_NE(layer, VG_INVALID_HANDLE);
  VGHandle bogus = reinterpret_cast<VGHandle>(&bogus);
  struct Case {
    const char* what;
    void (*call)(VGMaskLayer layer, VGHandle bogus);
    VGErrorCode error;
  };
  const Case cases[] = {
      {"SET with no handle",
       [](VGMaskLayer, VGHandle) { vgMask(VG_INVALID_HANDLE, VG_SET_MASK, 0, 0, 2, 2); },
       VG_BAD_HANDLE_ERROR},
      {"UNION with an unknown handle",
       [](VGMaskLayer, VGHandle b) { vgMask(b, VG_UNION_MASK, 0, 0, 2, 2); }, VG_BAD_HANDLE_ERROR},
      {"operation below the range",
       [](VGMaskLayer l, VGHandle) { vgMask(l, static_cast<VGMaskOperation>(0x14FF), 0, 0, 2, 2); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"operation above the range",
       [](VGMaskLayer l, VGHandle) { vgMask(l, static_cast<VGMaskOperation>(0x1506), 0, 0, 2, 2); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"unknown operation without a handle: the handle is checked first",
       [](VGMaskLayer, VGHandle) {
         vgMask(VG_INVALID_HANDLE, static_cast<VGMaskOperation>(0x1506), 0, 0, 2, 2);
       },
       VG_BAD_HANDLE_ERROR},
      {"zero width", [](VGMaskLayer l, VGHandle) { vgMask(l, VG_SET_MASK, 0, 0, 0, 2); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"negative height",
       [](VGMaskLayer, VGHandle) { vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, 0, 0, 2, -1); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"create 0 wide", [](VGMaskLayer, VGHandle) { EXPECT_EQ(vgCreateMaskLayer(0, 1), 0u); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"create 16385 wide",
       [](VGMaskLayer, VGHandle) { EXPECT_EQ(vgCreateMaskLayer(16385, 1), 0u); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"create 16385 high",
       [](VGMaskLayer, VGHandle) { EXPECT_EQ(vgCreateMaskLayer(1, 16385), 0u); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"destroy unknown", [](VGMaskLayer, VGHandle b) { vgDestroyMaskLayer(b); },
       VG_BAD_HANDLE_ERROR},
      {"fill unknown", [](VGMaskLayer, VGHandle b) { vgFillMaskLayer(b, 0, 0, 1, 1, 0.5f); },
       VG_BAD_HANDLE_ERROR},
      {"fill value above 1", [](VGMaskLayer l, VGHandle) { vgFillMaskLayer(l, 0, 0, 1, 1, 1.5f); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"fill value below 0",
       [](VGMaskLayer l, VGHandle) { vgFillMaskLayer(l, 0, 0, 1, 1, -0.01f); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"fill value NaN",
       [](VGMaskLayer l, VGHandle) { vgFillMaskLayer(l, 0, 0, 1, 1, std::nanf("")); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"fill one pixel too wide",
       [](VGMaskLayer l, VGHandle) { vgFillMaskLayer(l, 0, 0, 5, 4, 0.5f); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"fill reaching past the top",
       [](VGMaskLayer l, VGHandle) { vgFillMaskLayer(l, 1, 1, 3, 4, 0.5f); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"fill at negative x", [](VGMaskLayer l, VGHandle) { vgFillMaskLayer(l, -1, 0, 2, 2, 0.5f); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"fill empty", [](VGMaskLayer l, VGHandle) { vgFillMaskLayer(l, 0, 0, 0, 2, 0.5f); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"copy unknown", [](VGMaskLayer, VGHandle b) { vgCopyMask(b, 0, 0, 0, 0, 1, 1); },
       VG_BAD_HANDLE_ERROR},
      {"copy empty", [](VGMaskLayer l, VGHandle) { vgCopyMask(l, 0, 0, 0, 0, 1, 0); },
       VG_ILLEGAL_ARGUMENT_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(layer, bogus);
    EXPECT_EQ(vgGetError(), c.error);
  }
  // None of the failed calls touched the mask or the layer.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(Coverage(Mask(), x, y), 1.0) << x << "," << y;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      ASSERT_EQ(Coverage(Layer(layer), x, y), 1.0) << x << "," << y;
}

TEST_F(MaskTest, LayerSizeLimitsAndLifetime) {
  VGMaskLayer wide = vgCreateMaskLayer(16384, 1);
  EXPECT_NE(wide, VG_INVALID_HANDLE);
  VGMaskLayer tall = vgCreateMaskLayer(1, 16384);
  EXPECT_NE(tall, VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyMaskLayer(wide);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyMaskLayer(wide);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgFillMaskLayer(wide, 0, 0, 1, 1, 0.0f);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  // The remaining layer goes with the context.
}

// A layer that cannot be allocated is not made and not listed; nothing is
// recorded as an error, and the next call makes one.
TEST_F(MaskTest, FailedAllocationMakesNoLayer) {
  for (long n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const int listed = context->maskLayerSet->Size();
    wcFailAllocationsAfter(n);
    VGMaskLayer layer = vgCreateMaskLayer(5, 3);
    wcFailAllocationsAfter(-1);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(context->maskLayerSet->Size(), listed + (layer != VG_INVALID_HANDLE ? 1 : 0));
    if (layer != VG_INVALID_HANDLE) {
      EXPECT_EQ(Coverage(Layer(layer), 4, 2), 1.0);
      vgDestroyMaskLayer(layer);
    }
    VGMaskLayer again = vgCreateMaskLayer(5, 3);
    ASSERT_NE(again, VG_INVALID_HANDLE);
    vgDestroyMaskLayer(again);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
}

TEST_F(MaskTest, NoMaskBitsMeansNothingHappens) {
  VGMaskLayer layer = vgCreateMaskLayer(4, 4);
  ASSERT_NE(layer, VG_INVALID_HANDLE);
  Bind(1, 0);
  EXPECT_EQ(vgCreateMaskLayer(4, 4), VG_INVALID_HANDLE);
  vgMask(layer, VG_SET_MASK, 0, 0, 4, 4);
  vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, 0, 0, 4, 4);
  vgCopyMask(layer, 0, 0, 0, 0, 4, 4);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(Mask(), nullptr);
  EXPECT_EQ(Coverage(Layer(layer), 0, 0), 1.0);
  // Without any draw drawable as well; argument errors still come first.
  context->SetDrawDrawable(nullptr);
  EXPECT_EQ(vgCreateMaskLayer(4, 4), VG_INVALID_HANDLE);
  vgMask(layer, VG_SET_MASK, 0, 0, 4, 4);
  vgCopyMask(layer, 0, 0, 0, 0, 4, 4);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgMask(layer, VG_SET_MASK, 0, 0, 0, 4);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(MaskTest, ClearAndFillIgnoreTheHandleAndClipToTheMask) {
  vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, -2, -3, 6, 6);
  vgMask(reinterpret_cast<VGHandle>(this), VG_FILL_MASK, 1, 1, 2, 1);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool cleared = x < 4 && y < 3;
      const bool filled = x >= 1 && x < 3 && y == 1;
      ASSERT_EQ(Coverage(Mask(), x, y), cleared && !filled ? 0.0 : 1.0) << x << "," << y;
    }
  }
}

TEST_F(MaskTest, LayerFillThenIntersectHalvesTheMaskThere) {
  VGMaskLayer layer = vgCreateMaskLayer(kW, kH);
  ASSERT_NE(layer, VG_INVALID_HANDLE);
  vgFillMaskLayer(layer, 2, 3, 4, 2, 0.5f);
  vgMask(layer, VG_INTERSECT_MASK, 0, 0, kW, kH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
      ASSERT_NEAR(Coverage(Mask(), x, y), inside ? 0.5 : 1.0, kTol) << x << "," << y;
    }
  }
}

// The four combining operations with one sample: every pairing of a mask
// value c and a source value m from a small set, per pixel.
TEST_F(MaskTest, CombiningOperationsWithOneSample) {
  const double values[] = {0.0, 0.25, 0.5, 0.75, 1.0};
  const int n = 5;
  struct Op {
    VGMaskOperation op;
    double (*f)(double c, double m);
  };
  const Op ops[] = {
      {VG_SET_MASK, [](double, double m) { return m; }},
      {VG_UNION_MASK, [](double c, double m) { return 1 - (1 - c) * (1 - m); }},
      {VG_INTERSECT_MASK, [](double c, double m) { return c * m; }},
      {VG_SUBTRACT_MASK, [](double c, double m) { return c * (1 - m); }},
  };
  // Image row j holds the source values m, layer... the mask gets c by row.
  std::vector<uint8_t> bytes(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      bytes[j * n + i] = static_cast<uint8_t>(std::lround(values[i] * 255));
  VGHandle image = AlphaImage(n, n, bytes);
  VGMaskLayer source = vgCreateMaskLayer(n, n);
  VGMaskLayer start = vgCreateMaskLayer(n, n);
  ASSERT_NE(source, VG_INVALID_HANDLE);
  ASSERT_NE(start, VG_INVALID_HANDLE);
  for (int i = 0; i < n; ++i) {
    vgFillMaskLayer(source, i, 0, 1, n, static_cast<float>(values[i]));
    vgFillMaskLayer(start, 0, i, n, 1, static_cast<float>(values[i]));
  }
  for (const Op& op : ops) {
    for (int fromLayer = 0; fromLayer < 2; ++fromLayer) {
      SCOPED_TRACE(::testing::Message() << "op " << op.op << (fromLayer ? " layer" : " image"));
      // Mask value c = values[row], placed at (3, 2).
      vgMask(start, VG_SET_MASK, 3, 2, n, n);
      vgMask(fromLayer ? source : image, op.op, 3, 2, n, n);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          EXPECT_NEAR(Coverage(Mask(), 3 + i, 2 + j), op.f(values[j], values[i]), 2 * kTol)
              << i << "," << j;
      EXPECT_EQ(Coverage(Mask(), 2, 2), 1.0);
      EXPECT_EQ(Coverage(Mask(), 3, 1), 1.0);
    }
  }
}

// With several samples the operations work on sample bits; an image value
// counts as covered above one half.
TEST_F(MaskTest, CombiningOperationsOnSampleBits) {
  Bind(4, 8);
  struct Case {
    VGMaskOperation op;
    unsigned int expected;  // for mask bits 0b1100 and source bits 0b1010
  };
  const Case cases[] = {
      {VG_SET_MASK, 0xA}, {VG_UNION_MASK, 0xE}, {VG_INTERSECT_MASK, 0x8}, {VG_SUBTRACT_MASK, 0x4}};
  VGMaskLayer source = vgCreateMaskLayer(2, 1);
  ASSERT_NE(source, VG_INVALID_HANDLE);
  Layer(source)->WriteCoverageBits(0, 0, 0xA);
  Layer(source)->WriteCoverageBits(1, 0, 0xA);
  // Image values just above and just below one half: all bits, then none.
  std::vector<uint8_t> bytes = {128, 127};
  VGHandle image = AlphaImage(2, 1, bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    Mask()->WriteCoverageBits(5, 5, 0xC);
    Mask()->WriteCoverageBits(6, 5, 0xC);
    vgMask(source, c.op, 5, 5, 2, 1);
    EXPECT_EQ(Mask()->ReadCoverageBits(5, 5), c.expected);
    EXPECT_EQ(Mask()->ReadCoverageBits(6, 5), c.expected);
    // The image: m is all bits at pixel 5 and none at pixel 6.
    Mask()->WriteCoverageBits(5, 5, 0xC);
    Mask()->WriteCoverageBits(6, 5, 0xC);
    vgMask(image, c.op, 5, 5, 2, 1);
    const unsigned int all = 0xF, none = 0x0, mask = 0xC;
    unsigned int e5 = 0, e6 = 0;
    switch (c.op) {
      case VG_SET_MASK:
        e5 = all, e6 = none;
        break;
      case VG_UNION_MASK:
        e5 = all, e6 = mask;
        break;
      case VG_INTERSECT_MASK:
        e5 = mask, e6 = none;
        break;
      default:
        e5 = none, e6 = mask;
        break;
    }
    EXPECT_EQ(Mask()->ReadCoverageBits(5, 5), e5);
    EXPECT_EQ(Mask()->ReadCoverageBits(6, 5), e6);
  }
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  // A layer made for this drawable has its 4 samples; one from a one-sample
  // drawable does not fit.
  Bind(1, 8);
  VGMaskLayer single = vgCreateMaskLayer(2, 2);
  Bind(4, 8);
  vgMask(single, VG_SET_MASK, 0, 0, 2, 2);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgCopyMask(single, 0, 0, 0, 0, 2, 2);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(Layer(single)->GetSamples(), 1);
  EXPECT_EQ(Layer(source)->GetSamples(), 4);
}

TEST_F(MaskTest, ImageLargerThanTheSurfaceAtNegativeOrigin) {
  const int w = kW + 6, h = kH + 6;
  std::vector<uint8_t> bytes(w * h);
  // Source pixel (i, j) is 0 on even columns, 255 on odd ones.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      bytes[j * w + i] = (i % 2) ? 255 : 0;
  VGHandle image = AlphaImage(w, h, bytes);
  vgMask(image, VG_SET_MASK, -3, -2, w, h);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(Coverage(Mask(), x, y), ((x + 3) % 2) ? 1.0 : 0.0) << x << "," << y;
}

TEST_F(MaskTest, CopyMaskTakesOnlyTheOverlap) {
  // Mask coverage 0 everywhere except pixel column x = 1 (coverage 1).
  vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, 0, 0, kW, kH);
  vgMask(VG_INVALID_HANDLE, VG_FILL_MASK, 1, 0, 1, kH);
  VGMaskLayer layer = vgCreateMaskLayer(6, 6);
  ASSERT_NE(layer, VG_INVALID_HANDLE);
  vgFillMaskLayer(layer, 0, 0, 6, 6, 0.5f);
  // Source rectangle (-1, 5)-(3, 9) of the mask: only x 0..2, y 5..7 exist,
  // landing at layer x 3..5, y 1..3.
  vgCopyMask(layer, 2, 1, -1, 5, 4, 4);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      double expected = 0.5;
      if (x >= 3 && x <= 5 && y >= 1 && y <= 3)
        expected = (x - 3 == 1) ? 1.0 : 0.0;
      ASSERT_NEAR(Coverage(Layer(layer), x, y), expected, kTol) << x << "," << y;
    }
  }
}

}  // namespace
