// The software stroke's sample-mask buffer covers only the pixels the
// stroke can reach. Its twin is the buffer of the whole surface: the same
// pieces ORed into it and every covered pixel shaded once through the pipe.
// Both are run on seeded random paths, widths, joins, caps, dashes and
// matrices (some sending coordinates past the number range, where the
// reach estimate cannot hold) and must leave the same pixels.
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <cmath>
#include <random>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvdrawpath.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpath.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace {

const int kW = 80, kH = 60;

// A memory drawable of 8-bit RGBA pixels with a fixed random background.
struct Target {
  explicit Target(unsigned seed)
      : d(lvDrawable::WrapImage(
            lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), kW, kH, 0), 0)) {
    d->AddRef();
    std::mt19937 rng(seed);
    std::vector<uint32_t> row(kW);
    for (int y = 0; y < kH; ++y) {
      for (uint32_t& v : row)
        v = rng();
      Image()->WriteBitsRow(0, y, kW, row.data());
    }
  }
  ~Target() {
    if (d->Release() == 0)
      delete d;
  }
  lvImage* Image() const { return d->GetColorBuffer()->GetImage(); }
  std::vector<uint32_t> Words() const {
    std::vector<uint32_t> out(kW * kH);
    for (int y = 0; y < kH; ++y)
      Image()->ReadBitsRow(0, y, kW, &out[y * kW]);
    return out;
  }
  lvDrawable* d;
};

int CountBits(uint32_t word, int samples) {
  int n = 0;
  for (int i = 0; i < samples; ++i)
    n += (word >> i) & 1u;
  return n;
}

// The whole-surface buffer: every piece into one width x height word
// buffer, then each covered pixel of the dirty rectangle shaded once.
void WholeSurfaceStroke(VGContext* ctx, int samples, lvPath* path, lvRasterizer* r,
                        lvPixelPipe* pipe, const lvMatrix3& m) {
  std::vector<uint32_t> words(kW * kH, 0);
  r->Setup(0, 0, kW, kH, VG_NON_ZERO, NULL, words.data());
  path->Stroke(m, r, ctx->dashPattern, ctx->dashPhase, ctx->dashPhaseReset != 0, ctx->lineWidth,
               ctx->capStyle, ctx->joinStyle, lvMaxNumber(ctx->miterLimit, lvNumber::One));
  int x0, y0, x1, y1;
  r->GetDirtyRect(x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (words[y * kW + x] != 0)
        pipe->ProcessPixel(
            x, y,
            lvNumber::FromInt(CountBits(words[y * kW + x], samples)) / lvNumber::FromInt(samples),
            words[y * kW + x]);
}

class StrokeWindowTest : public lvtest::SoftwareContextTest {
 protected:
  void SetUp() override {
    lvtest::SoftwareContextTest::SetUp();
    paint.type = VG_PAINT_TYPE_COLOR;
    paint.drawColor =
        lvColor(lvNumber::FromRaw(0x6000), lvNumber::FromRaw(0x2000), lvNumber::FromRaw(0x9000),
                lvNumber::FromRaw(0xC000), LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED);
  }
  void LoadPipe(lvPixelPipe& pipe, lvDrawable* d) {
    pipe.SetDrawable(d);
    pipe.SetMasking(false);
    pipe.SetPaint(&paint);
    pipe.SetBlendMode(VG_BLEND_SRC_OVER);
  }
  // The stroke through the windowed buffer and through the whole-surface
  // one, on the same background; false with a message when they differ.
  ::testing::AssertionResult SameAsWholeSurface(lvPath* path, const lvMatrix3& m, int quality,
                                                unsigned seed, bool expectUntouched = false) {
    Target windowed(seed), whole(seed);
    lvPixelPipe windowedPipe, wholePipe;
    LoadPipe(windowedPipe, windowed.d);
    LoadPipe(wholePipe, whole.d);
    lvRasterizer a, b;
    const int samples = a.SetupSamples(quality, 1);
    b.SetupSamples(quality, 1);
    lvDrawStrokeSoftware(context, kW, kH, samples, path, &a, &windowedPipe, m);
    WholeSurfaceStroke(context, samples, path, &b, &wholePipe, m);
    if (expectUntouched && whole.Words() != Target(seed).Words())
      return ::testing::AssertionFailure() << "the stroke drew on the surface";
    if (windowed.Words() != whole.Words())
      return ::testing::AssertionFailure() << "the pixels differ";
    return ::testing::AssertionSuccess();
  }

  lvPaint paint;
};

lvPath* RandomPath(std::mt19937& rng, float spread) {
  lvPath* path = new lvPath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, lvNumber::One,
                            lvNumber::Zero, 0, 0, VG_PATH_CAPABILITY_ALL);
  path->AddRef();
  std::vector<unsigned char> segments;
  std::vector<float> coords;
  std::uniform_real_distribution<float> u(-0.1f * spread, spread);
  const int n = 1 + static_cast<int>(rng() % 7);
  for (int i = 0; i < n; ++i) {
    const int kind = i == 0 ? 0 : static_cast<int>(rng() % 4);
    if (kind == 0 || kind == 1) {
      segments.push_back(kind == 0 ? VG_MOVE_TO_ABS : VG_LINE_TO_ABS);
      coords.insert(coords.end(), {u(rng), u(rng)});
    } else if (kind == 2) {
      segments.push_back(VG_CUBIC_TO_ABS);
      for (int k = 0; k < 6; ++k)
        coords.push_back(u(rng));
    } else {
      segments.push_back(rng() % 2 ? static_cast<unsigned char>(VG_CLOSE_PATH)
                                   : static_cast<unsigned char>(VG_SCCWARC_TO_ABS));
      if (segments.back() == VG_SCCWARC_TO_ABS)
        coords.insert(coords.end(),
                      {5.0f + u(rng) * 0.2f, 3.0f + u(rng) * 0.1f, 30.0f, u(rng), u(rng)});
    }
  }
  path->AppendData(segments.data(), static_cast<int>(segments.size()), coords.data());
  return path;
}

TEST_F(StrokeWindowTest, WindowedBufferMatchesTheWholeSurface) {
  std::mt19937 rng(41);
  const int qualities[] = {VG_RENDERING_QUALITY_NONANTIALIASED, VG_RENDERING_QUALITY_FASTER,
                           VG_RENDERING_QUALITY_BETTER};
  for (int shape = 0; shape < 90; ++shape) {
    // Matrices: identity, rotations with scale and shear, and (every
    // tenth shape) a scale that carries points past the number range.
    lvMatrix3 m;
    const float angle = static_cast<float>(rng() % 628) / 100.0f;
    const float scale = shape % 10 == 9 ? 9000.0f : 0.3f + static_cast<float>(rng() % 30) / 10.0f;
    if (shape % 3 != 0)
      m = lvMatrix3(lvNumber::FromFloat(scale * std::cos(angle)),
                    lvNumber::FromFloat(-scale * std::sin(angle) + 0.2f),
                    lvNumber::FromFloat(static_cast<float>(rng() % 40)),
                    lvNumber::FromFloat(scale * std::sin(angle)),
                    lvNumber::FromFloat(scale * std::cos(angle)),
                    lvNumber::FromFloat(static_cast<float>(rng() % 30)), lvNumber::Zero,
                    lvNumber::Zero, lvNumber::One);
    lvPath* path = RandomPath(rng, shape % 3 == 0 ? 80.0f : 30.0f);
    context->lineWidth = lvNumber::FromFloat(0.25f + static_cast<float>(rng() % 120) / 10.0f);
    context->joinStyle = VG_JOIN_MITER + static_cast<int>(rng() % 3);
    context->capStyle = VG_CAP_BUTT + static_cast<int>(rng() % 3);
    context->miterLimit = lvNumber::FromFloat(1.0f + static_cast<float>(rng() % 100) / 10.0f);
    context->dashPattern.Clear();
    if (rng() % 3 == 0) {
      context->dashPattern.Append(lvNumber::FromInt(1 + static_cast<int>(rng() % 9)));
      context->dashPattern.Append(lvNumber::FromInt(static_cast<int>(rng() % 5)));
    }
    const int quality = qualities[shape % 3];

    ASSERT_TRUE(SameAsWholeSurface(path, m, quality, static_cast<unsigned>(shape)))
        << "shape " << shape;
    if (path->Release() == 0)
      delete path;
  }
}

TEST_F(StrokeWindowTest, PointsPastTheNumberRangeStillMatch) {
  // Under these scales the user points land beyond 65536 pixels, past the
  // number range: the pieces are carried there in 64 bits and clamped, so
  // that they do not wrap round onto the surface. Both buffers leave the
  // surface as it was.
  struct Case {
    float scale, x0, y0, x1, y1, width;
  };
  const Case cases[] = {
      {4096.0f, 16.0025f, 0.004f, 16.012f, 0.011f, 0.002f},
      {8192.0f, 8.0012f, 0.001f, 8.0061f, 0.0052f, 0.0011f},
      {4096.0f, 0.003f, 16.001f, 0.015f, 16.009f, 0.0015f},
  };
  for (const Case& c : cases) {
    lvPath* path = new lvPath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, lvNumber::One,
                              lvNumber::Zero, 0, 0, VG_PATH_CAPABILITY_ALL);
    path->AddRef();
    const unsigned char segments[] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS};
    const float coords[] = {c.x0, c.y0, c.x1, c.y1};
    path->AppendData(segments, 2, coords);
    context->lineWidth = lvNumber::FromFloat(c.width);
    context->capStyle = VG_CAP_SQUARE;
    context->dashPattern.Clear();
    const lvMatrix3 m(lvNumber::FromFloat(c.scale), lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                      lvNumber::FromFloat(c.scale), lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                      lvNumber::One);
    EXPECT_TRUE(SameAsWholeSurface(path, m, VG_RENDERING_QUALITY_FASTER, 7, true))
        << "scale " << c.scale;
    if (path->Release() == 0)
      delete path;
  }
}

}  // namespace
