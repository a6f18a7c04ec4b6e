// The GL route as applications reach it: a configuration-4 pbuffer made
// current through EGL with a vector-API context, drawn with vg and vgu calls
// and read back with vgReadPixels as 5-6-5 pixels (row 0 at the bottom).
#pragma once

#include <VG/openvg.h>
#include <VG/vgu.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <initializer_list>
#include <vector>

#include "../egl/vgfixture.h"

namespace glapitest {

inline int Red5(uint16_t p) {
  return p >> 11;
}
inline int Green6(uint16_t p) {
  return (p >> 5) & 63;
}
inline int Blue5(uint16_t p) {
  return p & 31;
}

// Its helpers are public so that tables of cases can drive them.
class GLApiTest : public egltest::VgEglTest {
 public:
  void TearDown() override {
    DestroyObjects();
    VgEglTest::TearDown();
  }

  // Destroys the paths, paints and images made so far.
  void DestroyObjects() {
    for (VGPath p : paths)
      vgDestroyPath(p);
    for (VGPaint p : paints)
      vgDestroyPaint(p);
    for (VGImage i : images)
      vgDestroyImage(i);
    paths.clear();
    paints.clear();
    images.clear();
  }

  // A pbuffer of the size made current and cleared to the colour.
  void Open(int w, int h, float r = 0, float g = 0, float b = 0) {
    surface = MakePbuffer(w, h);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    MakeCurrent(surface);
    width = w;
    height = h;
    Clear(r, g, b);
  }

  void Clear(float r, float g, float b) {
    const VGfloat color[] = {r, g, b, 1};
    vgSetfv(VG_CLEAR_COLOR, 4, color);
    vgClear(0, 0, width, height);
  }

  VGPath Rect(float x, float y, float w, float h) {
    VGPath p = NewPath();
    EXPECT_EQ(vguRect(p, x, y, w, h), VGU_NO_ERROR);
    return p;
  }

  VGPath NewPath() {
    VGPath p = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                            VG_PATH_CAPABILITY_ALL);
    EXPECT_NE(p, VG_INVALID_HANDLE);
    paths.push_back(p);
    return p;
  }

  VGPaint NewPaint() {
    VGPaint p = vgCreatePaint();
    EXPECT_NE(p, VG_INVALID_HANDLE);
    paints.push_back(p);
    return p;
  }

  // A colour paint set for filling and stroking.
  VGPaint ColorPaint(float r, float g, float b, float a) {
    VGPaint p = NewPaint();
    const VGfloat color[] = {r, g, b, a};
    vgSetParameterfv(p, VG_PAINT_COLOR, 4, color);
    vgSetPaint(p, VG_FILL_PATH | VG_STROKE_PATH);
    return p;
  }

  // A gradient paint (type, its 4 or 5 parameters, stops as offset r g b a
  // quintuples) set for filling and stroking.
  VGPaint GradientPaint(VGPaintType type, std::initializer_list<float> geometry,
                        std::initializer_list<float> stops) {
    VGPaint p = NewPaint();
    vgSetParameteri(p, VG_PAINT_TYPE, type);
    const std::vector<float> g(geometry);
    vgSetParameterfv(
        p,
        type == VG_PAINT_TYPE_LINEAR_GRADIENT ? VG_PAINT_LINEAR_GRADIENT : VG_PAINT_RADIAL_GRADIENT,
        static_cast<VGint>(g.size()), g.data());
    const std::vector<float> s(stops);
    if (!s.empty())
      vgSetParameterfv(p, VG_PAINT_COLOR_RAMP_STOPS, static_cast<VGint>(s.size()), s.data());
    vgSetPaint(p, VG_FILL_PATH | VG_STROKE_PATH);
    return p;
  }

  // An image of the format whose pixels are the given 32-bit VG_sRGBA_8888
  // words (row 0 first), destroyed at teardown.
  VGImage NewImage(int w, int h, const std::vector<uint32_t>& rgba) {
    VGImage image = vgCreateImage(
        VG_sRGBA_8888, w, h,
        VG_IMAGE_QUALITY_NONANTIALIASED | VG_IMAGE_QUALITY_FASTER | VG_IMAGE_QUALITY_BETTER);
    EXPECT_NE(image, VG_INVALID_HANDLE);
    images.push_back(image);
    vgImageSubData(image, rgba.data(), w * 4, VG_sRGBA_8888, 0, 0, w, h);
    return image;
  }

  std::vector<uint16_t> Read() {
    std::vector<uint16_t> px(static_cast<size_t>(width) * height);
    vgReadPixels(px.data(), width * 2, VG_sRGB_565, 0, 0, width, height);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    return px;
  }
  uint16_t At(const std::vector<uint16_t>& px, int x, int y) const {
    return px[static_cast<size_t>(y) * width + x];
  }
  uint16_t Pixel(int x, int y) { return At(Read(), x, y); }

  void SetMatrix(VGMatrixMode mode, std::initializer_list<float> m) {
    vgSeti(VG_MATRIX_MODE, mode);
    const std::vector<float> v(m);
    vgLoadMatrix(v.data());
  }

  EGLSurface surface = EGL_NO_SURFACE;
  int width = 0, height = 0;
  std::vector<VGPath> paths;
  std::vector<VGPaint> paints;
  std::vector<VGImage> images;
};

}  // namespace glapitest
