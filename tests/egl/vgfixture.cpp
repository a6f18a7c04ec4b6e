/*
 * Sets up EGL for OpenVG tests and offers helpers for surfaces, presented pixels and the call log.
 * SetUp creates a context but no surface, so a test must make one current before drawing. Surfaces
 * and windows made through the helpers are recorded, and TearDown destroys them.
 */
#include "vgfixture.h"

#include <tracehub.h>
#include <wincore/testhooks.h>

namespace egltest {

void VgEglTest::SetUp() {
  display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  ASSERT_TRUE(eglInitialize(display_, nullptr, nullptr));
  ASSERT_TRUE(eglBindAPI(EGL_OPENVG_API));
  // Choosing by EGL_CONFIG_ID matches one config at most.
  const EGLint byId[] = {EGL_CONFIG_ID, 4, EGL_NONE};
  EGLint count = 0;
  ASSERT_TRUE(eglChooseConfig(display_, byId, &config_, 1, &count));
  ASSERT_EQ(count, 1);
  context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(context_, EGL_NO_CONTEXT);
  thClearMessages();
}

void VgEglTest::TearDown() {
  // The hooks are reset first, because a test that stopped early may have left allocations
  // failing.
  wcFailAllocationsAfter(-1);
  rcCallLogEnable(0);
  rcCallLogClear();
  eglBindAPI(EGL_OPENVG_API);
  // Released before destruction, since EGL defers destroying whatever is still current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  for (EGLSurface s : surfaces_)
    eglDestroySurface(display_, s);
  if (context_ != EGL_NO_CONTEXT)
    eglDestroyContext(display_, context_);
  // Windows go last, after the surfaces that draw to them.
  for (rcNativeWindow* w : windows_)
    rcDestroyNativeWindow(w);
  // The display stays initialised: see the build design on sanitizers and eglTerminate.
}

EGLSurface VgEglTest::MakeWindowSurface(int width, int height, const EGLint* attributes) {
  rcNativeWindow* window = rcCreateNativeWindow(width, height);
  if (!window)
    return EGL_NO_SURFACE;
  // Recorded before the surface exists, so the window is freed even if creating the surface fails.
  windows_.push_back(window);
  EGLSurface s =
      eglCreateWindowSurface(display_, config_, rcNativeWindowHandle(window), attributes);
  if (s != EGL_NO_SURFACE)
    surfaces_.push_back(s);
  return s;
}

EGLSurface VgEglTest::MakePbuffer(int width, int height) {
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface s = eglCreatePbufferSurface(display_, config_, size);
  if (s != EGL_NO_SURFACE)
    surfaces_.push_back(s);
  return s;
}

void VgEglTest::MakeCurrent(EGLSurface surface) {
  ASSERT_TRUE(eglMakeCurrent(display_, surface, surface, context_));
}

void VgEglTest::MakeCurrentOnPbuffer(int width, int height) {
  EGLSurface surface = MakePbuffer(width, height);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  MakeCurrent(surface);
}

uint16_t VgEglTest::PresentedPixel(const rcNativeWindow* window, int x, int y) const {
  int bytesPerPixel = 0;
  const void* pixels = rcNativeWindowPixels(window, &bytesPerPixel);
  EXPECT_NE(pixels, nullptr);
  EXPECT_EQ(bytesPerPixel, 2);
  // EXPECT does not return, so this guards the cast and the read below.
  if (!pixels || bytesPerPixel != 2)
    return 0;
  return static_cast<const uint16_t*>(pixels)[y * rcNativeWindowWidth(window) + x];
}

void VgEglTest::StartLog() {
  rcCallLogClear();
  rcCallLogEnable(1);
}

int VgEglTest::CountLogged(const std::string& name) const {
  int n = 0;
  for (int i = 0; i < rcCallLogCount(); ++i)
    n += name == rcCallLogName(i);
  return n;
}

std::vector<std::string> VgEglTest::LoggedWithPrefix(const std::string& prefix) const {
  std::vector<std::string> names;
  for (int i = 0; i < rcCallLogCount(); ++i) {
    std::string name = rcCallLogName(i);
    if (name.compare(0, prefix.size(), prefix) == 0)
      names.push_back(name);
  }
  return names;
}

// Returns the index that rcCallLogArg takes, or -1 if there is no such call.
int VgEglTest::FirstLogged(const std::string& name) const {
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (name == rcCallLogName(i))
      return i;
  return -1;
}

}  // namespace egltest
