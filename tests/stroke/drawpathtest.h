// A drawing context with a bound draw target, either in memory (software
// route) or on a GL ES pbuffer that the target image records as its EGL
// surface (GL route), and helpers to build paths and paints through the API
// and read the target's 5-6-5 pixels back (row 0 at the bottom).
#pragma once

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <wincore/testhooks.h>

#include <initializer_list>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvegl2vginterfaceprocs.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpath.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace drawtest {

// The helpers are public so that scene functions can use them.
class DrawPathTest : public ::testing::Test {
 public:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
    vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED);
  }
  void TearDown() override {
    context->SetDrawDrawable(nullptr);
    lvMakeContextCurrent(nullptr);
    delete context;
    lvtest::ReleasePbuffer(&display, &surface, &glContext);
  }

  static lvPixelFormat Format565() { return lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16); }

  // A target in memory, cleared to black.
  void BindMemoryTarget(int w, int h) {
    width = w;
    height = h;
    lvImage* image = lvtest::MakeMemorySurfaceImage(w, h);
    ASSERT_NE(image, nullptr);
    Bind(image);
  }

  // A target on a pbuffer of configuration 4, cleared to black.
  void BindGLTarget(int w, int h) {
    width = w;
    height = h;
    ASSERT_NO_FATAL_FAILURE(lvtest::MakePbufferCurrent(w, h, &display, &surface, &glContext));
    lvImage* image = lvtest::MakeGLSurfaceImage(w, h, &record);
    ASSERT_NE(image, nullptr);
    Bind(image);
  }

  void Bind(lvImage* image) {
    lvDrawable* drawable = lvDrawable::WrapImage(image, 0);
    ASSERT_NE(drawable, nullptr);
    context->SetDrawDrawable(drawable);
    target = image;
  }

  // The target's pixels, bottom row first.
  std::vector<uint16_t> Pixels() {
    std::vector<uint16_t> px(static_cast<size_t>(width) * height);
    if (display != EGL_NO_DISPLAY) {
      glFinish();
      glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px.data());
    } else {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          px[y * width + x] = *reinterpret_cast<const uint16_t*>(target->PixelAddress(x, y));
    }
    return px;
  }

  VGPath Path(std::initializer_list<unsigned char> segments, std::initializer_list<float> coords) {
    VGPath p = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0, 0,
                            VG_PATH_CAPABILITY_ALL);
    EXPECT_NE(p, VG_INVALID_HANDLE);
    std::vector<unsigned char> s(segments);
    std::vector<float> c(coords);
    c.push_back(0.0f);
    vgAppendPathData(p, static_cast<VGint>(s.size()), s.data(), c.data());
    return p;
  }
  static lvPath* PathObject(VGPath p) { return reinterpret_cast<lvPath*>(p); }

  // A colour paint set for filling and stroking (colour given as the paint's
  // parameter would store it: non-premultiplied sRGB).
  void SetPaintColor(float r, float g, float b, float a,
                     VGbitfield modes = VG_FILL_PATH | VG_STROKE_PATH) {
    VGPaint handle = vgCreatePaint();
    lvPaint* paint = reinterpret_cast<lvPaint*>(handle);
    paint->type = VG_PAINT_TYPE_COLOR;
    paint->color = lvColor(lvNumber::FromFloat(r), lvNumber::FromFloat(g), lvNumber::FromFloat(b),
                           lvNumber::FromFloat(a), LV_COLOR_NONLINEAR);
    paint->drawColor = paint->color;
    paint->drawColor.Premultiply();
    vgSetPaint(handle, modes);
    vgDestroyPaint(handle);
  }

  void LoadMatrix(VGMatrixMode mode, float sx, float sy, float tx = 0, float ty = 0) {
    vgSeti(VG_MATRIX_MODE, mode);
    const VGfloat m[9] = {sx, 0, 0, 0, sy, 0, tx, ty, 1};
    vgLoadMatrix(m);
  }

  VGContext* context = nullptr;
  lvImage* target = nullptr;
  int width = 0;
  int height = 0;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext glContext = EGL_NO_CONTEXT;
  VGEGLSurface record = {};
};

const uint16_t kWhite = 0xFFFF;
const unsigned char M = VG_MOVE_TO_ABS, L = VG_LINE_TO_ABS, Z = VG_CLOSE_PATH;

}  // namespace drawtest
