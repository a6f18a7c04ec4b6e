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
#include "lvtestsupport.h"

namespace gltest {

class GLSurfaceTest : public lvtest::GLSurfaceTest {
 protected:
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
};

}  // namespace gltest
