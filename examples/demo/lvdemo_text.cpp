// The text section: a line set in a font of path glyphs, each glyph the runs
// of a 5 x 7 bitmap as rectangles, drawn scaled and filled with kerning
// adjustments; and a line in a font of image glyphs made from the
// same bitmaps, drawn as one run.
#include <stdint.h>

#include "lvdemo.h"

namespace lvdemo {
namespace {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
constexpr int kImagePixel = 3;  // image glyphs draw each bitmap pixel as 3 x 3

// Rows from the top; bit 4 is the leftmost column.
struct Bitmap {
  char code;
  uint8_t rows[kGlyphRows];
};

const Bitmap kBitmaps[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

bool IsSet(const Bitmap& bitmap, int column, int rowFromTop) {
  return (bitmap.rows[rowFromTop] >> (kGlyphColumns - 1 - column)) & 1;
}

// The set runs of each row as closed rectangles, one unit per bitmap pixel,
// with y up from the baseline; VG_INVALID_HANDLE for a blank glyph.
VGPath GlyphPath(const Bitmap& bitmap) {
  VGPath path = VG_INVALID_HANDLE;
  for (int row = 0; row < kGlyphRows; ++row) {
    const VGfloat bottom = static_cast<VGfloat>(kGlyphRows - 1 - row);
    for (int x = 0; x < kGlyphColumns;) {
      if (!IsSet(bitmap, x, row)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < kGlyphColumns && IsSet(bitmap, end, row))
        ++end;
      if (path == VG_INVALID_HANDLE)
        path = NewPath();
      const VGubyte segments[] = {VG_MOVE_TO_ABS, VG_HLINE_TO_ABS, VG_VLINE_TO_ABS, VG_HLINE_TO_ABS,
                                  VG_CLOSE_PATH};
      const VGfloat coords[] = {static_cast<VGfloat>(x), bottom, static_cast<VGfloat>(end),
                                bottom + 1, static_cast<VGfloat>(x)};
      vgAppendPathData(path, 5, segments, coords);
      x = end;
    }
  }
  return path;
}

// The bitmap at kImagePixel times its size, in `rgba` where set and clear elsewhere.
VGImage GlyphImage(const Bitmap& bitmap, uint32_t rgba) {
  constexpr int kW = kGlyphColumns * kImagePixel, kH = kGlyphRows * kImagePixel;
  static uint32_t pixels[kW * kH];
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int rowFromTop = kGlyphRows - 1 - y / kImagePixel;
      pixels[y * kW + x] = IsSet(bitmap, x / kImagePixel, rowFromTop) ? rgba : 0;
    }
  VGImage image = vgCreateImage(VG_sRGBA_8888, kW, kH, VG_IMAGE_QUALITY_NONANTIALIASED);
  vgImageSubData(image, pixels, kW * 4, VG_sRGBA_8888, 0, 0, kW, kH);
  return image;
}

VGFont MakePathFont() {
  VGFont font = vgCreateFont(sizeof(kBitmaps) / sizeof(kBitmaps[0]));
  const VGfloat origin[] = {0, 0};
  const VGfloat escapement[] = {kGlyphColumns + 1, 0};
  for (const Bitmap& bitmap : kBitmaps) {
    VGPath path = GlyphPath(bitmap);
    vgSetGlyphToPath(font, static_cast<VGuint>(bitmap.code), path, VG_FALSE, origin, escapement);
    if (path != VG_INVALID_HANDLE)
      vgDestroyPath(path);  // the font keeps its own reference
  }
  return font;
}

VGFont MakeImageFont(uint32_t rgba) {
  VGFont font = vgCreateFont(sizeof(kBitmaps) / sizeof(kBitmaps[0]));
  const VGfloat origin[] = {0, 0};
  const VGfloat escapement[] = {(kGlyphColumns + 1) * kImagePixel, 0};
  for (const Bitmap& bitmap : kBitmaps) {
    VGImage image = GlyphImage(bitmap, rgba);
    vgSetGlyphToImage(font, static_cast<VGuint>(bitmap.code), image, origin, escapement);
    vgDestroyImage(image);
  }
  return font;
}

// The glyph indices of `text` (its character codes); returns the count.
int IndicesOf(const char* text, VGuint* indices, int capacity) {
  int count = 0;
  for (; text[count] && count < capacity; ++count)
    indices[count] = static_cast<unsigned char>(text[count]);
  return count;
}

void DrawPathLine(VGFont font, VGfloat x, VGfloat y) {
  static const char kText[] = "LVCANVAS PATH GLYPHS";
  VGuint indices[sizeof(kText)];
  const int count = IndicesOf(kText, indices, sizeof(kText));
  // Every glyph after a space is pulled a little to the left: a kerning adjustment.
  VGfloat adjustX[sizeof(kText)];
  for (int i = 0; i < count; ++i)
    adjustX[i] = kText[i] == ' ' ? -1.5f : 0;
  LoadTranslation(VG_MATRIX_GLYPH_USER_TO_SURFACE, x, y);
  vgScale(3, 3);
  const VGfloat start[] = {0, 0};
  vgSetfv(VG_GLYPH_ORIGIN, 2, start);
  VGPaint fill = NewColourPaint(0x60D0F0FFu);
  vgSetPaint(fill, VG_FILL_PATH);
  vgDrawGlyphs(font, count, indices, adjustX, nullptr, VG_FILL_PATH, VG_FALSE);
  vgDestroyPaint(fill);
}

void DrawImageLine(VGFont font, VGfloat x, VGfloat y) {
  static const char kText[] = "IMAGE GLYPHS";
  VGuint indices[sizeof(kText)];
  const int count = IndicesOf(kText, indices, sizeof(kText));
  LoadTranslation(VG_MATRIX_GLYPH_USER_TO_SURFACE, x, y);
  const VGfloat start[] = {0, 0};
  vgSetfv(VG_GLYPH_ORIGIN, 2, start);
  vgDrawGlyphs(font, count, indices, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
}

}  // namespace

bool DrawTextSection(int x0, int y0) {
  ClearRect(0.10f, 0.08f, 0.12f, x0, y0, kWidth, kBannerHeight);
  VGFont pathFont = MakePathFont();
  VGFont imageFont = MakeImageFont(0xF0B040FFu);
  DrawPathLine(pathFont, static_cast<VGfloat>(x0 + 12), static_cast<VGfloat>(y0 + 46));
  DrawImageLine(imageFont, static_cast<VGfloat>(x0 + 12), static_cast<VGfloat>(y0 + 12));
  vgDestroyFont(imageFont);
  vgDestroyFont(pathFont);
  return CheckNoError("text");
}

}  // namespace lvdemo
