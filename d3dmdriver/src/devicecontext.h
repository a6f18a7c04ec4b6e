// DeviceContext: the driver's rendering context. This unit holds what the
// adapter needs of it: creation, the binding of a back buffer (which sets up
// the process's EGL context and window surface and the context's framebuffer
// object) and the pending present rectangles the window callbacks report.
#pragma once

#include "driverobject.h"
#include "rendersurface.h"

namespace polydriver {

// A rectangle of a present: left, top, right, bottom.
struct PresentRect {
  int32_t left, top, right, bottom;
};

class DeviceContext : public DriverObject {
 public:
  ~DeviceContext() override;
  HRESULT Reserved() override { return E_FAIL; }
  virtual HRESULT Init(Adapter* adapter, PdWord firstWord, PdWord swapEffect, PdWord interval);

  HRESULT BindBackBuffer(RenderSurface* surface);
  // The pending present rectangles; 0 when none are pending.
  uint32_t GetPresentRects(const PresentRect** source, const PresentRect** destination) const;

  uint32_t Framebuffer() const { return framebuffer_; }
  uint32_t SwapEffect() const { return swapEffect_; }

 private:
  Adapter* adapter_ = nullptr;
  uint32_t swapEffect_ = 0;
  uint32_t presentationInterval_ = 0;
  PresentRect* presentRects_ = nullptr;  // sources then destinations, one heap block
  uint32_t presentCount_ = 0;
  uint32_t framebuffer_ = 0;
};

}  // namespace polydriver
