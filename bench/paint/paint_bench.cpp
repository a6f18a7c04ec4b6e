// Throughput of the software pixel pipe: one 256 x 256 target shaded with a
// flat colour, a linear and a radial gradient, and per blend mode.
#include <VG/openvg.h>
#include <benchmark/benchmark.h>

#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"

namespace {

const int kSide = 256;

// A referenced drawable of the format, released at scope end.
class BenchTarget {
 public:
  explicit BenchTarget(int format) {
    const lvPixelFormat f = lvPixelFormat::FromImageFormat(format);
    // The image is handed straight to the drawable; this class counts references on the drawable
    // alone.
    drawable = lvDrawable::WrapImage(lvImage::Create(f, kSide, kSide, 7), 0);
    drawable->AddRef();
  }
  ~BenchTarget() {
    if (drawable->Release() == 0)
      delete drawable;
  }
  lvDrawable* drawable;
};

// Sets up a pipe once, then times shading the whole target pixel by pixel. The paint belongs to
// the caller and must outlive the call, because the pipe is given its address.
void Shade(benchmark::State& state, lvPaint& paint, int blendMode, lvNumber coverage) {
  BenchTarget target(VG_sRGBA_8888);
  // Declared after the target, so it is destroyed first, while the drawable it was given still
  // exists.
  lvPixelPipe pipe;
  pipe.SetTileFillColor(lvColor());
  pipe.SetPaint(&paint);
  pipe.SetBlendMode(blendMode);
  pipe.SetDrawable(target.drawable);
  pipe.SetMasking(false);
  pipe.SetImage(NULL, VG_DRAW_IMAGE_NORMAL);
  for (auto _ : state) {
    // The target is not cleared between iterations, so modes that use the destination blend over
    // the result of the previous pass.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        pipe.ProcessPixel(x, y, coverage, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_FlatColour(benchmark::State& state) {
  lvPaint paint;
  Shade(state, paint, static_cast<int>(state.range(0)), lvNumber::One);
}
BENCHMARK(BM_FlatColour)->Arg(VG_BLEND_SRC)->Arg(VG_BLEND_SRC_OVER)->Arg(VG_BLEND_MULTIPLY);

void BM_PartialCoverage(benchmark::State& state) {
  lvPaint paint;
  // Half coverage makes the pipe mix the blended colour with what the target already holds.
  Shade(state, paint, VG_BLEND_SRC_OVER, lvNumber::Half);
}
BENCHMARK(BM_PartialCoverage);

void BM_LinearGradient(benchmark::State& state) {
  lvPaint paint;
  paint.type = VG_PAINT_TYPE_LINEAR_GRADIENT;
  paint.spreadMode = static_cast<int>(state.range(0));
  // The ramp is short against the 256-pixel side, so the spread mode decides much of the target.
  // With a start at the origin, pixel (128, 128) lies at (64 * 128 + 32 * 128) / (64 * 64 + 32 *
  // 32) = 2.4 ramp lengths.
  paint.linearEnd = lvVector2(lvNumber::FromInt(64), lvNumber::FromInt(32));
  Shade(state, paint, VG_BLEND_SRC, lvNumber::One);
}
BENCHMARK(BM_LinearGradient)
    ->Arg(VG_COLOR_RAMP_SPREAD_PAD)
    ->Arg(VG_COLOR_RAMP_SPREAD_REPEAT)
    ->Arg(VG_COLOR_RAMP_SPREAD_REFLECT);

void BM_RadialGradient(benchmark::State& state) {
  lvPaint paint;
  paint.type = VG_PAINT_TYPE_RADIAL_GRADIENT;
  paint.spreadMode = VG_COLOR_RAMP_SPREAD_REFLECT;
  paint.radialCenter = lvVector2(lvNumber::OneTwentyEight, lvNumber::OneTwentyEight);
  // The focus is 28 left of the centre and inside the radius of 50, so the gradient is off-centre.
  // The circle covers x from 78 to 178, and pixels beyond it exercise the reflect spread.
  paint.radialFocus = lvVector2(lvNumber::Hundred, lvNumber::OneTwentyEight);
  paint.radialRadius = lvNumber::FromInt(50);
  Shade(state, paint, VG_BLEND_SRC, lvNumber::One);
}
BENCHMARK(BM_RadialGradient);

}  // namespace
