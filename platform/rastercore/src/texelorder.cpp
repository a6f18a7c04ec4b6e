/*
 * Rewrites a texel upload into a format and order that GL accepts, entirely within the
 * constructor. texelsOf sorts the format and type into a conversion, the current context's API
 * mode decides whether it applies, and convertTexel then fills a block the object owns. The public
 * fields are what the caller passes on to GL. Because pixels may point into that block, the object
 * must live until the GL call has returned.
 */
#include "texelorder.h"

#include <stdlib.h>
#include <string.h>

#include "contextstate.h"

namespace rc {
namespace {

constexpr GLint kRgba8 = 0x8058;
constexpr GLenum kWord8888Rev = 0x8367;
constexpr GLenum kWord1555Rev = 0x8366;
constexpr GLenum kWord4444Rev = 0x8365;
// The limit also keeps the size calculation from overflowing: 8192 x 8192 x 4 is 268435456 bytes,
// which fits a 32-bit size_t.
constexpr GLsizei kMaxSide = 8192;  // beyond any texture GL takes: left to GL to refuse

enum class Texels { Unchanged, Bytes3, Bytes4, Word8888, Word1555, Word4444 };

// Combinations not listed, such as GL_ALPHA bytes or 5-6-5 words, come out as Unchanged and are
// passed on as they are.
Texels texelsOf(GLenum format, GLenum type) {
  if (type == GL_UNSIGNED_BYTE)
    return format == GL_RGB    ? Texels::Bytes3
           : format == GL_RGBA ? Texels::Bytes4
                               : Texels::Unchanged;
  if (format != GL_RGBA)
    return Texels::Unchanged;
  switch (type) {
    case kWord8888Rev:
      return Texels::Word8888;
    case kWord1555Rev:
      return Texels::Word1555;
    case kWord4444Rev:
      return Texels::Word4444;
    default:
      return Texels::Unchanged;
  }
}

// The default stands for the two 16-bit words. Unchanged does not get this far, since the
// constructor returns first.
size_t bytesPerTexel(Texels t) {
  switch (t) {
    case Texels::Bytes3:
      return 3;
    case Texels::Bytes4:
    case Texels::Word8888:
      return 4;
    default:
      return 2;
  }
}

template <typename T>
T load(const uint8_t* p) {
  // Copying through memcpy allows texel addresses that are not aligned for T, where a direct cast
  // and read would not be valid.
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void store(uint8_t* p, T value) {
  memcpy(p, &value, sizeof value);
}

// One texel from the driver's order into GL's.
void convertTexel(Texels t, const uint8_t* in, uint8_t* out) {
  switch (t) {
    case Texels::Bytes3:
    case Texels::Bytes4:
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      if (t == Texels::Bytes4)
        out[3] = in[3];
      break;
    case Texels::Word8888: {
      // For example 0x80FF4020 is written as the bytes FF, 40, 20, 80.
      const uint32_t w = load<uint32_t>(in);  // 0xAARRGGBB
      out[0] = static_cast<uint8_t>(w >> 16);
      out[1] = static_cast<uint8_t>(w >> 8);
      out[2] = static_cast<uint8_t>(w);
      out[3] = static_cast<uint8_t>(w >> 24);
      break;
    }
    case Texels::Word1555: {
      const uint32_t p = load<uint16_t>(in);  // A R5 G5 B5 from the top bit down
      // Alpha moves from the top bit to the lowest and the colours shift up by one: opaque red
      // 0xFC00 becomes 0xF801.
      const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31, a = p >> 15;
      store(out, static_cast<uint16_t>(r << 11 | g << 6 | b << 1 | a));
      break;
    }
    case Texels::Word4444: {
      const uint32_t p = load<uint16_t>(in);  // A4 R4 G4 B4 from the top bits down
      // Alpha moves from the top four bits to the lowest four: 0xF840 becomes 0x840F.
      const uint32_t a = p >> 12, r = (p >> 8) & 15, g = (p >> 4) & 15, b = p & 15;
      store(out, static_cast<uint16_t>(r << 12 | g << 8 | b << 4 | a));
      break;
    }
    case Texels::Unchanged:
      break;
  }
}

GLenum glTypeOf(Texels t) {
  switch (t) {
    case Texels::Word1555:
      return GL_UNSIGNED_SHORT_5_5_5_1;
    case Texels::Word4444:
      return GL_UNSIGNED_SHORT_4_4_4_4;
    default:
      return GL_UNSIGNED_BYTE;
  }
}

bool inDriverMode() {
  const ContextState* st = currentContextState();
  return st && st->lighting.apiMode == 1;
}

}  // namespace

D3DTexelUpload::D3DTexelUpload(GLint internal, GLsizei width, GLsizei height, GLenum f, GLenum t,
                               const void* data)
    : internalFormat(internal), format(f), type(t), pixels(data) {
  const Texels texels = texelsOf(f, t);
  if (texels == Texels::Unchanged || !inDriverMode() || width < 0 || height < 0 ||
      width > kMaxSide || height > kMaxSide)
    return;
  // Set before the data check because a level made without data still needs a type GL knows; only
  // the texel loop is skipped.
  converted = true;
  type = glTypeOf(texels);
  // The sized name is replaced by the base format, which is what GL ES 1.1 takes as an internal
  // format.
  if (internalFormat == kRgba8)
    internalFormat = GL_RGBA;
  if (!data || width == 0 || height == 0)
    return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t size = bytesPerTexel(texels);
  buffer_ = static_cast<uint8_t*>(malloc(count * size));
  if (!buffer_) {
    pixels = nullptr;  // out of memory: the level is made without its texels
    return;
  }
  const uint8_t* in = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < count; ++i)
    convertTexel(texels, in + i * size, buffer_ + i * size);
  pixels = buffer_;
}

// Without a conversion buffer_ is null, and free accepts that. The caller's own texels are never
// freed here.
D3DTexelUpload::~D3DTexelUpload() {
  free(buffer_);
}

}  // namespace rc
