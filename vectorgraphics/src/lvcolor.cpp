// Colour-space conversion, clamping, packing and quantisation of lvColor.
#include "lvcolor.h"

#include "lvdebug.h"
#include "lvpixelformat.h"

// Generated in double precision from
//   linear -> sRGB: 12.92 x for x <= 0.00304, else 1.0556 x^(1/2.4) - 0.0556
//   sRGB -> linear: x / 12.92 for x <= 0.03928, else ((x + 0.0556) / 1.0556)^2.4
// evaluated at i / 255 and rounded to the nearest 16.16 word.
const uint32_t lvLinearToSRGBTable[256] = {
    0,     3231,  5533,  7222,  8606,  9799,  10860, 11822, 12707, 13530, 14300, 15027, 15717,
    16373, 17001, 17603, 18182, 18740, 19280, 19802, 20309, 20801, 21279, 21745, 22199, 22642,
    23076, 23499, 23914, 24319, 24717, 25107, 25490, 25866, 26236, 26599, 26956, 27307, 27653,
    27993, 28329, 28660, 28986, 29307, 29624, 29937, 30246, 30551, 30852, 31150, 31444, 31735,
    32022, 32306, 32588, 32866, 33141, 33413, 33683, 33949, 34214, 34475, 34734, 34991, 35245,
    35497, 35747, 35995, 36240, 36484, 36725, 36964, 37202, 37437, 37671, 37902, 38132, 38360,
    38587, 38812, 39035, 39256, 39476, 39694, 39911, 40126, 40340, 40553, 40764, 40973, 41181,
    41388, 41594, 41798, 42001, 42203, 42403, 42602, 42800, 42997, 43193, 43388, 43581, 43773,
    43965, 44155, 44344, 44532, 44719, 44905, 45090, 45275, 45458, 45640, 45821, 46002, 46181,
    46359, 46537, 46714, 46890, 47065, 47239, 47412, 47585, 47757, 47928, 48098, 48267, 48436,
    48604, 48771, 48937, 49103, 49267, 49432, 49595, 49758, 49920, 50081, 50242, 50402, 50561,
    50720, 50878, 51036, 51192, 51349, 51504, 51659, 51814, 51967, 52120, 52273, 52425, 52576,
    52727, 52878, 53027, 53176, 53325, 53473, 53621, 53768, 53914, 54060, 54206, 54351, 54495,
    54639, 54782, 54925, 55068, 55210, 55351, 55492, 55633, 55773, 55913, 56052, 56191, 56329,
    56467, 56604, 56741, 56878, 57014, 57149, 57285, 57419, 57554, 57688, 57821, 57955, 58087,
    58220, 58352, 58483, 58615, 58745, 58876, 59006, 59136, 59265, 59394, 59522, 59651, 59778,
    59906, 60033, 60160, 60286, 60412, 60538, 60663, 60788, 60913, 61038, 61162, 61285, 61409,
    61532, 61654, 61777, 61899, 62021, 62142, 62263, 62384, 62505, 62625, 62745, 62864, 62984,
    63103, 63221, 63340, 63458, 63576, 63693, 63810, 63927, 64044, 64160, 64277, 64392, 64508,
    64623, 64738, 64853, 64968, 65082, 65196, 65309, 65423, 65536,
};
const uint32_t lvSRGBToLinearTable[256] = {
    0,     20,    40,    60,    80,    99,    119,   139,   159,   179,   199,   222,   244,
    267,   291,   317,   343,   371,   400,   431,   463,   496,   530,   566,   604,   642,
    682,   724,   767,   811,   857,   904,   953,   1003,  1055,  1108,  1163,  1220,  1277,
    1337,  1398,  1461,  1525,  1591,  1659,  1728,  1799,  1872,  1946,  2022,  2099,  2179,
    2260,  2343,  2427,  2514,  2602,  2692,  2783,  2877,  2972,  3069,  3168,  3269,  3371,
    3476,  3582,  3690,  3800,  3912,  4026,  4142,  4259,  4379,  4500,  4624,  4749,  4877,
    5006,  5137,  5271,  5406,  5543,  5683,  5824,  5967,  6113,  6260,  6410,  6561,  6715,
    6871,  7029,  7189,  7351,  7515,  7681,  7849,  8020,  8192,  8367,  8544,  8723,  8905,
    9088,  9274,  9462,  9652,  9844,  10038, 10235, 10434, 10635, 10839, 11044, 11252, 11462,
    11675, 11890, 12107, 12326, 12548, 12771, 12998, 13226, 13457, 13690, 13926, 14164, 14404,
    14647, 14892, 15139, 15389, 15641, 15896, 16153, 16412, 16674, 16938, 17204, 17473, 17745,
    18019, 18295, 18574, 18855, 19139, 19425, 19714, 20005, 20299, 20595, 20894, 21195, 21499,
    21805, 22114, 22425, 22739, 23055, 23374, 23696, 24020, 24346, 24676, 25007, 25342, 25679,
    26018, 26361, 26705, 27053, 27403, 27756, 28111, 28469, 28829, 29193, 29559, 29927, 30298,
    30672, 31049, 31428, 31810, 32195, 32582, 32972, 33365, 33760, 34159, 34559, 34963, 35369,
    35779, 36190, 36605, 37023, 37443, 37866, 38291, 38720, 39151, 39585, 40022, 40462, 40904,
    41349, 41797, 42248, 42702, 43158, 43618, 44080, 44545, 45013, 45484, 45957, 46434, 46913,
    47395, 47881, 48369, 48859, 49353, 49850, 50350, 50852, 51357, 51866, 52377, 52891, 53408,
    53928, 54451, 54977, 55506, 56038, 56573, 57111, 57651, 58195, 58742, 59291, 59844, 60400,
    60958, 61520, 62085, 62652, 63223, 63797, 64373, 64953, 65536,
};

namespace {

// Thresholds of the linear segments of the two curves, as 16.16 words
// (the numbers of the floats 0.00304 and 0.03928), and the slope 12.92.
const int32_t kLinearKnee = 199;
// 0.03928 * 65536 = 2574.25, cut to a whole word; the linear knee comes from 0.00304 * 65536 =
// 199.2.
const int32_t kSRGBKnee = 2574;
// 12.92 * 65536 = 846725.12, cut to a whole word. One direction multiplies by it and the other
// divides.
const int32_t kLinearSlope = 846725;

// An exact comparison. ConvertUnchecked uses it to skip the divide and the multiply for opaque
// colours, which also spares them the rounding.
bool IsOne(lvNumber x) {
  return x == lvNumber::One;
}

}  // namespace

lvNumber lvLinearToSRGB(lvNumber x) {
  if (x.Raw() <= kLinearKnee)
    return x * lvNumber::FromRaw(kLinearSlope);
  return lvNumber::FromRaw(static_cast<int32_t>(lvLinearToSRGBTable[lvQuantizeChannel(x, 255)]));
}

// The reverse curve, with the same treatment of input outside 0 to 1. The smallest word above the
// knee, 2575, gives index 10, as (2575 * 255 + 32768) >> 16 = 10.
lvNumber lvSRGBToLinear(lvNumber x) {
  if (x.Raw() <= kSRGBKnee)
    return x / lvNumber::FromRaw(kLinearSlope);
  return lvNumber::FromRaw(static_cast<int32_t>(lvSRGBToLinearTable[lvQuantizeChannel(x, 255)]));
}

// Turns level v of m into a fraction in steps of 1/2048. With m = 255, level 128 gives 128 * 2048
// / 255 = 1028, then 1028 * 32 = 32896, about 0.502. Level m gives 2048 * 32 = 65536, exactly 1.0.
// The mask also strips neighbouring channels from v.
lvNumber lvUnpackChannel(uint32_t v, uint32_t m) {
  if (m == 0)
    return lvNumber::Zero;
  // The product is formed in 64 bits because a wide channel times 2048 would overflow 32.
  const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(v & m) * 2048u) / m);
  return lvNumber::FromRaw(static_cast<int32_t>(q * 32u));
}

// Rounds to the nearest of the levels 0 to m: 0.5 with m = 31 is 15.5 and becomes 16. The result
// is clamped, so callers can use it as a table index or shift it into a pixel without checking x
// first.
int lvQuantizeChannel(lvNumber x, int m) {
  // x * m is exact in 16.16; the sum is formed wide so that no input wraps.
  const int64_t scaled = static_cast<int64_t>(x.Raw()) * m + 0x8000;
  const int64_t level = scaled >> 16;
  if (level < 0)
    return 0;
  if (level > m)
    return m;
  return static_cast<int>(level);
}

// Rounds to a level of the given bit count, up when the fraction exceeds the threshold. With 5
// bits, 0.5 * 31 = 15.5, so a threshold of 0.25 gives 16/31 and one of 0.75 gives 15/31. The bit
// count must be at least 1, or m is zero in the division.
lvNumber lvDitherChannel(lvNumber x, int bits, lvNumber threshold) {
  const lvNumber m = lvNumber::FromInt((1 << bits) - 1);
  const lvNumber p = x * m;
  lvNumber f = p.Floor();
  if (p - f > threshold)
    f += lvNumber::One;
  // The upper limit matters for x above 1.0, which would give a level beyond m.
  return lvMinNumber(f / m, lvNumber::One);
}

lvColor::lvColor(lvNumber red, lvNumber green, lvNumber blue, lvNumber alpha, int colorFlags)
    : r(red), g(green), b(blue), a(alpha), flags(colorFlags) {
  DEBUGCHK(colorFlags >= 0 && colorFlags <= 7);
}

void lvColor::Set(lvNumber red, lvNumber green, lvNumber blue, lvNumber alpha, int colorFlags) {
  // The luminance bit, 4, is accepted by the constructor but not here, where only non-linear (1)
  // and premultiplied (2) may be set.
  DEBUGCHK(colorFlags >= 0 && colorFlags <= 3);
  r = red;
  g = green;
  b = blue;
  a = alpha;
  flags = colorFlags;
}

void lvColor::Clear() {
  r = g = b = a = lvNumber::Zero;
  flags = 0;
}

// Compares the stored form, so one colour held premultiplied and straight can count as different.
bool lvColor::operator!=(const lvColor& other) const {
  return r.Raw() != other.r.Raw() || g.Raw() != other.g.Raw() || b.Raw() != other.b.Raw() ||
         a.Raw() != other.a.Raw() || flags != other.flags;
}

// States the rules of a well-formed colour through debug checks and changes nothing: channels
// within 0 to 1, none above alpha when premultiplied, and all three equal for luminance.
void lvColor::Validate() const {
  const lvNumber zero = lvNumber::Zero;
  const lvNumber one = lvNumber::One;
  DEBUGCHK(r >= zero && r <= one);
  DEBUGCHK(g >= zero && g <= one);
  DEBUGCHK(b >= zero && b <= one);
  DEBUGCHK(a >= zero && a <= one);
  if (IsPremultiplied()) {
    DEBUGCHK(r <= a && g <= a && b <= a);
  }
  if (IsLuminance()) {
    DEBUGCHK(r == g && g == b);
  }
}

void lvColor::Clamp() {
  // Alpha goes first because it is the upper limit for premultiplied channels: with alpha 0.5, a
  // red of 0.8 becomes 0.5.
  a = lvClamp(a, lvNumber::Zero, lvNumber::One);
  const lvNumber top = IsPremultiplied() ? a : lvNumber::One;
  r = lvClamp(r, lvNumber::Zero, top);
  g = lvClamp(g, lvNumber::Zero, top);
  b = lvClamp(b, lvNumber::Zero, top);
}

void lvColor::Premultiply() {
  // The flag makes a second call harmless; without this test alpha would be multiplied in twice.
  if (IsPremultiplied())
    return;
  r = r * a;
  g = g * a;
  b = b * a;
  flags |= LV_COLOR_PREMULTIPLIED;
}

void lvColor::Unpremultiply() {
  if (!IsPremultiplied())
    return;
  // Zero alpha gives a factor of zero instead of a division by zero, so a fully transparent colour
  // becomes black.
  const lvNumber q = a == lvNumber::Zero ? lvNumber::Zero : lvNumber::One / a;
  r = r * q;
  g = g * q;
  b = b * q;
  flags &= ~LV_COLOR_PREMULTIPLIED;
}

// Weights the channels as they are. ConvertUnchecked turns sRGB channels into linear ones before
// it calls this.
lvNumber lvColor::Luminance(lvNumber red, lvNumber green, lvNumber blue) {
  const lvNumber wr = red * lvNumber::LumaRed;
  const lvNumber wg = green * lvNumber::LumaGreen;
  const lvNumber wb = blue * lvNumber::LumaBlue;
  return (wr + wg) + wb;
}

// Checks the colour before and after the work, so input that breaks the rules shows up here even
// when no conversion is needed.
void lvColor::Convert(int target) {
  Validate();
  if (flags == target)
    return;
  ConvertUnchecked(target);
  Validate();
}

// Works in three steps: divide alpha out, change the space, multiply alpha back in if the target
// asks for it. Alpha itself is not changed, and flags are written last because the steps read the
// source form from them.
void lvColor::ConvertUnchecked(int target) {
  if (flags == target)
    return;

  // Straight colour first: the change of space works on unpremultiplied values.
  if (IsPremultiplied()) {
    // With zero alpha the straight colour cannot be recovered, so it is set to black; with alpha
    // 1.0 both forms are equal and the division is skipped.
    if (a == lvNumber::Zero) {
      r = g = b = lvNumber::Zero;
    } else if (!IsOne(a)) {
      const lvNumber q = lvNumber::One / a;
      r = r * q;
      g = g * q;
      b = b * q;
    }
  }

  // Target space in bits 3 and 5, source space in bits 0 and 2
  // (1 = non-linear, 4 = luminance).
  const int key = ((target & 5) * 8) | (flags & 5);
  lvNumber v;
  // The premultiplied bit is masked out of both halves, which leaves sixteen possible keys, each
  // with a case. From sRGB (1) to sRGB luminance (5) the key is 5 * 8 + 1 = 41.
  switch (key) {
    case 0:  // same space
    case 9:
    case 36:
    case 45:
    case 4:   // linear luminance -> linear RGB: channels already equal
    case 13:  // sRGB luminance -> sRGB
      break;
    case 1:  // sRGB -> linear RGB
      r = lvSRGBToLinear(r);
      g = lvSRGBToLinear(g);
      b = lvSRGBToLinear(b);
      break;
    case 8:  // linear RGB -> sRGB
      r = lvLinearToSRGB(r);
      g = lvLinearToSRGB(g);
      b = lvLinearToSRGB(b);
      break;
    case 5:   // sRGB luminance -> linear RGB
    case 37:  // sRGB luminance -> linear luminance
      // A luminance colour has three equal channels, so converting red is enough.
      v = lvSRGBToLinear(r);
      r = g = b = v;
      break;
    case 12:  // linear luminance -> sRGB
    case 44:  // linear luminance -> sRGB luminance
      v = lvLinearToSRGB(r);
      r = g = b = v;
      break;
    case 32:  // linear RGB -> linear luminance
      v = Luminance(r, g, b);
      r = g = b = v;
      break;
    case 33:  // sRGB -> linear luminance
      // The weights apply to linear values, so each channel leaves the sRGB curve before the sum.
      v = Luminance(lvSRGBToLinear(r), lvSRGBToLinear(g), lvSRGBToLinear(b));
      r = g = b = v;
      break;
    case 40:  // linear RGB -> sRGB luminance
      v = lvLinearToSRGB(Luminance(r, g, b));
      r = g = b = v;
      break;
    case 41:  // sRGB -> sRGB luminance
      // Goes through linear luminance and back, as a weighted sum of the curved values would give
      // a different grey.
      v = lvLinearToSRGB(Luminance(lvSRGBToLinear(r), lvSRGBToLinear(g), lvSRGBToLinear(b)));
      r = g = b = v;
      break;
    default:
      DEBUGCHK(false);
      break;
  }

  // Comes after the change of space because the curves are not linear: converting a premultiplied
  // channel would not equal premultiplying a converted one.
  if (!IsOne(a) && (target & LV_COLOR_PREMULTIPLIED) != 0) {
    r = r * a;
    g = g * a;
    b = b * a;
  }
  flags = target;
}

void lvColor::LuminanceToRGB() {
  if (!IsLuminance())
    return;
  DEBUGCHK(r == g && g == b);
  // Only the flag changes, as equal channels are already a valid grey in RGB. If they differ, the
  // colour stays marked as luminance.
  if (r == g && g == b)
    flags &= ~LV_COLOR_LUMINANCE;
}

namespace {

uint32_t LevelMask(int bits) {
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. Five bits give 31.
  return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

lvNumber UnpackOrOne(uint32_t bits, int count, int shift) {
  // A channel the format lacks reads as 1.0, so pixels without alpha bits come out opaque.
  if (count == 0)
    return lvNumber::One;
  const uint32_t value = shift >= 32 ? 0u : bits >> shift;
  return lvUnpackChannel(value, LevelMask(count));
}

uint32_t PackChannel(lvNumber x, int count, int shift) {
  if (count == 0 || shift >= 32)
    return 0;
  // The level never exceeds the channel's mask, so it cannot spill into the next channel: 0.5 in 5
  // bits at shift 11 gives 16 << 11 = 32768.
  return static_cast<uint32_t>(lvQuantizeChannel(x, static_cast<int>(LevelMask(count)))) << shift;
}

}  // namespace

void lvColor::Unpack(uint32_t bits, const lvPixelFormat& format) {
  UnpackUnchecked(bits, format);
  Validate();
}

void lvColor::UnpackUnchecked(uint32_t bits, const lvPixelFormat& format) {
  flags = format.flags;
  // A luminance format fills all three channels from one value and is taken as opaque; its alpha
  // bits are not read.
  if (format.lBits != 0) {
    const lvNumber v = UnpackOrOne(bits, format.lBits, format.lShift);
    r = g = b = v;
    a = lvNumber::One;
  } else {
    r = UnpackOrOne(bits, format.rBits, format.rShift);
    g = UnpackOrOne(bits, format.gBits, format.gShift);
    b = UnpackOrOne(bits, format.bBits, format.bShift);
    a = UnpackOrOne(bits, format.aBits, format.aShift);
  }
  // Pixel data can hold a channel above its alpha. Lowering it to alpha restores the premultiplied
  // rule that Validate checks: red 200 with alpha 100 reads as red 100.
  if (format.IsPremultiplied()) {
    r = lvMinNumber(r, a);
    g = lvMinNumber(g, a);
    b = lvMinNumber(b, a);
  }
}

uint32_t lvColor::Pack(const lvPixelFormat& format) const {
  Validate();
  // Pack does not convert. A colour must already be luminance for a luminance format and RGB for
  // the others.
  DEBUGCHK(IsLuminance() == (format.lBits != 0));
  return PackUnchecked(format);
}

uint32_t lvColor::PackUnchecked(const lvPixelFormat& format) const {
  // Red stands for all three channels here, and alpha is dropped.
  if (format.lBits != 0)
    return PackChannel(r, format.lBits, format.lShift);
  return PackChannel(r, format.rBits, format.rShift) | PackChannel(g, format.gBits, format.gShift) |
         PackChannel(b, format.bBits, format.bShift) | PackChannel(a, format.aBits, format.aShift);
}

// Both colours must be in the same form, as the channels are added directly. The sum is not
// clamped and may pass 1.0, so Clamp belongs before Validate or Pack.
lvColor& lvColor::operator+=(const lvColor& other) {
  DEBUGCHK(flags == other.flags);
  r += other.r;
  g += other.g;
  b += other.b;
  a += other.a;
  return *this;
}

lvColor lvColor::operator+(const lvColor& other) const {
  lvColor sum(*this);
  sum += other;
  return sum;
}

// Like the sum, the difference is not clamped and may be negative.
lvColor& lvColor::operator-=(const lvColor& other) {
  DEBUGCHK(flags == other.flags);
  r -= other.r;
  g -= other.g;
  b -= other.b;
  a -= other.a;
  return *this;
}

lvColor lvColor::operator*(lvNumber n) const {
  lvColor product(*this);
  product *= n;
  return product;
}

// Alpha is scaled with the channels and the flags stay, so a weight from 0 to 1 keeps a
// premultiplied colour within its alpha.
lvColor& lvColor::operator*=(lvNumber n) {
  r *= n;
  g *= n;
  b *= n;
  a *= n;
  return *this;
}

lvColor operator*(lvNumber n, const lvColor& c) {
  return c * n;
}
