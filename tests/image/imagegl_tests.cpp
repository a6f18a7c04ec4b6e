// The GL clear of a surface image, seen in the GL pixels read back.
#include <EGL/egl.h>
#include <GLES/gl.h>

#include <string>
#include <vector>

#include "imagetestutil.h"
#include "lvapiframe.h"
#include "lvcontext.h"
#include "rastercore/testing.h"

using namespace imagetest;

namespace {

// Gives each test a current GL context on a small pbuffer filled with blue, and a VG context with
// an image standing for that surface. Tests clear through the image, then judge the result by the
// pixels GL reads back and by the names in the GL call log, which tells a glClear from a drawn
// quad.
class SurfaceClear : public ::testing::Test {
 protected:
  void SetUp() override {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
    // EGL ignores other attributes when a config ID is given, so at most one config can match.
    const EGLint want[] = {EGL_CONFIG_ID, 4, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(display, want, &config, 1, &count));
    ASSERT_EQ(count, 1);
    const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    // eglCreateContext makes a context for the API bound at that moment, so the binding comes
    // first.
    eglBindAPI(EGL_OPENGL_ES_API);
    glContext = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(glContext, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, surface, surface, glContext));
    // The tests clear to other colours, so remaining blue marks pixels that a clear left alone.
    glClearColor(0, 0, 1, 1);  // start blue
    glClear(GL_COLOR_BUFFER_BIT);

    vg = VGContext::Create(nullptr);
    ASSERT_NE(vg, nullptr);
    lvMakeContextCurrent(vg);
    image = lvImage::CreateSurfaceImage(lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16), kWidth,
                                        kHeight, 0, false);
    ASSERT_NE(image, nullptr);
    image->AddRef();
  }
  // Also runs when an ASSERT in SetUp fails, so the image may still be null. The image goes first,
  // while both contexts are current, and the VG context is made non-current before it is deleted.
  void TearDown() override {
    if (image && image->Release() == 0)
      delete image;
    lvMakeContextCurrent(nullptr);
    delete vg;
    // The call log outlives the fixture, so it is switched off for later tests.
    rcCallLogEnable(0);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, glContext);
  }

  // The surface read back as 8-bit RGBA rows, bottom row first.
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> px(kWidth * kHeight * 4);
    // Row 0 is the bottom row, which is also y = 0 of the image, so the tests compare rows without
    // flipping.
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  bool LogHas(const char* name) {
    for (int i = 0; i < rcCallLogCount(); ++i)
      if (std::string(rcCallLogName(i)) == name)
        return true;
    return false;
  }

  static const int kWidth = 16;
  static const int kHeight = 8;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext glContext = EGL_NO_CONTEXT;
  VGContext* vg = nullptr;
  lvImage* image = nullptr;
};

TEST_F(SurfaceClear, WholeSurfaceClearsThroughGlClear) {
  CheckWatcher watch;
  vg->useGL = true;
  rcCallLogEnable(1);
  rcCallLogClear();
  // The rectangle spans x from -2 to 97 and y from 0 to 99, so it covers the whole surface
  // although it doesn't match its size.
  image->Clear(Rgba(1, 0, 0, 1, LV_COLOR_NONLINEAR), -2, 0, 100, 100);
  EXPECT_TRUE(LogHas("glClear"));
  EXPECT_FALSE(LogHas("glDrawArrays"));
  const std::vector<uint8_t> px = Pixels();
  for (int i = 0; i < kWidth * kHeight; ++i) {
    ASSERT_EQ(px[4 * i + 0], 255) << i;
    ASSERT_EQ(px[4 * i + 2], 0) << i;
  }
}

TEST_F(SurfaceClear, PartOfTheSurfaceDrawsAQuadOverExactlyThosePixels) {
  CheckWatcher watch;
  vg->useGL = true;
  rcCallLogEnable(1);
  rcCallLogClear();
  // Full width from row 0 but lower than the surface: a quad, not glClear.
  image->Clear(Rgba(0, 1, 0, 1, LV_COLOR_NONLINEAR), 0, 0, kWidth, 3);
  EXPECT_FALSE(LogHas("glClear"));
  EXPECT_TRUE(LogHas("glDrawArrays"));
  EXPECT_EQ(vg->glStateReady, 1);
  // This one touches no edge: x 5 to 7, y 4 to 5. Row 3 lies between the two clears and must stay
  // blue.
  image->Clear(Rgba(1, 0, 0, 1, LV_COLOR_NONLINEAR), 5, 4, 3, 2);
  const std::vector<uint8_t> px = Pixels();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &px[4 * (y * kWidth + x)];
      const bool green = y < 3;
      const bool red = x >= 5 && x < 8 && y >= 4 && y < 6;
      EXPECT_EQ(p[0], red ? 255 : 0) << x << "," << y;
      EXPECT_EQ(p[1], green ? 255 : 0) << x << "," << y;
      EXPECT_EQ(p[2], green || red ? 0 : 255) << x << "," << y;
    }
}

// Rectangles that start before the origin cover the surface only if they also
// reach its far edges; huge rectangles must not wrap into nothing.
TEST_F(SurfaceClear, ShiftedAndHugeRectanglesClearExactlyWhatTheyCover) {
  // In the first case the size equals the surface's, but the right edge is -5 + 16 = 11, so
  // columns 11 to 15 stay blue. In the fourth the right edge is 0 and nothing is covered. In the
  // last, 3 + 2147483647 doesn't fit a 32-bit int, yet the clear must reach both far edges.
  struct Case {
    int x, y, w, h;
    int coveredRight, coveredTop;  // exclusive ends of the covered part
  };
  const Case cases[] = {
      {-5, 0, kWidth, kHeight, kWidth - 5, kHeight},
      {0, -3, kWidth, kHeight, kWidth, kHeight - 3},
      {-100000, -100000, 200000, 200000, kWidth, kHeight},
      {-2147483647, 0, 2147483647, kHeight, 0, kHeight},
      {3, 2, 2147483647, 2147483647, kWidth, kHeight},
  };
  vg->useGL = true;
  for (const Case& c : cases) {
    // The clear colour is GL state that the previous case's clear may have changed, so it is set
    // again each time.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    image->Clear(Rgba(1, 0, 0, 1, LV_COLOR_NONLINEAR), c.x, c.y, c.w, c.h);
    const std::vector<uint8_t> px = Pixels();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool red =
            x >= lvMax(c.x, 0) && x < c.coveredRight && y >= lvMax(c.y, 0) && y < c.coveredTop;
        // Red alone decides: it is 0 in the blue start colour and 255 once cleared.
        ASSERT_EQ(px[4 * (y * kWidth + x)], red ? 255 : 0)
            << "case " << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

TEST_F(SurfaceClear, ScissoringTurnsAWholeClearIntoAQuad) {
  vg->useGL = true;
  // The rectangle below is the whole surface, so this flag is the only reason for the quad. The
  // test checks the route, not the pixels.
  vg->scissoring = 1;
  rcCallLogEnable(1);
  rcCallLogClear();
  image->ClearGL(Rgba(1, 1, 1, 1, LV_COLOR_NONLINEAR), 0, 0, kWidth, kHeight);
  EXPECT_FALSE(LogHas("glClear"));
  EXPECT_TRUE(LogHas("glDrawArrays"));
}

TEST_F(SurfaceClear, MemoryRouteMakesNoGlCall) {
  CheckWatcher watch;
  vg->useGL = false;
  Held memory(MakeImage(3, 4, 4));
  rcCallLogEnable(1);
  rcCallLogClear();
  memory->Clear(Rgba(1, 0, 0, 1, LV_COLOR_NONLINEAR), 0, 0, 4, 4);
  // Counted right after the clear, before any other call could add to the log.
  EXPECT_EQ(rcCallLogCount(), 0);
  lvColor c;
  memory->ReadPixel(3, 3, c);
  // Shows that the clear took place; doing nothing would also leave the log empty.
  EXPECT_EQ(c.r.Raw(), 65536);
}

}  // namespace
