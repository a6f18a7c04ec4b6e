// A GL ES pbuffer on configuration 4 with a drawing context current, for the
// GL route's tests: strips are drawn straight through GL and the 5-6-5 pixels
// read back, bottom row first.
#pragma once

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"

namespace gltest {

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
    lvMakeContextCurrent(nullptr);
    delete vg;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE)
      eglDestroySurface(display, surface);
    if (glContext != EGL_NO_CONTEXT)
      eglDestroyContext(display, glContext);
  }

  void MakeSurface(int w, int h) {
    const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    eglBindAPI(EGL_OPENGL_ES_API);
    glContext = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(glContext, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, surface, surface, glContext));
    width = w;
    height = h;
  }

  // Clears to black and draws the strip in white with a pixel projection.
  void DrawStrip(const int32_t* vertices, int count) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthox(0, width << 16, 0, height << 16, -(1 << 16), 1 << 16);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DITHER);
    glClearColorx(0, 0, 0, 1 << 16);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4x(1 << 16, 1 << 16, 1 << 16, 1 << 16);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FIXED, 0, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
  }

  std::vector<uint16_t> ReadSurface() {
    std::vector<uint16_t> px(static_cast<size_t>(width) * height);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px.data());
    return px;
  }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext glContext = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  int width = 0;
  int height = 0;
  VGContext* vg = nullptr;
};

}  // namespace gltest
