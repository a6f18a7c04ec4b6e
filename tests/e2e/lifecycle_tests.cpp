// Contexts and surfaces over their lives: several contexts and surfaces, one context
// rebound to surfaces of different sizes, objects destroyed while in use, presenting after
// the drawing surface changed size.
#include <string>

#include "scene.h"

namespace e2e {
namespace {

class LifecycleTest : public SceneTest {
 protected:
  void Bind(EGLSurface surface, EGLContext context, int width, int height) {
    ASSERT_TRUE(eglMakeCurrent(display_, surface, surface, context));
    width_ = width;
    height_ = height;
  }
  // Fills a rectangle with an opaque colour through a throw-away path and paint.
  void FillRect(float x, float y, float w, float h, const Rgb& c) {
    VGPath path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                               VG_PATH_CAPABILITY_ALL);
    ASSERT_NE(path, VG_INVALID_HANDLE);
    vguRect(path, x, y, w, h);
    VGPaint paint = vgCreatePaint();
    const VGfloat color[] = {static_cast<VGfloat>(c.r), static_cast<VGfloat>(c.g),
                             static_cast<VGfloat>(c.b), 1};
    vgSetParameterfv(paint, VG_PAINT_COLOR, 4, color);
    vgSetPaint(paint, VG_FILL_PATH);
    vgDrawPath(path, VG_FILL_PATH);
    vgDestroyPaint(paint);
    vgDestroyPath(path);
  }
};

// One context drawn into surfaces of three sizes in turn: each read-back and each frame
// covers exactly the bound surface, and a swap after a size change presents that frame.
TEST_F(LifecycleTest, RebindingToSurfacesOfOtherSizesDrawsAndPresentsEach) {
  struct Size {
    int w, h;
  } const sizes[] = {{8, 8}, {20, 5}, {3, 17}};
  std::vector<EGLSurface> surfaces;
  for (const Size& s : sizes) {
    surfaces.push_back(MakeWindowSurface(s.w, s.h));
    ASSERT_NE(surfaces.back(), EGL_NO_SURFACE);
  }
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < surfaces.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "round " << round << " surface " << i);
      const int w = sizes[i].w, h = sizes[i].h;
      Bind(surfaces[i], context_, w, h);
      ClearTo(kWhite);
      // The right half of the surface, rounded down to whole pixels.
      FillRect(w / 2, 0, w - w / 2, h, round ? kGreen : kRed);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
      ExpectPixelSet([&](int x, int) { return x >= w / 2; }, round ? kGreen : kRed, kWhite);
      ASSERT_TRUE(eglSwapBuffers(display_, surfaces[i]));
      EXPECT_EQ(rcNativeWindowFrameCount(Window(i)), static_cast<unsigned>(round + 1));
      EXPECT_EQ(PresentedPixel(Window(i), w - 1, h - 1), To565(round ? kGreen : kRed));
      EXPECT_EQ(PresentedPixel(Window(i), 0, 0), To565(kWhite));
    }
}

// Two contexts on two surfaces, alternately current: objects belong to the context that
// made them, and each surface keeps what its own context drew.
TEST_F(LifecycleTest, TwoContextsKeepTheirObjectsAndSurfacesApart) {
  EGLContext second = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(second, EGL_NO_CONTEXT);
  EGLSurface a = MakeWindowSurface(6, 6);
  EGLSurface b = MakePbuffer(10, 4);
  ASSERT_NE(a, EGL_NO_SURFACE);
  ASSERT_NE(b, EGL_NO_SURFACE);

  Bind(a, context_, 6, 6);
  ClearTo(kWhite);
  VGPath pathOfFirst = RectPath(0, 0, 3, 6);
  Bind(b, second, 10, 4);
  ClearTo(kWhite);
  vgDrawPath(pathOfFirst, VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  FillRect(5, 0, 5, 4, kGreen);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  Bind(a, context_, 6, 6);
  SetColorPaint(kRed);
  vgDrawPath(pathOfFirst, VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ExpectPixelSet([](int x, int) { return x < 3; }, kRed, kWhite);

  Bind(b, second, 10, 4);
  ExpectPixelSet([](int x, int) { return x >= 5; }, kGreen, kWhite);
  ASSERT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  EXPECT_TRUE(eglDestroyContext(display_, second));
}

// Objects destroyed while the context still uses them: a bound paint keeps drawing, and a
// surface destroyed while current stays drawable until the context leaves it.
TEST_F(LifecycleTest, ObjectsDestroyedWhileInUse) {
  Open(8, 8, kWhite);
  VGPaint paint = vgCreatePaint();
  const VGfloat green[] = {0, 1, 0, 1};
  vgSetParameterfv(paint, VG_PAINT_COLOR, 4, green);
  vgSetPaint(paint, VG_FILL_PATH | VG_STROKE_PATH);
  vgDestroyPaint(paint);
  EXPECT_EQ(vgGetPaint(VG_FILL_PATH), paint);
  vgDrawPath(RectPath(0, 0, 4, 8), VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ExpectPixelSet([](int x, int) { return x < 4; }, kGreen, kWhite);
  vgSetParameterfv(paint, VG_PAINT_COLOR, 4, green);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgSetPaint(VG_INVALID_HANDLE, VG_FILL_PATH | VG_STROKE_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  EGLSurface doomed = MakePbuffer(5, 5);
  ASSERT_NE(doomed, EGL_NO_SURFACE);
  Bind(doomed, context_, 5, 5);
  ASSERT_TRUE(eglDestroySurface(display_, doomed));
  surfaces_.pop_back();
  ClearTo(kRed);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ExpectPixelSet([](int, int) { return true; }, kRed, kRed);
  // Back on the window, its pixels are as they were.
  Bind(surface_, context_, 8, 8);
  ExpectPixelSet([](int x, int) { return x < 4; }, kGreen, kWhite);
}

// The same scene drawn into a window and into a pbuffer of one size reads back the same;
// the window presents what it read back once it is current again.
TEST_F(LifecycleTest, WindowAndPbufferDrawTheSameScene) {
  const int w = 12, h = 9;
  EGLSurface window = MakeWindowSurface(w, h);
  EGLSurface pbuffer = MakePbuffer(w, h);
  ASSERT_NE(window, EGL_NO_SURFACE);
  ASSERT_NE(pbuffer, EGL_NO_SURFACE);
  std::vector<uint16_t> frames[2];
  const EGLSurface targets[] = {window, pbuffer};
  for (int i = 0; i < 2; ++i) {
    Bind(targets[i], context_, w, h);
    ClearTo({0.2, 0.4, 0.6});
    VGPath path = NewPath();
    const VGubyte segments[] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS, VG_CLOSE_PATH};
    const VGfloat coords[] = {1, 1, 11, 3, 5, 8};
    vgAppendPathData(path, 4, segments, coords);
    SetColorPaint({0.9, 0.3, 0.1}, 0.6);
    vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
    vgSetf(VG_STROKE_LINE_WIDTH, 1.5f);
    vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_ROUND);
    vgDrawPath(path, VG_FILL_PATH | VG_STROKE_PATH);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    frames[i] = ReadSurface();
  }
  EXPECT_EQ(frames[0], frames[1]);
  // The window is not current: its swap fails and presents nothing.
  EXPECT_FALSE(eglSwapBuffers(display_, window));
  EXPECT_EQ(eglGetError(), EGL_BAD_SURFACE);
  EXPECT_EQ(rcNativeWindowFrameCount(Window()), 0u);
  Bind(window, context_, w, h);
  ASSERT_TRUE(eglSwapBuffers(display_, window));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(PresentedPixel(Window(), x, y), At(frames[0], x, y)) << x << "," << y;
}

// Swapping a window that is not current must leave the current surface alone,
// even when the window's last pixels were written in memory.
TEST_F(LifecycleTest, SwapOfAnotherSurfaceLeavesTheCurrentOneAlone) {
  const int w = 6, h = 4;
  EGLSurface window = MakeWindowSurface(w, h);
  EGLSurface pbuffer = MakePbuffer(w, h);
  ASSERT_NE(window, EGL_NO_SURFACE);
  ASSERT_NE(pbuffer, EGL_NO_SURFACE);
  Bind(window, context_, w, h);
  const std::vector<uint16_t> red(w * h, To565(kRed));
  vgWritePixels(red.data(), w * 2, VG_sRGB_565, 0, 0, w, h);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  Bind(pbuffer, context_, w, h);
  ClearTo(kGreen);
  EXPECT_FALSE(eglSwapBuffers(display_, window));
  ExpectPixelSet([](int, int) { return true; }, kGreen, kGreen);
}

// The GL ES context of the last eglMakeCurrent in the call log that is not
// `except` (the vector-API context the application named).
EGLContext LastGLContextMadeCurrent(EGLContext except) {
  for (int i = rcCallLogCount() - 1; i >= 0; --i)
    if (std::string(rcCallLogName(i)) == "eglMakeCurrent" &&
        reinterpret_cast<EGLContext>(rcCallLogArg(i, 3)) != except)
      return reinterpret_cast<EGLContext>(rcCallLogArg(i, 3));
  return EGL_NO_CONTEXT;
}

// A context destroyed while another is current deletes its GL objects (the
// texture of its gradient paint) in its own GL context, and the current
// context's texture of the same name survives: its next fill is still blue.
TEST_F(LifecycleTest, DestroyingAContextDeletesItsGLObjectsInItsOwnGLContext) {
  EGLContext doomed = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(doomed, EGL_NO_CONTEXT);
  EGLSurface a = MakePbuffer(16, 16);
  EGLSurface b = MakePbuffer(16, 16);
  ASSERT_NE(a, EGL_NO_SURFACE);
  ASSERT_NE(b, EGL_NO_SURFACE);
  // A radial gradient of one colour, drawn over the surface so that its
  // texture is cached.
  const auto gradientFill = [&](const Rgb& c) {
    VGPaint paint = vgCreatePaint();
    vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_RADIAL_GRADIENT);
    const VGfloat circle[] = {8, 8, 8, 8, 8};
    vgSetParameterfv(paint, VG_PAINT_RADIAL_GRADIENT, 5, circle);
    const VGfloat r = static_cast<VGfloat>(c.r), g = static_cast<VGfloat>(c.g),
                  bl = static_cast<VGfloat>(c.b);
    const VGfloat stops[] = {0, r, g, bl, 1, 1, r, g, bl, 1};
    vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 10, stops);
    vgSetPaint(paint, VG_FILL_PATH);
    VGPath path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                               VG_PATH_CAPABILITY_ALL);
    vguRect(path, -1, -1, 18, 18);
    vgDrawPath(path, VG_FILL_PATH);
    ExpectPixelSet([](int, int) { return true; }, c, c);
    return std::make_pair(paint, path);
  };
  StartLog();
  Bind(a, doomed, 16, 16);
  const EGLContext glOfDoomed = LastGLContextMadeCurrent(doomed);
  gradientFill(kRed);  // its objects go with their context

  const Rgb blue = {0, 0, 1};
  Bind(b, context_, 16, 16);
  const EGLContext glOfCurrent = LastGLContextMadeCurrent(context_);
  const auto objects = gradientFill(blue);
  paints_.push_back(objects.first);
  paths_.push_back(objects.second);
  ASSERT_NE(glOfDoomed, EGL_NO_CONTEXT);
  ASSERT_NE(glOfCurrent, EGL_NO_CONTEXT);

  StartLog();
  ASSERT_TRUE(eglDestroyContext(display_, doomed));
  EGLContext current = glOfCurrent;
  int deletions = 0;
  for (int i = 0; i < rcCallLogCount(); ++i) {
    const std::string name = rcCallLogName(i);
    if (name == "eglMakeCurrent")
      current = reinterpret_cast<EGLContext>(rcCallLogArg(i, 3));
    if (name == "glDeleteTextures") {
      ++deletions;
      EXPECT_EQ(current, glOfDoomed);
    }
  }
  EXPECT_GE(deletions, 1);
  EXPECT_EQ(current, glOfCurrent);
  rcCallLogEnable(0);

  ClearTo(kWhite);
  vgDrawPath(objects.second, VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ExpectPixelSet([](int, int) { return true; }, blue, blue);
}

// A vector-API context is current on one surface for drawing and reading:
// different draw and read surfaces are refused with EGL_BAD_MATCH, and what
// was current stays so.
TEST_F(LifecycleTest, DifferentDrawAndReadSurfacesAreRefused) {
  EGLSurface a = MakePbuffer(4, 4);
  EGLSurface b = MakePbuffer(4, 4);
  ASSERT_NE(a, EGL_NO_SURFACE);
  ASSERT_NE(b, EGL_NO_SURFACE);
  Bind(a, context_, 4, 4);
  ClearTo(kGreen);
  EXPECT_FALSE(eglMakeCurrent(display_, a, b, context_));
  EXPECT_EQ(eglGetError(), EGL_BAD_MATCH);
  EXPECT_FALSE(eglMakeCurrent(display_, b, a, context_));
  EXPECT_EQ(eglGetError(), EGL_BAD_MATCH);
  EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), a);
  EXPECT_EQ(eglGetCurrentSurface(EGL_READ), a);
  EXPECT_EQ(eglGetCurrentContext(), context_);
  ExpectPixelSet([](int, int) { return true; }, kGreen, kGreen);
}

// eglTerminate with vector-API surfaces and a context still alive (none of
// them current) releases them all; afterwards their handles are gone and the
// display can be initialised again.
TEST_F(LifecycleTest, TerminatingReleasesLiveVectorSurfaces) {
  for (int i = 0; i < 2; ++i)
    ASSERT_NE(MakePbuffer(8, 8), EGL_NO_SURFACE);
  ASSERT_NE(MakeWindowSurface(4, 4), EGL_NO_SURFACE);
  EXPECT_TRUE(eglTerminate(display_));
  EXPECT_FALSE(eglMakeCurrent(display_, surfaces_[0], surfaces_[0], context_));
  EXPECT_EQ(eglGetError(), EGL_NOT_INITIALIZED);
  ASSERT_TRUE(eglInitialize(display_, nullptr, nullptr));
  EXPECT_FALSE(eglMakeCurrent(display_, surfaces_[0], surfaces_[0], context_));
  EXPECT_EQ(eglGetError(), EGL_BAD_CONTEXT);
  // Nothing is left for the teardown to release.
  surfaces_.clear();
  context_ = EGL_NO_CONTEXT;
  ASSERT_TRUE(eglBindAPI(EGL_OPENVG_API));
  context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(context_, EGL_NO_CONTEXT);
  Open(4, 4, kGreen);
  ExpectPixelSet([](int, int) { return true; }, kGreen, kGreen);
}

}  // namespace
}  // namespace e2e
