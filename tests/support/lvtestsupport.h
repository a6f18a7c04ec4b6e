// Pieces shared by the vector library's tests: a watcher of consistency
// checks, a holder of one reference, readers of rastercore's call log, and a
// fixture with a configuration-4 pbuffer and a drawing context current on it.
#pragma once

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <wincore/testhooks.h>

#include <string>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvegl2vginterfaceprocs.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "rastercore/testing.h"

namespace lvtest {

// Counts the consistency checks that fail while it lives.
class CheckWatcher {
 public:
  CheckWatcher() {
    wcDebugCapture(TRUE);
    wcDebugClear();
  }
  ~CheckWatcher() { wcDebugCapture(FALSE); }
  bool Failed() const {
    return std::string(wcDebugCaptured()).find("DEBUGCHK") != std::string::npos;
  }
  std::string Text() const { return wcDebugCaptured(); }
};

// Holds one reference to an object with AddRef/Release; deletes it at 0.
template <class T>
class Held {
 public:
  explicit Held(T* object = nullptr) { Reset(object); }
  ~Held() { Reset(nullptr); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void Reset(T* object) {
    if (object)
      object->AddRef();
    if (p && p->Release() == 0)
      delete p;
    p = object;
  }
  T* operator->() const { return p; }
  T* get() const { return p; }

 private:
  T* p = nullptr;
};

// Entries of rastercore's call log.
inline int LogCount(const char* name) {
  int n = 0;
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (std::string(rcCallLogName(i)) == name)
      ++n;
  return n;
}
inline int LogIndex(const char* name) {
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (std::string(rcCallLogName(i)) == name)
      return i;
  return -1;
}

// Makes a w x h pbuffer on configuration 4 with a new GL ES context current on
// it; call under ASSERT_NO_FATAL_FAILURE.
inline void MakePbufferCurrent(int w, int h, EGLDisplay* display, EGLSurface* surface,
                               EGLContext* context) {
  *display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  ASSERT_TRUE(eglInitialize(*display, nullptr, nullptr));
  const EGLint want[] = {EGL_CONFIG_ID, 4, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  ASSERT_TRUE(eglChooseConfig(*display, want, &config, 1, &count));
  const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
  *surface = eglCreatePbufferSurface(*display, config, size);
  ASSERT_NE(*surface, EGL_NO_SURFACE);
  eglBindAPI(EGL_OPENGL_ES_API);
  *context = eglCreateContext(*display, config, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(*context, EGL_NO_CONTEXT);
  ASSERT_TRUE(eglMakeCurrent(*display, *surface, *surface, *context));
}

inline lvPixelFormat Format565() {
  return lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
}

// A 5-6-5 surface image in memory, all black, its pixels current there: the
// draw bodies take the software route to it. NULL when it cannot be made.
inline lvImage* MakeMemorySurfaceImage(int w, int h) {
  lvImage* image = lvImage::CreateSurfaceImage(Format565(), w, h, 0, true);
  if (!image)
    return nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      *reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(image->PixelAddress(x, y))) = 0;
  image->SetStorageState(LV_IMAGE_IN_MEMORY);
  return image;
}

// A 5-6-5 surface image whose pixels are those of the current GL surface,
// recorded as belonging to the EGL surface record (filled in here with the
// size): the draw bodies take the GL route to it. The GL surface is cleared
// to black. NULL when it cannot be made.
inline lvImage* MakeGLSurfaceImage(int w, int h, VGEGLSurface* record) {
  glClearColorx(0, 0, 0, 1 << 16);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  lvImage* image = lvImage::CreateSurfaceImage(Format565(), w, h, 0, false);
  if (!image)
    return nullptr;
  image->SetStorageState(LV_IMAGE_IN_GL);
  *record = VGEGLSurface();
  record->width = w;
  record->height = h;
  image->SetEGLSurface(nullptr, record);
  return image;
}

// Releases what MakePbufferCurrent made (when it made anything) and clears
// the handles. No eglTerminate: Mesa's driver leaves a block behind at unload.
inline void ReleasePbuffer(EGLDisplay* display, EGLSurface* surface, EGLContext* context) {
  if (*display == EGL_NO_DISPLAY)
    return;
  eglMakeCurrent(*display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(*display, *surface);
  eglDestroyContext(*display, *context);
  *display = EGL_NO_DISPLAY;
  *surface = EGL_NO_SURFACE;
  *context = EGL_NO_CONTEXT;
}

// A pbuffer on configuration 4 with a GL ES context and a drawing context
// current on it. MakeSurface can be called again for a surface of another size
// (the same GL and drawing contexts move to it).
class GLSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
    const EGLint want[] = {EGL_CONFIG_ID, 4, EGL_NONE};
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(display, want, &config, 1, &count));
    ASSERT_EQ(count, 1);
    vg = VGContext::Create(nullptr);
    ASSERT_NE(vg, nullptr);
    lvMakeContextCurrent(vg);
  }

  void TearDown() override {
    rcCallLogEnable(0);
    lvMakeContextCurrent(nullptr);
    delete vg;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (EGLSurface s : surfaces)
      eglDestroySurface(display, s);
    if (glContext != EGL_NO_CONTEXT)
      eglDestroyContext(display, glContext);
    // No eglTerminate: Mesa's driver leaves a block behind at unload.
  }

  void MakeSurface(int w, int h) {
    const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(display, config, size);
    ASSERT_NE(s, EGL_NO_SURFACE);
    surfaces.push_back(s);
    if (glContext == EGL_NO_CONTEXT) {
      eglBindAPI(EGL_OPENGL_ES_API);
      glContext = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
      ASSERT_NE(glContext, EGL_NO_CONTEXT);
    }
    ASSERT_TRUE(eglMakeCurrent(display, s, s, glContext));
    surface = s;
    width = w;
    height = h;
  }

  // The current surface as 5-6-5 pixels, bottom row first.
  std::vector<uint16_t> ReadSurface() {
    std::vector<uint16_t> px(static_cast<size_t>(width) * height);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px.data());
    return px;
  }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext glContext = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;  // the last one made
  std::vector<EGLSurface> surfaces;
  int width = 0;
  int height = 0;
  VGContext* vg = nullptr;
};

// A drawing context made current, set for the software route, with no
// drawable bound.
class SoftwareContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
    context->useGL = false;
  }
  void TearDown() override {
    lvMakeContextCurrent(nullptr);
    delete context;
  }
  VGContext* context = nullptr;
};

}  // namespace lvtest
