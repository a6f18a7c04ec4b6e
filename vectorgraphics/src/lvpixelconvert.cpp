// Pixel words from one format to another: a copy, per-channel tables filled
// from the per-pixel path, or the per-pixel path itself without its checks.
#include "lvpixelconvert.h"

#include <string.h>

#include "lvcolor.h"

namespace {

// No table entry holds every bit: one source channel decides at most three
// target channels, never all four words' bytes.
const uint32_t kUnfilled = 0xFFFFFFFFu;

bool SameLayout(const lvPixelFormat& a, const lvPixelFormat& b) {
  return a.rBits == b.rBits && a.rShift == b.rShift && a.gBits == b.gBits && a.gShift == b.gShift &&
         a.bBits == b.bBits && a.bShift == b.bShift && a.aBits == b.aBits && a.aShift == b.aShift &&
         a.lBits == b.lBits && a.lShift == b.lShift && a.bitsPerPixel == b.bitsPerPixel;
}

// Reading a premultiplied pixel with alpha clamps its colour to the alpha.
bool ClampsOnReading(const lvPixelFormat& f) {
  return f.IsPremultiplied() && f.aBits != 0;
}

}  // namespace

lvPixelConverter::lvPixelConverter(const lvPixelFormat& source, const lvPixelFormat& target)
    : from(source),
      to(target),
      form(kPerPixel),
      channelCount(0),
      constantBits(0),
      tablesFull(false) {
  const int channelBits = from.rBits + from.gBits + from.bBits + from.aBits + from.lBits;
  if (SameLayout(from, to) && from.flags == to.flags && channelBits == from.bitsPerPixel &&
      !ClampsOnReading(from)) {
    form = kCopy;
    return;
  }
  ChooseTables();
}

void lvPixelConverter::AddChannel(int bits, int shift, uint32_t feeds) {
  if (bits == 0 || feeds == 0)
    return;
  Channel& c = channels[channelCount];
  c.shift = shift;
  c.levels = (1u << bits) - 1u;
  c.feeds = feeds;
  c.table = storage[channelCount];
  for (int i = 0; i < 256; ++i)
    c.table[i] = kUnfilled;
  ++channelCount;
}

void lvPixelConverter::ChooseTables() {
  // Each target channel must follow one source channel: the colour space
  // conversion works channel by channel, but unpremultiplying or
  // premultiplying by an alpha, and folding colour into luminance, mix them.
  if (ClampsOnReading(from) || (to.IsPremultiplied() && from.aBits != 0) ||
      (to.IsLuminance() && !from.IsLuminance()))
    return;
  const uint32_t red = lvChannelMask(to.rBits, to.rShift);
  const uint32_t green = lvChannelMask(to.gBits, to.gShift);
  const uint32_t blue = lvChannelMask(to.bBits, to.bShift);
  const uint32_t alpha = lvChannelMask(to.aBits, to.aShift);
  if (from.IsLuminance()) {
    AddChannel(from.lBits, from.lShift,
               to.IsLuminance() ? lvChannelMask(to.lBits, to.lShift) : red | green | blue);
  } else {
    AddChannel(from.rBits, from.rShift, red);
    AddChannel(from.gBits, from.gShift, green);
    AddChannel(from.bBits, from.bShift, blue);
  }
  AddChannel(from.aBits, from.aShift, alpha);
  uint32_t decided = 0;
  for (int i = 0; i < channelCount; ++i)
    decided |= channels[i].feeds;
  // What no source channel decides is the same for every pixel.
  constantBits = Reference(0) & ~decided;
  form = kChannelTables;
}

uint32_t lvPixelConverter::Reference(uint32_t bits) const {
  lvColor c;
  c.Unpack(bits, from);
  c.Convert(to.flags);
  return c.Pack(to);
}

uint32_t lvPixelConverter::ConvertOne(uint32_t bits) const {
  lvColor c;
  c.UnpackUnchecked(bits, from);
  c.ConvertUnchecked(to.flags);
  return c.PackUnchecked(to);
}

void lvPixelConverter::FillTables() {
  for (int k = 0; k < channelCount; ++k)
    for (uint32_t level = 0; level <= channels[k].levels; ++level)
      Entry(channels[k], level);
  tablesFull = true;
}

void lvPixelConverter::ConvertThroughFullTables(const uint32_t* in, uint32_t* out,
                                                int count) const {
  if (channelCount == 0) {
    for (int i = 0; i < count; ++i)
      out[i] = constantBits;
    return;
  }
  // Four lookups a word; the lookups past the channels in use are masked.
  const Channel& c0 = channels[0];
  const Channel& c1 = channelCount > 1 ? channels[1] : channels[0];
  const Channel& c2 = channelCount > 2 ? channels[2] : channels[0];
  const Channel& c3 = channelCount > 3 ? channels[3] : channels[0];
  const uint32_t m1 = channelCount > 1 ? ~0u : 0u, m2 = channelCount > 2 ? ~0u : 0u,
                 m3 = channelCount > 3 ? ~0u : 0u;
  for (int i = 0; i < count; ++i) {
    const uint32_t v = in[i];
    out[i] = constantBits | c0.table[(v >> c0.shift) & c0.levels] |
             (c1.table[(v >> c1.shift) & c1.levels] & m1) |
             (c2.table[(v >> c2.shift) & c2.levels] & m2) |
             (c3.table[(v >> c3.shift) & c3.levels] & m3);
  }
}

uint32_t lvPixelConverter::Entry(Channel& c, uint32_t level) {
  uint32_t& entry = c.table[level];
  if (entry == kUnfilled)
    entry = Reference(level << c.shift) & c.feeds;
  return entry;
}

void lvPixelConverter::Convert(const uint32_t* in, uint32_t* out, int count) {
  if (form == kCopy) {
    if (in != out)
      memmove(out, in, static_cast<size_t>(count) * sizeof(uint32_t));
    return;
  }
  if (form == kChannelTables) {
    // A long run fills every table first and then looks up without tests.
    if (!tablesFull && count >= kFillRun)
      FillTables();
    if (tablesFull)
      ConvertThroughFullTables(in, out, count);
    else
      for (int i = 0; i < count; ++i) {
        const uint32_t v = in[i];
        uint32_t bits = constantBits;
        for (int k = 0; k < channelCount; ++k)
          bits |= Entry(channels[k], (v >> channels[k].shift) & channels[k].levels);
        out[i] = bits;
      }
    return;
  }
  // Runs of equal pixels are common (flat colours, cleared areas).
  uint32_t lastIn = 0, lastOut = 0;
  bool have = false;
  for (int i = 0; i < count; ++i) {
    const uint32_t v = in[i];
    if (!have || v != lastIn) {
      lastIn = v;
      lastOut = ConvertOne(v);
      have = true;
    }
    out[i] = lastOut;
  }
}
