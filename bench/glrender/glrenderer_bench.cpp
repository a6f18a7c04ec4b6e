// Speed of the GL renderer on a 320 x 240 configuration-4 pbuffer: a flat
// colour, a cached linear-gradient texture, and a read-back blend mode
// (framebuffer copy and per-texel blending on the CPU). Each iteration ends
// with glFinish so that GL's own work is counted.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <VG/openvg.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "lvapiframe.h"
#include "lvbenchcontext.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvglgeometry.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"

namespace {

const int kWidth = 320, kHeight = 240;

// A pbuffer with a drawing context whose draw drawable is the surface image.
class Target {
 public:
  Target() : gl(kWidth, kHeight), vg(gl.vg) {
    lvImage* image = lvbench::NewSurfaceImage(kWidth, kHeight, false);
    image->SetStorageState(LV_IMAGE_IN_GL);
    vg->SetDrawDrawable(lvDrawable::WrapImage(image, 0));
    vg->useGL = true;
    paint = new lvPaint();
    paint->AddRef();
    // A circle filling most of the surface, tessellated once.
    lvRasterizer r;
    for (int i = 0; i < 64; ++i) {
      const double a0 = 2 * M_PI * i / 64, a1 = 2 * M_PI * (i + 1) / 64;
      r.AddEdge(lvVector2(lvNumber::FromDouble(160 + 110 * cos(a0)),
                          lvNumber::FromDouble(120 + 110 * sin(a0))),
                lvVector2(lvNumber::FromDouble(160 + 110 * cos(a1)),
                          lvNumber::FromDouble(120 + 110 * sin(a1))));
    }
    r.BuildGeometry(&strip, &count, false, VG_NON_ZERO);
  }
  ~Target() {
    lvDeleteArray(strip);
    vg->pathPixelPipe.SetPaint(nullptr);
    if (paint->Release() == 0)
      delete paint;
  }

  void Draw() {
    lvPixelPipe& pipe = vg->pathPixelPipe;
    pipe.SetDrawable(vg->drawDrawable);
    pipe.SetMasking(false);
    pipe.SetBlendMode(vg->blendMode);
    pipe.SetImageQuality(vg->imageQuality);
    pipe.SetColorTransform(false, vg->colorTransformValues);
    pipe.SetTileFillColor(vg->tileFillColor);
    pipe.SetImage(nullptr, VG_DRAW_IMAGE_NORMAL);
    pipe.SetPaint(paint);
    pipe.SetSurfaceToPaintMatrix(lvMatrix3());
    lvRasterizer r;
    r.SetupSamples(vg->renderingQuality, 1);
    r.SetGeometry(strip, count, lvMatrix3());
    r.Setup(0, 0, kWidth, kHeight, VG_NON_ZERO, &pipe, nullptr);
    r.Fill();
    glFinish();
  }

  lvbench::DrawingContext gl;
  VGContext* vg;
  lvPaint* paint = nullptr;
  int32_t* strip = nullptr;
  int count = 0;
};

void SetColor(lvPaint* paint, double a) {
  paint->type = VG_PAINT_TYPE_COLOR;
  paint->drawColor = lvColor(lvNumber::FromDouble(a), lvNumber::Zero, lvNumber::Zero,
                             lvNumber::FromDouble(a), LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED);
}

void BM_FlatColor(benchmark::State& state) {
  Target t;
  SetColor(t.paint, 0.5);
  t.vg->blendMode = VG_BLEND_SRC_OVER;
  for (auto _ : state)
    t.Draw();
}
BENCHMARK(BM_FlatColor);

void BM_CachedLinearGradient(benchmark::State& state) {
  Target t;
  t.paint->type = VG_PAINT_TYPE_LINEAR_GRADIENT;
  t.paint->linearStart = lvVector2(lvNumber::FromInt(50), lvNumber::Zero);
  t.paint->linearEnd = lvVector2(lvNumber::FromInt(270), lvNumber::Zero);
  for (auto _ : state)
    t.Draw();
}
BENCHMARK(BM_CachedLinearGradient);

void BM_ReadBackDarken(benchmark::State& state) {
  Target t;
  SetColor(t.paint, 1);
  t.vg->blendMode = VG_BLEND_DARKEN;
  for (auto _ : state)
    t.Draw();
}
BENCHMARK(BM_ReadBackDarken);

}  // namespace
