/*
 * Builds the paints, images and background that the parity scenes share, and runs a scene through
 * the route comparison. The helpers issue OpenVG calls directly, so state they set stays in force
 * for whatever is drawn next. The paint helpers leave their paint bound for filling and return its
 * handle, and Check draws the stripes ahead of the scene.
 */
#include "paintscene.h"

namespace parity {

const std::vector<Stop> kThreeStops = {{0, 1, 0, 0, 1}, {0.4f, 0, 1, 0, 0.5f}, {1, 0, 0, 1, 1}};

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

// Leaves the blend mode at SRC and the last stripe's colour as the fill paint, so a scene sets its
// own. At width 64 stripe 1 spans x 8 to 16; a width divisible by 8 keeps the edges on whole
// pixels.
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

VGPaint GradientPaint(VGPaintType type, const std::vector<float>& geometry,
                      const std::vector<Stop>& stops, VGColorRampSpreadMode spread) {
  VGPaint paint = vgCreatePaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, type);
  vgSetParameterfv(
      paint,
      type == VG_PAINT_TYPE_LINEAR_GRADIENT ? VG_PAINT_LINEAR_GRADIENT : VG_PAINT_RADIAL_GRADIENT,
      static_cast<VGint>(geometry.size()), geometry.data());
  // The ramp is passed as one flat array, five floats to a stop, so three stops give a count of
  // 15.
  std::vector<float> words;
  for (const Stop& s : stops)
    words.insert(words.end(), {s.offset, s.r, s.g, s.b, s.a});
  vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, static_cast<VGint>(words.size()),
                   words.data());
  vgSetParameteri(paint, VG_PAINT_COLOR_RAMP_SPREAD_MODE, spread);
  vgSetPaint(paint, VG_FILL_PATH);
  return paint;
}

VGImage MakeImage(int width, int height, const std::vector<uint32_t>& words, VGImageFormat format) {
  VGImage image = vgCreateImage(
      format, width, height,
      VG_IMAGE_QUALITY_NONANTIALIASED | VG_IMAGE_QUALITY_FASTER | VG_IMAGE_QUALITY_BETTER);
  EXPECT_NE(image, VG_INVALID_HANDLE);
  vgImageSubData(image, words.data(), width * 4, VG_sRGBA_8888, 0, 0, width, height);
  return image;
}

void DrawNewImage(const VGfloat m[9], int width, int height, const std::vector<uint32_t>& words,
                  VGImageFormat format) {
  VGImage image = MakeImage(width, height, words, format);
  // The matrix mode is not restored, so a later vgLoadMatrix for a path or paint has to select its
  // own mode first.
  vgSeti(VG_MATRIX_MODE, VG_MATRIX_IMAGE_USER_TO_SURFACE);
  vgLoadMatrix(m);
  vgDrawImage(image);
  vgDestroyImage(image);
}

VGImage PatternImage() {
  std::vector<uint32_t> words;
  for (int i = 0; i < 16; ++i) {
    // The low three bits of k switch red, green and blue: i = 5 gives 28 % 8 = 4, blue alone. The
    // half-transparent texels are i = 3 (k = 7, white) and i = 10 (k = 0, black).
    const int k = (i * 5 + i / 4 * 3) % 8;
    const uint32_t alpha = i % 7 == 3 ? 0x80 : 0xFF;
    words.push_back((k & 1 ? 0xFF000000u : 0) | (k & 2 ? 0xFF0000u : 0) | (k & 4 ? 0xFF00u : 0) |
                    alpha);
  }
  return MakeImage(4, 4, words);
}

VGPaint PatternPaint(VGImage image, VGTilingMode tiling) {
  VGPaint paint = vgCreatePaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_PATTERN);
  vgSetParameteri(paint, VG_PAINT_PATTERN_TILING_MODE, tiling);
  vgPaintPattern(paint, image);
  vgSetPaint(paint, VG_FILL_PATH);
  return paint;
}

void PaintParityTest::Check(const std::string& what, const Scene& scene, int tolerance,
                            const Allowance* allowance) {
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

}  // namespace parity
