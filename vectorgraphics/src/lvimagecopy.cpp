// Software clear, copy-rectangle clipping, image-to-image copies and the
// resolve of a resolved-colour source into an image.
#include "lvdebug.h"
#include "lvimage.h"
#include "lvpixelconvert.h"

namespace {

const int kClipLow = -0x20000000;
const int kClipHigh = 0x1FFFFFFF;

int ClampInt(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// One axis of lvClipCopyRect: s and d are the source and destination starts,
// n the length; the sizes are those of the source and destination on this axis.
void ClipAxis(int& s, int& d, int& n, int sourceSize, int destinationSize) {
  int sl = s, dl = d, sr = s + n, dr = d + n;
  if (sl < 0) {
    dl -= sl;
    sl = 0;
  }
  if (sr > sourceSize) {
    dr -= sr - sourceSize;
    sr = sourceSize;
  }
  if (dl < 0) {
    sl -= dl;
    dl = 0;
  }
  if (dr > destinationSize) {
    sr -= dr - destinationSize;
    dr = destinationSize;
  }
  DEBUGCHK(sl >= 0 && dl >= 0);
  s = sl;
  d = dl;
  n = sr - sl;
  // When the two do not meet, the later steps push the ends past each other and
  // the length comes out 0 or negative; the bounds hold only when they meet.
  if (n > 0) {
    DEBUGCHK(sr <= sourceSize && dr <= destinationSize);
    DEBUGCHK(dl + n == dr);
  }
}

// The 4x4 ordered-dither matrix, thresholds in sixteenths.
const int kDitherMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

void lvClipCopyRect(int& sx, int& sy, int& dx, int& dy, int& width, int& height, int sourceWidth,
                    int sourceHeight, int destinationWidth, int destinationHeight) {
  DEBUGCHK(width >= 1 && height >= 1);
  // Keep every later sum inside the int range.
  sx = ClampInt(sx, kClipLow, kClipHigh);
  sy = ClampInt(sy, kClipLow, kClipHigh);
  dx = ClampInt(dx, kClipLow, kClipHigh);
  dy = ClampInt(dy, kClipLow, kClipHigh);
  width = lvMin(width, kClipHigh);
  height = lvMin(height, kClipHigh);
  ClipAxis(sx, dx, width, sourceWidth, destinationWidth);
  ClipAxis(sy, dy, height, sourceHeight, destinationHeight);
}

void lvImage::ClearSoftware(const lvColor& c, int x, int y, int w, int h) {
  DEBUGCHK(data != NULL);
  DEBUGCHK(refCount >= 1);
  lvRect region(x, y, w, h);
  region.Intersect(lvRect(0, 0, width, height));
  if (region.IsEmpty() || data == NULL)
    return;

  lvColor value(c);
  value.Clamp();
  value.Convert(format.flags);
  FillBits(region.x, region.y, region.width, region.height, value.Pack(format));
  ReleaseTexture();
}

void lvImage::CopyRegion(lvImage* dst, const lvImage* src, int sx, int sy, int dx, int dy, int w,
                         int h, bool dither) {
  DEBUGCHK(dst->data != NULL && src->data != NULL);
  DEBUGCHK(dst->refCount >= 1 && src->refCount >= 1);
  if (dst->data == NULL || src->data == NULL)
    return;
  lvClipCopyRect(sx, sy, dx, dy, w, h, src->width, src->height, dst->width, dst->height);
  if (w < 1 || h < 1)
    return;

  const lvPixelFormat& df = dst->format;
  const bool sameFormat = df.format == src->format.format;
  if (!dither && sameFormat && sx == 0 && sy == 0 && dx == 0 && dy == 0 &&
      dst->stride == src->stride && w == src->width && w == dst->width && dst->ownsStorage &&
      src->ownsStorage && (static_cast<int64_t>(w) * h * df.bitsPerPixel) % 8 == 0) {
    // Whole rows of two root images of one layout: one block copy. One image
    // onto itself is a copy onto the same bytes, so nothing moves.
    if (dst->data != src->data)
      lvMemCopy(dst->data, src->data, static_cast<size_t>(h) * static_cast<size_t>(dst->stride));
    dst->PixelsChanged();
    return;
  }

  if (!dither) {
    lvPixelConverter converter(src->format, df);
    ConvertRect(dst, src, converter, sx, sy, dx, dy, w, h);
    return;
  }

  // Channel depths of the destination for the dither.
  int depth[4] = {df.rBits, df.gBits, df.bBits, df.aBits};
  if (df.lBits != 0) {
    depth[0] = depth[1] = depth[2] = df.lBits;
    depth[3] = 0;
  }

  // A copy within one storage must read every source pixel before the copy
  // overwrites it: walk rows and columns away from the direction of the move,
  // as a block move does. Each pixel's result depends only on its own source
  // pixel and its place in the rectangle, so the order changes nothing else.
  bool rowsDown, colsDown;
  CopyOrder(dst, src, sx, sy, dx, dy, &rowsDown, &colsDown);

  lvColor c;
  for (int jj = 0; jj < h; ++jj) {
    const int j = rowsDown ? h - 1 - jj : jj;
    for (int ii = 0; ii < w; ++ii) {
      const int i = colsDown ? w - 1 - ii : ii;
      src->ReadPixel(sx + i, sy + j, c);
      c.Convert(df.flags);
      const lvNumber t = lvNumber::FromRaw(kDitherMatrix[j & 3][i & 3] << 12);
      if (depth[0])
        c.r = lvDitherChannel(c.r, depth[0], t);
      if (depth[1])
        c.g = lvDitherChannel(c.g, depth[1], t);
      if (depth[2])
        c.b = lvDitherChannel(c.b, depth[2], t);
      if (depth[3])
        c.a = lvDitherChannel(c.a, depth[3], t);
      dst->WriteBits(dx + i, dy + j, c.Pack(df));
    }
  }
  dst->PixelsChanged();
}

void lvImage::ResolveRegion(lvImage* dst, const lvResolvedSource& source, int sx, int sy, int dx,
                            int dy, int w, int h) {
  DEBUGCHK(source.image != dst);
  if (w < 1 || h < 1)
    return;
  lvClipCopyRect(sx, sy, dx, dy, w, h, source.width, source.height, dst->width, dst->height);
  if (w < 1 || h < 1)
    return;
  lvColor c;
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      source.readResolved(source.owner, sx + j, sy + i, c);
      c.Convert(dst->format.flags);
      dst->WritePixel(dx + j, dy + i, c);
    }
  }
}
