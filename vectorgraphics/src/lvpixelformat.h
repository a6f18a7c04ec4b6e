// lvPixelFormat: how one pixel is laid out in memory.
//
// Bit count and position of each channel inside the pixel word, the pixel's
// size, its colour space and the standard image format it stands for. The
// pixel word is the pixel's bits read as one unsigned little-endian integer;
// pixels narrower than a byte fill each byte from its least significant bit.
// Descriptors are built from a standard format value (FromImageFormat) or from
// channel bit counts for the EGL surface layout (FromChannelBits) and are
// otherwise copied by value.
#pragma once

#include <stdint.h>

// True exactly for the standard VGImageFormat values.
bool lvIsValidImageFormat(int format);

// ((1 << bits) - 1) << shift; 0 when the shift is 32 or more.
uint32_t lvChannelMask(int bits, int shift);

struct lvPixelFormat {
  int rBits, rShift;
  int gBits, gShift;
  int bBits, bShift;
  int aBits, aShift;
  int lBits, lShift;
  int format;  // standard VGImageFormat value, or -1 for a surface layout
  int flags;   // LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED | LV_COLOR_LUMINANCE
  int bitsPerPixel;

  // The descriptor of a standard format value; callers pass only valid values.
  static lvPixelFormat FromImageFormat(int format);
  // A surface layout: channels packed downwards in the order red, green, blue,
  // alpha; format -1; non-linear, plus luminance when luminance bits are given.
  static lvPixelFormat FromChannelBits(int red, int green, int blue, int alpha, int luminance,
                                       int bitsPerPixel);

  bool IsValid() const;
  bool IsLuminance() const { return (flags & 4) != 0; }
  bool IsPremultiplied() const { return (flags & 2) != 0; }
  bool IsNonLinear() const { return (flags & 1) != 0; }
  bool HasAlpha() const { return aBits != 0; }
  bool IsAlphaOnly() const { return aBits != 0 && rBits == 0 && gBits == 0 && bBits == 0; }
};

static_assert(sizeof(lvPixelFormat) == 13 * 4, "lvPixelFormat is thirteen 32-bit ints");
