// The runtime's pixel, index and value formats: a constant table of 32 rows
// indexed by the format value, and the helpers built on it.
#pragma once

#include <stdint.h>

namespace polydriver {

// Row flags.
enum : uint32_t {
  kFormatPixel = 0x01,
  kFormatColor = 0x02,
  kFormatDepth = 0x04,
  kFormatVertexData = 0x08,
  kFormatIndex = 0x10,
  kFormatValue = 0x20,
  kFormatPackedOrCompressed = 0x40,
  kFormatStencil = 0x80,
};

// Colour rows hold red, green, blue and alpha in channels 0-3; depth rows the
// depth mask in mask 0 and the stencil mask in mask 1; index rows the index
// mask in mask 0.
struct FormatInfo {
  uint32_t bitsPerPixel;
  uint32_t mask[4];
  uint32_t shift[4];
  uint32_t flags;
};
static_assert(sizeof(FormatInfo) == 40, "format row");

constexpr uint32_t kFormatCount = 32;

// The row of a format, or NULL for a format of 32 or above.
const FormatInfo* GetFormatInfo(uint32_t format);
uint32_t BytesPerPixel(uint32_t format);
bool IsIndexFormat(uint32_t format);
bool IsValueFormat(uint32_t format);

// A 0xAARRGGBB colour packed for formats 4 (R5G6B5), 6 (A1R5G5B5) and 7
// (A4R4G4B4); 0 for any other format.
uint16_t ArgbToPixel16(uint32_t color, uint32_t format);

}  // namespace polydriver
