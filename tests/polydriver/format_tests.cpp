// The format table and the vertex-format rules, against the runtime's
// documented values.
#include <gtest/gtest.h>

#include "formatinfo.h"
#include "vertexformat.h"

namespace {

using namespace polydriver;

// Compares selected fields of the table rows, then the helpers that answer from a format number.
// Format 0 has a row of zeros, so a zero depth does not by itself mean that a format is absent.
TEST(FormatInfoTable, RowsOfTheColourDepthIndexAndValueFormats) {
  struct Row {
    // Masks and shifts are indexed by channel; mask[2], shift[1] and shift[2] are not compared
    // here, so a change to those passes unnoticed.
    uint32_t format, bpp, mask0, mask1, mask3, shift0, shift3, flags;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {1, 24, 0xFF0000, 0xFF00, 0, 16, 0, 0x03},
      {2, 32, 0xFF0000, 0xFF00, 0xFF000000, 16, 24, 0x03},
      {4, 16, 0xF800, 0x7E0, 0, 11, 0, 0x03},
      {6, 16, 0x7C00, 0x3E0, 0x8000, 10, 15, 0x03},
      {7, 16, 0xF00, 0xF0, 0xF000, 8, 12, 0x03},
      {13, 8, 0, 0, 0xFF, 0, 0, 0x03},
      {16, 16, 0, 0, 0, 0, 0, 0x43},
      {22, 16, 0xFFFE, 0x1, 0, 0, 0, 0x85},
      {24, 16, 0xFFFF, 0, 0, 0, 0, 0x05},
      {26, 32, 0xFFFFFF00, 0xF, 0, 0, 0, 0x85},
      {27, 16, 0xFFFF, 0, 0, 0, 0, 0x10},
      {28, 32, 0xFFFFFFFF, 0, 0, 0, 0, 0x10},
      {29, 0, 0, 0, 0, 0, 0, 0x08},
      {31, 32, 0, 0, 0, 0, 0, 0x20},
  };
  for (const Row& r : rows) {
    const FormatInfo* info = GetFormatInfo(r.format);
    // Must stop the test on null, since the checks below dereference the row.
    ASSERT_NE(info, nullptr) << r.format;
    EXPECT_EQ(info->bitsPerPixel, r.bpp) << r.format;
    EXPECT_EQ(info->mask[0], r.mask0) << r.format;
    EXPECT_EQ(info->mask[1], r.mask1) << r.format;
    EXPECT_EQ(info->mask[3], r.mask3) << r.format;
    EXPECT_EQ(info->shift[0], r.shift0) << r.format;
    EXPECT_EQ(info->shift[3], r.shift3) << r.format;
    EXPECT_EQ(info->flags, r.flags) << r.format;
  }
  // 31 is the last row checked above, so 32 pins the upper bound: a lookup past it gives null, and
  // BytesPerPixel(40) gives 0.
  EXPECT_EQ(GetFormatInfo(32), nullptr);
  EXPECT_EQ(BytesPerPixel(1), 3u);
  EXPECT_EQ(BytesPerPixel(4), 2u);
  EXPECT_EQ(BytesPerPixel(2), 4u);
  EXPECT_EQ(BytesPerPixel(40), 0u);
  EXPECT_TRUE(IsIndexFormat(27));
  EXPECT_TRUE(IsIndexFormat(28));
  EXPECT_FALSE(IsIndexFormat(24));
  EXPECT_FALSE(IsIndexFormat(1000));
  EXPECT_TRUE(IsValueFormat(30));
  EXPECT_TRUE(IsValueFormat(31));
  EXPECT_FALSE(IsValueFormat(29));
}

// Channels are cut to their top bits without rounding. For 0x00123456 in format 4, red 0x12 >> 3 =
// 2, green 0x34 >> 2 = 13 and blue 0x56 >> 3 = 10, which pack to 0x1000 | 0x1A0 | 0xA = 0x11AA.
TEST(FormatInfoTable, ArgbToPixel16PacksTheTopBitsOfEachChannel) {
  struct Case {
    uint32_t color, format;
    uint16_t pixel;
  };
  // The last three rows use formats that are not 16-bit colour; white gives 0 there, not a
  // truncated pixel.
  const Case cases[] = {
      {0xFFFFFFFF, 6, 0xFFFF}, {0x7FFFFFFF, 6, 0x7FFF}, {0xFFFF0000, 4, 0xF800},
      {0x0000FF00, 4, 0x07E0}, {0x000000FF, 4, 0x001F}, {0x00123456, 4, 0x11AA},
      {0x80F08010, 6, 0xFA02}, {0xF0C0A080, 7, 0xFCA8}, {0x12345678, 7, 0x1357},
      {0xFFFFFFFF, 2, 0},      {0xFFFFFFFF, 1, 0},      {0xFFFFFFFF, 31, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArgbToPixel16(c.color, c.format), c.pixel) << std::hex << c.color << " " << c.format;
}

TEST(VertexFormat, ValidityAndCountingSize) {
  struct Case {
    uint32_t fvf;
    bool valid;
    uint32_t size;
  };
  // A rejected format must also report size 0. Two bits from bit 16 up choose the first set's
  // coordinate count: 0x10242 is 16 + 4 + 12 + 8 = 40, while 0x30242 has one coordinate there and
  // comes to 32.
  const Case cases[] = {
      {0x000, true, 12},   {0x001, true, 12},     {0x002, true, 16},   {0x003, true, 16},
      {0x142, true, 28},   {0x148, true, 36},     {0x010, true, 24},   {0x0C0, true, 20},
      {0x004, false, 0},   {0x018, false, 0},     {0x500, false, 0},   {0x800, false, 0},
      {0xF800, false, 0},  {0x400, true, 44},     {0x10242, true, 40}, {0x30242, true, 32},
      {0x20242, true, 28}, {0x2000242, true, 28},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidFvf(c.fvf), c.valid) << std::hex << c.fvf;
    EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
  }
}

TEST(VertexFormat, LayoutOffsetsAgreeWithTheCountingSize) {
  // 16 bytes of position, 4 of diffuse and one set of two floats: 16 + 4 + 8 = 28.
  VertexLayout pretransformed(0x142);
  EXPECT_EQ(pretransformed.PositionSize(), 16u);
  EXPECT_EQ(pretransformed.NormalEndOffset(), 16u);
  EXPECT_EQ(pretransformed.DiffuseEndOffset(), 20u);
  EXPECT_EQ(pretransformed.VertexSize(), 28u);
  EXPECT_EQ(pretransformed.TexCoordOffset(0), 20u);
  EXPECT_EQ(pretransformed.TexCoordOffset(1), 0u);  // no second set
  EXPECT_EQ(pretransformed.TexCoordFormatIfPresent(1), 0u);

  // Float position, float normal, diffuse, specular, sets of 3 and 1 coordinates.
  const VertexLayout full(0x08 | 0x40 | 0x80 | 0x200 | (1u << 16) | (3u << 18));
  EXPECT_EQ(full.PositionSize(), 12u);
  EXPECT_EQ(full.NormalEndOffset(), 24u);
  EXPECT_EQ(full.DiffuseEndOffset(), 28u);
  EXPECT_EQ(full.TexCoordFormat(0), 3u);
  EXPECT_EQ(full.TexCoordFormat(1), 1u);
  // Specular takes bytes 28 to 31, so the first set starts at 32; its three floats put the second
  // at 44, and one more float ends the vertex at 48.
  EXPECT_EQ(full.TexCoordOffset(0), 32u);
  EXPECT_EQ(full.TexCoordOffset(1), 44u);
  EXPECT_EQ(full.VertexSize(), 48u);
  // The layout and the counting function must agree on the stride.
  EXPECT_EQ(full.VertexSize(), FvfVertexSize(full.Fvf()));
}

}  // namespace
