#include "rendersurface.h"

#include <rastercore/private.h>
#include <string.h>

#include "adapter.h"
#include "devicecontext.h"
#include "formatinfo.h"
#include "sharedheap.h"

namespace polydriver {

namespace {

uint32_t g_liveLocks = 0;

}  // namespace

uint32_t RenderSurface::LiveLocksHeld() {
  return g_liveLocks;
}

RenderSurface::~RenderSurface() {
  DeviceContext::UnbindEverywhere(this);
  if (Adapter* adapter = TheAdapter())
    adapter->ForgetSurface(this);
  if (locked_ && renderbuffer_ != -1)
    ReleaseLivePixels();
  storage_.Delete(glDeleteRenderbuffersOES);
  TheSharedHeap().Free(shadow_);
}

HRESULT RenderSurface::SetLayout(PdWord width, PdWord height, uint32_t format,
                                 uint32_t pitchWidthMultiple) {
  // Sizes the runtime gives are checked before any product is formed.
  const uint64_t kMaxSide = 0x10000;
  if (width > kMaxSide || height > kMaxSide)
    return E_OUTOFMEMORY;
  uint64_t pitchWidth = (width + pitchWidthMultiple - 1) / pitchWidthMultiple * pitchWidthMultiple;
  uint64_t pitch = pitchWidth * BytesPerPixel(format);
  uint64_t bytes = pitch * height;
  if (bytes > UINT32_MAX)
    return E_OUTOFMEMORY;
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  format_ = format;
  pitch_ = static_cast<uint32_t>(pitch);
  byteSize_ = static_cast<uint32_t>(bytes);
  return S_OK;
}

HRESULT RenderSurface::Init(PdWord width, PdWord height, uint32_t format, uint32_t pool,
                            uint32_t usage, uint32_t kind, bool onEglBuffers, Adapter* adapter) {
  if (!adapter || !adapter->IsFormatSupported(format, usage, kind))
    return E_FAIL;
  HRESULT result = SetLayout(width, height, format, kind == kSurfaceBackBuffer ? 8 : 1);
  if (FAILED(result))
    return result;
  pool_ = pool;
  usage_ = usage;
  kind_ = kind;
  adapter_ = adapter;
  attachment_ = kind == kSurfaceDepthStencil ? GL_DEPTH_ATTACHMENT_OES : GL_COLOR_ATTACHMENT0_OES;
  storageFormat_ = kind == kSurfaceDepthStencil ? GL_DEPTH_COMPONENT16_OES : GL_RGB565_OES;
  onEglBuffers_ = onEglBuffers;
  if (onEglBuffers) {
    renderbuffer_ = 0;
    return S_OK;
  }
  if (usage & kUsageRenderTarget)
    return S_OK;  // drawn by GL: its pixels live in the renderbuffer
  shadow_ = TheSharedHeap().Alloc(byteSize_);
  if (!shadow_)
    return E_OUTOFMEMORY;
  pixels_ = static_cast<uint8_t*>(shadow_);
  return S_OK;
}

HRESULT RenderSurface::AttachToFramebuffer() {
  if (!onEglBuffers_) {
    if (kind_ == kSurfaceRenderTarget && !(usage_ & kUsageRenderTarget))
      return S_OK;  // lives in its shadow only
    if (renderbuffer_ == -1 || !storage_.IsLive()) {
      // The first attachment in this context makes the renderbuffer (one made in a
      // replaced context went with it).
      storage_.Make(glGenRenderbuffersOES);
      if (!storage_.Get()) {
        renderbuffer_ = -1;
        return S_OK;  // no GL context to make it in
      }
      glBindRenderbufferOES(GL_RENDERBUFFER_OES, storage_.Get());
      glRenderbufferStorageOES(GL_RENDERBUFFER_OES, storageFormat_, width_, height_);
      renderbuffer_ = static_cast<int32_t>(storage_.Get());
    } else {
      glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer_);
    }
  }
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, attachment_, GL_RENDERBUFFER_OES,
                               onEglBuffers_ ? 0 : renderbuffer_);
  glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
  return S_OK;
}

bool RenderSurface::IsInside(const LockArea& area, uint32_t width, uint32_t height) const {
  return area.left >= 0 && area.top >= 0 && area.left <= area.right && area.top <= area.bottom &&
         static_cast<uintptr_t>(area.right) <= width &&
         static_cast<uintptr_t>(area.bottom) <= height;
}

HRESULT RenderSurface::HandOutLock(const LockArea& area, LockResult* out) {
  out->pointer = pixels_ + static_cast<uintptr_t>(area.top) * pitch_ +
                 static_cast<uintptr_t>(area.left) * BytesPerPixel(format_);
  out->pitchOrSize = pitch_;
  locked_ = 1;
  return S_OK;
}

namespace {

// The size of what the platform hands out for the bound renderbuffer: the renderbuffer's
// own, or for renderbuffer 0 the current draw surface's (which need not be this surface's
// size: the primary and the first depth-stencil surface share the window's buffers).
bool BoundStorageSize(int32_t renderbuffer, uint32_t* width, uint32_t* height) {
  EGLint w = 0, h = 0;
  if (renderbuffer > 0) {
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
  } else {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    if (draw == EGL_NO_SURFACE || !eglQuerySurface(display, draw, EGL_WIDTH, &w) ||
        !eglQuerySurface(display, draw, EGL_HEIGHT, &h))
      return false;
  }
  if (w <= 0 || h <= 0)
    return false;
  *width = static_cast<uint32_t>(w);
  *height = static_cast<uint32_t>(h);
  return true;
}

}  // namespace

GLenum RenderSurface::PointerBuffer() const {
  return kind_ == kSurfacePrimary ? GL_FRONT : kind_ == kSurfaceBackBuffer ? GL_BACK : 0;
}

bool RenderSurface::TakeLivePixels(uint32_t* width, uint32_t* height) {
  lockGeneration_ = CurrentGlContextGeneration();
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer_);
  rcRenderBufferPointer live = {nullptr, 0};
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, attachment_, PointerBuffer(), &live);
  pixels_ = static_cast<uint8_t*>(live.pointer);
  pitch_ = static_cast<uint32_t>(live.pitch);
  if (!pixels_)
    return false;
  // Only rows and columns that lie inside the copy handed out can be locked.
  const uint32_t bytes = BytesPerPixel(format_);
  uint32_t liveWidth = 0, liveHeight = 0;
  if (!bytes || !BoundStorageSize(renderbuffer_, &liveWidth, &liveHeight))
    return false;
  *width = width_ < liveWidth ? width_ : liveWidth;
  *height = height_ < liveHeight ? height_ : liveHeight;
  if (*width > pitch_ / bytes)
    *width = pitch_ / bytes;
  return true;
}

void RenderSurface::ReleaseLivePixels() {
  pixels_ = nullptr;
  if (holdsLiveLock_) {
    holdsLiveLock_ = false;
    --g_liveLocks;
  }
  if (lockGeneration_ != CurrentGlContextGeneration())
    return;  // the copy went with the context it was taken in
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer_);
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, attachment_, PointerBuffer(), nullptr);
}

HRESULT RenderSurface::Lock(const LockArea& area, PdWord, LockResult* out) {
  // A locked surface keeps the pixels it handed out: asking the platform again would
  // move them under the runtime's pointer.
  if (locked_)
    return RESULT_ALREADY_LOCKED;
  if (renderbuffer_ == -1) {
    // Never attached: its pixels are its shadow, if it has one.
    if (!pixels_ || !IsInside(area, width_, height_))
      return E_FAIL;
    return HandOutLock(area, out);
  }
  uint32_t width = 0, height = 0;
  const bool live = TakeLivePixels(&width, &height);
  if (!live || !IsInside(area, width, height)) {
    if (pixels_)
      ReleaseLivePixels();  // only what was handed out is given back
    return E_FAIL;
  }
  holdsLiveLock_ = true;
  ++g_liveLocks;
  return HandOutLock(area, out);
}

HRESULT RenderSurface::Unlock() {
  if (!locked_)
    return RESULT_INVALID_CALL;
  if (renderbuffer_ != -1)
    ReleaseLivePixels();
  locked_ = 0;
  return S_OK;
}

HRESULT RenderSurface::ColorFill(uint32_t color, intptr_t left, intptr_t top, intptr_t right,
                                 intptr_t bottom) {
  LockArea area = {left, top, right, bottom};
  LockResult locked = {0, nullptr};
  if (Lock(area, 0, &locked) != S_OK)
    return S_OK;
  const uintptr_t width = static_cast<uintptr_t>(right - left);
  const uintptr_t rows = static_cast<uintptr_t>(bottom - top);
  const uint16_t pixel16 = ArgbToPixel16(color, format_);
  for (uintptr_t y = 0; y < rows; ++y) {
    uint8_t* row = static_cast<uint8_t*>(locked.pointer) + y * locked.pitchOrSize;
    for (uintptr_t x = 0; x < width; ++x) {
      switch (format_) {
        case D3DMFMT_A8R8G8B8:
          memcpy(row + 4 * x, &color, 4);
          break;
        case D3DMFMT_R8G8B8:
          row[3 * x] = static_cast<uint8_t>(color);
          row[3 * x + 1] = static_cast<uint8_t>(color >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(color >> 16);
          break;
        case D3DMFMT_R5G6B5:
        case D3DMFMT_A1R5G5B5:
        case D3DMFMT_A4R4G4B4:
          memcpy(row + 2 * x, &pixel16, 2);
          break;
        default:
          break;
      }
    }
  }
  Unlock();
  return S_OK;
}

}  // namespace polydriver
