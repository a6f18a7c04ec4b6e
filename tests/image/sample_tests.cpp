// Texel fetch with tiling, sampling qualities and the mip chain.
#include <math.h>

#include <vector>

#include "imagetestutil.h"
#include "lvvecmat.h"

using namespace imagetest;

namespace {

const int kFill = 0x1D00, kPad = 0x1D01, kRepeat = 0x1D02, kReflect = 0x1D03;

// A held lL_8 image whose pixel x (row 0) has level 10 (x + 1).
lvImage* Ramp(int w) {
  lvImage* img = MakeImage(10, w, 1);
  img->AddRef();
  for (int x = 0; x < w; ++x) {
    const lvNumber v = lvUnpackChannel(10 * (x + 1), 255);
    img->WritePixel(x, 0, lvColor(v, v, v, lvNumber::One, LV_COLOR_LUMINANCE));
  }
  return img;
}

void Drop(lvImage* img) {
  if (img->Release() == 0)
    delete img;
}

// 8-bit level of a channel value.
int L(lvNumber v) {
  return lvQuantizeChannel(v, 255);
}

lvMatrix3 Scale(double sx, double sy) {
  return lvMatrix3(N(sx), N(0), N(0), N(0), N(sy), N(0), N(0), N(0), N(1));
}

}  // namespace

TEST(ImageFetch, TilingModesMapOutsideTexels) {
  CheckWatcher watch;
  lvImage* img = Ramp(4);
  const lvColor fill = Rgba(1, 0, 0, 0.5, LV_COLOR_NONLINEAR);
  struct Case {
    int mode, x, expectedX;
  } cases[] = {{kReflect, 4, 3}, {kReflect, 5, 2}, {kReflect, -1, 0}, {kReflect, -2, 1},
               {kReflect, 9, 1}, {kRepeat, -1, 3}, {kRepeat, 4, 0},   {kRepeat, -9, 3},
               {kPad, -7, 0},    {kPad, 100, 3},   {kFill, 2, 2}};
  lvColor c;
  for (const Case& k : cases) {
    lvImage::FetchTexel(img, c, k.x, 0, 0, k.mode, fill);
    EXPECT_EQ(L(c.r), 10 * (k.expectedX + 1)) << k.mode << " " << k.x;
    EXPECT_TRUE(c.IsPremultiplied());
  }
  // Outside with FILL: the fill colour, premultiplied.
  lvImage::FetchTexel(img, c, 4, 0, 0, kFill, fill);
  EXPECT_EQ(c.r.Raw(), 32768);
  EXPECT_EQ(c.g.Raw(), 0);
  EXPECT_EQ(c.a.Raw(), 32768);
  lvImage::FetchTexel(img, c, 0, -1, 0, kFill, fill);
  EXPECT_EQ(c.r.Raw(), 32768);
  Drop(img);
}

TEST(ImageSample, NearestAndBilinearAtTexelCentresGiveTheTexel) {
  CheckWatcher watch;
  Held img(MakeImage(2, 4, 4));  // premultiplied, so texels compare directly
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      img->WritePixel(x, y, Levels8(10 * x, 20 * y, 5 * x + 7 * y, 200, 3));
  const lvMatrix3 identity;
  const lvColor fill = Rgba(0, 0, 0, 0, 3);
  for (int quality : {1, 2}) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        lvColor texel, sample;
        img->ReadPixel(x, y, texel);
        lvImage::Sample(img.get(), sample, lvNumber::FromInt(x) + lvNumber::Half,
                        lvNumber::FromInt(y) + lvNumber::Half, identity, quality, kPad, fill);
        EXPECT_FALSE(sample != texel) << quality << " " << x << "," << y;
      }
  }
}

TEST(ImageSample, BilinearBlendsAndAllowedQualityLimitsTheFilter) {
  CheckWatcher watch;
  lvImage* ramp = Ramp(4);
  const lvMatrix3 identity;
  const lvColor fill = Rgba(0, 0, 0, 0, 0);
  lvColor c;
  // Halfway between texel centres 1 and 2: the mean of levels 20 and 30.
  lvImage::Sample(ramp, c, N(2.0), N(0.5), identity, 2, kPad, fill);
  EXPECT_NEAR(c.r.Raw(), (lvUnpackChannel(20, 255).Raw() + lvUnpackChannel(30, 255).Raw()) / 2, 1);
  Drop(ramp);

  // Allowed only non-antialiased: the same point samples nearest, texel 2.
  lvImage* nearestOnly = lvImage::Create(lvPixelFormat::FromImageFormat(10), 4, 1, 1);
  nearestOnly->AddRef();
  for (int x = 0; x < 4; ++x)
    nearestOnly->WritePixel(x, 0, Levels8(10 * (x + 1), 10 * (x + 1), 10 * (x + 1), 255, 4));
  for (int quality : {2, 4, 7}) {
    lvImage::Sample(nearestOnly, c, N(2.0), N(0.5), identity, quality, kPad, fill);
    EXPECT_EQ(L(c.r), 30) << quality;
  }
  Drop(nearestOnly);
}

TEST(ImageMipmaps, LevelsHalveDownToOnePixelWithBoxAverages) {
  CheckWatcher watch;
  // Sizes whose halvings are not powers of two: 6 to 3 must take the boxes
  // {0, 1}, {2, 3}, {4, 5}, which rounded quotients would shift.
  const int sizes[][2] = {{5, 3}, {6, 6}, {12, 7}, {10, 1}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Held img(MakeImage(8, w, h));  // lRGBA_8888: no colour-space change in the average
    std::vector<double> level(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = (17 * x + 60 * y) % 256;
        img->WritePixel(x, y, Levels8(v, 255 - v, 0, 255, 0));
        level[y * w + x] = v / 255.0;
      }
    ASSERT_TRUE(lvImage::BuildMipmaps(img.get()));
    int pw = w, ph = h, n = 0;
    while (pw > 1 || ph > 1) {
      ++n;
      const int nw = (pw + 1) / 2, nh = (ph + 1) / 2;
      const lvImage* mip = img->GetMipLevel(n);
      ASSERT_NE(mip, nullptr);
      ASSERT_EQ(mip->GetWidth(), nw);
      ASSERT_EQ(mip->GetHeight(), nh);
      // Independent reference: the box [floor(x pw / nw), ceil((x + 1) pw / nw)) of
      // the previous level as stored, averaged in double precision.
      std::vector<double> next(static_cast<size_t>(nw) * nh);
      for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
          const int x0 = x * pw / nw, x1 = ((x + 1) * pw + nw - 1) / nw;
          const int y0 = y * ph / nh, y1 = ((y + 1) * ph + nh - 1) / nh;
          double sum = 0;
          for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px)
              sum += level[py * pw + px];
          next[y * nw + x] = sum / ((x1 - x0) * (y1 - y0));
          lvColor c;
          mip->ReadPixel(x, y, c);
          EXPECT_NEAR(L(c.r), next[y * nw + x] * 255, 1.0) << n << ": " << x << "," << y;
          next[y * nw + x] = L(c.r) / 255.0;
        }
      level = next;
      pw = nw;
      ph = nh;
    }
    EXPECT_EQ(img->GetMipLevelCount(), n);
  }
}

TEST(ImageMipmaps, OddLevelBoxesShareTheirMiddlePixel) {
  CheckWatcher watch;
  Held img(MakeImage(8, 5, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      img->WritePixel(x, y, Levels8(17 * x + 60 * y, 0, 0, 255, 0));
  ASSERT_TRUE(lvImage::BuildMipmaps(img.get()));
  // The first level's pixel (1, 0) averages base columns 1 to 3, rows 0 to 1.
  double expected = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 1; x < 4; ++x)
      expected += (17 * x + 60 * y) / 6.0;
  lvColor c;
  img->GetMipLevel(1)->ReadPixel(1, 0, c);
  EXPECT_NEAR(L(c.r), expected, 1.0);
}

TEST(ImageSample, BestQualityKeepsAUniformColourUnderAnyFootprint) {
  CheckWatcher watch;
  Held img(MakeImage(8, 64, 16));
  img->ClearSoftware(Levels8(200, 100, 50, 255, 0), 0, 0, 64, 16);
  const lvColor fill = Rgba(0, 0, 0, 0, 0);
  struct Case {
    double sx, sy;
  } cases[] = {{1, 1}, {0.5, 0.5}, {4, 4}, {64, 64}, {300, 300}, {100, 1}, {1, 80}, {120, 3}};
  for (const Case& k : cases) {
    lvColor c;
    // Surface point mapped into the image by the (inverse) scale, tiled.
    lvImage::Sample(img.get(), c, N(3.3), N(2.7), Scale(k.sx, k.sy), 4, kRepeat, fill);
    EXPECT_NEAR(L(c.r), 200, 1) << k.sx << "x" << k.sy;
    EXPECT_NEAR(L(c.g), 100, 1) << k.sx << "x" << k.sy;
    EXPECT_NEAR(L(c.a), 255, 1) << k.sx << "x" << k.sy;
  }
}

TEST(ImageSample, BestQualityMinificationReadsADeeperLevel) {
  CheckWatcher watch;
  // Left half black, right half white: strong minification around the middle
  // sees the blend of both halves (deep level), not one texel of either.
  Held img(MakeImage(8, 32, 32));
  img->ClearSoftware(Levels8(0, 0, 0, 255, 0), 0, 0, 16, 32);
  img->ClearSoftware(Levels8(255, 255, 255, 255, 0), 16, 0, 16, 32);
  lvColor c;
  lvImage::Sample(img.get(), c, N(0.5), N(0.5), Scale(32, 32), 4, kPad, Rgba(0, 0, 0, 0, 0));
  EXPECT_GT(L(c.r), 60);
  EXPECT_LT(L(c.r), 195);
}

TEST(ImageSample, BestQualityScalesEachCoordinateByItsOwnLevelRatio) {
  CheckWatcher watch;
  // 128 x 1: black columns 0 to 63, white 64 to 127. Its levels halve the
  // width only, so a level's width ratio is far below its height ratio of 1.
  Held img(MakeImage(8, 128, 1));
  img->ClearSoftware(Levels8(0, 0, 0, 255, 0), 0, 0, 64, 1);
  img->ClearSoftware(Levels8(255, 255, 255, 255, 0), 64, 0, 64, 1);
  // u = 8 y, v = 8 x: surface y runs along the image's columns. At level 2
  // (32 x 1) the footprint in u is u's own derivative times the width ratio:
  // about 3 texels either side of u = 8, all of them black. Taking the height
  // ratio for it instead would reach past texel 16 into the white half.
  const lvMatrix3 swap(N(0), N(8), N(0), N(8), N(0), N(0), N(0), N(0), N(1));
  lvColor c;
  lvImage::Sample(img.get(), c, N(0.0625), N(4), swap, 4, kPad, Rgba(0, 0, 0, 0, 0));
  EXPECT_EQ(L(c.r), 0);
  EXPECT_EQ(L(c.a), 255);
}
