// Storage residency of images: where a surface image's current pixels live
// (memory or the current GL surface), the transfers between the two, the
// image's cached GL texture, and the GL set-up shared by everything that draws.
//
// Transfers always use tightly packed rows of 16-bit pixels, packed and
// unpacked with the image's own descriptor (the platform keeps 16-bit rows
// tight whatever the pack and unpack alignment).
#include "lvimageresidency.h"

#include <string.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimage.h"
#include "lvpixelconvert.h"

namespace {

lvPatternTextureReleaser gPatternTextureReleaser = NULL;

const GLfixed kFixedOne = 0x10000;
const int kMaxGLCoordinate = 0x7FFF;

// The quad of an upload: texture coordinates and vertices of the strip
// (0, TH), (0, 0), (TW, TH), (TW, 0).
void DrawTexturedQuad(int textureWidth, int textureHeight) {
  const GLfixed w = lvGLFixedFromInt(textureWidth);
  const GLfixed h = lvGLFixedFromInt(textureHeight);
  const GLfixed texCoords[8] = {0, kFixedOne, 0, 0, kFixedOne, kFixedOne, kFixedOne, 0};
  const GLfixed vertices[8] = {0, h, 0, 0, w, h, w, 0};
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FIXED, 0, texCoords);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FIXED, 0, vertices);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

bool IsLittleEndianHost() {
  return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared GL helpers.

int lvNextPowerOfTwo(int n) {
  int p = 1;
  while (p < n && p < (1 << 30))
    p <<= 1;
  return p;
}

void lvSetupGL2D(VGContext* context, int width, int height) {
  if (context != NULL && context->glStateReady && context->glStateWidth == width &&
      context->glStateHeight == height)
    return;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthox(0, lvGLFixedFromInt(width), 0, lvGLFixedFromInt(height), -kFixedOne, kFixedOne);
  glDisable(GL_DEPTH_TEST);
  glShadeModel(GL_FLAT);
  glDisable(GL_DITHER);
  if (context != NULL) {
    context->glStateReady = 1;
    context->glStateWidth = width;
    context->glStateHeight = height;
  }
}

lvGLTransferFormat lvChooseGLTransferFormat(const lvPixelFormat& format) {
  lvGLTransferFormat t;
  if (format.format == -1 || format.format == VG_sRGB_565) {
    t.format = GL_RGB;
    t.type = GL_UNSIGNED_SHORT_5_6_5;
  } else if (format.format == VG_sRGBA_4444) {
    t.format = GL_RGBA;
    t.type = GL_UNSIGNED_SHORT_4_4_4_4;
  } else {
    t.format = GL_RGBA;
    t.type = GL_UNSIGNED_SHORT_5_5_5_1;
  }
  return t;
}

GLfixed lvGLFixedFromInt(long long value) {
  if (value > kMaxGLCoordinate)
    value = kMaxGLCoordinate;
  if (value < -kMaxGLCoordinate)
    value = -kMaxGLCoordinate;
  return static_cast<GLfixed>(value * kFixedOne);
}

void lvDrawRectGL(int x, int y, int w, int h) {
  const long long right = static_cast<long long>(x) + w;
  const long long top = static_cast<long long>(y) + h;
  const GLfixed vertices[8] = {
      lvGLFixedFromInt(x),     lvGLFixedFromInt(y), lvGLFixedFromInt(x),     lvGLFixedFromInt(top),
      lvGLFixedFromInt(right), lvGLFixedFromInt(y), lvGLFixedFromInt(right), lvGLFixedFromInt(top)};
  glVertexPointer(2, GL_FIXED, 0, vertices);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void lvSetPatternTextureReleaser(lvPatternTextureReleaser releaser) {
  gPatternTextureReleaser = releaser;
}

// ---------------------------------------------------------------------------
// Storage states.

bool lvImage::SyncStorage(int request, bool discard) {
  DEBUGCHK(request == LV_IMAGE_IN_MEMORY || request == LV_IMAGE_IN_GL);
  if (storageState == LV_IMAGE_CHILD)
    return parent->SyncStorage(request, discard);
  if (storageState == LV_IMAGE_FRESH) {
    // Nothing was synchronised yet: the first request only records its side,
    // except that an image without storage gets it before memory is current.
    if (request == LV_IMAGE_IN_MEMORY && data == NULL)
      return SetStorageState(LV_IMAGE_IN_MEMORY);
    storageState = request;
    return true;
  }
  if (storageState == request)
    return true;

  // The state is written before the transfer runs; a transfer that cannot
  // get its memory puts it back, so the pixels stay where they were.
  const int old = storageState;
  storageState = request;
  bool moved = true;
  if (request == LV_IMAGE_IN_GL) {
    if (!discard)
      moved = UploadToGL();
  } else if (!discard || data == NULL) {
    // Memory without storage is never current: even a discarding request
    // needs somewhere for the pixels to go.
    moved = discard ? SetStorageState(LV_IMAGE_IN_MEMORY) : DownloadFromGL();
  }
  if (!moved)
    storageState = old;
  return moved;
}

bool lvImage::SetStorageState(int state) {
  if (storageState == LV_IMAGE_CHILD)
    return parent->SetStorageState(state);
  if (state == LV_IMAGE_IN_MEMORY && data == NULL && !AllocateStorage()) {
    DEBUGCHK(false);
    return false;
  }
  storageState = state;
  return true;
}

// ---------------------------------------------------------------------------
// Transfers.

bool lvImage::HasWholeSixteenBitPixels() const {
  // Every bit of the pixel is a channel and nothing is clamped on unpacking,
  // so packing an unpacked pixel gives back the same 16 bits.
  return format.bitsPerPixel == 16 && !format.IsPremultiplied() && IsLittleEndianHost() &&
         format.rBits + format.gBits + format.bBits + format.aBits + format.lBits == 16;
}

void lvImage::CopyToTexels(uint16_t* texels, int texelsPerRow) const {
  const bool whole = HasWholeSixteenBitPixels();
  lvColor c;
  for (int y = 0; y < height; ++y) {
    uint16_t* row = texels + static_cast<size_t>(y) * texelsPerRow;
    if (whole && offsetX == 0) {
      lvMemCopy(row, RowAddress(y), static_cast<size_t>(width) * 2);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      ReadPixel(x, y, c);
      row[x] = static_cast<uint16_t>(c.Pack(format));
    }
  }
}

void lvImage::CopyFromTexels(const uint16_t* texels) {
  if (HasWholeSixteenBitPixels() && offsetX == 0) {
    for (int y = 0; y < height; ++y)
      lvMemCopy(RowAddress(y), texels + static_cast<size_t>(y) * width,
                static_cast<size_t>(width) * 2);
    PixelsChanged();
    return;
  }
  lvColor c;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      c.Unpack(texels[static_cast<size_t>(y) * width + x], format);
      WritePixel(x, y, c);
    }
  }
}

bool lvImage::UploadToGL() {
  DEBUGCHK(data != NULL);
  if (data == NULL)
    return false;
  const int textureWidth = lvNextPowerOfTwo(width);
  const int textureHeight = lvNextPowerOfTwo(height);
  lvSetupGL2D(lvGetCurrentContext(), width, height);

  // Texels outside the image are never shown: the projection puts the image's
  // pixels exactly on the viewport and the rest of the quad beyond it.
  uint16_t* texels =
      new (lvHeap) uint16_t[static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight)];
  if (texels == NULL) {
    DEBUGCHK(false);
    return false;
  }
  CopyToTexels(texels, textureWidth);

  const lvGLTransferFormat t = lvChooseGLTransferFormat(format);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(t.format), textureWidth, textureHeight, 0,
               t.format, t.type, texels);
  lvDeleteArray(texels);

  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glEnable(GL_TEXTURE_2D);
  DrawTexturedQuad(textureWidth, textureHeight);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &name);
  return true;
}

bool lvImage::DownloadFromGL() {
  if (data == NULL && !AllocateStorage()) {
    DEBUGCHK(false);
    return false;
  }
  uint16_t* pixels =
      new (lvHeap) uint16_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
  if (pixels == NULL) {
    DEBUGCHK(false);
    return false;
  }
  const lvGLTransferFormat t = lvChooseGLTransferFormat(format);
  glFinish();
  glReadPixels(0, 0, width, height, t.format, t.type, pixels);
  CopyFromTexels(pixels);
  lvDeleteArray(pixels);
  return true;
}

bool lvImage::ReadPixelsGL(const lvImage* surfaceImage, lvImage* dst, int sx, int sy, int dx,
                           int dy, int w, int h) {
  DEBUGCHK(surfaceImage != NULL && dst != NULL);
  if (surfaceImage == NULL || dst == NULL || w < 1 || h < 1)
    return true;
  lvClipCopyRect(sx, sy, dx, dy, w, h, surfaceImage->width, surfaceImage->height, dst->width,
                 dst->height);
  if (w < 1 || h < 1)
    return true;
  const lvGLTransferFormat t = lvChooseGLTransferFormat(surfaceImage->format);
  lvPixelConverter converter(surfaceImage->format, dst->format);
  // Straight into dst when its rows take the pixels as GL hands them out:
  // the same bits, and rows of exactly w pixels one after another (an even
  // w, so that no row alignment can pad them).
  if (converter.GetForm() == lvPixelConverter::kCopy && dst->data != NULL &&
      dst->format.bitsPerPixel == 16 && dst->stride == 2 * w && w % 2 == 0) {
    glFinish();
    glReadPixels(sx, sy, w, h, t.format, t.type, dst->RowAddress(dy) + 2 * (dx + dst->offsetX));
    dst->PixelsChanged();
    return true;
  }
  // Four bytes a pixel leave room for any 16-bit transfer the platform pads.
  uint16_t* buffer = new (lvHeap) uint16_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 2];
  if (buffer == NULL) {
    DEBUGCHK(false);
    return false;
  }
  glFinish();
  glReadPixels(sx, sy, w, h, t.format, t.type, buffer);
  lvImage* pixels = WrapMemory(surfaceImage->format, w, h, 2 * w, buffer);
  if (pixels != NULL) {
    ConvertRect(dst, pixels, converter, 0, 0, dx, dy, w, h);
    delete pixels;
  } else {
    const int dstFlags = dst->format.flags;
    lvColor c;
    for (int j = 0; j < w; ++j) {
      for (int k = 0; k < h; ++k) {
        c.Unpack(buffer[static_cast<size_t>(k) * w + j], surfaceImage->format);
        c.Convert(dstFlags);
        dst->WritePixel(dx + j, dy + k, c);
      }
    }
  }
  lvDeleteArray(buffer);
  return true;
}

bool lvImage::MultiplyColorByAlphaInPlace(bool divide) {
  if (!DownloadFromGL())
    return false;
  lvColor c;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      ReadPixel(x, y, c);
      const lvNumber factor =
          !divide ? c.a : (c.a == lvNumber::Zero ? lvNumber::Zero : lvNumber::One / c.a);
      c.r = c.r * factor;
      c.g = c.g * factor;
      c.b = c.b * factor;
      WritePixel(x, y, c);
    }
  }
  return UploadToGL();
}

bool lvImage::PremultiplyInPlace() {
  return MultiplyColorByAlphaInPlace(false);
}

bool lvImage::UnpremultiplyInPlace() {
  return MultiplyColorByAlphaInPlace(true);
}

// ---------------------------------------------------------------------------
// Texture cache.

void lvImage::SetTextureCache(unsigned int name, const lvImageTextureKey& key) {
  if (texValid)
    ReleaseTexture();
  texName = name;
  texKey = key;
  for (int i = 0; i < 8; ++i)
    texValues[i] = key.values != NULL ? key.values[i] : lvNumber::Zero;
  texKey.values = texValues;
  texValid = 1;
}

bool lvImage::IsTextureCacheValid(const lvImageTextureKey& key) const {
  if (!texValid || parent != NULL || !ownsStorage || hasChildren)
    return false;
  if (key.quality != texKey.quality || key.branch != texKey.branch || key.width != texKey.width ||
      key.height != texKey.height || key.targetFlags != texKey.targetFlags ||
      key.layout != texKey.layout || key.place != texKey.place)
    return false;
  // Beyond the target flags only the destination-in blend changes what the
  // texture holds.
  if (key.blendMode != texKey.blendMode &&
      (key.blendMode == VG_BLEND_DST_IN || texKey.blendMode == VG_BLEND_DST_IN))
    return false;
  if (key.colorTransform != texKey.colorTransform)
    return false;
  if (key.colorTransform) {
    for (int i = 0; i < 8; ++i) {
      if (key.values == NULL || key.values[i].Raw() != texValues[i].Raw())
        return false;
    }
  }
  return true;
}

void lvImage::DeleteTexture() {
  if (texValid) {
    glDeleteTextures(1, &texName);
    texValid = 0;
  }
}

void lvImage::ReleaseTexture() {
  DeleteTexture();
  VGContext* context = lvGetCurrentContext();
  if (context == NULL || gPatternTextureReleaser == NULL)
    return;
  if (context->fillPaint != NULL)
    gPatternTextureReleaser(context->fillPaint, this);
  if (context->strokePaint != NULL)
    gPatternTextureReleaser(context->strokePaint, this);
}
