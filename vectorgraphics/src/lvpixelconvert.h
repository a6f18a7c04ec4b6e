// lvPixelConverter: pixel words of one format turned into pixel words of
// another, as reading a pixel, converting its colour to the target's colour
// space and writing it would give them one at a time.
//
// Built for a pair of formats; the form is chosen at construction:
//   - copy: the same layout and colour space, every bit a channel bit and no
//     alpha clamp on reading, so each word stays as it is;
//   - channel tables: pairs where each target channel follows one source
//     channel (no premultiplied source with alpha, no premultiplying by a
//     source alpha, no colours folded into luminance); per source channel a
//     table of target bits for each of its levels, filled on first use from
//     the reference applied to a pixel of that level;
//   - per pixel: the reference without its consistency checks (its input is
//     valid by construction), reusing the result of a repeated word.
// Reference is the per-pixel path itself: lvColor::Unpack, Convert, Pack.
//
// How to use:
//   lvPixelConverter c(sourceFormat, targetFormat);
//   c.Convert(sourceWords, targetWords, count);   // as often as needed
#pragma once

#include <stdint.h>

#include "lvpixelformat.h"

class lvPixelConverter {
 public:
  enum Form { kCopy, kChannelTables, kPerPixel };

  lvPixelConverter(const lvPixelFormat& source, const lvPixelFormat& target);

  Form GetForm() const { return form; }
  // count words in, count words out; in and out may be the same array.
  void Convert(const uint32_t* in, uint32_t* out, int count);
  // The pixel word the per-pixel path writes for one source word.
  uint32_t Reference(uint32_t bits) const;

 private:
  enum { kMaxChannels = 4, kFillRun = 128 };
  // One source channel and the target bits it decides.
  struct Channel {
    int shift;
    uint32_t levels;  // 2^bits - 1
    uint32_t feeds;   // target bits this channel decides
    uint32_t* table;  // one entry per level; kUnfilled until first use
  };
  void ChooseTables();
  void AddChannel(int bits, int shift, uint32_t feeds);
  uint32_t Entry(Channel& c, uint32_t level);
  void FillTables();
  void ConvertThroughFullTables(const uint32_t* in, uint32_t* out, int count) const;
  uint32_t ConvertOne(uint32_t bits) const;

  lvPixelFormat from;
  lvPixelFormat to;
  Form form;
  int channelCount;
  Channel channels[kMaxChannels];
  uint32_t constantBits;  // target bits no source channel decides
  bool tablesFull;        // every entry filled
  uint32_t storage[kMaxChannels][256];
};
