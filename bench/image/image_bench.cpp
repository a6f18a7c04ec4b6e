// Throughput of pixel access, copies, the Gaussian blur and sampling.
#include <benchmark/benchmark.h>

#include "lvimage.h"
#include "lvvecmat.h"

namespace {

// A referenced sRGBA_8888 image with a pattern, released at scope end.
class BenchImage {
 public:
  BenchImage(int format, int w, int h) {
    img = lvImage::Create(lvPixelFormat::FromImageFormat(format), w, h, 7);
    img->AddRef();
    // The pattern is written with the format's own flags except premultiplication. Alpha is one,
    // so the colour values would be the same either way. Masking with 255 makes the pattern repeat
    // beyond 256 pixels; at (3, 5) the blue index is 3 ^ 5 = 6.
    const int flags = img->GetFormat().flags;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img->WritePixel(x, y,
                        lvColor(lvUnpackChannel(x & 255, 255), lvUnpackChannel(y & 255, 255),
                                lvUnpackChannel((x ^ y) & 255, 255), lvNumber::One,
                                flags & ~LV_COLOR_PREMULTIPLIED));
  }
  ~BenchImage() {
    if (img->Release() == 0)
      delete img;
  }
  lvImage* img;
};

void BM_ReadWritePixel(benchmark::State& state) {
  BenchImage image(static_cast<int>(state.range(0)), 256, 256);
  lvColor c;
  for (auto _ : state) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        image.img->ReadPixel(x, y, c);
        // Writing mirrored means that from x = 128 on the loop reads pixels it wrote earlier in
        // the same row: x = 0 writes 255, and x = 255 reads it back.
        image.img->WritePixel(255 - x, y, c);
      }
    // Makes the compiler treat the pixel memory as observed, so the writes cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_ReadWritePixel)->Arg(1)->Arg(3)->Arg(12);

void BM_CopyRegion(benchmark::State& state) {
  BenchImage src(1, 256, 256);
  BenchImage dst(static_cast<int>(state.range(0)), 256, 256);
  const bool dither = state.range(1) != 0;
  for (auto _ : state) {
    // One side of the copy starts at (1, 1) and the other at (0, 0). A 255 x 255 region therefore
    // ends exactly on the edge of the 256-pixel images, as 1 + 255 = 256.
    lvImage::CopyRegion(dst.img, src.img, 1, 1, 0, 0, 255, 255, dither);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 255 * 255);
}
// Each pair is the destination format and the dither switch; the source keeps format 1.
BENCHMARK(BM_CopyRegion)->Args({1, 0})->Args({3, 0})->Args({3, 1});

void BM_GaussianBlur(benchmark::State& state) {
  BenchImage src(1, 256, 256);
  BenchImage dst(1, 256, 256);
  const lvNumber sigma = lvNumber::FromInt(static_cast<int>(state.range(0)));
  const lvColor fill;
  for (auto _ : state) {
    lvImage::GaussianBlur(dst.img, src.img, sigma, sigma, 0x1D01, fill, false, false, 15);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_GaussianBlur)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_Sample(benchmark::State& state) {
  BenchImage image(1, 256, 256);
  const int quality = static_cast<int>(state.range(0));
  // A rotated, minifying inverse mapping: surface to image at about 1.7x.
  const lvMatrix3 inverse(lvNumber::FromDouble(1.5), lvNumber::FromDouble(0.8), lvNumber::Zero,
                          lvNumber::FromDouble(-0.8), lvNumber::FromDouble(1.5), lvNumber::Zero,
                          lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  const lvColor fill;
  lvColor out;
  // Built before the timed loop, so the cost of the mipmaps is not part of the sampling figure.
  lvImage::BuildMipmaps(image.img);
  for (auto _ : state) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Adding a half samples at pixel centres. Some samples land outside the image: surface
        // (63.5, 0.5) maps to x = 95.25 + 0.4 = 95.65 and y = -50.8 + 0.75 = -50.05.
        lvImage::Sample(image.img, out, lvNumber::FromInt(x) + lvNumber::Half,
                        lvNumber::FromInt(y) + lvNumber::Half, inverse, quality, 0x1D02, fill);
        benchmark::DoNotOptimize(out);
      }
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_Sample)->Arg(2)->Arg(4);

}  // namespace
