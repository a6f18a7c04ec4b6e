// lvColor: the one colour type of the vector library.
//
// Four 16.16 channels (r, g, b, a) and a word of colour-space flags. A colour
// knows how to move between the colour spaces (linear or non-linear sRGB, each
// straight or premultiplied, plus the luminance variants), how to become the
// bits of one pixel and back through an lvPixelFormat, and how a channel is
// quantised or dithered. No floating point is used at run time: the sRGB
// transfer curve comes from two built-in 256-entry tables.
//
// How to use:
//   1. Build a colour with its flags: lvColor c(r, g, b, a, LV_COLOR_NONLINEAR).
//   2. Convert it to the space of whatever it is written to: c.Convert(fmt.flags).
//   3. Pack it into a pixel word (Pack) or read one back (Unpack).
// The arithmetic operators work channel by channel, keep the flags and neither
// clamp nor validate; Clamp before converting a colour that may be out of range.
#pragma once

#include <stdint.h>

#include "lvnumber.h"

struct lvPixelFormat;

// Colour-space bits, shared with lvPixelFormat::flags.
enum {
  LV_COLOR_NONLINEAR = 1,      // channels are sRGB-encoded; clear means linear
  LV_COLOR_PREMULTIPLIED = 2,  // r, g, b are premultiplied by a
  LV_COLOR_LUMINANCE = 4       // r, g and b hold one luminance value
};

// sRGB transfer tables: 16.16 words, entry 0 = 0, entry 255 = 65536.
extern const uint32_t lvLinearToSRGBTable[256];
extern const uint32_t lvSRGBToLinearTable[256];

// The sRGB curve on one channel value.
lvNumber lvLinearToSRGB(lvNumber x);
lvNumber lvSRGBToLinear(lvNumber x);

// An m-level channel value (m = 2^bits - 1) as a number: ((v & m) * 2048 / m) / 2048.
// Full scale gives exactly One; every result is a multiple of 1/2048.
lvNumber lvUnpackChannel(uint32_t v, uint32_t m);
// floor(x * m + 0.5) clamped to [0, m].
int lvQuantizeChannel(lvNumber x, int m);
// The channel value of the level an ordered-dither threshold t in [0, 1) picks for x at
// the given bit depth; lvQuantizeChannel maps the result exactly onto that level.
lvNumber lvDitherChannel(lvNumber x, int bits, lvNumber threshold);

class lvColor {
 public:
  lvColor()
      : r(lvNumber::Zero), g(lvNumber::Zero), b(lvNumber::Zero), a(lvNumber::Zero), flags(0) {}
  lvColor(lvNumber red, lvNumber green, lvNumber blue, lvNumber alpha, int colorFlags);
  lvColor(const lvColor& other) = default;
  lvColor& operator=(const lvColor& other) = default;

  // Stores the five values; flags 0 to 3 (no luminance here).
  void Set(lvNumber red, lvNumber green, lvNumber blue, lvNumber alpha, int colorFlags);
  void Clear();

  int GetFlags() const { return flags; }
  bool IsPremultiplied() const { return (flags & LV_COLOR_PREMULTIPLIED) != 0; }
  bool IsLuminance() const { return (flags & LV_COLOR_LUMINANCE) != 0; }

  // Any channel's raw word or the flags differ.
  bool operator!=(const lvColor& other) const;

  // Checks the invariants (channels in [0, 1], premultiplied colour at most alpha,
  // luminance channels equal); each failure is a consistency check.
  void Validate() const;

  void Clamp();
  void Premultiply();
  void Unpremultiply();
  // Moves the colour into the colour space given by the target flags.
  void Convert(int targetFlags);
  // Drops the luminance bit of a colour whose three channels are equal.
  void LuminanceToRGB();
  static lvNumber Luminance(lvNumber red, lvNumber green, lvNumber blue);

  // The colour of a pixel's bits (right-aligned), in the descriptor's colour space.
  void Unpack(uint32_t bits, const lvPixelFormat& format);
  // The pixel bits of a colour already in the descriptor's colour space.
  uint32_t Pack(const lvPixelFormat& format) const;
  // Unpack, Convert and Pack without their consistency checks, for bulk
  // paths whose colours are valid by construction (unpacked pixels and
  // their conversions). The results are the same.
  void UnpackUnchecked(uint32_t bits, const lvPixelFormat& format);
  void ConvertUnchecked(int targetFlags);
  uint32_t PackUnchecked(const lvPixelFormat& format) const;

  lvColor& operator+=(const lvColor& other);
  lvColor operator+(const lvColor& other) const;
  lvColor& operator-=(const lvColor& other);
  lvColor operator*(lvNumber n) const;
  lvColor& operator*=(lvNumber n);

  lvNumber r;
  lvNumber g;
  lvNumber b;
  lvNumber a;
  int flags;
};

lvColor operator*(lvNumber n, const lvColor& c);

static_assert(sizeof(lvColor) == 20, "lvColor is five 32-bit words");
