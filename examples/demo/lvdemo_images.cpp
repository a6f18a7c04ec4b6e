// The image section: a banded background, a tile written from client memory,
// blurred, recoloured and a quarter of it copied through a child image; a
// strip read back from the surface and written again lower down, and a
// scissored clear in the shape of two bars.
#include <stdint.h>

#include "lvdemo.h"

namespace lvdemo {
namespace {

constexpr int kTile = 96;

// A tile of rings and a diagonal ramp, written from client memory as RGBA words.
VGImage MakeTile() {
  static uint32_t pixels[kTile * kTile];
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      const int dx = x - kTile / 2, dy = y - kTile / 2;
      const int ring = ((dx * dx + dy * dy) / 90) & 1;
      const uint32_t r = static_cast<uint32_t>(x * 255 / (kTile - 1));
      const uint32_t g = ring ? 220u : 40u;
      const uint32_t b = static_cast<uint32_t>(y * 255 / (kTile - 1));
      pixels[y * kTile + x] = (r << 24) | (g << 16) | (b << 8) | 0xFFu;
    }
  }
  VGImage tile = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  vgImageSubData(tile, pixels, kTile * 4, VG_sRGBA_8888, 0, 0, kTile, kTile);
  return tile;
}

// Reads a strip of the section back and writes it again, mirrored left to right.
void MirrorStrip(int x0, int y0) {
  constexpr int kStripHeight = 24;
  static uint16_t strip[kPanelWidth * kStripHeight];
  vgReadPixels(strip, kPanelWidth * 2, VG_sRGB_565, x0, y0 + 236, kPanelWidth, kStripHeight);
  for (int y = 0; y < kStripHeight; ++y)
    for (int x = 0; x < kPanelWidth / 2; ++x) {
      uint16_t* row = strip + y * kPanelWidth;
      const uint16_t t = row[x];
      row[x] = row[kPanelWidth - 1 - x];
      row[kPanelWidth - 1 - x] = t;
    }
  vgWritePixels(strip, kPanelWidth * 2, VG_sRGB_565, x0, y0 + 60, kPanelWidth, kStripHeight);
  vgCopyPixels(x0, y0 + 30, x0, y0 + 60, kPanelWidth, kStripHeight);
}

}  // namespace

void DrawImageSection(int x0, int y0) {
  ClearRect(0.08f, 0.10f, 0.16f, x0, y0, kPanelWidth, kPanelHeight);
  for (int band = 0; band < 8; ++band)
    ClearRect(0.12f + 0.03f * band, 0.14f, 0.24f, x0, y0 + band * 40, kPanelWidth, 20);

  VGImage tile = MakeTile();
  VGImage blurred = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  VGImage recoloured = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  VGImage quarter = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  vgGaussianBlur(blurred, tile, 3, 3, VG_TILE_PAD);
  static const VGfloat sepia[20] = {0.39f, 0.35f, 0.27f, 0, 0.77f, 0.69f, 0.53f, 0, 0.19f, 0.17f,
                                    0.13f, 0,     0,     0, 0,     1,     0,     0, 0,     0};
  vgColorMatrix(recoloured, tile, sepia);
  const VGfloat grey[] = {0.5f, 0.5f, 0.5f, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, grey);
  vgClearImage(quarter, 0, 0, kTile, kTile);
  VGImage corner = vgChildImage(tile, kTile / 2, kTile / 2, kTile / 2, kTile / 2);
  vgCopyImage(quarter, kTile / 4, kTile / 4, corner, 0, 0, kTile / 2, kTile / 2, VG_TRUE);

  vgSetPixels(x0 + 16, y0 + 208, tile, 0, 0, kTile, kTile);
  vgSetPixels(x0 + 128, y0 + 208, blurred, 0, 0, kTile, kTile);
  vgSetPixels(x0 + 16, y0 + 100, recoloured, 0, 0, kTile, kTile);
  vgSetPixels(x0 + 128, y0 + 100, quarter, 0, 0, kTile, kTile);

  MirrorStrip(x0, y0);

  const VGint bars[] = {x0 + 16, y0 + 8, 208, 6, x0 + 16, y0 + 18, 208, 6};
  vgSetiv(VG_SCISSOR_RECTS, 8, bars);
  vgSeti(VG_SCISSORING, VG_TRUE);
  ClearRect(0.95f, 0.75f, 0.2f, 0, 0, kWidth, kHeight);
  vgSeti(VG_SCISSORING, VG_FALSE);

  vgDestroyImage(corner);
  vgDestroyImage(quarter);
  vgDestroyImage(recoloured);
  vgDestroyImage(blurred);
  vgDestroyImage(tile);
}

}  // namespace lvdemo
