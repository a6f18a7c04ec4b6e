// lvImage construction, counts, destruction and pixel access.
#include "lvimage.h"

#include <string.h>

#include "lvdebug.h"

// Builds images over owned, borrowed or parent memory, takes them apart again, and maps pixel
// coordinates to bits in that memory. Each constructor starts from InitCommon and then sets what
// differs; the static factories check their arguments first. A child copies its parent's data
// pointer and adds up offsets, so pixel access needs no walk up the parent chain. The counts a
// child takes on its parent in CreateChild are given back in the destructor, which also deletes
// ancestors left unreferenced. Filter and mask access go through ReadPixel and WritePixel, and
// WritePixel bumps the generation that MipmapsValid compares.
void lvRect::Intersect(const lvRect& other) {
  if (width < 0 || height < 0 || other.width < 0 || other.height < 0) {
    *this = lvRect();
    return;
  }
  const int left = lvMax(x, other.x);
  // The saturating sum keeps the far edge of a rectangle near INT_MAX from wrapping negative. With
  // x 2, width 5 against x 4, width 10, left is 4, right is 7 and the width becomes 3.
  const int right = lvMin(lvSatAdd(x, width), lvSatAdd(other.x, other.width));
  const int bottom = lvMax(y, other.y);
  const int top = lvMin(lvSatAdd(y, height), lvSatAdd(other.y, other.height));
  // The position may be overwritten only now, because the far edges above are computed from the
  // old x and y.
  x = left;
  y = bottom;
  // Differences of two ints can exceed the int range; form them wide.
  width = static_cast<int>(lvMax64(static_cast<int64_t>(right) - left, 0));
  height = static_cast<int>(lvMax64(static_cast<int64_t>(top) - bottom, 0));
}

namespace {

// Bytes of one packed row, or -1 when it does not fit an int.
int64_t RowBytes(int width, int bitsPerPixel) {
  // Rounds up to whole bytes in 64 bits: 5 pixels of 4 bits are 20 bits, (20 + 7) / 8 = 3 bytes.
  const int64_t bytes = (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8;
  return bytes > INT32_MAX ? -1 : bytes;
}

}  // namespace

void lvImage::InitCommon() {
  texValid = 0;
  texName = 0;
  texKey = lvImageTextureKey();
  for (lvNumber& v : texValues)
    v = lvNumber::Zero;
  // Must follow the key reset above, which sets this pointer to NULL.
  texKey.values = texValues;
  eglDisplay = NULL;
  surface = NULL;
  stride = 0;
  data = NULL;
  offsetX = 0;
  offsetY = 0;
  width = 0;
  height = 0;
  allowedQuality = 0;
  useCount = 0;
  refCount = 0;
  ownsStorage = 0;
  hasChildren = 0;
  parent = NULL;
  mipmapsValid = 0;
  storageState = LV_IMAGE_FRESH;
  // A new image is the root of its own storage; the child constructor replaces this with the
  // parent's root.
  storageRoot = this;
  storageGeneration = 0;
  mipGeneration = 0;
}

bool lvImage::AllocateStorage() {
  DEBUGCHK(data == NULL);
  const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  if (stride <= 0 || bytes == 0 || bytes > SIZE_MAX)
    return false;
  data = new (lvHeap) uint8_t[static_cast<size_t>(bytes)];
  if (data == NULL)
    return false;
  lvMemSet(data, 0, static_cast<size_t>(bytes));
  return true;
}

lvImage::lvImage(const lvPixelFormat& fmt, int w, int h, int quality) {
  InitCommon();
  format = fmt;
  width = w;
  height = h;
  allowedQuality = quality;
  ownsStorage = 1;
  const int64_t rowBytes = RowBytes(w, fmt.bitsPerPixel);
  // A row too long for an int becomes stride 0, which AllocateStorage refuses, so data stays NULL.
  // At 32 bits per pixel, a width of 600,000,000 needs 2,400,000,000 bytes and ends here.
  stride = rowBytes < 0 ? 0 : static_cast<int>(rowBytes);
  DEBUGCHK(format.IsValid());
  DEBUGCHK(width >= 1 && height >= 1);
  // The size test comes first because a negative height would turn into a huge unsigned value in
  // AllocateStorage.
  const bool allocated = width >= 1 && height >= 1 && AllocateStorage();
  DEBUGCHK(allocated);
}

lvImage::lvImage(const lvPixelFormat& fmt, int w, int h, int rowStride, uint8_t* borrowed) {
  InitCommon();
  format = fmt;
  width = w;
  height = h;
  stride = rowStride;
  data = borrowed;
  storageState = LV_IMAGE_IN_MEMORY;
}

lvImage::lvImage(ChildTag, lvImage* p, int x, int y, int w, int h) {
  InitCommon();
  format = p->format;
  allowedQuality = p->allowedQuality;
  stride = p->stride;
  data = p->data;
  // Offsets are relative to the root's memory: a child at x 5 of a parent whose own offset is 10
  // gets 15.
  offsetX = p->offsetX + x;
  offsetY = p->offsetY + y;
  width = w;
  height = h;
  parent = p;
  storageState = LV_IMAGE_CHILD;
  storageRoot = p->storageRoot;
}

lvImage* lvImage::Create(const lvPixelFormat& fmt, int w, int h, int quality) {
  if (!fmt.IsValid() || w < 1 || h < 1) {
    DEBUGCHK(false);
    return NULL;
  }
  lvImage* img = new lvImage(fmt, w, h, quality);
  if (img == NULL)
    return NULL;
  // A constructor cannot return failure, so missing storage shows as NULL data. The reference
  // count is still 0, as the destructor expects.
  if (img->data == NULL) {
    delete img;
    return NULL;
  }
  return img;
}

lvImage* lvImage::CreateSurfaceImage(const lvPixelFormat& fmt, int w, int h, int quality,
                                     bool allocate) {
  if (allocate)
    return Create(fmt, w, h, quality);
  if (!fmt.IsValid() || w < 1 || h < 1) {
    DEBUGCHK(false);
    return NULL;
  }
  const int64_t rowBytes = RowBytes(w, fmt.bitsPerPixel);
  if (rowBytes < 0)
    return NULL;
  lvImage* img = new lvImage(fmt, w, h, static_cast<int>(rowBytes), NULL);
  if (img == NULL)
    return NULL;
  img->allowedQuality = quality;
  // The borrowing constructor leaves the image as a non-owner with its pixels in memory. Both are
  // reset here, so that storage made later is freed by the destructor.
  img->ownsStorage = 1;
  img->storageState = LV_IMAGE_FRESH;
  return img;
}

lvImage* lvImage::WrapMemory(const lvPixelFormat& fmt, int w, int h, int rowStride, void* memory) {
  if (!fmt.IsValid() || w < 1 || h < 1 || memory == NULL) {
    DEBUGCHK(false);
    return NULL;
  }
  return new lvImage(fmt, w, h, rowStride, static_cast<uint8_t*>(memory));
}

lvImage* lvImage::CreateChild(lvImage* p, int x, int y, int w, int h) {
  // Saturation matters here: a plain x + w could wrap negative and pass the bounds test.
  if (p == NULL || x < 0 || y < 0 || w < 1 || h < 1 || lvSatAdd(x, w) > p->width ||
      lvSatAdd(y, h) > p->height || !p->format.IsValid()) {
    DEBUGCHK(false);
    return NULL;
  }
  lvImage* child = new lvImage(ChildTag(), p, x, y, w, h);
  if (child == NULL)
    return NULL;
  // The child holds one use on itself, plus one use and one reference on its parent; the
  // destructor's walk drops exactly these three per link. The child's own reference count stays 0
  // until the caller takes one.
  child->AddUse();
  p->AddUse();
  p->AddRef();
  p->hasChildren = 1;
  return child;
}

int lvImage::Release() {
  --refCount;
  DEBUGCHK(refCount >= 0);
  return refCount;
}

void lvImage::ReleaseUse() {
  DEBUGCHK(useCount >= 1);
  --useCount;
}

lvImage::~lvImage() {
  DEBUGCHK(refCount == 0);
  // The GL texture goes with the image; the GL context current now is the
  // one its objects live in (a context's own objects go with the context
  // while its GL context is current).
  DeleteTexture();

  // Walk up the parent chain, dropping what this child held on each link.
  // The walk stops at the first ancestor that someone else still references.
  lvImage* node = this;
  lvImage* p = parent;
  // Example: a grandchild is deleted and nobody else references its parent or the root. Both
  // reference counts fall to 0, and node ends at the root. If the direct parent is still
  // referenced, node stays at this image and no ancestor is deleted.
  while (p != NULL) {
    node->ReleaseUse();
    p->ReleaseUse();
    if (p->Release() != 0)
      break;
    node = p;
    p = p->parent;
  }
  DeleteDoomedAncestors(node);

  DEBUGCHK(useCount == 0);
  ReleaseMipmaps();
  if (ownsStorage) {
    DEBUGCHK(parent == NULL);
    if (data != NULL)
      lvDeleteArray(data);
  }
}

// Deletes the ancestors from `topmost` down to this image's parent, top first.
// Each loses its parent link before its destructor runs, so it does not walk
// the chain again.
void lvImage::DeleteDoomedAncestors(lvImage* topmost) {
  // Parent links point only upwards, so each round searches from this image for the one just below
  // topmost. Once an owning root is deleted, the data and storageRoot pointers of the images below
  // it dangle, so the rest of their destruction must not touch pixels or the generation.
  while (parent != NULL && topmost != this) {
    lvImage* below = this;
    while (below->parent != topmost)
      below = below->parent;
    topmost->parent = NULL;
    delete topmost;
    below->parent = NULL;
    topmost = below;
  }
}

void lvImage::ReleaseMipmaps() {
  for (int i = 0; i < mips.Size(); ++i) {
    lvImage* level = mips[i];
    if (level == NULL)
      continue;
    // The chain holds the only reference to each level, so this release must reach 0 before the
    // delete.
    const int remaining = level->Release();
    DEBUGCHK(remaining == 0);
    delete level;
  }
  mips.Clear();
  mipmapsValid = 0;
}

bool lvImage::Overlaps(const lvImage* other) const {
  DEBUGCHK(other != NULL);
  // Views of one storage carry the same base pointer, and their offsets tell them apart. Two 4x4
  // views at x 0 and x 4 only touch: the intersection has width 0.
  if (other == NULL || data != other->data)
    return false;
  lvRect mine(offsetX, offsetY, width, height);
  mine.Intersect(lvRect(other->offsetX, other->offsetY, other->width, other->height));
  return !mine.IsEmpty();
}

bool lvImage::MipmapsValid() const {
  // PixelsChanged clears the flag only on the image written through. A write through a child
  // leaves the parent's flag set, and the generation comparison catches that.
  return mipmapsValid != 0 && mipGeneration == storageRoot->storageGeneration;
}

const lvImage* lvImage::GetMipLevel(int level) const {
  if (level == 0)
    return this;
  if (level < 1 || level > mips.Size())
    return NULL;
  // Level 0 is the image itself, so mips[0] holds level 1.
  return mips[level - 1];
}

// ---------------------------------------------------------------------------
// Pixel addressing.

uint32_t lvImage::ReadBits(int x, int y) const {
  const uint8_t* row = RowAddress(y);
  const unsigned px = static_cast<unsigned>(x + offsetX);
  switch (format.bitsPerPixel) {
    case 32: {
      const uint8_t* p = row + 4 * static_cast<size_t>(px);
      // Assembling the word byte by byte gives the same value whatever the byte order of the host.
      return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    case 16: {
      const uint8_t* p = row + 2 * static_cast<size_t>(px);
      return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    }
    case 8:
      return row[px];
    case 4:
      // Pixel 5 lies in byte 2, shifted by 4, which is the high half.
      return (row[px >> 1] >> (4 * (px & 1))) & 0xFu;
    case 2:
      return (row[px >> 2] >> (2 * (px & 3))) & 0x3u;
    case 1:
      return (row[px >> 3] >> (px & 7)) & 0x1u;
    default:
      DEBUGCHK(false);
      return (row[px >> 3] >> (px & 7)) & 0x1u;
  }
}

namespace {

void WriteSubByte(uint8_t* byte, int shift, uint32_t mask, uint32_t bits) {
  // Neighbouring pixels share the byte and must survive: writing 0x3 at shift 4 into 0xAB keeps
  // 0x0B and stores 0x3B.
  const uint32_t keep = *byte & ~(mask << shift);
  *byte = static_cast<uint8_t>(keep | ((bits & mask) << shift));
}

}  // namespace

void lvImage::WriteBits(int x, int y, uint32_t bits) {
  uint8_t* row = RowAddress(y);
  const unsigned px = static_cast<unsigned>(x + offsetX);
  switch (format.bitsPerPixel) {
    case 32: {
      uint8_t* p = row + 4 * static_cast<size_t>(px);
      p[0] = static_cast<uint8_t>(bits);
      p[1] = static_cast<uint8_t>(bits >> 8);
      p[2] = static_cast<uint8_t>(bits >> 16);
      p[3] = static_cast<uint8_t>(bits >> 24);
      break;
    }
    case 16: {
      uint8_t* p = row + 2 * static_cast<size_t>(px);
      p[0] = static_cast<uint8_t>(bits);
      p[1] = static_cast<uint8_t>(bits >> 8);
      break;
    }
    case 8:
      row[px] = static_cast<uint8_t>(bits);
      break;
    case 4:
      WriteSubByte(&row[px >> 1], 4 * (px & 1), 0xFu, bits);
      break;
    case 2:
      WriteSubByte(&row[px >> 2], 2 * (px & 3), 0x3u, bits);
      break;
    case 1:
      WriteSubByte(&row[px >> 3], px & 7, 0x1u, bits);
      break;
    default:
      DEBUGCHK(false);
      WriteSubByte(&row[px >> 3], px & 7, 0x1u, bits);
      break;
  }
}

void lvImage::ReadPixel(int x, int y, lvColor& out) const {
  DEBUGCHK(data != NULL);
  DEBUGCHK(x >= 0 && x < width && y >= 0 && y < height);
  DEBUGCHK(refCount >= 1);
  out.Unpack(ReadBits(x, y), format);
}

void lvImage::WritePixel(int x, int y, const lvColor& c) {
  DEBUGCHK(data != NULL);
  DEBUGCHK(x >= 0 && x < width && y >= 0 && y < height);
  DEBUGCHK(refCount >= 1);
  // No conversion happens here; the caller must bring the colour into the image's colour space
  // first.
  DEBUGCHK(c.GetFlags() == format.flags);
  WriteBits(x, y, c.Pack(format));
  PixelsChanged();
}

void lvImage::WriteFilterPixel(int x, int y, const lvColor& c, int channelMask) {
  lvColor result(c);
  result.Clamp();
  // Premultiplication is left out of the target flags, so new and old channels are mixed
  // unpremultiplied. With mask 1, a stored red of 0.25 at alpha 0.5 becomes 0.5, and a new alpha
  // of 1 then stores red 0.5.
  result.Convert(format.flags & (LV_COLOR_NONLINEAR | LV_COLOR_LUMINANCE));

  lvColor old;
  ReadPixel(x, y, old);
  old.Unpremultiply();

  if (!format.IsLuminance()) {
    if ((channelMask & 8) == 0)
      result.r = old.r;
    if ((channelMask & 4) == 0)
      result.g = old.g;
    if ((channelMask & 2) == 0)
      result.b = old.b;
    if ((channelMask & 1) == 0)
      result.a = old.a;
  }
  // Restores the form the format stores, which the flag check in WritePixel demands.
  if (format.IsPremultiplied())
    result.Premultiply();
  WritePixel(x, y, result);
}

void lvImage::ReadMaskValue(lvNumber& out, int x, int y) const {
  lvColor c;
  ReadPixel(x, y, c);
  if (format.IsLuminance())
    out = c.r;
  else if (format.aBits != 0)
    out = c.a;
  else
    out = c.r;
}

void lvImage::WriteMaskValue(int x, int y, lvNumber value) {
  // The value goes into all four channels, so ReadMaskValue finds it whether it picks red or
  // alpha.
  WritePixel(x, y, lvColor(value, value, value, value, format.flags));
}
