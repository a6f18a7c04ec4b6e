// Images drawn filtered on both routes: bilinear (the faster quality) and the
// weighted average over mipmaps (the better quality), scaled up and down,
// rotated, at fractional offsets, under a projective matrix, crossing the
// surface's edges, in sizes that are and are not powers of two.
//
// Allowance: the GL route keeps colours in 8-bit texels (at most half of
// 1/255 from the exact value), GL filters them with weights of at least 8
// fraction bits (at most 1/512 of a texel difference, 1/512 of the range),
// and it blends in 8 bits (another 1/255), so its colour before the 5-6-5
// target lies within about 2.5/255 of the software route's 16.16 result.
// That is less than one step of the 6-bit channel (4/255) and of the 5-bit
// ones (8/255), so after both routes round into 5-6-5 they differ by at most
// one step per channel. Pixels along the image's exact edges may be covered
// on one route only.
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "paintscene.h"

namespace parity {
namespace {

using exact::Matrix;

// The image of BusyWords-like words as the exact bilinear sampler sees it:
// colours premultiplied in their own (sRGB) values, texel (i, j) centred on
// (i + 0.5, j + 0.5), edges padded.
class BilinearReference {
 public:
  struct Color {
    double r, g, b, a;
  };
  BilinearReference(int width, int height, const std::vector<uint32_t>& words)
      : width_(width), height_(height), words_(words) {}

  Color At(double u, double v) const {
    u -= 0.5;
    v -= 0.5;
    const int i = static_cast<int>(floor(u)), j = static_cast<int>(floor(v));
    const double fx = u - i, fy = v - j;
    const Color c00 = Texel(i, j), c10 = Texel(i + 1, j);
    const Color c01 = Texel(i, j + 1), c11 = Texel(i + 1, j + 1);
    const auto mix = [](const Color& p, const Color& q, double t) {
      return Color{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                   p.a + (q.a - p.a) * t};
    };
    return mix(mix(c00, c10, fx), mix(c01, c11, fx), fy);
  }

  // The colour blended SRC_OVER onto black and rounded into 5-6-5.
  static uint16_t OverBlack(const Color& c) {
    const auto channel = [](double v, int max) {
      return static_cast<uint16_t>(floor(v * max + 0.5));
    };
    return static_cast<uint16_t>(channel(c.r, 31) << 11 | channel(c.g, 63) << 5 | channel(c.b, 31));
  }

 private:
  Color Texel(int i, int j) const {
    i = i < 0 ? 0 : (i >= width_ ? width_ - 1 : i);
    j = j < 0 ? 0 : (j >= height_ ? height_ - 1 : j);
    const uint32_t w = words_[static_cast<size_t>(j) * width_ + i];
    const double a = (w & 0xFF) / 255.0;
    return {(w >> 24) / 255.0 * a, (w >> 16 & 0xFF) / 255.0 * a, (w >> 8 & 0xFF) / 255.0 * a, a};
  }

  int width_, height_;
  std::vector<uint32_t> words_;
};

// A matrix of vgLoadMatrix (column-major: sx, shy, w0, shx, sy, w1, tx, ty,
// w2) with the point mapping it stands for.
struct Placement {
  std::string name;
  VGfloat m[9];
  exact::Point Apply(exact::Point p) const {
    const double w = m[2] * p.x + m[5] * p.y + m[8];
    return {(m[0] * p.x + m[3] * p.y + m[6]) / w, (m[1] * p.x + m[4] * p.y + m[7]) / w};
  }
  // The image point a surface point comes from (the inverse mapping, by the
  // adjugate; its scale cancels in the division).
  exact::Point Unapply(exact::Point p) const {
    const double a = m[0], b = m[3], c = m[6], d = m[1], e = m[4], f = m[7];
    const double g = m[2], h = m[5], k = m[8];
    const double u = (e * k - f * h) * p.x + (c * h - b * k) * p.y + (b * f - c * e);
    const double v = (f * g - d * k) * p.x + (a * k - c * g) * p.y + (c * d - a * f);
    const double w = (d * h - e * g) * p.x + (b * g - a * h) * p.y + (a * e - b * d);
    return {u / w, v / w};
  }
};

Placement Affine(const std::string& name, const Matrix& matrix) {
  Placement p;
  p.name = name;
  matrix.ToVG(p.m);
  return p;
}

// The image's rectangle as the placement maps it.
exact::ShapePtr ImageQuad(const Placement& placement, int width, int height) {
  exact::Outline outline;
  outline.AddContour(
      {placement.Apply({0, 0}), placement.Apply({double(width), 0}),
       placement.Apply({double(width), double(height)}), placement.Apply({0, double(height)})},
      1.0 / 64);
  return exact::FillShape(outline, VG_NON_ZERO);
}

// VG_sRGBA_8888 words of a busy image: every channel changes from texel to
// texel, and some texels are half or fully transparent (with colour, which
// premultiplied filtering must not let through).
std::vector<uint32_t> BusyWords(int width, int height) {
  std::vector<uint32_t> words;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const uint32_t r = (i * 71 + j * 29) % 256, g = (i * 13 + j * 101 + 60) % 256;
      const uint32_t b = (i * j * 37 + 200) % 256;
      const int k = (i * 3 + j * 5) % 7;
      const uint32_t a = k == 0 ? 0x00 : k == 1 ? 0x80 : 0xFF;
      words.push_back(r << 24 | g << 16 | b << 8 | a);
    }
  return words;
}

class ImageFilterParityTest : public PaintParityTest {
 protected:
  // Draws the image of the format and size through the placement on both
  // routes; `setup` sets modes and paints before the draw and returns the
  // paint it made, if any, which is destroyed after it.
  void CheckImage(const std::string& what, const Placement& placement, int width, int height,
                  VGImageFormat format, VGImageQuality quality,
                  const std::function<VGPaint()>& setup) {
    Allowance edges(kSize, kSize);
    edges.Allow(*ImageQuad(placement, width, height));
    Check(
        what + " " + placement.name + " " + std::to_string(width) + "x" + std::to_string(height) +
            " format " + std::to_string(format) + " quality " + std::to_string(quality),
        [&] {
          vgSeti(VG_IMAGE_QUALITY, quality);
          vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
          const VGPaint paint = setup();
          DrawNewImage(placement.m, width, height, BusyWords(width, height), format);
          if (paint != VG_INVALID_HANDLE)
            vgDestroyPaint(paint);
        },
        1, &edges);
  }
};

const VGImageQuality kFiltered[] = {VG_IMAGE_QUALITY_FASTER, VG_IMAGE_QUALITY_BETTER};

// Images in normal mode, blended SRC_OVER, under every kind of affine
// placement (a projective one is judged against the exact sample below).
TEST_F(ImageFilterParityTest, EveryPlacement) {
  const Placement placements[] = {
      Affine("scaled up", Matrix::Translate(4.25, 6.5) * Matrix::Scale(3.5, 3.5)),
      Affine("scaled down", Matrix::Translate(10.3, 2.7) * Matrix::Scale(0.45, 0.6)),
      Affine("rotated", Matrix::Translate(34, 2.5) * Matrix::Rotate(33) * Matrix::Scale(2.2, 1.7)),
      Affine("fractional offset", Matrix::Translate(7.37, 9.81)),
      Affine("across the edges",
             Matrix::Translate(-6.4, 41.3) * Matrix::Rotate(-12) * Matrix::Scale(3.1, 3.1)),
  };
  const struct { int width, height; } sizes[] = {{13, 7}, {16, 16}, {1, 5}, {61, 37}};
  for (const Placement& placement : placements)
    for (const auto& size : sizes)
      for (VGImageQuality quality : kFiltered)
        CheckImage("normal", placement, size.width, size.height, VG_sRGBA_8888, quality,
                   [] { return VG_INVALID_HANDLE; });
}

// The three image modes with a colour paint (GL modulates the texture by it)
// and a gradient paint (composed on the CPU), under the blend modes GL does
// and does not blend premultiplied, in formats copied as they are, converted
// or in another colour space.
TEST_F(ImageFilterParityTest, ImageModesBlendsAndFormats) {
  const Placement placement = Affine(
      "rotated", Matrix::Translate(30.6, 3.3) * Matrix::Rotate(37) * Matrix::Scale(2.2, 2.6));
  const struct Source {
    VGImageFormat format;
    bool gradient;
  } sources[] = {{VG_sRGBA_8888, false}, {VG_sRGBA_8888, true}, {VG_sRGBA_8888_PRE, false},
                 {VG_lRGBA_8888, false}, {VG_sRGB_565, false},  {VG_sRGBX_8888, false},
                 {VG_sXBGR_8888, false}};
  for (VGImageMode mode : {VG_DRAW_IMAGE_NORMAL, VG_DRAW_IMAGE_MULTIPLY, VG_DRAW_IMAGE_STENCIL})
    for (VGBlendMode blend : {VG_BLEND_SRC_OVER, VG_BLEND_SRC, VG_BLEND_DST_IN, VG_BLEND_ADDITIVE})
      for (const Source& source : sources)
        for (VGImageQuality quality : kFiltered)
          CheckImage("mode " + std::to_string(mode) + " blend " + std::to_string(blend) +
                         (source.gradient ? " gradient" : " colour"),
                     placement, 13, 11, source.format, quality, [&] {
                       vgSeti(VG_BLEND_MODE, blend);
                       vgSeti(VG_IMAGE_MODE, mode);
                       if (source.gradient)
                         return GradientPaint(VG_PAINT_TYPE_LINEAR_GRADIENT, {0, 0, 13, 11},
                                              kThreeStops, VG_COLOR_RAMP_SPREAD_PAD);
                       SetColorPaint(0.8f, 0.5f, 1, 0.75f, VG_FILL_PATH);
                       return VG_INVALID_HANDLE;
                     });
}

// The colour transform on filtered images: a pure scale (linear in the
// premultiplied colour) and one with biases (it clamps), on an image with
// alpha and on one without, whose alpha the transform changes.
TEST_F(ImageFilterParityTest, ColorTransform) {
  const Placement placement =
      Affine("scaled", Matrix::Translate(3.6, 5.2) * Matrix::Rotate(8) * Matrix::Scale(3.7, 4.1));
  const VGfloat transforms[2][8] = {{0.5f, 0.8f, 1, 0.75f, 0, 0, 0, 0},
                                    {0.5f, 1.5f, 1, 0.75f, 0.1f, 0, -0.2f, 0}};
  for (const VGfloat* transform : transforms)
    for (VGImageFormat format : {VG_sRGBA_8888, VG_sRGB_565})
      for (VGImageQuality quality : kFiltered)
        CheckImage("transform " + std::to_string(transform[4]), placement, 15, 13, format, quality,
                   [&] {
                     vgSeti(VG_COLOR_TRANSFORM, VG_TRUE);
                     vgSetfv(VG_COLOR_TRANSFORM_VALUES, 8, transform);
                     return VG_INVALID_HANDLE;
                   });
}

// Image glyphs at fractional glyph origins under a scaled and rotated glyph
// matrix, one by one and as a run (composed into one image first).
TEST_F(ImageFilterParityTest, ImageGlyphs) {
  const int w = 9, h = 7;
  const Matrix glyphMatrix =
      Matrix::Translate(3.4, 20.7) * Matrix::Rotate(6) * Matrix::Scale(2.3, 2.3);
  const double origin[2] = {0.3, 0.6}, escapement = 10.25;
  for (bool run : {false, true})
    for (VGImageQuality quality : kFiltered) {
      // The glyphs' rectangles, and around them a margin of one glyph unit
      // where a run image holds what its composing filtered into it.
      Allowance allowance(kSize, kSize);
      for (int k = 0; k < 3; ++k) {
        const double x = k * escapement - origin[0], y = -origin[1];
        const auto rect = [&](double grow) {
          return exact::FillShape(
              exact::PathData()
                  .Add(VG_MOVE_TO_ABS, {float(x - grow), float(y - grow)})
                  .Add(VG_LINE_TO_ABS, {float(x + w + grow), float(y - grow)})
                  .Add(VG_LINE_TO_ABS, {float(x + w + grow), float(y + h + grow)})
                  .Add(VG_LINE_TO_ABS, {float(x - grow), float(y + h + grow)})
                  .Add(VG_CLOSE_PATH, {}),
              glyphMatrix, VG_NON_ZERO);
        };
        const exact::ShapePtr glyph = rect(0), margin = rect(run ? 1.5 : 0);
        allowance.Allow(*glyph);
        for (int py = 0; py < kSize; ++py)
          for (int px = 0; px < kSize; ++px)
            if (margin->Contains(px + 0.5, py + 0.5) && !glyph->Contains(px + 0.5, py + 0.5))
              allowance.AllowPixel(px, py);
      }
      Check(
          std::string(run ? "run" : "one by one") + " quality " + std::to_string(quality),
          [&] {
            vgSeti(VG_IMAGE_QUALITY, quality);
            vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
            VGImage image = MakeImage(w, h, BusyWords(w, h));
            VGFont font = vgCreateFont(0);
            const VGfloat glyphOrigin[2] = {float(origin[0]), float(origin[1])};
            const VGfloat advance[2] = {float(escapement), 0};
            vgSetGlyphToImage(font, 1, image, glyphOrigin, advance);
            vgSeti(VG_MATRIX_MODE, VG_MATRIX_GLYPH_USER_TO_SURFACE);
            VGfloat m[9];
            glyphMatrix.ToVG(m);
            vgLoadMatrix(m);
            const VGfloat start[2] = {0, 0};
            vgSetfv(VG_GLYPH_ORIGIN, 2, start);
            const VGuint indices[3] = {1, 1, 1};
            if (run) {
              vgDrawGlyphs(font, 3, indices, NULL, NULL, VG_FILL_PATH, VG_FALSE);
            } else {
              for (VGuint index : indices)
                vgDrawGlyph(font, index, VG_FILL_PATH, VG_FALSE);
            }
            vgDestroyFont(font);
            vgDestroyImage(image);
          },
          1, &allowance);
    }
}

// The picture of an image drawn onto black through the placement at the
// faster quality, as the exact bilinear sampler in double gives it; pixels
// whose centre the image's rectangle misses stay black.
Picture ExactBilinearPicture(int size, const Placement& placement, int width, int height,
                             const std::vector<uint32_t>& words) {
  const BilinearReference image(width, height, words);
  const exact::ShapePtr quad = ImageQuad(placement, width, height);
  Picture p;
  p.width = p.height = size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint16_t pixel = kBlack;
      if (quad->Contains(x + 0.5, y + 0.5)) {
        const exact::Point uv = placement.Unapply({x + 0.5, y + 0.5});
        pixel = BilinearReference::OverBlack(image.At(uv.x, uv.y));
      }
      p.pixels.push_back(pixel);
    }
  return p;
}

// Draws the image onto black at the quality through the placement.
Scene ImageOnBlack(const Placement& placement, int width, int height,
                   const std::vector<uint32_t>& words, VGImageQuality quality) {
  return [=] {
    vgSeti(VG_IMAGE_QUALITY, quality);
    DrawNewImage(placement.m, width, height, words);
  };
}

// A 2 x 2 image scaled eight times is a smooth bilinear ramp on both routes:
// at every pixel centre the colour the bilinear formula gives (the texels'
// centres at 4 and 12 pixels, the padded edges flat beyond them), within a
// step of 5-6-5, not four blocks.
TEST_F(ImageFilterParityTest, TwoByTwoImageScaledEightTimesIsABilinearRamp) {
  const int size = 24;
  const Placement placement = Affine("x8", Matrix::Translate(4, 4) * Matrix::Scale(8, 8));
  const std::vector<uint32_t> words = {0x000000FFu, 0xFF0000FFu, 0x00FF00FFu, 0xFFFFFFFFu};
  Allowance edges(size, size);
  edges.Allow(*ImageQuad(placement, 2, 2));
  const Picture expected = ExactBilinearPicture(size, placement, 2, 2, words);
  for (Route route : {Route::kGL, Route::kSoftware}) {
    const Picture drawn =
        Draw(route, size, size, ImageOnBlack(placement, 2, 2, words, VG_IMAGE_QUALITY_FASTER));
    ExpectMatches(drawn, expected, edges, std::string(RouteName(route)) + " route, bilinear", 1);
    // Along a row through the texel centres red climbs in steps of 1/8 of
    // its range per pixel: never two equal neighbours between the centres.
    for (int x = 8; x < 15; ++x)
      EXPECT_LT(drawn.At(x, 8) >> 11, drawn.At(x + 1, 8) >> 11) << RouteName(route) << " " << x;
  }
}

// An image zoomed in so far that its far corners lie beyond the number range
// of surface coordinates still shows, on both routes, the texels the exact
// mapping puts under each pixel.
TEST_F(ImageFilterParityTest, ImageZoomedPastTheNumberRange) {
  const int size = 24;
  const struct {
    const char* name;
    int side;  // of the square image
    Matrix m;
    bool nearCentres;  // every pixel within a thousandth of a texel's centre
  } placements[] = {
      {"2 texels, far corner beyond", 2,
       Matrix::Translate(-15010, -15005) * Matrix::Scale(30000, 30000), true},
      {"2 texels mirrored, far corner below", 2,
       Matrix::Translate(15010, 15010) * Matrix::Scale(-30000, -30000), true},
      {"1000 texels zoomed 40 times", 1000,
       Matrix::Translate(-20.3 * 40, -30.6 * 40) * Matrix::Scale(40, 40), false},
  };
  for (const auto& p : placements) {
    const Placement placement = Affine(p.name, p.m);
    const std::vector<uint32_t> words =
        p.side == 2 ? std::vector<uint32_t>{0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu}
                    : BusyWords(p.side, p.side);
    Allowance edges(size, size);
    edges.Allow(*ImageQuad(placement, p.side, p.side));
    const Picture expected = ExactBilinearPicture(size, placement, p.side, p.side, words);
    std::vector<VGImageQuality> qualities = {VG_IMAGE_QUALITY_FASTER};
    if (p.nearCentres)
      qualities.push_back(VG_IMAGE_QUALITY_NONANTIALIASED);
    for (VGImageQuality quality : qualities)
      for (Route route : {Route::kGL, Route::kSoftware}) {
        const Picture drawn =
            Draw(route, size, size, ImageOnBlack(placement, p.side, p.side, words, quality));
        ExpectMatches(drawn, expected, edges,
                      std::string(p.name) + " " + RouteName(route) + " route, quality " +
                          std::to_string(quality),
                      1);
      }
    // The best quality filters by the footprint, and stencil images are
    // composed from the quad in surface coordinates: the routes agree.
    const Scene better = ImageOnBlack(placement, p.side, p.side, words, VG_IMAGE_QUALITY_BETTER);
    const Scene stencil = [&] {
      vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_STENCIL);
      SetColorPaint(0.8f, 0.5f, 1, 0.75f, VG_FILL_PATH);
      ImageOnBlack(placement, p.side, p.side, words, VG_IMAGE_QUALITY_FASTER)();
      vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_NORMAL);
    };
    for (const auto& scene :
         {std::make_pair("best quality", better), std::make_pair("stencil image", stencil)}) {
      const Picture gl = Draw(Route::kGL, size, size, scene.second);
      ExpectMatches(gl, Draw(Route::kSoftware, size, size, scene.second), edges,
                    std::string(p.name) + " " + scene.first + ", GL against software", 1);
      // The image covers the whole surface: nothing of it may stay black.
      if (p.side == 2) {
        EXPECT_EQ(std::count(gl.pixels.begin(), gl.pixels.end(), 0), 0) << scene.first;
      }
    }
  }
}

// A busy image under a projective matrix at the faster quality: GL's
// perspective-correct coordinates sample where the exact inverse mapping
// points, within a step of 5-6-5. (The software route samples through the
// matrix inverted in 16.16, whose small projective terms put its sample
// points a few hundredths of a texel off at the image's far side: on this
// image, whose neighbouring texels differ by up to 101/255, more than a step.)
// At the better quality both routes sample on the CPU through the same
// inverse and agree within the usual step.
TEST_F(ImageFilterParityTest, ProjectiveImage) {
  const Placement placement = {"projective",
                               {2.5f, 0.3f, 0.004f, -0.4f, 2.2f, 0.012f, 6.5f, 4.25f, 1}};
  const struct { int width, height; } sizes[] = {{13, 7}, {16, 16}, {61, 37}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const std::vector<uint32_t> words = BusyWords(size.width, size.height);
    Allowance edges(kSize, kSize);
    edges.Allow(*ImageQuad(placement, size.width, size.height));
    const Picture expected = ExactBilinearPicture(kSize, placement, size.width, size.height, words);
    const Scene faster =
        ImageOnBlack(placement, size.width, size.height, words, VG_IMAGE_QUALITY_FASTER);
    ExpectMatches(Draw(Route::kGL, kSize, kSize, faster), expected, edges,
                  "GL route, bilinear under a projective matrix", 1);
    CheckImage("normal", placement, size.width, size.height, VG_sRGBA_8888, VG_IMAGE_QUALITY_BETTER,
               [] { return VG_INVALID_HANDLE; });
  }
}

}  // namespace
}  // namespace parity
