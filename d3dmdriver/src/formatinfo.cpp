/*
 * Answers questions about a format number from a constant table and packs 32-bit colours into
 * 16-bit pixels. The size and kind helpers go through GetFormatInfo, so a number outside the table
 * gives 0 or false. ArgbToPixel16 has its own shifts and does not read the table, so a change to
 * rows 4, 6 or 7 must be made there as well.
 */
#include "formatinfo.h"

namespace polydriver {

namespace {

constexpr uint32_t kPixelColor = kFormatPixel | kFormatColor;
// Shared by the YUV and DXT rows, whose masks are all zero because no single mask picks a channel
// out of them.
constexpr uint32_t kPackedVideo = kFormatPixel | kFormatColor | kFormatPackedOrCompressed;
constexpr uint32_t kDepthOnly = kFormatPixel | kFormatDepth;
constexpr uint32_t kDepthStencil = kFormatPixel | kFormatDepth | kFormatStencil;

// A row's position is its format number, so rows cannot be reordered or inserted without
// renumbering the formats after them. In colour rows each shift is the lowest set bit of its mask,
// as green 0x7E0 in R5G6B5 starts at bit 5. Depth rows leave the shifts at 0 even where the mask
// starts higher, as in D24S8.
const FormatInfo kFormats[kFormatCount] = {
    {0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},                                       // 0 none
    {24, {0xFF0000, 0xFF00, 0xFF, 0}, {16, 8, 0, 0}, kPixelColor},            // 1 R8G8B8
    {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {16, 8, 0, 24}, kPixelColor},  // 2 A8R8G8B8
    {32, {0xFF0000, 0xFF00, 0xFF, 0}, {16, 8, 0, 0}, kPixelColor},            // 3 X8R8G8B8
    {16, {0xF800, 0x7E0, 0x1F, 0}, {11, 5, 0, 0}, kPixelColor},               // 4 R5G6B5
    {16, {0x7C00, 0x3E0, 0x1F, 0}, {10, 5, 0, 0}, kPixelColor},               // 5 X1R5G5B5
    {16, {0x7C00, 0x3E0, 0x1F, 0x8000}, {10, 5, 0, 15}, kPixelColor},         // 6 A1R5G5B5
    {16, {0xF00, 0xF0, 0xF, 0xF000}, {8, 4, 0, 12}, kPixelColor},             // 7 A4R4G4B4
    {8, {0xE0, 0x1C, 0x3, 0}, {5, 2, 0, 0}, kPixelColor},                     // 8 R3G3B2
    {16, {0xE0, 0x1C, 0x3, 0xFF00}, {5, 2, 0, 8}, kPixelColor},               // 9 A8R3G3B2
    {16, {0xF00, 0xF0, 0xF, 0}, {8, 4, 0, 0}, kPixelColor},                   // 10 X4R4G4B4
    {16, {0xFF, 0, 0, 0xFF00}, {0, 0, 0, 8}, kPixelColor},                    // 11 A8P8
    {8, {0xFF, 0, 0, 0}, {0, 0, 0, 0}, kPixelColor},                          // 12 P8
    {8, {0, 0, 0, 0xFF}, {0, 0, 0, 0}, kPixelColor},                          // 13 A8
    {16, {0, 0, 0, 0}, {0, 0, 0, 0}, kPackedVideo},                           // 14 UYVY
    {16, {0, 0, 0, 0}, {0, 0, 0, 0}, kPackedVideo},                           // 15 YUY2
    {16, {0, 0, 0, 0}, {0, 0, 0, 0}, kPackedVideo},                           // 16 DXT1
    {16, {0, 0, 0, 0}, {0, 0, 0, 0}, kPackedVideo},                           // 17 DXT2
    {16, {0, 0, 0, 0}, {0, 0, 0, 0}, kPackedVideo},                           // 18 DXT3
    {16, {0, 0, 0, 0}, {0, 0, 0, 0}, kPackedVideo},                           // 19 DXT4
    {16, {0, 0, 0, 0}, {0, 0, 0, 0}, kPackedVideo},                           // 20 DXT5
    {32, {0xFFFFFFFF, 0, 0, 0}, {0, 0, 0, 0}, kDepthOnly},                    // 21 D32
    {16, {0xFFFE, 0x1, 0, 0}, {0, 0, 0, 0}, kDepthStencil},                   // 22 D15S1
    {32, {0xFFFFFF00, 0xFF, 0, 0}, {0, 0, 0, 0}, kDepthStencil},              // 23 D24S8
    {16, {0xFFFF, 0, 0, 0}, {0, 0, 0, 0}, kDepthOnly},                        // 24 D16
    {32, {0xFFFFFF00, 0, 0, 0}, {0, 0, 0, 0}, kDepthOnly},                    // 25 D24X8
    {32, {0xFFFFFF00, 0xF, 0, 0}, {0, 0, 0, 0}, kDepthStencil},               // 26 D24X4S4
    {16, {0xFFFF, 0, 0, 0}, {0, 0, 0, 0}, kFormatIndex},                      // 27 INDEX16
    {32, {0xFFFFFFFF, 0, 0, 0}, {0, 0, 0, 0}, kFormatIndex},                  // 28 INDEX32
    {0, {0, 0, 0, 0}, {0, 0, 0, 0}, kFormatVertexData},                       // 29 VERTEXDATA
    {32, {0, 0, 0, 0}, {0, 0, 0, 0}, kFormatValue},                           // 30 value float
    {32, {0, 0, 0, 0}, {0, 0, 0, 0}, kFormatValue},                           // 31 value fixed
};

}  // namespace

const FormatInfo* GetFormatInfo(uint32_t format) {
  // Format 0 is a valid row of zeros, so a non-null answer does not mean the format has pixels.
  return format < kFormatCount ? &kFormats[format] : nullptr;
}

uint32_t BytesPerPixel(uint32_t format) {
  const FormatInfo* info = GetFormatInfo(format);
  // Gives 0 for formats 0 and 29 as well as for unknown ones, so check for 0 before dividing by
  // it.
  return info ? info->bitsPerPixel / 8 : 0;
}

bool IsIndexFormat(uint32_t format) {
  const FormatInfo* info = GetFormatInfo(format);
  return info && (info->flags & kFormatIndex);
}

bool IsValueFormat(uint32_t format) {
  const FormatInfo* info = GetFormatInfo(format);
  // True for 30 and 31, the same numbers as kValueFormatFloat and kValueFormatFixed in
  // drivermath.h.
  return info && (info->flags & kFormatValue);
}

// Each channel keeps its top bits and drops the rest without rounding. For example, 0xFF8040C0
// becomes 0x8218 in format 4, 0xC118 in format 6 and 0xF84C in format 7.
uint16_t ArgbToPixel16(uint32_t color, uint32_t format) {
  uint32_t a = color >> 24;
  uint32_t r = (color >> 16) & 0xFF;
  uint32_t g = (color >> 8) & 0xFF;
  uint32_t b = color & 0xFF;
  switch (format) {
    case 4:
      return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    case 6:
      // Alpha shrinks to its top bit, so 0x80 and above set it and 0x7F clears it.
      return static_cast<uint16_t>(((color >> 31) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) |
                                   (b >> 3));
    case 7:
      return static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    default:
      // Black in format 4 also packs to 0, so this value alone does not tell a caller that the
      // format was refused.
      return 0;
  }
}

}  // namespace polydriver
