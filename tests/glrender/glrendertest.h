// The GL renderer's test fixture: a configuration-4 pbuffer whose surface
// image is the bound draw drawable, the path pipe loaded with a paint, and a
// rasterizer that draws a strip through FillGL. The software route draws the
// same shape from edges into a memory image of the same 5-6-5 layout.
#pragma once

#include <VG/openvg.h>
#include <wincore/testhooks.h>

#include <string>
#include <vector>

#include "gltestsurface.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"
#include "rastercore/testing.h"

namespace gltest {

inline lvPixelFormat SurfaceFormat() {
  return lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
}

inline uint16_t Pack565(int r, int g, int b) {
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

inline int LogCount(const char* name) {
  int n = 0;
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (std::string(rcCallLogName(i)) == name)
      ++n;
  return n;
}
inline int LogIndex(const char* name) {
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (std::string(rcCallLogName(i)) == name)
      return i;
  return -1;
}

// A triangle strip of 16.16 words.
struct Strip {
  std::vector<int32_t> words;
  int Count() const { return static_cast<int>(words.size() / 2); }
  void Add(double x, double y) {
    words.push_back(static_cast<int32_t>(x * 65536));
    words.push_back(static_cast<int32_t>(y * 65536));
  }
};

inline Strip RectStrip(double x0, double y0, double x1, double y1) {
  Strip s;
  s.Add(x0, y0);
  s.Add(x0, y1);
  s.Add(x1, y0);
  s.Add(x1, y1);
  return s;
}

class GLRenderTest : public GLSurfaceTest {
 protected:
  void TearDown() override {
    rcCallLogEnable(0);
    vg->pathPixelPipe.SetPaint(nullptr);
    vg->SetDrawDrawable(nullptr);
    if (paint && paint->Release() == 0)
      delete paint;
    GLSurfaceTest::TearDown();
  }

  // A pbuffer and its surface image bound as the draw drawable (pixels in GL),
  // with a new paint. Can be called again for a target of another size.
  void MakeTarget(int w, int h, int maskBits = 0) {
    if (paint && paint->Release() == 0)
      delete paint;
    paint = nullptr;
    MakeSurface(w, h);
    lvImage* image = lvImage::CreateSurfaceImage(SurfaceFormat(), w, h, 0, false);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->SetStorageState(LV_IMAGE_IN_GL));
    lvDrawable* drawable = lvDrawable::WrapImage(image, maskBits);
    ASSERT_NE(drawable, nullptr);
    vg->SetDrawDrawable(drawable);
    vg->useGL = true;
    paint = new lvPaint();
    paint->AddRef();
  }

  // Clears the surface through GL to 8-bit channels that 5-6-5 holds exactly.
  void ClearSurface(int r, int g, int b) {
    glClearColorx(r * 257, g * 257, b * 257, 0x10000);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void SetColor(double r, double g, double b, double a) {
    paint->type = VG_PAINT_TYPE_COLOR;
    paint->color = lvColor(N(r), N(g), N(b), N(a), LV_COLOR_NONLINEAR);
    paint->drawColor = paint->color;
    paint->drawColor.Premultiply();
  }

  static lvNumber N(double v) { return lvNumber::FromDouble(v); }

  // Loads the path pipe from the context, as a draw body does.
  void LoadPipe(lvDrawable* target) {
    lvPixelPipe& pipe = vg->pathPixelPipe;
    pipe.SetDrawable(target);
    pipe.SetMasking(vg->masking != 0);
    pipe.SetBlendMode(vg->blendMode);
    pipe.SetImageQuality(vg->imageQuality);
    pipe.SetColorTransform(vg->colorTransformEnabled != 0, vg->colorTransformValues);
    pipe.SetTileFillColor(vg->tileFillColor);
    pipe.SetImage(drawnImage, drawnImageMode);
    pipe.SetPaint(paint);
    pipe.SetSurfaceToPaintMatrix(paintMatrix);
  }

  // Draws the strip on the GL route.
  void DrawGL(const Strip& strip, const lvMatrix3& m = lvMatrix3()) {
    LoadPipe(vg->drawDrawable);
    lvRasterizer r;
    if (vg->scissoring)
      r.SetScissor(vg->scissorRects);
    r.SetupSamples(vg->renderingQuality, 1);
    r.SetGeometry(const_cast<int32_t*>(strip.words.data()), strip.Count(), m);
    r.Setup(0, 0, width, height, VG_NON_ZERO, &vg->pathPixelPipe, nullptr);
    r.Fill();
  }

  // Draws the polygon (closed) on the software route into a memory image of
  // the surface layout that starts as `fill`, and returns its 5-6-5 pixels.
  std::vector<uint16_t> DrawSoftware(const std::vector<lvVector2>& polygon, uint16_t fill) {
    lvImage* image = lvImage::CreateSurfaceImage(SurfaceFormat(), width, height, 0, true);
    EXPECT_NE(image, nullptr);
    image->AddRef();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        *reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(image->PixelAddress(x, y))) = fill;
    lvDrawable* target = lvDrawable::WrapImage(image, 0);
    target->AddRef();
    lvDrawable* bound = vg->drawDrawable;
    bound->AddRef();
    vg->SetDrawDrawable(target);
    vg->useGL = false;
    LoadPipe(target);
    {
      lvRasterizer r;
      if (vg->scissoring)
        r.SetScissor(vg->scissorRects);
      r.SetupSamples(vg->renderingQuality, 1);
      for (size_t i = 0; i < polygon.size(); ++i)
        r.AddEdge(polygon[i], polygon[(i + 1) % polygon.size()]);
      r.Setup(0, 0, width, height, VG_NON_ZERO, &vg->pathPixelPipe, nullptr);
      r.Fill();
    }
    std::vector<uint16_t> px;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        px.push_back(*reinterpret_cast<const uint16_t*>(image->PixelAddress(x, y)));
    vg->SetDrawDrawable(bound);
    vg->useGL = true;
    if (bound->Release() == 0)
      delete bound;
    if (target->Release() == 0)
      delete target;
    if (image->Release() == 0)
      delete image;
    return px;
  }

  uint16_t At(const std::vector<uint16_t>& px, int x, int y) const {
    return px[static_cast<size_t>(y) * width + x];
  }

  lvPaint* paint = nullptr;
  lvMatrix3 paintMatrix;
  lvImage* drawnImage = nullptr;  // not held
  int drawnImageMode = VG_DRAW_IMAGE_NORMAL;
};

}  // namespace gltest
