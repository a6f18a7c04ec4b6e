// Paints, images and the ten blend modes on both routes: gradients, patterns
// and images are evaluated where the software route evaluates each pixel, so
// the GL route's pictures match within a step of 5-6-5 (the GL route's
// 8-bit texels), two where a linear ramp is interpolated between its texels.
// Shapes have whole-pixel edges (or an allowance along their exact edges), so
// only colours are compared.
#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "paintscene.h"

namespace parity {
namespace {

using exact::Matrix;

// Linear and radial gradients under every spread, with a translucent stop,
// through a rotated and scaled paint matrix.
TEST_F(PaintParityTest, Gradients) {
  const Matrix paintMatrix = Matrix::Translate(32, 32) * Matrix::Rotate(25) *
                             Matrix::Scale(1.5, 0.75) * Matrix::Translate(-32, -32);
  for (VGColorRampSpreadMode spread :
       {VG_COLOR_RAMP_SPREAD_PAD, VG_COLOR_RAMP_SPREAD_REPEAT, VG_COLOR_RAMP_SPREAD_REFLECT}) {
    const std::string name = " spread " + std::to_string(spread);
    // Where a repeated ramp starts again, the software route averages the
    // pixel over both ends (its box filter) while GL samples the pixel's
    // centre: the pixels within a pixel's step of g from a seam may differ.
    Allowance seams(kSize, kSize);
    if (spread == VG_COLOR_RAMP_SPREAD_REPEAT) {
      const Matrix toPaint = paintMatrix.Inverse();
      const double ux = 40 - 14, uy = 30 - 10, uu = ux * ux + uy * uy;
      const auto g = [&](double x, double y) {
        const exact::Point p = toPaint.Apply({x, y});
        return ((p.x - 14) * ux + (p.y - 10) * uy) / uu;
      };
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const double at = g(x + 0.5, y + 0.5);
          const double step = fabs(g(x + 1.5, y + 0.5) - at) + fabs(g(x + 0.5, y + 1.5) - at);
          if (fabs(at - floor(at + 0.5)) < step)
            seams.AllowPixel(x, y);
        }
    }
    Check(
        "linear" + name,
        [&] {
          vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
          LoadMatrix(paintMatrix, VG_MATRIX_FILL_PAINT_TO_USER);
          VGPaint paint =
              GradientPaint(VG_PAINT_TYPE_LINEAR_GRADIENT, {14, 10, 40, 30}, kThreeStops, spread);
          FillRect(2, 3, 62, 61);
          vgDestroyPaint(paint);
        },
        2, &seams);
    Check(
        "radial" + name,
        [&] {
          vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
          LoadMatrix(paintMatrix, VG_MATRIX_FILL_PAINT_TO_USER);
          VGPaint paint = GradientPaint(VG_PAINT_TYPE_RADIAL_GRADIENT, {32, 30, 26, 36, 18},
                                        kThreeStops, spread);
          FillRect(2, 3, 62, 61);
          vgDestroyPaint(paint);
        },
        1);
  }
}

// A pattern under every tiling mode at whole-pixel and fractional scales,
// at every image quality: unfiltered, bilinear, and the weighted average
// over the pattern's mipmaps.
TEST_F(PaintParityTest, Patterns) {
  for (VGTilingMode tiling : {VG_TILE_FILL, VG_TILE_PAD, VG_TILE_REPEAT, VG_TILE_REFLECT})
    for (double scale : {1.0, 3.0, 2.5})
      for (VGImageQuality quality :
           {VG_IMAGE_QUALITY_NONANTIALIASED, VG_IMAGE_QUALITY_FASTER, VG_IMAGE_QUALITY_BETTER}) {
        const std::string name = "tiling " + std::to_string(tiling) + " scale " +
                                 std::to_string(scale) + " quality " + std::to_string(quality);
        Check(
            name,
            [&] {
              vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
              vgSeti(VG_IMAGE_QUALITY, quality);
              const VGfloat fill[] = {0.2f, 0.4f, 0.6f, 1};
              vgSetfv(VG_TILE_FILL_COLOR, 4, fill);
              LoadMatrix(Matrix::Translate(20, 18) * Matrix::Scale(scale, scale),
                         VG_MATRIX_FILL_PAINT_TO_USER);
              VGImage image = PatternImage();
              VGPaint paint = PatternPaint(image, tiling);
              FillRect(4, 5, 60, 59);
              vgDestroyPaint(paint);
              vgDestroyImage(image);
            },
            1);
      }
}

// The colour transform on each kind of paint: a pure scale (which GL may
// apply as its current colour) and one with biases (applied to the texels).
TEST_F(PaintParityTest, ColorTransformOnEveryPaint) {
  const VGfloat transforms[2][8] = {{0.5f, 0.8f, 1, 0.75f, 0, 0, 0, 0},
                                    {0.5f, 1.5f, 1, 0.75f, 0.1f, 0, -0.2f, 0}};
  for (const VGfloat* transform : transforms)
    for (int kind = 0; kind < 4; ++kind)
      Check(
          "transform " + std::to_string(transform[4]) + " paint " + std::to_string(kind),
          [&] {
            vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
            vgSeti(VG_COLOR_TRANSFORM, VG_TRUE);
            vgSetfv(VG_COLOR_TRANSFORM_VALUES, 8, transform);
            VGPaint paint = VG_INVALID_HANDLE;
            VGImage image = VG_INVALID_HANDLE;
            if (kind == 0) {
              SetColorPaint(0.9f, 0.6f, 0.3f, 0.8f, VG_FILL_PATH);
            } else if (kind == 3) {
              image = PatternImage();
              paint = PatternPaint(image, VG_TILE_REPEAT);
            } else {
              paint = GradientPaint(
                  kind == 1 ? VG_PAINT_TYPE_LINEAR_GRADIENT : VG_PAINT_TYPE_RADIAL_GRADIENT,
                  kind == 1 ? std::vector<float>{4, 4, 60, 50}
                            : std::vector<float>{32, 32, 32, 32, 30},
                  kThreeStops, VG_COLOR_RAMP_SPREAD_PAD);
            }
            FillRect(3, 3, 61, 61);
            if (paint != VG_INVALID_HANDLE)
              vgDestroyPaint(paint);
            if (image != VG_INVALID_HANDLE)
              vgDestroyImage(image);
          },
          kind == 1 ? 2 : 1);
}

// Images in the three image modes, under a whole-pixel scale and a rotation
// (the quad's edges allowed), with a colour or a gradient paint, blended
// SRC_OVER (on the CPU for stencil mode), ADDITIVE and DST_IN, stored in
// formats that reach GL copied as they are or converted.
TEST_F(PaintParityTest, Images) {
  // Image formats with the paint: a colour for each, a gradient (the
  // composed route) for an sRGB and a linear one.
  const struct Source {
    VGImageFormat format;
    bool gradient;
  } sources[] = {{VG_sRGBA_8888, false}, {VG_sRGBA_8888, true}, {VG_sRGBA_8888_PRE, false},
                 {VG_lRGBA_8888, false}, {VG_lRGBA_8888, true}, {VG_sRGB_565, false}};
  const struct {
    const char* name;
    Matrix m;
  } placements[] = {
      {"scale 3", Matrix::Translate(5, 7) * Matrix::Scale(3, 3)},
      {"rotated", Matrix::Translate(34, 4) * Matrix::Rotate(30) * Matrix::Scale(2.5, 2.5)},
  };
  for (const auto& placement : placements)
    for (VGImageMode mode : {VG_DRAW_IMAGE_NORMAL, VG_DRAW_IMAGE_MULTIPLY, VG_DRAW_IMAGE_STENCIL})
      for (VGBlendMode blend : {VG_BLEND_SRC_OVER, VG_BLEND_ADDITIVE, VG_BLEND_DST_IN})
        for (const Source& source : sources) {
          const VGImageFormat format = source.format;
          const bool gradient = source.gradient;
          Allowance edges(kSize, kSize);
          edges.Allow(*exact::FillShape(exact::PathData()
                                            .Add(VG_MOVE_TO_ABS, {0, 0})
                                            .Add(VG_LINE_TO_ABS, {16, 0})
                                            .Add(VG_LINE_TO_ABS, {16, 16})
                                            .Add(VG_LINE_TO_ABS, {0, 16})
                                            .Add(VG_CLOSE_PATH, {}),
                                        placement.m, VG_NON_ZERO));
          const std::string name = std::string(placement.name) + " mode " + std::to_string(mode) +
                                   " blend " + std::to_string(blend) + " format " +
                                   std::to_string(format) + (gradient ? " gradient" : " colour");
          Check(
              name,
              [&] {
                vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_NONANTIALIASED);
                vgSeti(VG_BLEND_MODE, blend);
                vgSeti(VG_IMAGE_MODE, mode);
                VGPaint paint = VG_INVALID_HANDLE;
                if (gradient)
                  paint = GradientPaint(VG_PAINT_TYPE_LINEAR_GRADIENT, {0, 0, 16, 16}, kThreeStops,
                                        VG_COLOR_RAMP_SPREAD_PAD);
                else
                  SetColorPaint(0.8f, 0.5f, 1, 0.75f, VG_FILL_PATH);
                std::vector<uint32_t> words;
                for (int i = 0; i < 256; ++i)
                  words.push_back(
                      static_cast<uint32_t>(i * 16) << 24 | static_cast<uint32_t>(255 - i) << 16 |
                      static_cast<uint32_t>(i % 16 * 17) << 8 | (i % 5 == 0 ? 0x60 : 0xFF));
                VGfloat m[9];
                placement.m.ToVG(m);
                DrawNewImage(m, 16, 16, words, format);
                if (paint != VG_INVALID_HANDLE)
                  vgDestroyPaint(paint);
              },
              1, &edges);
        }
}

// The ten blend modes over the stripes: a translucent colour, a radial
// gradient with a translucent stop, and an image in normal mode.
TEST_F(PaintParityTest, TenBlendModes) {
  const VGBlendMode modes[] = {
      VG_BLEND_SRC,      VG_BLEND_SRC_OVER, VG_BLEND_DST_OVER, VG_BLEND_SRC_IN,  VG_BLEND_DST_IN,
      VG_BLEND_MULTIPLY, VG_BLEND_SCREEN,   VG_BLEND_DARKEN,   VG_BLEND_LIGHTEN, VG_BLEND_ADDITIVE};
  for (VGBlendMode mode : modes)
    for (int source = 0; source < 3; ++source)
      Check(
          "blend " + std::to_string(mode) + " source " + std::to_string(source),
          [&] {
            vgSeti(VG_BLEND_MODE, mode);
            if (source == 0) {
              SetColorPaint(0.6f, 0.3f, 0.9f, 0.6f, VG_FILL_PATH);
              FillRect(6, 6, 58, 58);
            } else if (source == 1) {
              VGPaint paint = GradientPaint(VG_PAINT_TYPE_RADIAL_GRADIENT, {32, 32, 28, 30, 26},
                                            kThreeStops, VG_COLOR_RAMP_SPREAD_REFLECT);
              FillRect(6, 6, 58, 58);
              vgDestroyPaint(paint);
            } else {
              VGImage image = PatternImage();
              LoadMatrix(Matrix::Translate(8, 8) * Matrix::Scale(12, 12),
                         VG_MATRIX_IMAGE_USER_TO_SURFACE);
              vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_NONANTIALIASED);
              vgDrawImage(image);
              vgDestroyImage(image);
            }
          },
          1);
}

}  // namespace
}  // namespace parity
