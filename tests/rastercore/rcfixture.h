// A display with a GL ES context and surface made current, for the GL-side tests.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <vector>

#include "rastercore/private.h"
#include "rastercore/testing.h"
#include "rastercore/window.h"

namespace rctest {

// The configuration with identifier `id` (NULL when there is none); initialises the display.
EGLConfig configById(EGLDisplay display, EGLint id);
// The first configuration with these exact channel sizes, pbuffer-capable.
EGLConfig configBySizes(EGLDisplay display, EGLint red, EGLint green, EGLint blue, EGLint alpha);

// An RGB 5-6-5 pixel from 8-bit channels, the way GL converts them (round to nearest).
uint16_t rgb565(int r, int g, int b);

// Makes a framebuffer object with a new RGB 5-6-5 renderbuffer of the size as its colour
// attachment, and leaves both bound.
void makeRgb565Framebuffer(int width, int height, GLuint* framebuffer, GLuint* renderbuffer);

class GlSurfaceTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // Makes a pbuffer of the size on `config`, and a GL ES 1 context current on it.
  void makeCurrentPbuffer(EGLConfig config, int width, int height);
  // Clears to `clear`, then draws an axis-aligned quad (pixel corners x0,y0 - x1,y1 in
  // window coordinates, bottom-left origin) in `colour`, each as 8-bit RGBA.
  void drawQuad(const GLubyte clear[4], const GLubyte colour[4], int x0, int y0, int x1, int y1);

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  int width_ = 0, height_ = 0;
};

}  // namespace rctest
