// The vector section: eight cells of 120 x 80 in two columns, from the top:
//   filled star and stroke joins   | stroke caps and a dashed curve
//   linear gradient (reflected)    | radial gradient with a moved focus
//   pattern paint, rotated         | an image drawn under a transform
//   a mask of a path and an image  | round rect, ellipse and the three arcs
#include <VG/vgu.h>
#include <math.h>
#include <stdint.h>

#include "lvdemo.h"

namespace lvdemo {
namespace {

// Two columns and four rows of this size cover 240 x 320 pixels.
constexpr int kCellWidth = 120;
constexpr int kCellHeight = 80;

// The lower-left corner of a cell in surface pixels, with y growing upwards as OpenVG has it.
struct Cell {
  int x, y;
};

// Fills and strokes draw in the cell's own coordinates from here on.
void EnterCell(const Cell& cell, VGfloat r, VGfloat g, VGfloat b) {
  // The clear stops one pixel short of each edge, so a two-pixel line of the panel's background
  // stays between neighbouring cells.
  ClearRect(r, g, b, cell.x + 1, cell.y + 1, kCellWidth - 2, kCellHeight - 2);
  // Only the path matrix is moved to the cell. Image drawing and vgMask do not go through it, so
  // their callers add cell.x and cell.y themselves.
  LoadTranslation(VG_MATRIX_PATH_USER_TO_SURFACE, static_cast<VGfloat>(cell.x),
                  static_cast<VGfloat>(cell.y));
}

// These are context settings and hold until the next call. Miter limit and dash pattern are not
// covered, so whoever changes them has to look after them.
void SetStroke(VGfloat width, VGCapStyle cap, VGJoinStyle join) {
  vgSetf(VG_STROKE_LINE_WIDTH, width);
  vgSeti(VG_STROKE_CAP_STYLE, cap);
  vgSeti(VG_STROKE_JOIN_STYLE, join);
}

// Draws `path` with a fresh colour paint for the modes given, then destroys both.
void DrawWithColour(VGPath path, VGuint rgba, VGbitfield modes) {
  VGPaint paint = NewColourPaint(rgba);
  vgSetPaint(paint, modes);
  vgDrawPath(path, modes);
  // The paint is still the current one here; OpenVG lets the context go on using it until another
  // paint is set.
  vgDestroyPaint(paint);
}

// `points` holds `count` x, y pairs. The segment array takes 16 commands, so at most 16 points, or
// 15 when the path is closed. The caller destroys the path.
VGPath Polyline(const VGfloat* points, int count, bool closed) {
  VGPath path = NewPath();
  VGubyte segments[16];
  for (int i = 0; i < count; ++i)
    segments[i] = i == 0 ? VG_MOVE_TO_ABS : VG_LINE_TO_ABS;
  // Closing adds a command but uses no coordinates: the star's 5 points become 6 segments that
  // still read 10 floats.
  if (closed)
    segments[count++] = VG_CLOSE_PATH;
  vgAppendPathData(path, count, segments, points);
  return path;
}

void DrawStarAndJoins(const Cell& cell) {
  EnterCell(cell, 0.16f, 0.18f, 0.26f);
  // A five-pointed star, its points joined in order, so that even-odd leaves the centre open.
  VGfloat star[10];
  for (int i = 0; i < 5; ++i) {
    // Starts at 90 degrees and steps by 144, so every second corner of a pentagon is visited. The
    // first point is the top one, (30, 66).
    const double angle = 1.5707963 + i * 4 * 3.14159265 / 5;
    star[2 * i] = static_cast<VGfloat>(30 + 26 * cos(angle));
    star[2 * i + 1] = static_cast<VGfloat>(40 + 26 * sin(angle));
  }
  VGPath starPath = Polyline(star, 5, true);
  vgSeti(VG_FILL_RULE, VG_EVEN_ODD);
  DrawWithColour(starPath, 0xF2C230FFu, VG_FILL_PATH);
  // The fill rule is context state too; putting non-zero in place here makes the fills of the
  // later cells use it.
  vgSeti(VG_FILL_RULE, VG_NON_ZERO);
  SetStroke(1.5f, VG_CAP_BUTT, VG_JOIN_MITER);
  DrawWithColour(starPath, 0x8A5A10FFu, VG_STROKE_PATH);
  vgDestroyPath(starPath);

  const VGJoinStyle joins[] = {VG_JOIN_MITER, VG_JOIN_ROUND, VG_JOIN_BEVEL};
  for (int i = 0; i < 3; ++i) {
    // Baselines at 56, 34 and 12, so the joins run miter, round, bevel from the top; each zigzag
    // rises 14 above its baseline.
    const VGfloat y = 56.0f - 22.0f * i;
    const VGfloat zigzag[] = {66, y, 78, y + 14, 90, y, 102, y + 14, 112, y};
    VGPath path = Polyline(zigzag, 5, false);
    SetStroke(7, VG_CAP_BUTT, joins[i]);
    // The miter length at these corners is about 1.5 to 1.6 times the line width, well under 8, so
    // the miter row keeps its points and is not turned into bevels.
    vgSetf(VG_STROKE_MITER_LIMIT, 8);
    DrawWithColour(path, 0x60C8F0FFu, VG_STROKE_PATH);
    vgDestroyPath(path);
  }
}

void DrawCapsAndDash(const Cell& cell) {
  EnterCell(cell, 0.20f, 0.16f, 0.24f);
  const VGCapStyle caps[] = {VG_CAP_BUTT, VG_CAP_ROUND, VG_CAP_SQUARE};
  for (int i = 0; i < 3; ++i) {
    // Lines at 68, 52 and 36. With a width of 10, round and square caps reach 5 further, from x =
    // 19 to 101, while butt caps end at 24 and 96.
    const VGfloat y = 68.0f - 16.0f * i;
    const VGfloat line[] = {24, y, 96, y};
    VGPath path = Polyline(line, 2, false);
    SetStroke(10, caps[i], VG_JOIN_MITER);
    DrawWithColour(path, 0xE07050FFu, VG_STROKE_PATH);
    // A hairline along the path shows how far each cap reaches past the ends.
    SetStroke(1, VG_CAP_BUTT, VG_JOIN_MITER);
    DrawWithColour(path, 0xFFFFFFFFu, VG_STROKE_PATH);
    vgDestroyPath(path);
  }
  // A dashed cubic wave whose dashes end in round caps.
  VGPath wave = NewPath();
  const VGubyte segments[] = {VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS, VG_CUBIC_TO_ABS};
  // Two values for the move and six for each cubic. The control points (50, -4) and (70, 36) lie
  // opposite each other about the joint (60, 16), which keeps the wave smooth there.
  const VGfloat coords[] = {10, 16, 30, 36, 50, -4, 60, 16, 70, 36, 90, -4, 110, 16};
  vgAppendPathData(wave, 3, segments, coords);
  // On and off lengths in turn, repeating every 20 units. Round caps on a width of 3 add 1.5 at
  // each end, so the 9 shows as 12, the 1 as a dot 4 long, and the gaps of 5 shrink to 2.
  const VGfloat dashes[] = {9, 5, 1, 5};
  vgSetfv(VG_STROKE_DASH_PATTERN, 4, dashes);
  SetStroke(3, VG_CAP_ROUND, VG_JOIN_ROUND);
  DrawWithColour(wave, 0x90F090FFu, VG_STROKE_PATH);
  // A count of 0 turns dashing off; without it the strokes of all later cells would be dashed.
  vgSetfv(VG_STROKE_DASH_PATTERN, 0, nullptr);
  vgDestroyPath(wave);
}

// `geometryCount` counts floats (4 for linear, 5 for radial), but `stopCount` counts stops of five
// floats each: offset, red, green, blue, alpha. The caller destroys the paint.
VGPaint NewGradientPaint(VGPaintType type, VGPaintParamType geometryParam, const VGfloat* geometry,
                         int geometryCount, const VGfloat* stops, int stopCount,
                         VGColorRampSpreadMode spread) {
  VGPaint paint = vgCreatePaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, type);
  vgSetParameterfv(paint, geometryParam, geometryCount, geometry);
  vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, stopCount * 5, stops);
  vgSetParameteri(paint, VG_PAINT_COLOR_RAMP_SPREAD_MODE, spread);
  return paint;
}

void DrawLinearGradient(const Cell& cell) {
  EnterCell(cell, 0.14f, 0.20f, 0.22f);
  VGPath rect = NewPath();
  vguRoundRect(rect, 8, 8, 104, 64, 20, 20);
  // The ramp runs from (30, 20) to (60, 50), much shorter than the rectangle, so reflection fills
  // the rest. At (90, 50) the offset is 1.5, which folds back to 0.5 and gives the middle stop's
  // colour.
  const VGfloat points[] = {30, 20, 60, 50};
  const VGfloat stops[] = {0.0f,  0.10f, 0.20f, 0.60f, 1,     0.5f,  0.20f, 0.80f,
                           0.70f, 1,     1.0f,  0.95f, 0.90f, 0.30f, 1};
  VGPaint paint = NewGradientPaint(VG_PAINT_TYPE_LINEAR_GRADIENT, VG_PAINT_LINEAR_GRADIENT, points,
                                   4, stops, 3, VG_COLOR_RAMP_SPREAD_REFLECT);
  vgSetPaint(paint, VG_FILL_PATH);
  vgDrawPath(rect, VG_FILL_PATH);
  vgDestroyPaint(paint);
  SetStroke(2, VG_CAP_BUTT, VG_JOIN_ROUND);
  DrawWithColour(rect, 0xF0F0F0FFu, VG_STROKE_PATH);
  vgDestroyPath(rect);
}

void DrawRadialGradient(const Cell& cell) {
  EnterCell(cell, 0.22f, 0.18f, 0.16f);
  VGPath disc = NewPath();
  vguEllipse(disc, 60, 40, 72, 72);
  // Centre (60, 40), focus (48, 54) and radius 36. The radius equals that of the disc, whose 72 is
  // a diameter, so the last stop falls on its edge. The focus lies about 18 from the centre,
  // inside the circle.
  const VGfloat circle[] = {60, 40, 48, 54, 36};
  const VGfloat stops[] = {0.0f, 1, 1,     0.90f, 1,    0.35f, 1.00f, 0.60f,
                           0.1f, 1, 1.00f, 0.40f, 0.0f, 0.05f, 1};
  VGPaint paint = NewGradientPaint(VG_PAINT_TYPE_RADIAL_GRADIENT, VG_PAINT_RADIAL_GRADIENT, circle,
                                   5, stops, 3, VG_COLOR_RAMP_SPREAD_PAD);
  vgSetPaint(paint, VG_FILL_PATH);
  vgDrawPath(disc, VG_FILL_PATH);
  vgDestroyPaint(paint);
  vgDestroyPath(disc);
}

// A 16 x 16 tile of four coloured squares with a light border, for the pattern paint.
VGImage MakePatternTile() {
  constexpr int kSide = 16;
  // vgImageSubData copies the pixels into the image, so this buffer may be filled again by the
  // next call.
  static uint32_t pixels[kSide * kSide];
  // Indexed by row half, then column half: x = 10, y = 3 gives entry 1. Row 0 is the bottom one in
  // OpenVG, so the first entry is the lower left square.
  const uint32_t quads[4] = {0x3070D0FFu, 0xE0E0E0FFu, 0xE0E0E0FFu, 0xD04040FFu};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      pixels[y * kSide + x] = quads[(y / 8) * 2 + x / 8];
  VGImage tile = vgCreateImage(VG_sRGBA_8888, kSide, kSide, VG_IMAGE_QUALITY_NONANTIALIASED);
  vgImageSubData(tile, pixels, kSide * 4, VG_sRGBA_8888, 0, 0, kSide, kSide);
  return tile;
}

void DrawPattern(const Cell& cell) {
  EnterCell(cell, 0.16f, 0.22f, 0.18f);
  VGImage tile = MakePatternTile();
  VGPaint paint = vgCreatePaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_PATTERN);
  vgSetParameteri(paint, VG_PAINT_PATTERN_TILING_MODE, VG_TILE_REPEAT);
  vgPaintPattern(paint, tile);
  // The rotation goes into the fill paint's matrix, so the pattern turns by 30 degrees while the
  // ellipse stays upright.
  vgSeti(VG_MATRIX_MODE, VG_MATRIX_FILL_PAINT_TO_USER);
  vgLoadIdentity();
  vgRotate(30);
  VGPath blob = NewPath();
  vguEllipse(blob, 60, 40, 100, 64);
  vgSetPaint(paint, VG_FILL_PATH);
  vgDrawPath(blob, VG_FILL_PATH);
  // The fill paint matrix is still the selected one, so this undoes the rotation. Left in place,
  // it would also turn the gradient that DrawMasked draws later.
  vgLoadIdentity();
  SetStroke(3, VG_CAP_BUTT, VG_JOIN_ROUND);
  DrawWithColour(blob, 0x202020FFu, VG_STROKE_PATH);
  // Takes the tile out of the paint before both are destroyed.
  vgPaintPattern(paint, VG_INVALID_HANDLE);
  vgDestroyPaint(paint);
  vgDestroyPath(blob);
  vgDestroyImage(tile);
}

// A 48 x 48 image of rings over a ramp whose corners are transparent.
VGImage MakeRingImage() {
  constexpr int kSide = 48;
  static uint32_t pixels[kSide * kSide];
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Doubled distances from the centre, which lies between pixels: they run from -47 to 47 in
      // odd steps and need no fractions. Comparing with 48 squared then tests for a circle of
      // radius 24.
      const int dx = 2 * x - kSide + 1, dy = 2 * y - kSide + 1;
      const int d2 = dx * dx + dy * dy;
      const bool inside = d2 < kSide * kSide;
      // The squared distance is cut into bands of 160 that alternate between dark and bright
      // green, so the rings get narrower outwards.
      const uint32_t ring = (d2 / 160) & 1 ? 0xF0u : 0x30u;
      const uint32_t r = static_cast<uint32_t>(x * 255 / (kSide - 1));
      // Red is in the top byte and alpha in the lowest. Pixels outside the circle are 0, thus
      // fully transparent.
      pixels[y * kSide + x] = inside ? (r << 24) | (ring << 16) | (0xC0u << 8) | 0xFFu : 0;
    }
  VGImage image = vgCreateImage(VG_sRGBA_8888, kSide, kSide, VG_IMAGE_QUALITY_BETTER);
  vgImageSubData(image, pixels, kSide * 4, VG_sRGBA_8888, 0, 0, kSide, kSide);
  return image;
}

void DrawTransformedImages(const Cell& cell) {
  EnterCell(cell, 0.18f, 0.18f, 0.18f);
  VGImage image = MakeRingImage();
  vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_BETTER);
  // As it is, then rotated and stretched, then multiplied with a colour paint.
  LoadTranslation(VG_MATRIX_IMAGE_USER_TO_SURFACE, static_cast<VGfloat>(cell.x + 4),
                  static_cast<VGfloat>(cell.y + 16));
  vgDrawImage(image);
  // Each call multiplies on the right, so the last one acts on the image first: its middle (24,
  // 24) goes to the origin, is scaled, rotated, and ends at (84, 40) in the cell. The image matrix
  // must still be the selected one.
  vgTranslate(80, 24);
  vgRotate(25);
  vgScale(0.6f, 1.1f);
  vgTranslate(-24, -24);
  // In this mode the image's colours are multiplied with the fill paint, so the tint must be set
  // before the draw.
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_MULTIPLY);
  VGPaint tint = NewColourPaint(0xFFD040FFu);
  vgSetPaint(tint, VG_FILL_PATH);
  vgDrawImage(image);
  // The image mode is context state and would carry over to later image draws.
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_NORMAL);
  vgDestroyPaint(tint);
  vgDestroyImage(image);
}

// Vertical bars of alpha, 6 pixels on and 6 off, for subtracting from the mask.
VGImage MakeBarsImage(int width, int height) {
  // Holds one cell's worth of bytes, so width times height must not exceed 120 x 80; DrawMasked
  // asks for 120 x 40.
  static uint8_t alpha[kCellWidth * kCellHeight];
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      alpha[y * width + x] = (x / 6) & 1 ? 0xFF : 0;
  VGImage bars = vgCreateImage(VG_A_8, width, height, VG_IMAGE_QUALITY_NONANTIALIASED);
  vgImageSubData(bars, alpha, width, VG_A_8, 0, 0, width, height);
  return bars;
}

// The mask is cleared over the cell, a disc is rendered into it, the upper
// half of it has bars of an image subtracted; then a gradient rectangle drawn
// over the whole cell shows through only where the mask stayed.
void DrawMasked(const Cell& cell) {
  EnterCell(cell, 0.14f, 0.14f, 0.22f);
  // The mask is addressed in surface pixels, unlike the paths. Clearing first means that the union
  // below leaves just the disc.
  vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, cell.x, cell.y, kCellWidth, kCellHeight);
  VGPath disc = NewPath();
  vguEllipse(disc, 60, 40, 70, 70);
  vgRenderToMask(disc, VG_FILL_PATH, VG_UNION_MASK);
  VGImage bars = MakeBarsImage(kCellWidth, kCellHeight / 2);
  // Subtraction multiplies the mask by one minus the bar's alpha: columns 0 to 5 keep the disc,
  // columns 6 to 11 lose it, and so on. With y growing upwards, the added half height selects the
  // upper half.
  vgMask(bars, VG_SUBTRACT_MASK, cell.x, cell.y + kCellHeight / 2, kCellWidth, kCellHeight / 2);
  vgDestroyImage(bars);

  vgSeti(VG_MASKING, VG_TRUE);
  VGPath rect = NewPath();
  vguRect(rect, 0, 0, kCellWidth, kCellHeight);
  const VGfloat points[] = {0, 0, kCellWidth, kCellHeight};
  const VGfloat stops[] = {0, 0.2f, 0.9f, 0.4f, 1, 1, 0.9f, 0.3f, 0.9f, 1};
  VGPaint paint = NewGradientPaint(VG_PAINT_TYPE_LINEAR_GRADIENT, VG_PAINT_LINEAR_GRADIENT, points,
                                   4, stops, 2, VG_COLOR_RAMP_SPREAD_PAD);
  vgSetPaint(paint, VG_FILL_PATH);
  vgDrawPath(rect, VG_FILL_PATH);
  // Masking is on for the one rectangle only, so the white outline below is drawn whole, across
  // the bars too.
  vgSeti(VG_MASKING, VG_FALSE);
  vgDestroyPaint(paint);
  vgDestroyPath(rect);
  SetStroke(1, VG_CAP_BUTT, VG_JOIN_MITER);
  DrawWithColour(disc, 0xFFFFFFFFu, VG_STROKE_PATH);
  vgDestroyPath(disc);
}

void DrawUtilityShapes(const Cell& cell) {
  EnterCell(cell, 0.20f, 0.20f, 0.14f);
  VGPath roundRect = NewPath();
  // The last two values are the full width and height of the corner ellipses, so the corner radii
  // are 8 and 6.
  vguRoundRect(roundRect, 6, 46, 52, 28, 16, 12);
  VGPath ellipse = NewPath();
  vguEllipse(ellipse, 88, 60, 52, 26);
  SetStroke(2, VG_CAP_BUTT, VG_JOIN_ROUND);
  DrawWithColour(roundRect, 0x70A0F0FFu, VG_FILL_PATH);
  DrawWithColour(roundRect, 0xFFFFFFFFu, VG_STROKE_PATH);
  DrawWithColour(ellipse, 0xF0A070FFu, VG_FILL_PATH);
  DrawWithColour(ellipse, 0xFFFFFFFFu, VG_STROKE_PATH);
  vgDestroyPath(ellipse);
  vgDestroyPath(roundRect);

  const VGUArcType arcs[] = {VGU_ARC_OPEN, VGU_ARC_CHORD, VGU_ARC_PIE};
  for (int i = 0; i < 3; ++i) {
    VGPath arc = NewPath();
    // Centres at x = 20, 60 and 100, diameter 34. The arc starts at 30 degrees and sweeps 250
    // counter-clockwise, ending at 280.
    vguArc(arc, 20.0f + 40.0f * i, 22, 34, 34, 30, 250, arcs[i]);
    // A fill closes an open outline implicitly, so the open arc would look like the chord one; it
    // is only stroked.
    if (arcs[i] != VGU_ARC_OPEN)
      DrawWithColour(arc, 0x80D080FFu, VG_FILL_PATH);
    SetStroke(2.5f, VG_CAP_ROUND, VG_JOIN_ROUND);
    DrawWithColour(arc, 0xFFFFFFFFu, VG_STROKE_PATH);
    vgDestroyPath(arc);
  }
}

}  // namespace

// Clears the panel whose lower-left corner is (x0, y0) and draws all eight cells, going on after a
// failed one. Returns true when no step reported an error.
bool DrawVectorSection(int x0, int y0) {
  ClearRect(0.05f, 0.05f, 0.07f, x0, y0, kPanelWidth, kPanelHeight);
  const auto cell = [x0, y0](int column, int rowFromTop) {
    // Rows are counted from the top but y grows upwards: row 0 starts at y0 + 240 and row 3 at y0.
    return Cell{x0 + column * kCellWidth, y0 + (3 - rowFromTop) * kCellHeight};
  };
  struct Step {
    const char* name;
    void (*draw)(const Cell&);
    Cell at;
  };
  const Step steps[] = {
      {"star and joins", DrawStarAndJoins, cell(0, 0)},
      {"caps and dash", DrawCapsAndDash, cell(1, 0)},
      {"linear gradient", DrawLinearGradient, cell(0, 1)},
      {"radial gradient", DrawRadialGradient, cell(1, 1)},
      {"pattern", DrawPattern, cell(0, 2)},
      {"drawn images", DrawTransformedImages, cell(1, 2)},
      {"mask", DrawMasked, cell(0, 3)},
      {"utility shapes", DrawUtilityShapes, cell(1, 3)},
  };
  bool clean = true;
  for (const Step& step : steps) {
    step.draw(step.at);
    // The check stands first so that it runs for every step; with `clean` in front, the first
    // failure would skip the checks of all later steps.
    clean = CheckNoError(step.name) && clean;
  }
  return clean;
}

}  // namespace lvdemo
