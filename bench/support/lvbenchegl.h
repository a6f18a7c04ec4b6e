// EGL setup shared by the benchmarks that draw through rastercore: a pbuffer
// on configuration 4 with a context of one client API current on it.
#pragma once

#include <EGL/egl.h>

namespace lvbench {

// Made current on construction, released with the object. `ok` says whether
// every EGL step succeeded.
class Pbuffer {
 public:
  // `api` is EGL_OPENVG_API for benchmarks that go through the vg calls and
  // EGL_OPENGL_ES_API for those that drive a drawing context directly.
  Pbuffer(EGLenum api, int width, int height) {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    eglInitialize(display, nullptr, nullptr);
    eglBindAPI(api);
    const EGLint want[] = {EGL_CONFIG_ID, 4, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(display, want, &config, 1, &configs);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    ok = configs == 1 && surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
         eglMakeCurrent(display, surface, surface, context);
  }
  ~Pbuffer() {
    if (context != EGL_NO_CONTEXT)
      DestroyContext();
    eglDestroySurface(display, surface);
  }
  Pbuffer(const Pbuffer&) = delete;
  Pbuffer& operator=(const Pbuffer&) = delete;

  // Releases and destroys the context before the surface goes, so that its
  // teardown can be timed on its own.
  void DestroyContext() {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    context = EGL_NO_CONTEXT;
  }

  bool ok = false;

 private:
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
};

}  // namespace lvbench
