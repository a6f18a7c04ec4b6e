// Window surfaces on in-memory native windows: each swap presents the frame.
#include "rcfixture.h"

namespace rctest {
namespace {

// Checks EGL window surfaces whose frames land in a 7 by 3 in-memory window. SetUp gets the
// display, config and window, while makeCurrentOnWindow adds the surface and context, so a fixture
// test calls it before any GL or surface call. The tests then draw, swap and read the result back
// through rcNativeWindowPixels.
class NativeWindowSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_TRUE(eglInitialize(display_, nullptr, nullptr));
    config_ = configById(display_, 4);
    ASSERT_NE(config_, nullptr);
    window_ = rcCreateNativeWindow(7, 3);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // TearDown also runs after a failed ASSERT in SetUp or makeCurrentOnWindow, when these handles
    // may still be unset. The window goes last because the surface was made from its handle.
    if (surface_ != EGL_NO_SURFACE)
      eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT)
      eglDestroyContext(display_, context_);
    rcDestroyNativeWindow(window_);
  }
  void makeCurrentOnWindow() {
    surface_ = eglCreateWindowSurface(display_, config_, rcNativeWindowHandle(window_), nullptr);
    ASSERT_NE(surface_, EGL_NO_SURFACE);
    context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(context_, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
  rcNativeWindow* window_ = nullptr;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
};

TEST_F(NativeWindowSurface, SurfaceHasTheWindowSize) {
  makeCurrentOnWindow();
  EGLint w = 0, h = 0;
  EXPECT_TRUE(eglQuerySurface(display_, surface_, EGL_WIDTH, &w));
  EXPECT_TRUE(eglQuerySurface(display_, surface_, EGL_HEIGHT, &h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  // Until the first swap the frame count stays 0 and there are no pixels to read.
  EXPECT_EQ(rcNativeWindowFrameCount(window_), 0u);
  int bpp = -1;
  EXPECT_EQ(rcNativeWindowPixels(window_, &bpp), nullptr);
}

TEST_F(NativeWindowSurface, SwapPresentsTheFrame) {
  makeCurrentOnWindow();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(2, 1, 3, 1);  // a green run on the middle row
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The scissor also limits glClear, so leaving it on would keep the blue clear below away from
  // the last pixel.
  glDisable(GL_SCISSOR_TEST);
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  EXPECT_EQ(rcNativeWindowFrameCount(window_), 1u);
  int bpp = 0;
  const uint16_t* p = static_cast<const uint16_t*>(rcNativeWindowPixels(window_, &bpp));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(bpp, 2);
  // Rows are 7 pixels apart with no padding, so the green run is at indices 9 to 11. Being on the
  // middle of three rows, it reads the same top-down or bottom-up. In RGB565, 0xF800 is red and
  // 0x07E0 green.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(p[y * 7 + x], (y == 1 && x >= 2 && x < 5) ? 0x07E0 : 0xF800) << x << "," << y;

  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(p[0], 0xF800) << "the window shows the last presented frame only";
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  p = static_cast<const uint16_t*>(rcNativeWindowPixels(window_, &bpp));
  EXPECT_EQ(rcNativeWindowFrameCount(window_), 2u);
  // Index 20 is 2 * 7 + 6, the last pixel of the last row.
  EXPECT_EQ(p[20], 0x001F);
}

TEST_F(NativeWindowSurface, FramebufferObjectBoundAtSwapStillPresentsTheWindow) {
  makeCurrentOnWindow();
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  GLuint fbo = 0, rb = 0;
  makeRgb565Framebuffer(7, 3, &fbo, &rb);
  // The red clear goes to the framebuffer object, so a red pixel after the swap would mean the
  // wrong buffer was presented.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  int bpp = 0;
  const uint16_t* p = static_cast<const uint16_t*>(rcNativeWindowPixels(window_, &bpp));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0x07E0);
  // The swap must also leave the application's framebuffer binding as it was.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(fbo));
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES(1, &fbo);
  glDeleteRenderbuffersOES(1, &rb);
}

TEST_F(NativeWindowSurface, SecondSurfaceOnOneWindowIsRefused) {
  makeCurrentOnWindow();
  EXPECT_EQ(eglCreateWindowSurface(display_, config_, rcNativeWindowHandle(window_), nullptr),
            EGL_NO_SURFACE);
  // Read straight after the failing call, since eglGetError reports only on the latest EGL call.
  EXPECT_EQ(eglGetError(), EGL_BAD_ALLOC);
}

// Each call has one bad size beside a valid one, so the refusal can only come from that one.
TEST(NativeWindow, SizesOutsideTheRangeAreRefused) {
  EXPECT_EQ(rcCreateNativeWindow(0, 10), nullptr);
  EXPECT_EQ(rcCreateNativeWindow(10, -1), nullptr);
  EXPECT_EQ(rcCreateNativeWindow(4097, 1), nullptr);
}

}  // namespace
}  // namespace rctest
