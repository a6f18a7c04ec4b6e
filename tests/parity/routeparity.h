// Route parity: one scene drawn on the GL route and on the software route of
// the drawing library, compared pixel by pixel.
//
// The GL route draws into a pbuffer of EGL configuration 4 (RGB 5-6-5 with a
// stencil buffer) that the target image records as its EGL surface; the
// software route draws into a memory image of the same format that no EGL
// surface backs. The draw bodies pick the route from the target, so the same
// vg calls run through the same draw-path (draw-image, glyph) body on both.
// Every draw gets a fresh drawing context at non-antialiased quality, so that
// both routes sample pixel centres, and a target cleared to black.
//
// How to use:
//   1. Derive the fixture from parity::RouteParityTest (or use it as it is).
//   2. Write the scene as a function that issues vg and vgu calls on the
//      current context. It sets its own paints, matrices and parameters and
//      creates and destroys its own objects; it runs once per route, each
//      time in a new context. MakePath, SetColorPaint and LoadMatrix help.
//   3. Say where the pictures may differ: an Allowance of the surface size,
//      filled from the exact geometry of what the scene draws
//      (Allow(shape): every pixel whose centre lies in the shape's band, see
//      exactgeometry.h) or pixel by pixel.
//   4. ExpectRoutesAgree(width, height, scene, allowance) draws both routes
//      and fails, printing both pictures, where a pixel outside the allowance
//      differs (by more than `channelTolerance` steps in a 5-6-5 channel);
//      it returns the two pictures.
//   5. For an independent check, ExpectMatches(picture, Reference(...),
//      allowance): the reference lights a pixel in a colour where a shape
//      contains its centre (point sampling of the exact geometry in double).
#pragma once

#include <EGL/egl.h>
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "exactgeometry.h"
#include "lvegl2vginterfaceprocs.h"

class VGContext;
class lvImage;

namespace parity {

enum class Route { kGL, kSoftware };
const char* RouteName(Route route);

// 5-6-5 pixels, bottom row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;
  uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int CountNot(uint16_t value) const;
};

struct Pictures {
  Picture gl;
  Picture software;
};

// Pixels that may differ.
class Allowance {
 public:
  Allowance(int width, int height);
  void AllowPixel(int x, int y);
  // Every pixel whose centre lies in the shape's band.
  void Allow(const exact::Shape& shape);
  bool Allowed(int x, int y) const { return allowed_[static_cast<size_t>(y) * width_ + x] != 0; }
  int Count() const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> allowed_;
};

typedef std::function<void()> Scene;

// Colours of the 5-6-5 surface.
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kWhite = 0xFFFF;

// The picture point sampling gives: `inside` where any of the shapes holds a
// pixel centre, `outside` elsewhere.
Picture Reference(int width, int height, const std::vector<exact::ShapePtr>& shapes,
                  uint16_t inside = kWhite, uint16_t outside = kBlack);

// Scene helpers (vg calls on the current context).
VGPath MakePath(const exact::PathData& data);
void SetColorPaint(float r, float g, float b, float a = 1.0f,
                   VGbitfield modes = VG_FILL_PATH | VG_STROKE_PATH);
void LoadMatrix(const exact::Matrix& m, VGMatrixMode mode = VG_MATRIX_PATH_USER_TO_SURFACE);
// Sets the stroke parameters of the style.
void SetStroke(const exact::StrokeStyle& style);

class RouteParityTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Draws the scene on the route into a width x height target cleared to
  // black and returns what it holds afterwards.
  Picture Draw(Route route, int width, int height, const Scene& scene);
  Pictures ExpectRoutesAgree(int width, int height, const Scene& scene, const Allowance& allowance,
                             int channelTolerance = 0);
  // Fails where the picture differs from the expected one outside the allowance.
  void ExpectMatches(const Picture& picture, const Picture& expected, const Allowance& allowance,
                     const std::string& what, int channelTolerance = 0);

 private:
  void BindGL(int width, int height);
  void BindMemory(int width, int height);
  Picture ReadTarget() const;
  void Release();

  VGContext* context_ = nullptr;
  lvImage* target_ = nullptr;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext glContext_ = EGL_NO_CONTEXT;
  VGEGLSurface record_ = {};
};

// Two pictures side by side as text for failure messages, top row first:
// '#' the same non-black colour in both, '.' black in both, '~' different
// inside the allowance; outside it '1' lit only in the first, '2' only in
// the second, '*' lit in both in different colours.
std::string Compare(const Picture& first, const Picture& second, const Allowance& allowance);

}  // namespace parity
