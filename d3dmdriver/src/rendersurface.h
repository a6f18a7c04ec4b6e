// RenderSurface: render targets, depth-stencil surfaces, the primary surface
// and back buffers. Backed by the EGL window's buffers (renderbuffer 0), by a
// GL renderbuffer made on first attachment to a framebuffer, or by a shadow
// in the SharedHeap for surfaces that are never attached.
//
// Use: Init once; AttachToFramebuffer binds it to the current framebuffer;
// Lock/Unlock give the CPU its pixels (rows from the top); ColorFill fills a
// rectangle through a lock. A surface's address is also the native window
// handle given to EGL for a back buffer.
#pragma once

#include <GLES/gl.h>

#include "driverresource.h"
#include "glname.h"

namespace polydriver {

class DeviceContext;

enum SurfaceKind : uint32_t {
  kSurfaceRenderTarget = 1,
  kSurfaceDepthStencil = 2,
  kSurfaceTexture = 3,
  kSurfacePrimary = 4,
  kSurfaceBackBuffer = 5,
};

constexpr uint32_t kUsageRenderTarget = 1;
constexpr uint32_t kUsageDynamic = 8;

class RenderSurface : public DriverResource {
 public:
  ~RenderSurface() override;
  HRESULT Lock(const LockArea& area, PdWord flags, LockResult* out) override;
  HRESULT Unlock() override;
  uint32_t GetType() const override { return 1; }
  void Bind(const TextureStageBinding*) override {}
  virtual HRESULT Init(PdWord width, PdWord height, uint32_t format, uint32_t pool, uint32_t usage,
                       uint32_t kind, bool onEglBuffers, Adapter* adapter);
  virtual HRESULT AttachToFramebuffer();

  HRESULT ColorFill(uint32_t color, intptr_t left, intptr_t top, intptr_t right, intptr_t bottom);

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Pitch() const { return pitch_; }
  uint32_t Format() const { return format_; }
  uint32_t Kind() const { return kind_; }
  int32_t RenderbufferName() const { return renderbuffer_; }
  void* Shadow() const { return shadow_; }
  int32_t OriginX() const { return originX_; }
  int32_t OriginY() const { return originY_; }
  void SetPresentOrigin(int32_t x, int32_t y) {
    originX_ = x;
    originY_ = y;
  }
  DeviceContext* LinkedContext() const { return linkedContext_; }
  void SetLinkedContext(DeviceContext* context) { linkedContext_ = context; }
  // How many surfaces the runtime holds locked on the platform's copies of GL's pixels.
  // Those copies belong to the EGL context: it cannot be replaced while any is held.
  static uint32_t LiveLocksHeld();

 protected:
  // Whether the rectangle lies inside width x height pixels with ordered corners.
  bool IsInside(const LockArea& area, uint32_t width, uint32_t height) const;
  // Gives the caller the pixels at the checked rectangle's top-left corner and marks
  // the surface locked.
  HRESULT HandOutLock(const LockArea& area, LockResult* out);
  // The buffer a lock asks the platform for: the front for the primary, the back for a
  // back buffer, none for other surfaces.
  GLenum PointerBuffer() const;
  // Takes the platform's copy of the renderbuffer's pixels as the pixel pointer and pitch,
  // and the extent of it that lies inside the surface; false when there is none.
  bool TakeLivePixels(uint32_t* width, uint32_t* height);
  // Gives the platform's copy back (it returns to GL when nothing else holds it).
  void ReleaseLivePixels();
  // Stores the common fields and the checked pitch and byte size.
  HRESULT SetLayout(PdWord width, PdWord height, uint32_t format, uint32_t pitchWidth);

  int32_t originX_ = 0;
  int32_t originY_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t pitch_ = 0;
  uint8_t* pixels_ = nullptr;
  uint32_t kind_ = kSurfaceRenderTarget;
  uint32_t format_ = 0;
  uint32_t usage_ = 0;
  int32_t renderbuffer_ = -1;
  bool onEglBuffers_ = false;
  uint32_t attachment_ = 0;
  uint32_t storageFormat_ = 0;
  DeviceContext* linkedContext_ = nullptr;
  void* shadow_ = nullptr;
  GlName storage_;               // the renderbuffer made on first attachment
  uint32_t lockGeneration_ = 0;  // the GL context the live pixels were taken in
  bool holdsLiveLock_ = false;   // locked on the live pixels, counted in LiveLocksHeld
};

}  // namespace polydriver
