/*
 * Draws a scene once per route and compares the two 5-6-5 pictures pixel by pixel. Draw does the
 * work for one route: it makes a new context current, binds a pbuffer-backed or a memory target,
 * attaches that target to the context as a drawable, runs the scene and copies the pixels out
 * before everything is released. The context, target and EGL handles are fixture members that the
 * Bind methods fill and Release clears, so one route is live at a time. The resulting pictures go
 * to ExpectMatches, which skips pixels marked in an Allowance; Reference supplies a picture
 * computed from the exact shapes alone.
 */
#include "routeparity.h"

#include <GLES/gl.h>
#include <math.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvtestsupport.h"

namespace parity {
namespace {

bool Near(uint16_t a, uint16_t b, int tolerance) {
  // Channels are compared one by one because a raw difference says little: 0xFFFF and 0xF7FF are
  // 2048 apart, yet differ by one step of red (31 against 30) and pass with tolerance 1.
  const int shifts[] = {11, 5, 0};
  const int masks[] = {31, 63, 31};
  for (int i = 0; i < 3; ++i)
    if (abs(((a >> shifts[i]) & masks[i]) - ((b >> shifts[i]) & masks[i])) > tolerance)
      return false;
  return true;
}

// A 5-6-5 pixel as its three channels.
std::string Channels(uint16_t p) {
  return std::to_string(p >> 11) + "/" + std::to_string((p >> 5) & 63) + "/" +
         std::to_string(p & 31);
}

}  // namespace

const char* RouteName(Route route) {
  return route == Route::kGL ? "GL" : "software";
}

int Picture::CountNot(uint16_t value) const {
  int n = 0;
  for (uint16_t p : pixels)
    n += p != value;
  return n;
}

Allowance::Allowance(int width, int height)
    : width_(width), height_(height), allowed_(static_cast<size_t>(width) * height, 0) {}

void Allowance::AllowPixel(int x, int y) {
  // Pixels off the surface are ignored here, but Allowed() has no such check and must be asked
  // about pixels on the surface.
  if (x >= 0 && y >= 0 && x < width_ && y < height_)
    allowed_[static_cast<size_t>(y) * width_ + x] = 1;
}

void Allowance::Allow(const exact::Shape& shape) {
  // Marks are only added, so calls for several shapes unite their bands; a pixel already marked
  // skips the InBand test.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (!Allowed(x, y) && shape.InBand(x + 0.5, y + 0.5))
        AllowPixel(x, y);
}

int Allowance::Count() const {
  int n = 0;
  for (uint8_t a : allowed_)
    n += a;
  return n;
}

Picture Reference(int width, int height, const std::vector<exact::ShapePtr>& shapes,
                  uint16_t inside, uint16_t outside) {
  Picture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Overlapping shapes form a union: a centre inside two of them is lit once, as with opaque
      // paint of one colour.
      bool lit = false;
      for (const exact::ShapePtr& s : shapes)
        lit = lit || s->Contains(x + 0.5, y + 0.5);
      p.pixels.push_back(lit ? inside : outside);
    }
  return p;
}

VGPath MakePath(const exact::PathData& data) {
  VGPath p = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0, 0,
                          VG_PATH_CAPABILITY_ALL);
  EXPECT_NE(p, VG_INVALID_HANDLE);
  std::vector<float> coords = data.coords;
  coords.push_back(0.0f);  // never an empty array
  vgAppendPathData(p, static_cast<VGint>(data.segments.size()), data.segments.data(),
                   coords.data());
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  return p;
}

void SetColorPaint(float r, float g, float b, float a, VGbitfield modes) {
  VGPaint paint = vgCreatePaint();
  const VGfloat color[4] = {r, g, b, a};
  vgSetParameterfv(paint, VG_PAINT_COLOR, 4, color);
  vgSetPaint(paint, modes);
  // Destroying the handle here is fine: OpenVG keeps a paint alive while it is set on a context,
  // so the scene has nothing to clean up.
  vgDestroyPaint(paint);
}

void LoadMatrix(const exact::Matrix& m, VGMatrixMode mode) {
  VGfloat values[9];
  m.ToVG(values);
  vgSeti(VG_MATRIX_MODE, mode);
  vgLoadMatrix(values);
}

void SetStroke(const exact::StrokeStyle& style) {
  vgSetf(VG_STROKE_LINE_WIDTH, static_cast<VGfloat>(style.width));
  vgSeti(VG_STROKE_CAP_STYLE, style.cap);
  vgSeti(VG_STROKE_JOIN_STYLE, style.join);
  vgSetf(VG_STROKE_MITER_LIMIT, static_cast<VGfloat>(style.miterLimit));
  std::vector<VGfloat> dash(style.dash.begin(), style.dash.end());
  // A count of zero turns dashing off, so a solid style also clears the pattern a previous style
  // set in the same scene.
  vgSetfv(VG_STROKE_DASH_PATTERN, static_cast<VGint>(dash.size()),
          dash.empty() ? NULL : dash.data());
  vgSetf(VG_STROKE_DASH_PHASE, static_cast<VGfloat>(style.dashPhase));
  vgSeti(VG_STROKE_DASH_PHASE_RESET, style.dashPhaseReset ? VG_TRUE : VG_FALSE);
}

void RouteParityTest::TearDown() {
  Release();
}

void RouteParityTest::BindGL(int width, int height) {
  // A failed ASSERT returns from this method only and leaves target_ null, which is how Draw
  // learns that binding failed.
  ASSERT_NO_FATAL_FAILURE(
      lvtest::MakePbufferCurrent(width, height, &display_, &surface_, &glContext_));
  target_ = lvtest::MakeGLSurfaceImage(width, height, &record_);
  ASSERT_NE(target_, nullptr);
}

void RouteParityTest::BindMemory(int width, int height) {
  target_ = lvtest::MakeMemorySurfaceImage(width, height);
  ASSERT_NE(target_, nullptr);
}

Picture RouteParityTest::ReadTarget() const {
  Picture p;
  p.width = target_->GetWidth();
  p.height = target_->GetHeight();
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  if (target_->GetStorageState() == LV_IMAGE_IN_GL) {
    glFinish();
    glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p.pixels.data());
  } else {
    // Copying through PixelAddress makes the result independent of how the image lays out its
    // rows.
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        p.pixels[static_cast<size_t>(y) * p.width + x] =
            *reinterpret_cast<const uint16_t*>(target_->PixelAddress(x, y));
  }
  return p;
}

void RouteParityTest::Release() {
  if (context_) {
    // The drawable is detached while the context still exists, and the context stops being current
    // before it is deleted. The pbuffer goes last, after the target that draws into it.
    context_->SetDrawDrawable(nullptr);
    lvMakeContextCurrent(nullptr);
    delete context_;
    context_ = nullptr;
  }
  target_ = nullptr;  // the drawable held the only reference
  lvtest::ReleasePbuffer(&display_, &surface_, &glContext_);
}

Picture RouteParityTest::Draw(Route route, int width, int height, const Scene& scene) {
  // An early return below leaves its context or pbuffer in the members; this call, or TearDown
  // after the last Draw, disposes of them.
  Release();
  context_ = VGContext::Create(nullptr);
  EXPECT_NE(context_, nullptr);
  if (!context_)
    return Picture();
  lvMakeContextCurrent(context_);
  if (route == Route::kGL)
    BindGL(width, height);
  else
    BindMemory(width, height);
  if (!target_)
    return Picture();
  lvDrawable* drawable = lvDrawable::WrapImage(target_, 0);
  EXPECT_NE(drawable, nullptr);
  if (!drawable)
    return Picture();
  context_->SetDrawDrawable(drawable);
  vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED);
  scene();
  EXPECT_EQ(vgGetError(), VG_NO_ERROR) << RouteName(route);
  Picture p = ReadTarget();
  Release();
  return p;
}

Pictures RouteParityTest::ExpectRoutesAgree(int width, int height, const Scene& scene,
                                            const Allowance& allowance, int channelTolerance) {
  Pictures both;
  both.software = Draw(Route::kSoftware, width, height, scene);
  both.gl = Draw(Route::kGL, width, height, scene);
  ExpectMatches(both.gl, both.software, allowance, "GL route against the software route",
                channelTolerance);
  return both;
}

void RouteParityTest::ExpectMatches(const Picture& picture, const Picture& expected,
                                    const Allowance& allowance, const std::string& what,
                                    int channelTolerance) {
  ASSERT_EQ(picture.pixels.size(), expected.pixels.size()) << what;
  int wrong = 0;
  std::string where;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (!allowance.Allowed(x, y) &&
          !Near(picture.At(x, y), expected.At(x, y), channelTolerance)) {
        // Counting goes on past eight so that the total is right; only the list of positions is
        // cut short.
        if (++wrong <= 8)
          where += " (" + std::to_string(x) + "," + std::to_string(y) + ": " +
                   Channels(picture.At(x, y)) + " against " + Channels(expected.At(x, y)) + ")";
      }
  if (wrong == 0)
    return;
  std::string text = where;
  if (picture.width <= 160 && picture.height <= 160)
    text += "\n" + Compare(picture, expected, allowance);
  ADD_FAILURE() << what << ": " << wrong << " pixels differ outside the allowance of "
                << allowance.Count() << ", first at" << text;
}

std::string Compare(const Picture& first, const Picture& second, const Allowance& allowance) {
  std::string text;
  for (int y = first.height - 1; y >= 0; --y) {
    for (int x = 0; x < first.width; ++x) {
      // Pixels are compared exactly here, without the channel tolerance: 30/63/31 against white
      // shows as '*' even where ExpectMatches accepted it.
      const bool a = first.At(x, y) != kBlack, b = second.At(x, y) != kBlack;
      if (first.At(x, y) == second.At(x, y))
        text += a ? '#' : '.';
      else if (allowance.Allowed(x, y))
        text += '~';
      else
        text += a && b ? '*' : a ? '1' : '2';
    }
    text += '\n';
  }
  return text;
}

}  // namespace parity
