// The GL renderer seen from outside: pixels read back from a configuration-4
// pbuffer (5-6-5, no alpha, stencil) and what rastercore's call log recorded,
// compared with hand-computed values and with the software route.
#include <GLES/gl.h>
#include <math.h>

#include "glrendertest.h"

using namespace gltest;

namespace {

class GLRenderer : public GLRenderTest {};

std::vector<lvVector2> Polygon(std::initializer_list<std::pair<double, double>> points) {
  std::vector<lvVector2> p;
  for (const auto& xy : points)
    p.push_back(lvVector2(lvNumber::FromDouble(xy.first), lvNumber::FromDouble(xy.second)));
  return p;
}

// Where a pixel centre lies against a rectangle: strictly inside, strictly
// outside, or exactly on one of its edges (and not outside the other axis).
enum class Cover { Outside, OnEdge, Inside };

Cover CentreCover(double x, double y, double x0, double y0, double x1, double y1) {
  const auto axis = [](double c, double lo, double hi) {
    if (c < lo || c > hi)
      return Cover::Outside;
    return c == lo || c == hi ? Cover::OnEdge : Cover::Inside;
  };
  const Cover cx = axis(x, x0, x1), cy = axis(y, y0, y1);
  if (cx == Cover::Outside || cy == Cover::Outside)
    return Cover::Outside;
  return cx == Cover::OnEdge || cy == Cover::OnEdge ? Cover::OnEdge : Cover::Inside;
}

// An opaque flat colour fills exactly the pixels whose centres the rectangle
// covers, as the software route does. A centre exactly on an edge is lit by the
// software route's rule (left and top edges in, right and bottom out); GL leaves
// that tie to the driver, so there only the pixels off the edges are compared.
TEST_F(GLRenderer, FlatColorMatchesTheSoftwareRoute) {
  MakeTarget(40, 30);
  vg->renderingQuality = VG_RENDERING_QUALITY_NONANTIALIASED;
  SetColor(1, 0, 0, 1);
  const struct {
    double x0, y0, x1, y1;
  } rects[] = {
      {3, 4, 20, 17}, {2.5, 1.25, 30.75, 9.5}, {2.25, 1.5, 30.5, 9.75}, {-5, -5, 100, 100}};
  const uint16_t red = Pack565(31, 0, 0), blue = Pack565(0, 0, 31);
  for (const auto& q : rects) {
    SCOPED_TRACE(testing::Message() << q.x0 << "," << q.y0 << " to " << q.x1 << "," << q.y1);
    ClearSurface(0, 0, 255);
    DrawGL(RectStrip(q.x0, q.y0, q.x1, q.y1));
    const std::vector<uint16_t> gl = ReadSurface();
    const std::vector<uint16_t> sw =
        DrawSoftware(Polygon({{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}}), blue);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool inside = x + 0.5 >= q.x0 && x + 0.5 < q.x1 && y + 0.5 >= q.y0 && y + 0.5 < q.y1;
        ASSERT_EQ(At(sw, x, y), inside ? red : blue) << "software " << x << "," << y;
        if (CentreCover(x + 0.5, y + 0.5, q.x0, q.y0, q.x1, q.y1) != Cover::OnEdge) {
          ASSERT_EQ(At(gl, x, y), At(sw, x, y)) << "GL " << x << "," << y;
        }
      }
  }
}

// Nothing to draw makes no GL call at all: an empty strip, and DST_OVER on a
// surface without alpha.
TEST_F(GLRenderer, NothingToDrawMakesNoGLCall) {
  MakeTarget(16, 16);
  SetColor(1, 1, 1, 1);
  rcCallLogEnable(1);
  rcCallLogClear();
  DrawGL(Strip());
  EXPECT_EQ(rcCallLogCount(), 0);
  vg->blendMode = VG_BLEND_DST_OVER;
  DrawGL(RectStrip(0, 0, 16, 16));
  EXPECT_EQ(rcCallLogCount(), 0);
}

// Blend modes without read-back on an opaque surface, against the blend
// equations worked by hand for a half-transparent red over mid-grey (in 5-6-5
// units: grey 16/32/16 from the 8-bit clear 132). SRC_IN without alpha acts as
// SRC: the non-premultiplied colour replaces the pixel.
TEST_F(GLRenderer, BlendModesWithoutReadBack) {
  MakeTarget(8, 8);
  SetColor(1, 0, 0, 0.5);
  const struct {
    VGBlendMode mode;
    uint16_t expected;
  } cases[] = {
      {VG_BLEND_SRC, Pack565(31, 0, 0)},
      {VG_BLEND_SRC_IN, Pack565(31, 0, 0)},
      {VG_BLEND_SRC_OVER, Pack565(23, 16, 8)},   // 0.5 + 0.5 x grey
      {VG_BLEND_ADDITIVE, Pack565(31, 32, 16)},  // 0.5 + grey, clamped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ClearSurface(132, 130, 132);
    const uint16_t grey = ReadSurface()[0];
    ASSERT_EQ(grey, Pack565(16, 32, 16));
    vg->blendMode = c.mode;
    DrawGL(RectStrip(0, 0, 8, 8));
    const uint16_t got = ReadSurface()[9];
    // One unit of rounding either way per channel.
    EXPECT_NEAR(got >> 11, c.expected >> 11, 1);
    EXPECT_NEAR((got >> 5) & 63, (c.expected >> 5) & 63, 1);
    EXPECT_NEAR(got & 31, c.expected & 31, 1);
  }
}

// Scissoring by two overlapping rectangles draws their union; rectangles of
// zero or negative width or height hold no pixel (as on the memory route).
TEST_F(GLRenderer, ScissorRectanglesDrawTheirUnion) {
  MakeTarget(32, 32);
  SetColor(0, 1, 0, 1);
  vg->scissoring = 1;
  const lvRect rects[] = {
      {2, 2, 10, 10}, {8, 8, 10, 10}, {30, 20, -6, 4}, {24, 28, 4, -2}, {20, 0, 0, 32}};
  for (const lvRect& r : rects)
    vg->scissorRects.Append(r);
  ClearSurface(0, 0, 0);
  DrawGL(RectStrip(0, 0, 32, 32));
  const std::vector<uint16_t> px = ReadSurface();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inside =
          (x >= 2 && x < 12 && y >= 2 && y < 12) || (x >= 8 && x < 18 && y >= 8 && y < 18);
      ASSERT_EQ(At(px, x, y), inside ? Pack565(0, 63, 0) : 0) << x << "," << y;
    }
  // With scissoring on and no rectangle nothing is drawn.
  vg->scissorRects.Clear();
  ClearSurface(0, 0, 0);
  DrawGL(RectStrip(0, 0, 32, 32));
  for (uint16_t p : ReadSurface())
    ASSERT_EQ(p, 0);
}

// A strip that covers one area twice (a stroke crossing itself) is one
// region: a translucent colour blends it once at every rendering quality,
// with and without scissoring, and through a texture as well.
TEST_F(GLRenderer, OverlappingStripBlendsOnce) {
  MakeTarget(32, 16);
  Strip twice = RectStrip(0, 0, 20, 16);
  // Degenerate joins, then a second rectangle overlapping x 12..20.
  twice.Add(20, 16);
  twice.Add(12, 0);
  for (const Strip& s : {RectStrip(12, 0, 32, 16)})
    twice.words.insert(twice.words.end(), s.words.begin(), s.words.end());
  for (bool gradient : {false, true})
    for (VGRenderingQuality quality : {VG_RENDERING_QUALITY_NONANTIALIASED,
                                       VG_RENDERING_QUALITY_FASTER, VG_RENDERING_QUALITY_BETTER})
      for (bool scissor : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << quality << " scissor " << scissor << " gradient " << gradient);
        SetColor(1, 1, 1, 0.5);
        if (gradient) {
          // Half-transparent white at both ends.
          paint->type = VG_PAINT_TYPE_RADIAL_GRADIENT;
          paint->radialCenter = paint->radialFocus = lvVector2(N(16), N(8));
          paint->radialRadius = N(8);
          paint->ramp.Clear();
          for (double offset : {0.0, 1.0})
            paint->ramp.Append(
                lvGradientStop(N(offset), lvColor(N(1), N(1), N(1), N(0.5), LV_COLOR_NONLINEAR)));
        }
        vg->renderingQuality = quality;
        vg->scissoring = scissor;
        vg->scissorRects.Clear();
        vg->scissorRects.Append(lvRect{0, 0, 32, 16});
        ClearSurface(0, 0, 0);
        DrawGL(twice);
        const std::vector<uint16_t> px = ReadSurface();
        EXPECT_NEAR(At(px, 4, 8) >> 11, 16, 1);
        EXPECT_EQ(At(px, 16, 8), At(px, 4, 8));
        EXPECT_EQ(At(px, 28, 8), At(px, 4, 8));
      }
}

// The stencil values of the single touch are taken afresh by every draw and
// run out after a few hundred draws: over many draws, scissored and not,
// each still blends its overlap once and the scissor still holds.
TEST_F(GLRenderer, SingleTouchHoldsOverManyDraws) {
  MakeTarget(32, 16);
  SetColor(1, 1, 1, 0.5);
  Strip twice = RectStrip(0, 0, 20, 16);
  twice.Add(20, 16);
  twice.Add(12, 0);
  for (const Strip& s : {RectStrip(12, 0, 32, 16)})
    twice.words.insert(twice.words.end(), s.words.begin(), s.words.end());
  vg->scissorRects.Append(lvRect{0, 0, 24, 16});
  for (int i = 0; i < 400; ++i) {
    vg->scissoring = i % 3 == 0;
    ClearSurface(0, 0, 0);
    DrawGL(twice);
    const std::vector<uint16_t> px = ReadSurface();
    ASSERT_NEAR(At(px, 4, 8) >> 11, 16, 1) << i;
    ASSERT_EQ(At(px, 16, 8), At(px, 4, 8)) << i;
    ASSERT_EQ(At(px, 28, 8), vg->scissoring ? 0 : At(px, 4, 8)) << i;
  }
}

// A projective matrix reaches GL with its third row as the fourth row of the
// 4x4 matrix: with w = 1 + x / 64 the square (0, 0)-(64, 64) becomes the
// trapezoid with corners (0, 0), (32, 0), (32, 32), (0, 64).
TEST_F(GLRenderer, ProjectiveMatrixIsDividedByGL) {
  MakeTarget(64, 64);
  SetColor(1, 1, 1, 1);
  const lvNumber zero = lvNumber::Zero, one = lvNumber::One;
  const lvMatrix3 m(one, zero, zero, zero, one, zero, lvNumber::FromRaw(0x10000 / 64), zero, one);
  ClearSurface(0, 0, 0);
  DrawGL(RectStrip(0, 0, 64, 64), m);
  const std::vector<uint16_t> px = ReadSurface();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double top = 64 - cx;  // the edge from (0, 64) to (32, 32)
      if (cx > 31 && cx < 33)
        continue;  // the right side
      if (fabs(cy - top) < 1)
        continue;
      const bool inside = cx < 32 && cy < top;
      ASSERT_EQ(At(px, x, y) != 0, inside) << x << "," << y;
    }
}

// After a draw GL is left with blending, stencil test, texturing and client
// arrays off, the modelview mode current and identity modelview and texture
// matrices, whichever branch drew.
TEST_F(GLRenderer, StateLeftBehind) {
  MakeTarget(32, 32);
  paint->type = VG_PAINT_TYPE_LINEAR_GRADIENT;
  paint->linearStart = lvVector2(lvNumber::Zero, lvNumber::Zero);
  paint->linearEnd = lvVector2(lvNumber::FromInt(32), lvNumber::Zero);
  const lvNumber two = lvNumber::Two;
  const lvMatrix3 scaled(two, lvNumber::Zero, lvNumber::One, lvNumber::Zero, two, lvNumber::One,
                         lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  for (VGBlendMode mode : {VG_BLEND_SRC_OVER, VG_BLEND_DARKEN}) {
    SCOPED_TRACE(mode);
    vg->blendMode = mode;
    DrawGL(RectStrip(0, 0, 10, 10), scaled);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    for (GLenum which : {GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX}) {
      GLfloat m[16];
      glGetFloatv(which, m);
      for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << which << " " << i;
    }
  }
}

}  // namespace
