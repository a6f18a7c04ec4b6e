// Shared pieces of the residency tests: a GL ES pbuffer on configuration 4
// made current with a drawing context, a consistency-check watcher, a call-log
// reader and a holder that keeps one reference to an image or buffer.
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
#include "lvimage.h"
#include "lvtestsupport.h"
#include "rastercore/testing.h"

namespace residencytest {

// The 16-bit 5-6-5 layout of every surface image.
inline lvPixelFormat SurfaceFormat() {
  return lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
}

// An RGB 5-6-5 pixel from 5-, 6- and 5-bit channel values.
inline uint16_t Pack565(int r, int g, int b) {
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

using lvtest::CheckWatcher;
using lvtest::Held;
using lvtest::LogCount;
using lvtest::LogIndex;

// The shared pbuffer fixture, with a way to paint the surface straight through GL.
class GLSurfaceTest : public lvtest::GLSurfaceTest {
 protected:
  // Fills the whole surface with one colour and a rectangle with another,
  // straight through GL (8-bit channels of 0 or 255 land exactly in 5-6-5).
  void PaintSurface(const GLubyte back[4], const GLubyte front[4], int x, int y, int w, int h) {
    glDisable(GL_SCISSOR_TEST);
    glClearColorx(back[0] * 257, back[1] * 257, back[2] * 257, back[3] * 257);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColorx(front[0] * 257, front[1] * 257, front[2] * 257, front[3] * 257);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
};

}  // namespace residencytest
