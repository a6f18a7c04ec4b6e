// Glyph drawing speed on the software route: a line of 16 image glyphs of
// 8 x 12 pixels drawn as a cached run, as a run composed afresh each time, and
// glyph by glyph (zero adjustments), over a 256 x 64 memory drawable.
#include <VG/openvg.h>
#include <benchmark/benchmark.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"

namespace {

const int kGlyphs = 16;
// Index i + 16 k names the same image as index i: 64 keys for the first slot
// of the line, more than the 40 runs a font caches.
const int kIndices = 64;

class Scene {
 public:
  Scene() {
    ctx = VGContext::Create(nullptr);
    lvMakeContextCurrent(ctx);
    lvDrawable* drawable =
        lvDrawable::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 256, 64, 1, 0);
    ctx->SetDrawDrawable(drawable);
    drawable->GetColorBuffer()->GetImage()->SetStorageState(LV_IMAGE_IN_MEMORY);
    font = vgCreateFont(kIndices);
    const VGfloat origin[2] = {0, 0};
    const VGfloat advance[2] = {9, 0};
    for (int i = 0; i < kGlyphs; ++i) {
      VGImage image = vgCreateImage(VG_sRGBA_8888, 8, 12, VG_IMAGE_QUALITY_BETTER);
      const VGfloat color[4] = {i / 16.0f, 0.5f, 1.0f - i / 16.0f, 1.0f};
      vgSetfv(VG_CLEAR_COLOR, 4, color);
      vgClearImage(image, 0, 0, 8, 12);
      for (int k = i; k < kIndices; k += kGlyphs)
        vgSetGlyphToImage(font, static_cast<VGuint>(k), image, origin, advance);
      vgDestroyImage(image);
      indices[i] = static_cast<VGuint>(i);
      zeros[i] = 0.0f;
    }
  }
  ~Scene() {
    vgDestroyFont(font);
    lvMakeContextCurrent(nullptr);
    delete ctx;
  }
  void Draw(const VGfloat* adjust, VGboolean hinting) {
    const VGfloat start[2] = {4.25f, 20.5f};
    vgSetfv(VG_GLYPH_ORIGIN, 2, start);
    vgDrawGlyphs(font, kGlyphs, indices, adjust, adjust, VG_FILL_PATH, hinting);
  }

  VGContext* ctx;
  VGFont font;
  VGuint indices[kGlyphs];
  VGfloat zeros[kGlyphs];
};

void BM_CachedRun(benchmark::State& state) {
  Scene scene;
  scene.Draw(nullptr, VG_FALSE);
  for (auto _ : state)
    scene.Draw(nullptr, VG_FALSE);
}
BENCHMARK(BM_CachedRun);

// The first index cycles through 64 keys, so no pass finds its run cached.
void BM_ComposedRun(benchmark::State& state) {
  Scene scene;
  VGuint turn = 0;
  for (auto _ : state) {
    scene.indices[0] = turn++ % kIndices;
    scene.Draw(nullptr, VG_FALSE);
  }
}
BENCHMARK(BM_ComposedRun);

void BM_GlyphByGlyph(benchmark::State& state) {
  Scene scene;
  for (auto _ : state)
    scene.Draw(scene.zeros, VG_FALSE);
}
BENCHMARK(BM_GlyphByGlyph);

}  // namespace

BENCHMARK_MAIN();
