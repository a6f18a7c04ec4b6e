// Runs of pixel words: reading and writing whole row pieces of an image
// without a colour per pixel, for the bulk copies, clears and mask operations.
// The layout is the one ReadBits and WriteBits address pixel by pixel.
#include <string.h>

#include "lvdebug.h"
#include "lvimage.h"
#include "lvpixelconvert.h"

namespace {

// Pixel words of 32 bits are the memory's bytes in the host's order here.
const bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// A sub-byte pixel (1, 2 or 4 bits) replaced inside its byte.
void PutSubByte(uint8_t* row, unsigned px, int bits, uint32_t value) {
  const int perByte = 8 / bits;
  // Pixels fill a byte from its low bits upwards: with 4-bit pixels px 3 lies in byte 1 at shift
  // 4, with 1-bit pixels px 10 lies in byte 1 at shift 2.
  const unsigned shift = static_cast<unsigned>(bits) * (px % perByte);
  const uint32_t mask = (1u << bits) - 1u;
  uint8_t& byte = row[px / perByte];
  // The neighbours sharing the byte keep their bits, and bits of value above the pixel's depth are
  // dropped.
  byte = static_cast<uint8_t>((byte & ~(mask << shift)) | ((value & mask) << shift));
}

uint32_t GetSubByte(const uint8_t* row, unsigned px, int bits) {
  const int perByte = 8 / bits;
  const unsigned shift = static_cast<unsigned>(bits) * (px % perByte);
  return (row[px / perByte] >> shift) & ((1u << bits) - 1u);
}

}  // namespace

// Reads count pixels of row y from column x into out, one word per pixel with unused high bits
// zero in the depths handled here. The run must lie inside the image: this is checked by DEBUGCHK,
// not clipped.
void lvImage::ReadBitsRow(int x, int y, int count, uint32_t* out) const {
  DEBUGCHK(data != NULL && count >= 0 && x >= 0 && static_cast<int64_t>(x) + count <= width);
  const uint8_t* row = RowAddress(y);
  // RowAddress accounts for the row only, so the column offset into the storage is added here, in
  // pixels. For sub-byte depths the run may therefore start in the middle of a byte.
  const unsigned px = static_cast<unsigned>(x + offsetX);
  switch (format.bitsPerPixel) {
    case 32: {
      const uint8_t* p = row + 4 * static_cast<size_t>(px);
      // Words are stored low byte first, so on a little-endian host a plain copy gives the same
      // result as the byte loop below, without asking for an aligned row.
      if (kLittleEndianHost) {
        memcpy(out, p, static_cast<size_t>(count) * 4);
        return;
      }
      for (int i = 0; i < count; ++i, p += 4)
        out[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
      return;
    }
    case 16: {
      const uint8_t* p = row + 2 * static_cast<size_t>(px);
      for (int i = 0; i < count; ++i, p += 2)
        out[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
      return;
    }
    case 8: {
      const uint8_t* p = row + px;
      for (int i = 0; i < count; ++i)
        out[i] = p[i];
      return;
    }
    case 4:
    case 2:
    case 1:
      for (int i = 0; i < count; ++i)
        out[i] = GetSubByte(row, px + static_cast<unsigned>(i), format.bitsPerPixel);
      return;
    // Any other depth goes through the single-pixel reader, which adds the offsets itself and so
    // gets x + i rather than px.
    default:
      for (int i = 0; i < count; ++i)
        out[i] = ReadBits(x + i, y);
      return;
  }
}

// The inverse of ReadBitsRow, with the same bounds rule. For the depths up to 16 bits handled
// here, bits above the pixel's depth are ignored.
void lvImage::WriteBitsRow(int x, int y, int count, const uint32_t* bits) {
  DEBUGCHK(data != NULL && count >= 0 && x >= 0 && static_cast<int64_t>(x) + count <= width);
  uint8_t* row = RowAddress(y);
  const unsigned px = static_cast<unsigned>(x + offsetX);
  switch (format.bitsPerPixel) {
    case 32: {
      uint8_t* p = row + 4 * static_cast<size_t>(px);
      if (kLittleEndianHost) {
        memcpy(p, bits, static_cast<size_t>(count) * 4);
        break;
      }
      for (int i = 0; i < count; ++i, p += 4) {
        p[0] = static_cast<uint8_t>(bits[i]);
        p[1] = static_cast<uint8_t>(bits[i] >> 8);
        p[2] = static_cast<uint8_t>(bits[i] >> 16);
        p[3] = static_cast<uint8_t>(bits[i] >> 24);
      }
      break;
    }
    case 16: {
      uint8_t* p = row + 2 * static_cast<size_t>(px);
      for (int i = 0; i < count; ++i, p += 2) {
        p[0] = static_cast<uint8_t>(bits[i]);
        p[1] = static_cast<uint8_t>(bits[i] >> 8);
      }
      break;
    }
    case 8: {
      uint8_t* p = row + px;
      for (int i = 0; i < count; ++i)
        p[i] = static_cast<uint8_t>(bits[i]);
      break;
    }
    case 4:
    case 2:
    case 1:
      for (int i = 0; i < count; ++i)
        PutSubByte(row, px + static_cast<unsigned>(i), format.bitsPerPixel, bits[i]);
      break;
    default:
      for (int i = 0; i < count; ++i)
        WriteBits(x + i, y, bits[i]);
      break;
  }
  PixelsChanged();
}

// Sets every pixel of the rectangle to the same pixel word. The rectangle is clipped to the image
// first, so x = -2 with w = 5 fills columns 0 to 2; when nothing is left, the image is not marked
// as changed.
void lvImage::FillBits(int x, int y, int w, int h, uint32_t bits) {
  DEBUGCHK(data != NULL);
  lvRect region(x, y, w, h);
  region.Intersect(lvRect(0, 0, width, height));
  if (region.IsEmpty() || data == NULL)
    return;
  const int bpp = format.bitsPerPixel;
  for (int row = region.y; row < region.y + region.height; ++row) {
    const int left = region.x;
    const int count = region.width;
    if (bpp == 8) {
      memset(RowAddress(row) + left + offsetX, static_cast<int>(bits & 0xFFu),
             static_cast<size_t>(count));
    } else if (bpp == 16 || bpp == 32) {
      uint8_t* p = RowAddress(row) + static_cast<ptrdiff_t>(left + offsetX) * (bpp / 8);
      // Low byte first, as in WriteBitsRow; 16-bit pixels use just the first two bytes.
      const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
      const int n = bpp / 8;
      for (int i = 0; i < count; ++i, p += n)
        memcpy(p, bytes, static_cast<size_t>(n));
    } else {
      // Depths without a whole-byte shortcut are written singly, since the edges of the run may
      // share bytes with pixels outside it.
      for (int col = left; col < left + count; ++col)
        WriteBits(col, row, bits);
    }
  }
  PixelsChanged();
}

// Chooses the order in which an overlapping copy must run: rowsDown means from the last row to the
// first, colsDown from the last piece of a row to the first. Moving down by one row in ascending
// order would overwrite row 1 before it was read.
void lvImage::CopyOrder(const lvImage* dst, const lvImage* src, int sx, int sy, int dx, int dy,
                        bool* rowsDown, bool* colsDown) {
  *rowsDown = false;
  *colsDown = false;
  if (dst->data != src->data)
    return;
  // The move is measured in storage coordinates, because two images can share storage at different
  // offsets: equal sy and dy with a dst offsetY 4 larger is still a move of 4 rows. The 64-bit
  // sums cannot wrap. Column order matters only when moveY is 0, as otherwise a row is never its
  // own source.
  const int64_t moveY = static_cast<int64_t>(dy) + dst->offsetY - sy - src->offsetY;
  const int64_t moveX = static_cast<int64_t>(dx) + dst->offsetX - sx - src->offsetX;
  *rowsDown = moveY > 0;
  *colsDown = moveY == 0 && moveX > 0;
}

// Copies a w x h block through the converter. Nothing is clipped, so the caller must pass a
// rectangle that lies inside both images.
void lvImage::ConvertRect(lvImage* dst, const lvImage* src, lvPixelConverter& converter, int sx,
                          int sy, int dx, int dy, int w, int h) {
  DEBUGCHK(dst->data != NULL && src->data != NULL);
  if (dst->data == NULL || src->data == NULL || w < 1 || h < 1)
    return;
  // Within one storage, rows and row pieces go against the direction of the
  // move, each piece read whole before it is written, as a block move does.
  bool rowsDown, colsDown;
  CopyOrder(dst, src, sx, sy, dx, dy, &rowsDown, &colsDown);
  const int bpp = src->format.bitsPerPixel;
  // Bytes can be moved unconverted only if the converter is a plain copy and both sides have the
  // same whole-byte depth; sub-byte pixels may sit at different shifts.
  const bool bytes = converter.GetForm() == lvPixelConverter::kCopy && bpp >= 8 && bpp % 8 == 0 &&
                     dst->format.bitsPerPixel == bpp;
  enum { kPiece = 256 };
  uint32_t words[kPiece];
  for (int jj = 0; jj < h; ++jj) {
    const int j = rowsDown ? h - 1 - jj : jj;
    if (bytes) {
      const size_t n = static_cast<size_t>(bpp / 8);
      // Source and destination can overlap within one row, which memmove handles, so colsDown is
      // not needed on this path.
      memmove(dst->RowAddress(dy + j) + static_cast<ptrdiff_t>(dx + dst->offsetX) * n,
              src->RowAddress(sy + j) + static_cast<ptrdiff_t>(sx + src->offsetX) * n,
              static_cast<size_t>(w) * n);
      continue;
    }
    // Rounded up: w = 600 gives pieces at 0, 256 and 512 of 256, 256 and 88 pixels, taken from 512
    // back to 0 when colsDown is set.
    const int pieces = (w + kPiece - 1) / kPiece;
    for (int pp = 0; pp < pieces; ++pp) {
      const int p = colsDown ? pieces - 1 - pp : pp;
      const int i = p * kPiece;
      const int n = w - i < kPiece ? w - i : kPiece;
      src->ReadBitsRow(sx + i, sy + j, n, words);
      converter.Convert(words, words, n);
      dst->WriteBitsRow(dx + i, dy + j, n, words);
    }
  }
  // The memmove path has not reported its writes, unlike WriteBitsRow.
  dst->PixelsChanged();
}
