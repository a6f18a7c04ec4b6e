// Mask operations of lvSampleBuffer: CLEAR and FILL of a region, and SET,
// UNION, INTERSECT and SUBTRACT of a source (an image, or a buffer such as a
// mask layer or the coverage image of rendering into the mask).
//
// The per-pixel rules (CombineCoverage, CombineBits) are the reference; the
// bulk paths give the same bits:
// - one-sample masks and sources of 8-bit alpha combine as byte rows through
//   a 256 x 256 table per operation, built once from the per-pixel rule;
// - a source known to read coverage 0 outside a rectangle is combined only
//   there; outside it SET and INTERSECT write coverage 0, and UNION and
//   SUBTRACT leave the mask as it is (their result is the coverage read,
//   which, for a mask of alpha alone, is written back as the same bits).
#include <VG/openvg.h>
#include <string.h>

#include "lvdebug.h"
#include "lvsamplebuffer.h"

namespace {

// The one-sample rules on coverage numbers, products in the order written.
lvNumber CombineValue(int operation, lvNumber c, lvNumber m) {
  const lvNumber one = lvNumber::One;
  switch (operation) {
    case VG_SET_MASK:
      return m;
    case VG_UNION_MASK:
      return one - (one - c) * (one - m);
    case VG_INTERSECT_MASK:
      return m * c;
    default:
      DEBUGCHK(operation == VG_SUBTRACT_MASK);
      return c * (one - m);
  }
}

unsigned int CombineBitsValue(int operation, unsigned int c, unsigned int m) {
  switch (operation) {
    case VG_SET_MASK:
      return m;
    case VG_UNION_MASK:
      return c | m;
    case VG_INTERSECT_MASK:
      return c & m;
    default:
      DEBUGCHK(operation == VG_SUBTRACT_MASK);
      return c & ~m;
  }
}

// The smallest rectangle holding both (an empty one adds nothing).
lvRect Bounding(const lvRect& a, const lvRect& b) {
  if (a.IsEmpty())
    return b;
  if (b.IsEmpty())
    return a;
  const int left = lvMin(a.x, b.x), bottom = lvMin(a.y, b.y);
  const int right = lvMax(a.x + a.width, b.x + b.width);
  const int top = lvMax(a.y + a.height, b.y + b.height);
  return lvRect(left, bottom, right - left, top - bottom);
}

// Pixels of one byte holding 8 bits of alpha and nothing else: coverage is
// that byte, read and written through the alpha channel.
bool IsByteAlpha(const lvPixelFormat& f) {
  return f.bitsPerPixel == 8 && f.IsAlphaOnly() && f.aBits == 8 && f.aShift == 0 && f.lBits == 0;
}

// The combined byte of a one-sample 8-bit alpha mask byte c and source byte m:
// bytes[op][c * 256 + m], for UNION, INTERSECT and SUBTRACT (SET copies).
// Each table is built on its first use from the per-pixel rule: the bytes
// unpacked as the pixel access unpacks them, combined, and packed again.
struct CombineTables {
  uint8_t bytes[3][256 * 256];
  bool built[3];
};
CombineTables gCombineTables;

const uint8_t* CombineTable(int operation) {
  const int k = operation - VG_UNION_MASK;
  uint8_t* table = gCombineTables.bytes[k];
  if (gCombineTables.built[k])
    return table;
  const lvPixelFormat format = lvPixelFormat::FromImageFormat(VG_A_8);
  lvNumber level[256];
  for (int v = 0; v < 256; ++v) {
    lvColor c;
    c.Unpack(static_cast<uint32_t>(v), format);
    level[v] = c.a;
  }
  for (int c = 0; c < 256; ++c) {
    for (int m = 0; m < 256; ++m) {
      const lvNumber r = CombineValue(operation, level[c], level[m]);
      table[c * 256 + m] = static_cast<uint8_t>(lvColor(r, r, r, r, format.flags).Pack(format));
    }
  }
  gCombineTables.built[k] = true;
  return table;
}

}  // namespace

void lvSampleBuffer::FillCoverage(const lvRect& region, lvNumber v) {
  // The bits WriteCoverage and WriteCoverageBits give every sample.
  const lvPixelFormat& format = GetFormat();
  const uint32_t bits = lvColor(v, v, v, v, format.flags).Pack(format);
  image->FillBits(region.x * samples, region.y, region.width * samples, region.height, bits);
}

void lvSampleBuffer::FillMask(int operation, int x, int y, int w, int h) {
  lvRect region(x, y, w, h);
  region.Intersect(lvRect(0, 0, width, height));
  if (region.IsEmpty())
    return;
  FillCoverage(region, operation == VG_FILL_MASK ? lvNumber::One : lvNumber::Zero);
}

void lvSampleBuffer::CombineCoverage(int operation, int x, int y, lvNumber m) {
  const lvNumber c = operation == VG_SET_MASK ? lvNumber::Zero : ReadCoverage(x, y);
  WriteCoverage(x, y, CombineValue(operation, c, m));
}

void lvSampleBuffer::CombineBits(int operation, int x, int y, unsigned int m) {
  const unsigned int c = operation == VG_SET_MASK ? 0u : ReadCoverageBits(x, y);
  WriteCoverageBits(x, y, CombineBitsValue(operation, c, m));
}

bool lvSampleBuffer::CombineByteRows(const lvImage* src, int operation, int sx, int sy, int dx,
                                     int dy, int w, int h) {
  const bool known = operation >= VG_SET_MASK && operation <= VG_SUBTRACT_MASK;
  // Rows are read whole before they are written, so the two sides must not
  // share pixels.
  if (!known || samples != 1 || !IsByteAlpha(GetFormat()) || !IsByteAlpha(src->GetFormat()) ||
      !image->HasStorage() || !src->HasStorage() || image->Overlaps(src))
    return false;
  const uint8_t* table = operation == VG_SET_MASK ? NULL : CombineTable(operation);
  for (int j = 0; j < h; ++j) {
    const uint8_t* m = src->PixelAddress(sx, sy + j);
    uint8_t* c = image->MutablePixelAddress(dx, dy + j);
    if (!table) {
      // An unpacked byte packs back to itself.
      memcpy(c, m, static_cast<size_t>(w));
      continue;
    }
    for (int i = 0; i < w; ++i)
      c[i] = table[c[i] * 256 + m[i]];
  }
  image->PixelsChanged();
  return true;
}

void lvSampleBuffer::CombineImageRect(const lvImage* src, int operation, int sx, int sy, int dx,
                                      int dy, int w, int h) {
  if (CombineByteRows(src, operation, sx, sy, dx, dy, w, h))
    return;
  const unsigned int allBits = (1u << samples) - 1u;
  lvNumber m;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      src->ReadMaskValue(m, sx + i, sy + j);
      if (samples == 1)
        CombineCoverage(operation, dx + i, dy + j, m);
      else
        CombineBits(operation, dx + i, dy + j, m > lvNumber::Half ? allBits : 0u);
    }
  }
}

void lvSampleBuffer::CombineLayerRect(const lvSampleBuffer* src, int operation, int sx, int sy,
                                      int dx, int dy, int w, int h) {
  // A one-sample buffer's pixels are its image's pixels.
  if (samples == 1 && CombineByteRows(src->image, operation, sx, sy, dx, dy, w, h))
    return;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (samples == 1)
        CombineCoverage(operation, dx + i, dy + j, src->ReadCoverage(sx + i, sy + j));
      else
        CombineBits(operation, dx + i, dy + j, src->ReadCoverageBits(sx + i, sy + j));
    }
  }
}

bool lvSampleBuffer::DoneWithoutSource(bool hasSource, int operation, int x, int y, int w, int h) {
  DEBUGCHK(w >= 1 && h >= 1);
  if (w < 1 || h < 1)
    return true;
  if (operation == VG_CLEAR_MASK || operation == VG_FILL_MASK) {
    FillMask(operation, x, y, w, h);
    return true;
  }
  DEBUGCHK(hasSource);
  return !hasSource;
}

void lvSampleBuffer::MaskFromImage(const lvImage* src, int operation, int x, int y, int w, int h) {
  if (DoneWithoutSource(src != NULL, operation, x, y, w, h))
    return;
  int sx = 0, sy = 0, dx = x, dy = y;
  lvClipCopyRect(sx, sy, dx, dy, w, h, src->GetWidth(), src->GetHeight(), width, height);
  if (w >= 1 && h >= 1)
    CombineImageRect(src, operation, sx, sy, dx, dy, w, h);
}

void lvSampleBuffer::MaskFromLayer(const lvSampleBuffer* src, int operation, int x, int y, int w,
                                   int h) {
  if (DoneWithoutSource(src != NULL, operation, x, y, w, h))
    return;
  DEBUGCHK(src->samples == samples);
  if (src->samples != samples)
    return;
  int sx = 0, sy = 0, dx = x, dy = y;
  lvClipCopyRect(sx, sy, dx, dy, w, h, src->width, src->height, width, height);
  if (w >= 1 && h >= 1)
    CombineLayerRect(src, operation, sx, sy, dx, dy, w, h);
}

void lvSampleBuffer::MaskFromSparseLayer(const lvSampleBuffer* src, int operation, int x, int y,
                                         int w, int h, const lvRect& written) {
  const bool combining = operation >= VG_SET_MASK && operation <= VG_SUBTRACT_MASK;
  if (!combining || src == NULL || src->samples != samples || !GetFormat().IsAlphaOnly() || w < 1 ||
      h < 1) {
    MaskFromLayer(src, operation, x, y, w, h);
    return;
  }
  int sx = 0, sy = 0, dx = x, dy = y;
  lvClipCopyRect(sx, sy, dx, dy, w, h, src->width, src->height, width, height);
  if (w < 1 || h < 1)
    return;
  // What an earlier call learnt holds while nothing has written the pixels.
  const bool known = knownZeroValid && knownZeroGeneration == image->GetStorageGeneration();
  lvRect inner(sx, sy, w, h);
  inner.Intersect(written);
  lvRect combined;
  if (!inner.IsEmpty()) {
    combined = lvRect(dx + (inner.x - sx), dy + (inner.y - sy), inner.width, inner.height);
    CombineLayerRect(src, operation, inner.x, inner.y, combined.x, combined.y, inner.width,
                     inner.height);
  }
  if (operation == VG_UNION_MASK || operation == VG_SUBTRACT_MASK) {
    // Outside the combined rectangle nothing changed; inside, UNION may
    // have raised coverage.
    if (operation == VG_UNION_MASK)
      knownZero = Bounding(knownZero, combined);
    knownZeroValid = known;
  } else {
    // SET and INTERSECT of coverage 0 give coverage 0: the region around the
    // combined rectangle is cleared where it does not read 0 already.
    lvRect stale(dx, dy, w, h);
    if (known)
      stale.Intersect(knownZero);
    ZeroAround(stale, combined);
    const bool whole = dx == 0 && dy == 0 && w == width && h == height;
    knownZero = whole ? combined : Bounding(knownZero, combined);
    knownZeroValid = whole || known;
  }
  knownZeroGeneration = image->GetStorageGeneration();
}

void lvSampleBuffer::ZeroAround(const lvRect& region, const lvRect& hole) {
  if (region.IsEmpty())
    return;
  lvRect keep = hole;
  keep.Intersect(region);
  if (keep.IsEmpty()) {
    FillCoverage(region, lvNumber::Zero);
    return;
  }
  // The bands below, above, left and right of the kept rectangle.
  const int regionTop = region.y + region.height;
  const int keepTop = keep.y + keep.height;
  const int regionRight = region.x + region.width;
  const int keepRight = keep.x + keep.width;
  if (keep.y > region.y)
    FillCoverage(lvRect(region.x, region.y, region.width, keep.y - region.y), lvNumber::Zero);
  if (regionTop > keepTop)
    FillCoverage(lvRect(region.x, keepTop, region.width, regionTop - keepTop), lvNumber::Zero);
  if (keep.x > region.x)
    FillCoverage(lvRect(region.x, keep.y, keep.x - region.x, keep.height), lvNumber::Zero);
  if (regionRight > keepRight)
    FillCoverage(lvRect(keepRight, keep.y, regionRight - keepRight, keep.height), lvNumber::Zero);
}
