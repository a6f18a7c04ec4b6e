// Shared pieces of the paint and pixel-pipe tests: a drawing context made
// current for each test, a watcher of consistency checks, a holder of one
// reference, images and drawables filled through their pixel access, and
// double-precision references of the colour arithmetic.
#pragma once

#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <math.h>
#include <wincore/testhooks.h>

#include <string>

#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace painttest {

using lvtest::CheckWatcher;
using lvtest::Held;

// A fresh drawing context, current for the test.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
  }
  void TearDown() override {
    lvMakeContextCurrent(nullptr);
    delete context;
  }
  VGContext* context = nullptr;
};

inline lvPaint* PaintOf(VGPaint handle) {
  return reinterpret_cast<lvPaint*>(handle);
}

inline lvNumber N(double v) {
  return lvNumber::FromDouble(v);
}

inline double D(lvNumber n) {
  return n.Raw() / 65536.0;
}

// A double colour: four channels in whatever space the test says.
struct Rgba {
  double r, g, b, a;
};

inline Rgba RgbaOf(const lvColor& c) {
  return {D(c.r), D(c.g), D(c.b), D(c.a)};
}

inline lvColor ColorOf(const Rgba& c, int flags) {
  return lvColor(N(c.r), N(c.g), N(c.b), N(c.a), flags);
}

// The sRGB transfer curve of the standard.
inline double SrgbToLinear(double v) {
  return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}
inline double LinearToSrgb(double v) {
  return v <= 0.0031308 ? v * 12.92 : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}

// Every channel within the tolerance; the message shows both colours.
inline ::testing::AssertionResult RgbaNear(const Rgba& actual, const Rgba& expected,
                                           double tolerance) {
  const double da[4] = {actual.r, actual.g, actual.b, actual.a};
  const double de[4] = {expected.r, expected.g, expected.b, expected.a};
  for (int i = 0; i < 4; ++i) {
    if (!(fabs(da[i] - de[i]) <= tolerance))
      return ::testing::AssertionFailure()
             << "channel "
             << "rgba"[i] << ": got (" << actual.r << ", " << actual.g << ", " << actual.b << ", "
             << actual.a << "), expected (" << expected.r << ", " << expected.g << ", "
             << expected.b << ", " << expected.a << ") within " << tolerance;
  }
  return ::testing::AssertionSuccess();
}

#define EXPECT_RGBA_NEAR(actual, expected, tolerance) \
  EXPECT_TRUE(::painttest::RgbaNear((actual), (expected), (tolerance)))

// A zero-filled image of the format; the holder keeps the reference that
// pixel access asks for.
inline lvImage* MakeImage(Held<lvImage>& holder, int format, int w, int h) {
  holder.Reset(lvImage::Create(lvPixelFormat::FromImageFormat(format), w, h, 7));
  return holder.get();
}

// A one-sample drawable of the format whose colour buffer starts with every
// pixel the given colour (given in the format's flags).
inline lvDrawable* MakeDrawable(Held<lvDrawable>& holder, int format, int w, int h, int maskBits,
                                const lvColor& fill) {
  const lvPixelFormat f = lvPixelFormat::FromImageFormat(format);
  holder.Reset(lvDrawable::WrapImage(lvImage::Create(f, w, h, 7), maskBits));
  lvSampleBuffer* color = holder->GetColorBuffer();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      color->WriteSample(x, y, 0, fill);
  return holder.get();
}

inline Rgba ReadPixel(lvDrawable* d, int x, int y) {
  lvColor c;
  d->GetColorBuffer()->ReadSample(x, y, 0, c);
  return RgbaOf(c);
}

}  // namespace painttest
