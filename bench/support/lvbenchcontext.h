// A drawing context current on a GL ES pbuffer, for the benchmarks that drive
// the library's internal classes on the GL route.
#pragma once

#include "lvapiframe.h"
#include "lvbenchegl.h"
#include "lvcontext.h"
#include "lvimage.h"
#include "lvpixelformat.h"

namespace lvbench {

// The drawing context is deleted before the pbuffer is released; an owner's
// destructor body still sees both.
class DrawingContext {
 public:
  DrawingContext(int width, int height)
      : pbuffer(EGL_OPENGL_ES_API, width, height), vg(VGContext::Create(nullptr)) {
    lvMakeContextCurrent(vg);
  }
  ~DrawingContext() {
    lvMakeContextCurrent(nullptr);
    delete vg;
  }
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  bool ok() const { return pbuffer.ok && vg != nullptr; }

  Pbuffer pbuffer;
  VGContext* vg;
};

// A surface image in the pbuffer's 5-6-5 layout; `withMemory` gives it pixel
// memory of its own beside the GL surface.
inline lvImage* NewSurfaceImage(int width, int height, bool withMemory) {
  return lvImage::CreateSurfaceImage(lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16), width,
                                     height, 0, withMemory);
}

}  // namespace lvbench
