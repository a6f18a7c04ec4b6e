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
  Held img(MakeImage(8, 5, 3));  // lRGBA_8888: no colour-space change in the average
  std::vector<std::vector<double>> level(1, std::vector<double>(15));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const int v = 17 * x + 60 * y;
      img->WritePixel(x, y, Levels8(v, 255 - v, 0, 255, 0));
      level[0][y * 5 + x] = v / 255.0;
    }
  ASSERT_TRUE(lvImage::BuildMipmaps(img.get()));
  ASSERT_EQ(img->GetMipLevelCount(), 3);
  const int sizes[4][2] = {{5, 3}, {3, 2}, {2, 1}, {1, 1}};
  for (int n = 1; n <= 3; ++n) {
    const lvImage* mip = img->GetMipLevel(n);
    ASSERT_NE(mip, nullptr);
    ASSERT_EQ(mip->GetWidth(), sizes[n][0]);
    ASSERT_EQ(mip->GetHeight(), sizes[n][1]);
    // Independent reference: the box [floor(x pw / nw), ceil((x + 1) pw / nw)) of
    // the previous level, averaged in double precision.
    const int pw = sizes[n - 1][0], ph = sizes[n - 1][1], nw = sizes[n][0], nh = sizes[n][1];
    std::vector<double> next(nw * nh);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        const int x0 = x * pw / nw, x1 = ((x + 1) * pw + nw - 1) / nw;
        const int y0 = y * ph / nh, y1 = ((y + 1) * ph + nh - 1) / nh;
        double sum = 0;
        for (int py = y0; py < y1; ++py)
          for (int px = x0; px < x1; ++px)
            sum += level[n - 1][py * pw + px];
        next[y * nw + x] = sum / ((x1 - x0) * (y1 - y0));
        lvColor c;
        mip->ReadPixel(x, y, c);
        EXPECT_NEAR(L(c.r), next[y * nw + x] * 255, 1.0) << n << ": " << x << "," << y;
      }
    level.push_back(next);
  }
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
