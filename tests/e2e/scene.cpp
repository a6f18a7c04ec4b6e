/*
 * Turns ideal colours into 5-6-5 pixel values and gives tests a drawing surface whose contents can
 * be read back. Opening a surface makes it current, records its size and clears it; clearing and
 * read-back then rely on that recorded size, so it must match whatever surface is current. Paths
 * and paints made through the helpers are collected and released at teardown.
 */
#include "scene.h"

#include <math.h>

namespace e2e {

uint16_t To565(const Rgb& c) {
  // lround takes halves away from zero: 0.5 * 31 = 15.5 gives 16.
  const int r = static_cast<int>(lround(c.r * 31));
  const int g = static_cast<int>(lround(c.g * 63));
  const int b = static_cast<int>(lround(c.b * 31));
  return egltest::Rgb565(r, g, b);
}

bool Near565(uint16_t pixel, const Rgb& c, int tolerance) {
  const uint16_t want = To565(c);
  const int shifts[] = {11, 5, 0};
  const int masks[] = {31, 63, 31};
  for (int i = 0; i < 3; ++i) {
    // Channels are compared separately because one step of red changes the packed value by 2048.
    const int got = (pixel >> shifts[i]) & masks[i];
    const int expected = (want >> shifts[i]) & masks[i];
    if (abs(got - expected) > tolerance)
      return false;
  }
  return true;
}

void SceneTest::TearDown() {
  for (VGPath p : paths_)
    vgDestroyPath(p);
  for (VGPaint p : paints_)
    vgDestroyPaint(p);
  VgEglTest::TearDown();
}

void SceneTest::Open(int width, int height, const Rgb& background) {
  Use(MakeWindowSurface(width, height), width, height, background);
}

void SceneTest::OpenPbuffer(int width, int height, const Rgb& background) {
  Use(MakePbuffer(width, height), width, height, background);
}

void SceneTest::Use(EGLSurface surface, int width, int height, const Rgb& background) {
  surface_ = surface;
  // A failure here returns from this method only; a caller that must stop has to check for fatal
  // failures itself.
  ASSERT_NE(surface_, EGL_NO_SURFACE);
  MakeCurrent(surface_);
  // The size has to be set before ClearTo, which reads it.
  width_ = width;
  height_ = height;
  ClearTo(background);
}

void SceneTest::ClearTo(const Rgb& c) {
  const VGfloat color[] = {static_cast<VGfloat>(c.r), static_cast<VGfloat>(c.g),
                           static_cast<VGfloat>(c.b), 1.0f};
  vgSetfv(VG_CLEAR_COLOR, 4, color);
  // An enabled scissor would limit this clear too.
  vgClear(0, 0, width_, height_);
}

VGPath SceneTest::NewPath() {
  VGPath p =
      vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0, VG_PATH_CAPABILITY_ALL);
  EXPECT_NE(p, VG_INVALID_HANDLE);
  paths_.push_back(p);
  return p;
}

VGPath SceneTest::RectPath(float x, float y, float w, float h) {
  VGPath p = NewPath();
  EXPECT_EQ(vguRect(p, x, y, w, h), VGU_NO_ERROR);
  return p;
}

VGPaint SceneTest::NewPaint() {
  VGPaint p = vgCreatePaint();
  EXPECT_NE(p, VG_INVALID_HANDLE);
  paints_.push_back(p);
  return p;
}

VGPaint SceneTest::SetColorPaint(const Rgb& c, double alpha) {
  VGPaint p = NewPaint();
  const VGfloat color[] = {static_cast<VGfloat>(c.r), static_cast<VGfloat>(c.g),
                           static_cast<VGfloat>(c.b), static_cast<VGfloat>(alpha)};
  vgSetParameterfv(p, VG_PAINT_COLOR, 4, color);
  vgSetPaint(p, VG_FILL_PATH | VG_STROKE_PATH);
  return p;
}

std::vector<uint16_t> SceneTest::ReadSurface() const {
  std::vector<uint16_t> pixels(static_cast<size_t>(width_) * height_);
  // The stride is two bytes per pixel without row padding, so pixel (x, y) sits at y * width_ + x.
  vgReadPixels(pixels.data(), width_ * 2, VG_sRGB_565, 0, 0, width_, height_);
  return pixels;
}

}  // namespace e2e
