// Software-route image drawing speed: a 64 x 64 image scaled and rotated over
// a 256 x 256 memory drawable in each image mode and at each image quality.
#include <VG/openvg.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvdrawimage.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"

namespace {

const int kTarget = 256;
const int kImage = 64;

lvNumber N(double v) {
  return lvNumber::FromDouble(v);
}

// Holds the context and the image for one benchmark run. The context is current from construction
// to destruction, so two scenes must not overlap in time.
class Scene {
 public:
  Scene() {
    ctx = VGContext::Create(nullptr);
    lvMakeContextCurrent(ctx);
    const lvPixelFormat format = lvPixelFormat::FromImageFormat(VG_sRGBA_8888);
    lvDrawable* drawable = lvDrawable::Create(format, kTarget, kTarget, 1, 0);
    ctx->SetDrawDrawable(drawable);
    drawable->GetColorBuffer()->GetImage()->SetStorageState(LV_IMAGE_IN_MEMORY);
    image = lvImage::Create(
        format, kImage, kImage,
        VG_IMAGE_QUALITY_NONANTIALIASED | VG_IMAGE_QUALITY_FASTER | VG_IMAGE_QUALITY_BETTER);
    image->AddRef();
    for (int y = 0; y < kImage; ++y)
      for (int x = 0; x < kImage; ++x)
        image->WritePixel(
            x, y, lvColor(N(x / 64.0), N(y / 64.0), N(0.5), lvNumber::One, LV_COLOR_NONLINEAR));
    // Scaled by 3.5 and turned by 30 degrees about the target's centre.
    const double c = 3.5 * std::cos(M_PI / 6), s = 3.5 * std::sin(M_PI / 6);
    // The translation sends the image centre (32, 32) to (128, 128). With c = 3.031 and s = 1.75,
    // tx is 128 - 40.99 = 87.01 and ty is 128 - 152.99 = -24.99. The turned square spans 224 *
    // (cos 30 + sin 30) = 306 pixels, so its corners fall outside the 256-pixel target.
    const double tx = 128 - (c * 32 - s * 32), ty = 128 - (s * 32 + c * 32);
    matrix = lvMatrix3(N(c), N(-s), N(tx), N(s), N(c), N(ty), N(0), N(0), N(1));
  }
  ~Scene() {
    // Detached while image and context both exist, so the pipe is not left with an image deleted
    // just below.
    ctx->imagePixelPipe.SetImage(nullptr, VG_DRAW_IMAGE_NORMAL);
    if (image->Release() == 0)
      delete image;
    lvMakeContextCurrent(nullptr);
    delete ctx;
  }
  VGContext* ctx;
  lvImage* image;
  lvMatrix3 matrix;
};

void BM_DrawImage(benchmark::State& state) {
  Scene scene;
  // The arguments arrive in the order of the ArgsProduct lists, mode then quality, which gives 3 x
  // 2 = 6 runs.
  scene.ctx->imageMode = static_cast<int>(state.range(0));
  scene.ctx->imageQuality = static_cast<int>(state.range(1));
  scene.ctx->renderingQuality = VG_RENDERING_QUALITY_BETTER;
  for (auto _ : state)
    benchmark::DoNotOptimize(lvDrawImageInternal(scene.ctx, scene.image, scene.matrix));
}
BENCHMARK(BM_DrawImage)
    ->ArgsProduct({{VG_DRAW_IMAGE_NORMAL, VG_DRAW_IMAGE_MULTIPLY, VG_DRAW_IMAGE_STENCIL},
                   {VG_IMAGE_QUALITY_NONANTIALIASED, VG_IMAGE_QUALITY_BETTER}});

}  // namespace
