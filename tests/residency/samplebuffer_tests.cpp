// Sample buffers and drawables: scissored clears (in memory and through GL's
// stencil), copies in, mask operations, the mask made on first use, and
// failed allocations.
#include <climits>
#include <vector>

#include "lvdrawable.h"
#include "lvsamplebuffer.h"
#include "residencytest.h"

using namespace residencytest;

namespace {

// In 16.16 fixed point this red reads back as exactly 0x10000, and in a 5-6-5 surface it packs to
// (31, 0, 0), so the memory and GL tests can both compare without a tolerance.
const lvColor kRed(lvNumber::One, lvNumber::Zero, lvNumber::Zero, lvNumber::One,
                   LV_COLOR_NONLINEAR);
const lvColor kBlue(lvNumber::Zero, lvNumber::Zero, lvNumber::One, lvNumber::One,
                    LV_COLOR_NONLINEAR);

// Lets a test spell a rectangle list in braces where the library wants its own array type.
lvArray2<lvRect> Rects(std::initializer_list<lvRect> list) {
  lvArray2<lvRect> rects;
  for (const lvRect& r : list)
    rects.Append(r);
  return rects;
}

// Reference, written apart from the sweep: inside the region and inside at
// least one rectangle that is at least a pixel wide and high (far sides
// exclusive, sums formed wide).
bool Covered(int x, int y, const lvRect& region, const lvArray2<lvRect>& rects) {
  // Half-open range test. The sum is formed in long long because 5 + INT_MAX, from the saturating
  // case, does not fit an int.
  auto in = [](int v, int start, int size) {
    return v >= start && static_cast<long long>(v) < static_cast<long long>(start) + size;
  };
  // The region may start at a negative coordinate: {-5, 0, 12, 10} still covers columns 0 to 6.
  if (!in(x, region.x, region.width) || !in(y, region.y, region.height))
    return false;
  for (int i = 0; i < rects.Size(); ++i) {
    const lvRect& r = rects[i];
    if (r.width >= 1 && r.height >= 1 && in(x, r.x, r.width) && in(y, r.y, r.height))
      return true;
  }
  return false;
}

// One clear or copy to try. No expected pixels are stored, because each test asks Covered() for
// them.
struct ScissorCase {
  const char* what;
  lvRect region;
  std::vector<lvRect> rects;
};

// Size of the buffers and of the GL surface in the scissor tests. The case list relies on it: {9,
// 7, 10, 10} must run past both far edges, leaving columns 9 to 11 and rows 7 to 9.
const int kW = 12;
const int kH = 10;

// Shared by the memory clear, the copies and the GL clear, so a new case reaches all three. Worked
// example, partial region {2, 1, 5, 6}: it spans columns 2 to 6 and rows 1 to 6; the first
// rectangle gives rows 1 to 3 of that, the second only column 6 in rows 3 to 6. They share pixel
// (6, 3), so 15 + 4 - 1 = 18 pixels change.
std::vector<ScissorCase> ScissorCases() {
  return {
      {"two overlapping rectangles", {0, 0, kW, kH}, {{1, 1, 4, 3}, {3, 2, 5, 5}}},
      {"one inside another", {0, 0, kW, kH}, {{2, 2, 6, 6}, {3, 3, 2, 2}}},
      {"touching sides", {0, 0, kW, kH}, {{0, 0, 3, 3}, {3, 0, 3, 3}}},
      {"empty list", {0, 0, kW, kH}, {}},
      {"only empty rectangles", {0, 0, kW, kH}, {{2, 2, 0, 5}, {1, 1, 4, -1}, {3, 3, -2, 2}}},
      {"partial region", {2, 1, 5, 6}, {{0, 0, 8, 4}, {6, 3, 6, 6}}},
      {"region off the left", {-5, 0, kW, kH}, {{0, 0, kW, kH}}},
      {"rectangles past the edges", {0, 0, kW, kH}, {{-3, -3, 5, 5}, {9, 7, 10, 10}}},
      {"saturating sizes", {0, 0, kW, kH}, {{5, 4, INT_MAX, INT_MAX}}},
  };
}

// Same conversion as Rects() for the lists stored in the cases; an empty vector gives an empty
// array, which must clear nothing.
lvArray2<lvRect> RectsOf(const std::vector<lvRect>& v) {
  lvArray2<lvRect> rects;
  for (const lvRect& r : v)
    rects.Append(r);
  return rects;
}

// ---------------------------------------------------------------------------
// Memory route.

TEST(SampleBufferScissor, MemoryClearWritesTheUnionOfTheRectangles) {
  for (const ScissorCase& c : ScissorCases()) {
    SCOPED_TRACE(c.what);
    // With three samples the clear has to reach every sample of a covered pixel and none of its
    // neighbour's, which one sample per pixel cannot show.
    for (int samples : {1, 3}) {
      Held<lvSampleBuffer> buffer(
          lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), kW, kH, samples));
      ASSERT_NE(buffer.get(), nullptr);
      // Start from blue rather than from fresh storage, so an untouched pixel is told apart both
      // from a cleared one and from one overwritten with zeros.
      ASSERT_TRUE(buffer->ClearScissoredSoftware(kBlue, 0, 0, kW, kH, Rects({{0, 0, kW, kH}})));
      const lvArray2<lvRect> rects = RectsOf(c.rects);
      // Created after the blue fill, so it watches only the clear under test.
      CheckWatcher watch;
      ASSERT_TRUE(buffer->ClearScissoredSoftware(kRed, c.region.x, c.region.y, c.region.width,
                                                 c.region.height, rects));
      EXPECT_FALSE(watch.Failed());
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          for (int s = 0; s < samples; ++s) {
            lvColor px;
            buffer->ReadSample(x, y, s, px);
            const bool red = Covered(x, y, c.region, rects);
            // Red and blue are checked together: a covered pixel must have lost its blue as well
            // as gained red.
            EXPECT_EQ(px.r.Raw(), red ? 0x10000 : 0) << x << "," << y << " sample " << s;
            EXPECT_EQ(px.b.Raw(), red ? 0 : 0x10000) << x << "," << y << " sample " << s;
          }
    }
  }
}

// Copies through the same rectangles write exactly the covered pixels.
TEST(SampleBufferScissor, SetAndCopyWriteOnlyTheCoveredPixels) {
  // Both sources are red all over, so the test shows where pixels land, not which source pixel
  // each one came from.
  Held<lvImage> source(lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), kW, kH, 7));
  source->ClearSoftware(kRed, 0, 0, kW, kH);
  Held<lvSampleBuffer> red(
      lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), kW, kH, 1));
  red->ClearScissoredSoftware(kRed, 0, 0, kW, kH, Rects({{0, 0, kW, kH}}));
  for (const ScissorCase& c : ScissorCases()) {
    SCOPED_TRACE(c.what);
    const lvArray2<lvRect> rects = RectsOf(c.rects);
    // New targets for each case; the checks below count on pixels that were not copied still
    // reading zero red.
    Held<lvSampleBuffer> set(
        lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), kW, kH, 1));
    Held<lvSampleBuffer> copy(
        lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), kW, kH, 1));
    // The copies start at the region's corner in both source and target.
    const lvRect& g = c.region;
    // For the region off the left, source and target both start at x = -5, so the clipping has to
    // hold on both sides of the copy.
    ASSERT_TRUE(
        set->SetPixelsScissored(source.get(), g.x, g.y, g.x, g.y, g.width, g.height, rects));
    ASSERT_TRUE(copy->CopyPixelsScissored(red.get(), g.x, g.y, g.x, g.y, g.width, g.height, rects));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        lvColor a, b;
        set->ReadSample(x, y, 0, a);
        copy->ReadSample(x, y, 0, b);
        const bool covered = Covered(x, y, g, rects);
        EXPECT_EQ(a.r.Raw(), covered ? 0x10000 : 0) << x << "," << y;
        EXPECT_EQ(b.r.Raw(), covered ? 0x10000 : 0) << x << "," << y;
      }
  }
}

// [A, B, C, D] copied one pixel to the right within one buffer gives
// [A, A, B, C], in both directions and vertically.
TEST(SampleBufferCopy, OverlappingCopyWithinOneBufferShifts) {
  const lvPixelFormat fmt = lvPixelFormat::FromImageFormat(VG_A_8);
  // 8-bit levels, far enough apart that a value landing in the wrong cell cannot pass within the
  // tolerance used below.
  const int values[4] = {10, 80, 150, 220};
  // sx and dx are the source and target offsets along the strip, which runs along x or, when
  // vertical is set, along y.
  struct Case {
    const char* what;
    bool vertical;
    int sx, dx;
    int expected[4];
  };
  // Going right, cells 0 to 2 move to 1 to 3 and cell 0 keeps its 10. A plain ascending copy would
  // read cells it had already overwritten and give 10, 10, 10, 10. Going left, cell 3 is the one
  // that keeps its value, 220.
  const Case cases[] = {
      {"right", false, 0, 1, {10, 10, 80, 150}},
      {"left", false, 1, 0, {80, 150, 220, 220}},
      {"up", true, 0, 1, {10, 10, 80, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = c.vertical ? 1 : 4, h = c.vertical ? 4 : 1;
    Held<lvSampleBuffer> buffer(lvSampleBuffer::Create(fmt, w, h, 1));
    // The division truncates, so 1 is added to keep the value from falling just below its level:
    // 10 * 65536 / 255 gives 2570, and 2571 lies just above 10/255.
    for (int i = 0; i < 4; ++i)
      buffer->WriteCoverage(c.vertical ? 0 : i, c.vertical ? i : 0,
                            lvNumber::FromRaw(values[i] * 65536 / 255 + 1));
    // Three of the four cells are copied, so source and target overlap in two cells and both stay
    // inside the strip.
    if (c.vertical)
      ASSERT_TRUE(buffer->CopyPixels(buffer.get(), 0, c.sx, 0, c.dx, 1, 3));
    else
      ASSERT_TRUE(buffer->CopyPixels(buffer.get(), c.sx, 0, c.dx, 0, 3, 1));
    for (int i = 0; i < 4; ++i) {
      const lvNumber v = buffer->ReadCoverage(c.vertical ? 0 : i, c.vertical ? i : 0);
      // Half a level of tolerance: the stored value must still be the same 8-bit level.
      EXPECT_NEAR(v.Raw() / 65536.0, c.expected[i] / 255.0, 0.5 / 255) << i;
    }
  }
}

// ---------------------------------------------------------------------------
// Mask operations.

struct MaskCase {
  int operation;
  double expected;  // coverage 0.5 combined into a mask holding 0.5
};

// 8-bit coverage holds 0.5 as 128/255 (0.502): the expectations allow one level.
TEST(SampleBufferMask, CombiningHalfCoverageIntoAHalfMask) {
  // With mask and source both 0.5, union is 1 - 0.5 * 0.5 = 0.75, intersection 0.5 * 0.5 = 0.25
  // and subtraction 0.5 * (1 - 0.5) = 0.25. Clear and fill do not depend on the source.
  const MaskCase cases[] = {{VG_SET_MASK, 0.5},        {VG_UNION_MASK, 0.75},
                            {VG_INTERSECT_MASK, 0.25}, {VG_SUBTRACT_MASK, 0.25},
                            {VG_CLEAR_MASK, 0.0},      {VG_FILL_MASK, 1.0}};
  const lvPixelFormat a8 = lvPixelFormat::FromImageFormat(VG_A_8);
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.operation);
    Held<lvImage> source(lvImage::Create(a8, 2, 2, 7));
    // Only the source's corner pixel is written. It has to meet mask pixel (1, 1), so the source
    // is read relative to the region's corner and not at the mask's own coordinates.
    source->WriteMaskValue(0, 0, lvNumber::Half);
    Held<lvSampleBuffer> layer(lvSampleBuffer::Create(a8, 2, 2, 1));
    layer->WriteCoverage(0, 0, lvNumber::Half);
    // An image and a one-sample layer holding the same coverage must give the same mask.
    for (bool fromLayer : {false, true}) {
      // The mask is larger than the one-pixel region, which leaves a border where stray writes
      // show up.
      Held<lvSampleBuffer> mask(lvSampleBuffer::Create(a8, 3, 3, 1));
      mask->WriteCoverage(1, 1, lvNumber::Half);
      CheckWatcher watch;
      if (fromLayer)
        mask->MaskFromLayer(layer.get(), c.operation, 1, 1, 1, 1);
      else
        mask->MaskFromImage(source.get(), c.operation, 1, 1, 1, 1);
      EXPECT_FALSE(watch.Failed());
      // For example, union starts from 128/255 twice and gives about 0.752, stored near level 192
      // (0.753), within the 1.5 levels allowed around 0.75.
      EXPECT_NEAR(mask->ReadCoverage(1, 1).Raw() / 65536.0, c.expected, 1.5 / 255)
          << (fromLayer ? "layer" : "image");
      // Outside the region nothing changes.
      EXPECT_EQ(mask->ReadCoverage(0, 0).Raw(), 0);
      EXPECT_EQ(mask->ReadCoverage(2, 2).Raw(), 0);
    }
  }
}

// With several samples a mask value is one bit per sample.
TEST(SampleBufferMask, MultisampleBits) {
  const lvPixelFormat a8 = lvPixelFormat::FromImageFormat(VG_A_8);
  Held<lvSampleBuffer> mask(lvSampleBuffer::Create(a8, 2, 1, 4));
  // Filling needs no source, so a null image is accepted here. Four samples give the full pattern
  // 0xF.
  mask->MaskFromImage(nullptr, VG_FILL_MASK, 0, 0, 2, 1);
  EXPECT_EQ(mask->ReadCoverageBits(0, 0), 0xFu);
  EXPECT_EQ(mask->ReadCoverageBits(1, 0), 0xFu);

  // An image value strictly above one half sets every bit; 127/255 sets none.
  Held<lvImage> source(lvImage::Create(a8, 2, 1, 7));
  // 127 * 65536 / 255 is 32639, just under one half (32768); the next level, written below, is
  // 32897 and just over it.
  source->WriteMaskValue(0, 0, lvNumber::FromRaw(127 * 65536 / 255));
  source->WriteMaskValue(1, 0, lvNumber::FromRaw(128 * 65536 / 255 + 1));
  mask->MaskFromImage(source.get(), VG_SET_MASK, 0, 0, 2, 1);
  EXPECT_EQ(mask->ReadCoverageBits(0, 0), 0u);
  EXPECT_EQ(mask->ReadCoverageBits(1, 0), 0xFu);

  struct BitCase {
    int operation;
    unsigned expected;
  };
  // In bits, the mask holds 0011 and the layer 0101. Union gives 0111, intersection 0001, and
  // subtraction keeps the mask bits the layer lacks, 0010.
  const unsigned current = 0x3, layerBits = 0x5;
  const BitCase cases[] = {
      {VG_SET_MASK, 0x5}, {VG_UNION_MASK, 0x7}, {VG_INTERSECT_MASK, 0x1}, {VG_SUBTRACT_MASK, 0x2}};
  Held<lvSampleBuffer> layer(lvSampleBuffer::Create(a8, 1, 1, 4));
  layer->WriteCoverageBits(0, 0, layerBits);
  for (const BitCase& c : cases) {
    // Each operation overwrites the mask, so the starting bits are put back for every case.
    mask->WriteCoverageBits(0, 0, current);
    mask->MaskFromLayer(layer.get(), c.operation, 0, 0, 1, 1);
    EXPECT_EQ(mask->ReadCoverageBits(0, 0), c.expected) << c.operation;
  }
}

// A layer with another sample count is refused and changes nothing.
TEST(SampleBufferMask, LayerOfAnotherSampleCountChangesNothing) {
  const lvPixelFormat a8 = lvPixelFormat::FromImageFormat(VG_A_8);
  Held<lvSampleBuffer> mask(lvSampleBuffer::Create(a8, 2, 2, 1));
  Held<lvSampleBuffer> layer(lvSampleBuffer::Create(a8, 2, 2, 4));
  // The layer is filled so that even a partly applied operation would leave a non-zero value in
  // the mask.
  layer->MaskFromImage(nullptr, VG_FILL_MASK, 0, 0, 2, 2);
  CheckWatcher watch;
  mask->MaskFromLayer(layer.get(), VG_SET_MASK, 0, 0, 2, 2);
  // The refusal is not silent: it has to trip a consistency check.
  EXPECT_TRUE(watch.Failed());
  EXPECT_EQ(mask->ReadCoverage(1, 1).Raw(), 0);
}

TEST(SampleBuffer, ResolvedColourIsTheMeanOfTheSamples) {
  Held<lvSampleBuffer> buffer(
      lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(VG_lRGBA_8888_PRE), 1, 1, 4));
  // Premultiplied colours can be averaged channel by channel: three whites and one clear give (1 +
  // 1 + 1 + 0) / 4 = 0.75 for red as well as alpha.
  const lvColor white(lvNumber::One, lvNumber::One, lvNumber::One, lvNumber::One,
                      LV_COLOR_PREMULTIPLIED);
  const lvColor clear(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                      LV_COLOR_PREMULTIPLIED);
  buffer->WriteSample(0, 0, 0, white);
  buffer->WriteSample(0, 0, 1, white);
  buffer->WriteSample(0, 0, 2, white);
  buffer->WriteSample(0, 0, 3, clear);
  lvColor mean;
  buffer->ReadResolved(0, 0, mean);
  EXPECT_EQ(mean.GetFlags(), LV_COLOR_PREMULTIPLIED);
  // The tolerance is four raw 16.16 steps, room for rounding but far less than one 8-bit level.
  EXPECT_NEAR(mean.a.Raw() / 65536.0, 0.75, 1.0 / 65536 * 4);
  EXPECT_NEAR(mean.r.Raw() / 65536.0, 0.75, 1.0 / 65536 * 4);
}

// ---------------------------------------------------------------------------
// Drawables.

struct MaskBitsCase {
  int maskBits;
  int format;  // expected mask format, -1 for none
};

TEST(Drawable, MaskBufferMadeOnFirstUse) {
  const MaskBitsCase cases[] = {{0, -1}, {1, VG_A_1}, {4, VG_A_4}, {8, VG_A_8}};
  for (const MaskBitsCase& c : cases) {
    SCOPED_TRACE(c.maskBits);
    // Five pixels a row do not fill whole bytes at 1 bit (5 bits) or 4 bits (20 bits), so the
    // packed formats are also checked at a row's ragged end.
    Held<lvImage> image(lvImage::CreateSurfaceImage(SurfaceFormat(), 5, 3, 0, true));
    Held<lvDrawable> drawable(lvDrawable::WrapImage(image.get(), c.maskBits));
    ASSERT_NE(drawable.get(), nullptr);
    EXPECT_EQ(drawable->GetWidth(), 5);
    EXPECT_EQ(drawable->GetHeight(), 3);
    EXPECT_EQ(drawable->GetSamples(), 1);
    EXPECT_EQ(drawable->GetColorBuffer()->GetImage(), image.get());
    lvSampleBuffer* mask = drawable->GetMaskBuffer();
    // Without mask bits there is no mask, and asking a second time must not make one.
    if (c.format < 0) {
      EXPECT_EQ(mask, nullptr);
      EXPECT_EQ(drawable->GetMaskBuffer(), nullptr);
      continue;
    }
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetFormat().format, c.format);
    // The second call returns the buffer made by the first, so mask contents survive between
    // calls.
    EXPECT_EQ(drawable->GetMaskBuffer(), mask);
    // A new mask starts at full coverage; starting at zero would mask out all drawing until
    // someone filled it.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(mask->ReadCoverage(x, y).Raw(), 0x10000) << x << "," << y;
  }
}

TEST(Drawable, ReferencesKeepBuffersAlive) {
  Held<lvImage> image(lvImage::CreateSurfaceImage(SurfaceFormat(), 4, 4, 0, true));
  lvDrawable* drawable = lvDrawable::WrapImage(image.get(), 8);
  ASSERT_NE(drawable, nullptr);
  // A new drawable starts with a count of zero, so whoever keeps it must add a reference.
  EXPECT_EQ(drawable->GetRefCount(), 0);
  EXPECT_EQ(image->GetRefCount(), 2);  // ours and the colour buffer's
  EXPECT_EQ(drawable->GetColorBuffer()->GetRefCount(), 1);
  drawable->AddRef();
  drawable->AddRef();
  EXPECT_EQ(drawable->Release(), 1);
  // Release only returns the remaining count. Reaching zero does not destroy the object, hence the
  // explicit delete that follows.
  EXPECT_EQ(drawable->Release(), 0);
  delete drawable;
  // Deleting the drawable also lets go of its colour buffer, which gives back the buffer's
  // reference to the image.
  EXPECT_EQ(image->GetRefCount(), 1);
}

// A drawable made by size has a colour image without storage until its
// creator provides it.
TEST(Drawable, CreatedBySizeHasNoColourStorageYet) {
  Held<lvDrawable> drawable(
      lvDrawable::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 6, 2, 2, 0));
  ASSERT_NE(drawable.get(), nullptr);
  EXPECT_EQ(drawable->GetSamples(), 2);
  lvImage* image = drawable->GetColorBuffer()->GetImage();
  EXPECT_FALSE(image->HasStorage());
  EXPECT_EQ(image->GetWidth(), 12);  // samples side by side
  ASSERT_TRUE(image->SetStorageState(LV_IMAGE_IN_MEMORY));
  EXPECT_TRUE(image->HasStorage());
}

// Every allocation that fails makes the creating call fail cleanly: nothing is
// returned half made, nothing leaks and a later call works.
TEST(Drawable, FailedAllocationsFailTheCreatingCall) {
  const lvPixelFormat fmt = lvPixelFormat::FromImageFormat(VG_sRGBA_8888);
  // Each round moves the point of failure further along, so it falls inside different calls and at
  // different steps within them.
  for (long n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    // Made before failures are switched on, so the image itself always exists and its count can be
    // checked afterwards.
    Held<lvImage> image(lvImage::CreateSurfaceImage(SurfaceFormat(), 4, 4, 0, true));
    wcFailAllocationsAfter(n);
    lvDrawable* wrapped = lvDrawable::WrapImage(image.get(), 8);
    lvDrawable* sized = lvDrawable::Create(fmt, 4, 4, 1, 4);
    lvSampleBuffer* buffer = lvSampleBuffer::Create(fmt, 4, 4, 2);
    // Requested while failures are still on, so the drawable may exist while its mask does not.
    lvSampleBuffer* mask = wrapped ? wrapped->GetMaskBuffer() : nullptr;
    // Switched off before the checks, since the second mask request below must be able to succeed.
    wcFailAllocationsAfter(-1);
    // A failed wrap must give back any reference it took, leaving only the one held here.
    EXPECT_EQ(image->GetRefCount(), wrapped ? 2 : 1);
    if (wrapped) {
      Held<lvDrawable> hold(wrapped);
      // A mask that could not be made is made by the next call.
      lvSampleBuffer* again = wrapped->GetMaskBuffer();
      ASSERT_NE(again, nullptr);
      if (mask) {
        EXPECT_EQ(again, mask);
      }
      EXPECT_EQ(again->ReadCoverage(3, 3).Raw(), 0x10000);
    }
    if (sized) {
      Held<lvDrawable> hold(sized);
      EXPECT_EQ(sized->GetWidth(), 4);
    }
    if (buffer) {
      Held<lvSampleBuffer> hold(buffer);
      // Two samples make 0x3 the full pattern, and the last pixel shows that the storage reaches
      // the far corner.
      buffer->WriteCoverageBits(3, 3, 0x3);
      EXPECT_EQ(buffer->ReadCoverageBits(3, 3), 0x3u);
    }
  }
}

TEST(SampleBuffer, SizesOutOfRangeAreRefused) {
  const lvPixelFormat fmt = lvPixelFormat::FromImageFormat(VG_A_8);
  CheckWatcher watch;
  EXPECT_EQ(lvSampleBuffer::Create(fmt, 0, 4, 1), nullptr);
  EXPECT_EQ(lvSampleBuffer::Create(fmt, 4, 4, 9), nullptr);
  // The width alone fits an int, but samples lie side by side and four times INT_MAX / 2 does not.
  EXPECT_EQ(lvSampleBuffer::Create(fmt, INT_MAX / 2, 1, 4), nullptr);
  EXPECT_EQ(lvSampleBuffer::WrapImage(nullptr), nullptr);
  EXPECT_EQ(lvDrawable::WrapImage(nullptr, 8), nullptr);
}

// A copy whose working memory cannot be had writes nothing.
TEST(SampleBufferCopy, FailedTemporaryWritesNothing) {
  const lvPixelFormat fmt = lvPixelFormat::FromImageFormat(VG_A_8);
  Held<lvSampleBuffer> src(lvSampleBuffer::Create(fmt, 8, 8, 1));
  // A full source means that any pixel copied by mistake would show up as non-zero in the target.
  src->MaskFromImage(nullptr, VG_FILL_MASK, 0, 0, 8, 8);
  Held<lvSampleBuffer> dst(lvSampleBuffer::Create(fmt, 8, 8, 1));
  // Zero makes the very first allocation fail, which here is the copy's working memory, as both
  // buffers already exist.
  wcFailAllocationsAfter(0);
  const bool copied = dst->CopyPixels(src.get(), 0, 0, 0, 0, 8, 8);
  wcFailAllocationsAfter(-1);
  EXPECT_FALSE(copied);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(dst->ReadCoverage(x, y).Raw(), 0);
}

// ---------------------------------------------------------------------------
// GL route: the same clears through GL give the same pixels as in memory.

class SampleBufferGL : public GLSurfaceTest {
 protected:
  // The surface must exist before the image that stands for it. The image gets no storage and is
  // declared current in GL, so the pixels under test are those of the surface itself.
  void SetUp() override {
    GLSurfaceTest::SetUp();
    MakeSurface(kW, kH);
    image.Reset(lvImage::CreateSurfaceImage(SurfaceFormat(), kW, kH, 0, false));
    ASSERT_TRUE(image->SetStorageState(LV_IMAGE_IN_GL));
    buffer.Reset(lvSampleBuffer::WrapImage(image.get()));
    ASSERT_NE(buffer.get(), nullptr);
    const GLubyte blue[4] = {0, 0, 255, 255};
    PaintSurface(blue, blue, 0, 0, 1, 1);
    vg->useGL = true;
  }
  // Released in reverse order of creation, the buffer before the image it wraps, and both before
  // the base fixture is torn down.
  void TearDown() override {
    buffer.Reset(nullptr);
    image.Reset(nullptr);
    GLSurfaceTest::TearDown();
  }
  // The surface against the reference: red where covered, blue elsewhere.
  void ExpectSurface(const lvRect& region, const lvArray2<lvRect>& rects) {
    // Full red and full blue are exact in 5-6-5, so pixels are compared for equality. Rows run the
    // same way in the read-back and in Covered(), without a flip.
    const std::vector<uint16_t> px = ReadSurface();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        EXPECT_EQ(px[y * kW + x],
                  Covered(x, y, region, rects) ? Pack565(31, 0, 0) : Pack565(0, 0, 31))
            << x << "," << y;
  }

  Held<lvImage> image;
  Held<lvSampleBuffer> buffer;
};

TEST_F(SampleBufferGL, ScissoredClearThroughTheStencilMatchesTheMemorySweep) {
  vg->scissoring = 1;
  for (const ScissorCase& c : ScissorCases()) {
    SCOPED_TRACE(c.what);
    const GLubyte blue[4] = {0, 0, 255, 255};
    // Painted blue again for each case, because the previous one left red behind. Both colours are
    // the same, so the 1 x 1 rectangle does not matter.
    PaintSurface(blue, blue, 0, 0, 1, 1);
    const lvArray2<lvRect> rects = RectsOf(c.rects);
    // The context's own list is kept equal to the rectangles passed to the call, so the two cannot
    // disagree.
    vg->scissorRects = rects;
    ASSERT_TRUE(buffer->ClearScissored(kRed, c.region.x, c.region.y, c.region.width,
                                       c.region.height, rects));
    ExpectSurface(c.region, rects);
  }
  // The stencil is only a tool of the clear; left enabled, it would restrict later drawing.
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// Unscissored: the whole buffer goes through glClear, anything less (one row
// short, or shifted off one side) draws a quad over exactly its pixels.
TEST_F(SampleBufferGL, UnscissoredClearRoutes) {
  struct Case {
    const char* what;
    lvRect region;
    bool glClearOnly;
  };
  // "Shifted left" has the full size but covers only columns 0 to 6, so comparing sizes alone
  // would pick the wrong route. "Huge" starts at (4, 2), where adding INT_MAX overflows an int,
  // and must still fill columns 4 to 11 and rows 2 to 9.
  const Case cases[] = {{"whole", {0, 0, kW, kH}, true},
                        {"beyond every side", {-3, -3, kW + 9, kH + 9}, true},
                        {"one row short", {0, 0, kW, kH - 1}, false},
                        {"shifted left", {-5, 0, kW, kH}, false},
                        {"inside", {2, 3, 4, 5}, false},
                        {"huge", {4, 2, INT_MAX, INT_MAX}, false}};
  // One rectangle over the whole surface leaves the region as the only limit in Covered().
  const lvArray2<lvRect> whole = Rects({{0, 0, kW, kH}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GLubyte blue[4] = {0, 0, 255, 255};
    PaintSurface(blue, blue, 0, 0, 1, 1);
    // Logging starts after PaintSurface, whose own two glClear calls would otherwise spoil the
    // count.
    rcCallLogEnable(1);
    rcCallLogClear();
    ASSERT_TRUE(buffer->Clear(kRed, c.region.x, c.region.y, c.region.width, c.region.height));
    // True only for exactly one glClear and no draw; the other cases must not match that pattern,
    // and their pixels are checked below.
    EXPECT_EQ(LogCount("glClear") == 1 && LogCount("glDrawArrays") == 0, c.glClearOnly);
    rcCallLogEnable(0);
    ExpectSurface(c.region, whole);
  }
}

}  // namespace
