// Helpers shared by the image filters: working colour spaces, tiled reads of
// a working array and the checked allocation of working arrays.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvcolor.h"

// Colour space the filters compute in: non-linear unless `linear`, plus
// premultiplied when `premultiplied`. The source's own bits are dropped.
int lvFilterWorkingFlags(int sourceFlags, bool linear, bool premultiplied);

// Colour space of the lookup filters' table outputs.
int lvLookupOutputFlags(bool outputLinear, bool outputPremultiplied);

// Entry (x, y) of a width x height working array in row order, or its tiled
// substitute outside: the fill colour, the clamped, repeated or mirrored entry.
void lvReadTiledColor(lvColor& out, int64_t x, int64_t y, int width, int height, int tilingMode,
                      const lvColor* array, const lvColor& fill);

// A colour with 64-bit channels (16 fraction bits): the accumulator of the
// convolutions, whose sums of up to 65536 products leave the number range.
struct lvWideColor {
  int64_t r, g, b, a;
  lvWideColor() : r(0), g(0), b(0), a(0) {}
  // Adds k * c with each product formed as the number product would be.
  void AddProduct(lvNumber k, const lvColor& c) {
    r += (k.RawWide() * c.r.RawWide()) >> 16;
    g += (k.RawWide() * c.g.RawWide()) >> 16;
    b += (k.RawWide() * c.b.RawWide()) >> 16;
    a += (k.RawWide() * c.a.RawWide()) >> 16;
  }
  // The sum times scale plus bias, each channel saturated into the number range.
  lvColor ScaleBias(lvNumber scale, lvNumber bias, int flags) const;
};

// Most bytes one working array of a filter may take: what a 32-bit address
// space can plausibly lend a single block. Larger sources are refused up front
// instead of being asked of the allocator (or wrapping a 32-bit byte count).
const uint64_t lvMaxWorkingBytes = 0x40000000u;

// Sizes a working array to n entries; false when n entries cannot be held
// (too many to address, over the working limit, or no memory), with the array
// then left empty.
template <class T>
bool lvAllocateWorkingArray(lvArray2<T>& array, int64_t n) {
  array.Clear();
  if (n < 1 || n > INT32_MAX)
    return false;
  // The array sizes its block with a quarter to spare.
  const uint64_t entries = static_cast<uint64_t>(n) + static_cast<uint64_t>(n) / 4 + 2;
  if (entries > lvMaxWorkingBytes / sizeof(T) || entries > SIZE_MAX / sizeof(T))
    return false;
  array.Resize(static_cast<int>(n));
  if (array.Size() != n || array.Data() == NULL) {
    array.Clear();
    return false;
  }
  return true;
}
