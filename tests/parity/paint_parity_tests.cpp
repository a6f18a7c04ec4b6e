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

#include "routeparity.h"

namespace parity {
namespace {

using exact::Matrix;

struct Stop {
  float offset, r, g, b, a;
};

void FillRect(float x0, float y0, float x1, float y1) {
  exact::PathData rect;
  rect.Add(VG_MOVE_TO_ABS, {x0, y0})
      .Add(VG_LINE_TO_ABS, {x1, y0})
      .Add(VG_LINE_TO_ABS, {x1, y1})
      .Add(VG_LINE_TO_ABS, {x0, y1})
      .Add(VG_CLOSE_PATH, {});
  VGPath path = MakePath(rect);
  vgDrawPath(path, VG_FILL_PATH);
  vgDestroyPath(path);
}

// Eight opaque vertical stripes of distinct colours over the surface, drawn
// with SRC: the destination every blend mode meets.
void Stripes(int width, int height) {
  const float colors[8][3] = {
      {1, 0, 0}, {0, 1, 0}, {0, 0, 1},          {1, 1, 1}, {0.5f, 0.25f, 0.75f},
      {0, 0, 0}, {1, 1, 0}, {0.25f, 0.5f, 0.5f}};
  vgSeti(VG_BLEND_MODE, VG_BLEND_SRC);
  for (int i = 0; i < 8; ++i) {
    SetColorPaint(colors[i][0], colors[i][1], colors[i][2], 1, VG_FILL_PATH);
    FillRect(width * i / 8.0f, 0, width * (i + 1) / 8.0f, static_cast<float>(height));
  }
}

// A gradient set as fill paint; the caller destroys it.
VGPaint GradientPaint(VGPaintType type, const std::vector<float>& geometry,
                      const std::vector<Stop>& stops, VGColorRampSpreadMode spread) {
  VGPaint paint = vgCreatePaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, type);
  vgSetParameterfv(
      paint,
      type == VG_PAINT_TYPE_LINEAR_GRADIENT ? VG_PAINT_LINEAR_GRADIENT : VG_PAINT_RADIAL_GRADIENT,
      static_cast<VGint>(geometry.size()), geometry.data());
  std::vector<float> words;
  for (const Stop& s : stops)
    words.insert(words.end(), {s.offset, s.r, s.g, s.b, s.a});
  vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, static_cast<VGint>(words.size()),
                   words.data());
  vgSetParameteri(paint, VG_PAINT_COLOR_RAMP_SPREAD_MODE, spread);
  vgSetPaint(paint, VG_FILL_PATH);
  return paint;
}

const std::vector<Stop> kThreeStops = {{0, 1, 0, 0, 1}, {0.4f, 0, 1, 0, 0.5f}, {1, 0, 0, 1, 1}};

// An image of the format holding the VG_sRGBA_8888 words (red in the top
// byte), row 0 first.
VGImage MakeImage(int width, int height, const std::vector<uint32_t>& words,
                  VGImageFormat format = VG_sRGBA_8888) {
  VGImage image = vgCreateImage(format, width, height,
                                VG_IMAGE_QUALITY_NONANTIALIASED | VG_IMAGE_QUALITY_FASTER);
  EXPECT_NE(image, VG_INVALID_HANDLE);
  vgImageSubData(image, words.data(), width * 4, VG_sRGBA_8888, 0, 0, width, height);
  return image;
}

// 4 x 4 texels of channels 0 or 255, two of them half transparent.
VGImage PatternImage() {
  std::vector<uint32_t> words;
  for (int i = 0; i < 16; ++i) {
    const int k = (i * 5 + i / 4 * 3) % 8;
    const uint32_t alpha = i % 7 == 3 ? 0x80 : 0xFF;
    words.push_back((k & 1 ? 0xFF000000u : 0) | (k & 2 ? 0xFF0000u : 0) | (k & 4 ? 0xFF00u : 0) |
                    alpha);
  }
  return MakeImage(4, 4, words);
}

// A pattern paint of the image set as fill paint; the caller destroys it.
VGPaint PatternPaint(VGImage image, VGTilingMode tiling) {
  VGPaint paint = vgCreatePaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_PATTERN);
  vgSetParameteri(paint, VG_PAINT_PATTERN_TILING_MODE, tiling);
  vgPaintPattern(paint, image);
  vgSetPaint(paint, VG_FILL_PATH);
  return paint;
}

class PaintParityTest : public RouteParityTest {
 protected:
  // Both routes of a scene on the striped background, compared colour by
  // colour within `tolerance` steps.
  void Check(const std::string& what, const Scene& scene, int tolerance,
             const Allowance* allowance = nullptr) {
    SCOPED_TRACE(what);
    const Allowance none(kSize, kSize);
    ExpectRoutesAgree(
        kSize, kSize,
        [&] {
          Stripes(kSize, kSize);
          scene();
        },
        allowance ? *allowance : none, tolerance);
  }
  static const int kSize = 64;
};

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
// unfiltered and bilinear.
TEST_F(PaintParityTest, Patterns) {
  for (VGTilingMode tiling : {VG_TILE_FILL, VG_TILE_PAD, VG_TILE_REPEAT, VG_TILE_REFLECT})
    for (double scale : {1.0, 3.0, 2.5})
      for (VGImageQuality quality : {VG_IMAGE_QUALITY_NONANTIALIASED, VG_IMAGE_QUALITY_FASTER}) {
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
                VGImage image = MakeImage(16, 16, words, format);
                LoadMatrix(placement.m, VG_MATRIX_IMAGE_USER_TO_SURFACE);
                vgDrawImage(image);
                vgDestroyImage(image);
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
