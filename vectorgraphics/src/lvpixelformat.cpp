// Standard format table and layout checks of lvPixelFormat.
#include "lvpixelformat.h"

#include "lvcolor.h"
#include "lvdebug.h"

namespace {

// Per format index (value AND 15): bit counts, pixel size and colour-space flags.
struct FormatLayout {
  int r, g, b, a, l;
  int bitsPerPixel;
  int flags;
};

// Rows are indexed by the low four bits of a format value, so their order is fixed; index 15 has
// no row and must be ruled out before indexing. The last column adds up 1 for non-linear, 2 for
// premultiplied and 4 for luminance, so 3 is non-linear premultiplied and 5 is non-linear
// luminance.
const FormatLayout kLayouts[15] = {
    {8, 8, 8, 0, 0, 32, 1},  // sRGBX_8888
    {8, 8, 8, 8, 0, 32, 1},  // sRGBA_8888
    {8, 8, 8, 8, 0, 32, 3},  // sRGBA_8888_PRE
    {5, 6, 5, 0, 0, 16, 1},  // sRGB_565
    {5, 5, 5, 1, 0, 16, 1},  // sRGBA_5551
    {4, 4, 4, 4, 0, 16, 1},  // sRGBA_4444
    {0, 0, 0, 0, 8, 8, 5},   // sL_8
    {8, 8, 8, 0, 0, 32, 0},  // lRGBX_8888
    {8, 8, 8, 8, 0, 32, 0},  // lRGBA_8888
    {8, 8, 8, 8, 0, 32, 2},  // lRGBA_8888_PRE
    {0, 0, 0, 0, 8, 8, 4},   // lL_8
    {0, 0, 0, 8, 0, 8, 0},   // A_8
    {0, 0, 0, 0, 1, 1, 4},   // BW_1
    {0, 0, 0, 1, 0, 1, 0},   // A_1
    {0, 0, 0, 4, 0, 4, 0},   // A_4
};

// Shifts of red, green, blue and alpha by layout family and channel order
// (RGBA, ARGB, BGRA, ABGR).
struct Shifts {
  int r, g, b, a;
};

const Shifts kShifts8888[4] = {{24, 16, 8, 0}, {16, 8, 0, 24}, {8, 16, 24, 0}, {0, 8, 16, 24}};
// With no alpha to move, the ARGB row repeats RGBA and the ABGR row repeats BGRA. Only orders 0
// and 2 pass lvIsValidImageFormat for 565.
const Shifts kShifts565[4] = {{11, 5, 0, 0}, {11, 5, 0, 0}, {0, 5, 11, 0}, {0, 5, 11, 0}};
const Shifts kShifts5551[4] = {{11, 6, 1, 0}, {10, 5, 0, 15}, {1, 6, 11, 0}, {0, 5, 10, 15}};
const Shifts kShifts4444[4] = {{12, 8, 4, 0}, {8, 4, 0, 12}, {4, 8, 12, 0}, {0, 4, 8, 12}};

// The default case covers the luminance-only and alpha-only formats, whose single channel starts
// at bit 0 whatever the order. The order must be 0 to 3, which masking two bits of the format
// value guarantees.
Shifts ShiftsOf(int index, int order) {
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
      return kShifts8888[order];
    case 3:
      return kShifts565[order];
    case 4:
      return kShifts5551[order];
    case 5:
      return kShifts4444[order];
    default:
      return Shifts{0, 0, 0, 0};
  }
}

// Colour-space flags and the format value are left out on purpose of layout: two descriptors that
// differ only there compare equal.
bool SameLayout(const lvPixelFormat& x, const lvPixelFormat& y) {
  return x.rBits == y.rBits && x.rShift == y.rShift && x.gBits == y.gBits && x.gShift == y.gShift &&
         x.bBits == y.bBits && x.bShift == y.bShift && x.aBits == y.aBits && x.aShift == y.aShift &&
         x.lBits == y.lBits && x.lShift == y.lShift && x.bitsPerPixel == y.bitsPerPixel;
}

bool ChannelFits(int bits, int shift, int bitsPerPixel) {
  if (bits < 0 || bits > 8 || shift < 0)
    return false;
  // An absent channel must have shift 0, so that equal layouts also compare equal field by field
  // in SameLayout.
  if (bits == 0 && shift != 0)
    return false;
  return shift + bits <= bitsPerPixel;
}

}  // namespace

// Bits 0 to 3 hold the layout index, bits 6 and 7 the channel order, and bits 4 and 5 must be
// clear. For example 0x41 is index 1 in order 1, an ARGB 8888 format, and is accepted; 0x43 is
// index 3 (565) in order 1 and is refused, while 0x83 is 565 in order 2 and is accepted.
bool lvIsValidImageFormat(int format) {
  if (format < 0 || format > 0xFF || (format & 0x30) != 0)
    return false;
  const int index = format & 15;
  const int order = (format >> 6) & 3;
  if (index == 15)
    return false;
  if (order == 0)
    return true;
  // The other orders exist only for the formats with at least three colour
  // channels: 8888 (with and without alpha), 5551 and 4444; 565 has BGR only.
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
      return true;
    case 3:
      return order == 2;
    default:
      return false;
  }
}

uint32_t lvChannelMask(int bits, int shift) {
  if (shift >= 32 || shift < 0 || bits <= 0)
    return 0;
  // The mask is built in 64 bits so that a width of 32 does not overflow the shift; the cast then
  // drops whatever lies above bit 31. Six bits at shift 5 give 63 << 5 = 0x7E0.
  const uint64_t levels = (uint64_t{1} << bits) - 1u;
  return static_cast<uint32_t>(levels << shift);
}

lvPixelFormat lvPixelFormat::FromImageFormat(int value) {
  lvPixelFormat f = {};
  DEBUGCHK(lvIsValidImageFormat(value));
  const int index = value & 15;
  // Index 15 would read past the end of kLayouts, so it yields the all-zero descriptor, which
  // IsValid rejects because it has no channel.
  if (index == 15)
    return f;
  const int order = (value >> 6) & 3;
  const FormatLayout& layout = kLayouts[index];
  const Shifts shifts = ShiftsOf(index, order);
  f.rBits = layout.r;
  f.gBits = layout.g;
  f.bBits = layout.b;
  f.aBits = layout.a;
  f.lBits = layout.l;
  // The shift tables are shared by layouts with and without alpha, so the shift of an absent
  // channel is reset to 0. sRGBX_8888 in ARGB order would otherwise get alpha shift 24 with zero
  // alpha bits, which ChannelFits refuses.
  f.rShift = layout.r ? shifts.r : 0;
  f.gShift = layout.g ? shifts.g : 0;
  f.bShift = layout.b ? shifts.b : 0;
  f.aShift = layout.a ? shifts.a : 0;
  f.lShift = 0;
  f.bitsPerPixel = layout.bitsPerPixel;
  f.flags = layout.flags;
  f.format = value;
  return f;
}

lvPixelFormat lvPixelFormat::FromChannelBits(int red, int green, int blue, int alpha, int luminance,
                                             int bitsPerPixel) {
  lvPixelFormat f = {};
  f.rBits = red;
  f.gBits = green;
  f.bBits = blue;
  f.aBits = alpha;
  f.lBits = luminance;
  // Each shift is the sum of the widths packed below the channel. Widths 5, 6, 5 and no alpha give
  // red 11, green 5 and blue 0.
  f.rShift = red ? green + blue + alpha : 0;
  f.gShift = green ? blue + alpha : 0;
  f.bShift = blue ? alpha : 0;
  f.aShift = 0;
  f.lShift = 0;
  f.format = -1;
  f.flags = LV_COLOR_NONLINEAR | (luminance ? LV_COLOR_LUMINANCE : 0);
  f.bitsPerPixel = bitsPerPixel;
  DEBUGCHK(f.IsValid());
  return f;
}

bool lvPixelFormat::IsValid() const {
  if (!ChannelFits(rBits, rShift, bitsPerPixel) || !ChannelFits(gBits, gShift, bitsPerPixel) ||
      !ChannelFits(bBits, bShift, bitsPerPixel) || !ChannelFits(aBits, aShift, bitsPerPixel) ||
      !ChannelFits(lBits, lShift, bitsPerPixel))
    return false;

  const int colorAlphaBits = rBits + gBits + bBits + aBits;
  // Exactly one of the two groups must be present: colour or alpha bits on one side, luminance
  // bits on the other. Both together or neither is invalid.
  if ((colorAlphaBits != 0) == (lBits != 0))
    return false;

  if (rBits + gBits + bBits != 0) {
    // Unused bits are allowed, as in the 24 colour bits of a 32-bit sRGBX pixel, but the channels
    // may not need more bits than the pixel has.
    if (bitsPerPixel < colorAlphaBits)
      return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32)
      return false;
    const uint32_t masks[4] = {lvChannelMask(rBits, rShift), lvChannelMask(gBits, gShift),
                               lvChannelMask(bBits, bShift), lvChannelMask(aBits, aShift)};
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        if ((masks[i] & masks[j]) != 0)
          return false;
  } else if (aBits != 0) {
    if (rShift || gShift || bShift || aShift || lShift)
      return false;
    if (aBits != 1 && aBits != 2 && aBits != 4 && aBits != 8)
      return false;
    if (bitsPerPixel != aBits)
      return false;
  } else {
    if (rShift || gShift || bShift || aShift || lShift)
      return false;
    if (lBits != 1 && lBits != 8)
      return false;
    if (bitsPerPixel != lBits)
      return false;
  }

  if (format != -1) {
    if (!lvIsValidImageFormat(format))
      return false;
    // IsValid calls FromImageFormat here, so FromImageFormat must not check its result with
    // IsValid, or the two would recurse without end.
    if (!SameLayout(*this, FromImageFormat(format)))
      return false;
  }
  return flags >= 0 && flags < 8;
}
