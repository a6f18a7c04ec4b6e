// A display with a vector-API context made through EGL, and helpers to make window and
// pbuffer surfaces, read presented frames and search rastercore's call log.
#pragma once

#include <EGL/egl.h>
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "rastercore/testing.h"
#include "rastercore/window.h"

namespace egltest {

// The exported vgi functions the tests call directly, for the cases the platform's
// EGL never produces (NULL records, a swap flag of 0, records without library data).
extern "C" {
int vgiInitDisplay(void* display);
void vgiCloseDisplay(void* display);
int vgiInitContext(void* display, void* context, void* shareContext);
int vgiWipeContext(void* context);
int vgiMakeCurrent(void* display, void* draw, void* read, void* context);
int vgiAllocNewSurface(uintptr_t, void* surface, intptr_t width, intptr_t height, uintptr_t);
int vgiAllocWindowSurface(void* display, void* config, void* surface, intptr_t width,
                          intptr_t height, const EGLint* attributes, EGLint* error);
int vgiAllocPBufferSurface(void* display, void* config, void* surface, intptr_t width,
                           intptr_t height, const EGLint* attributes, EGLint* error);
void vgiDeleteSurfaceMem(void* display, uintptr_t, void* surface);
void vgiGetSurfaceDimensions(void* surface, int* width, int* height);
int vgiSwapBuffers(void* display, void* surface, uintptr_t, intptr_t flag);
}

// A platform record of our own making: zeroed machine words, as large as the biggest
// record the vector library reads (the display's word 94).
struct FakeRecord {
  uintptr_t words[128] = {};
};

// An RGB 5-6-5 pixel from 5-, 6- and 5-bit channel values.
inline uint16_t Rgb565(int r5, int g6, int b5) {
  return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

class VgEglTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A window surface on a new native window of the size; EGL_NO_SURFACE on failure.
  EGLSurface MakeWindowSurface(int width, int height, const EGLint* attributes = nullptr);
  EGLSurface MakePbuffer(int width, int height);
  // Makes the context current on the surface (draw and read).
  void MakeCurrent(EGLSurface surface);
  // Makes the context current on a new pbuffer of the size; a fatal failure when it cannot.
  void MakeCurrentOnPbuffer(int width, int height);
  rcNativeWindow* Window(size_t index = 0) const { return windows_[index]; }
  // Pixel (x, y) of the last frame presented into the window (row 0 at the bottom).
  uint16_t PresentedPixel(const rcNativeWindow* window, int x, int y) const;

  // Call log from now on; the calls named `name` seen since.
  void StartLog();
  int CountLogged(const std::string& name) const;
  // The names of the logged calls whose names start with the prefix, in order.
  std::vector<std::string> LoggedWithPrefix(const std::string& prefix) const;
  int FirstLogged(const std::string& name) const;

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
  EGLContext context_ = EGL_NO_CONTEXT;
  std::vector<rcNativeWindow*> windows_;
  std::vector<EGLSurface> surfaces_;
};

}  // namespace egltest
