// The GL renderer's frame seen from outside: scissoring and the single touch
// of translucent shapes, drawn with vg calls on a configuration-4 pbuffer and
// read back with vgReadPixels.
#include <random>

#include "glapitest.h"

using namespace glapitest;

namespace {

class GLRendererApi : public GLApiTest {
 public:
  void SetScissor(std::initializer_list<VGint> rects) {
    const std::vector<VGint> r(rects);
    vgSeti(VG_SCISSORING, VG_TRUE);
    vgSetiv(VG_SCISSOR_RECTS, static_cast<VGint>(r.size()), r.data());
  }
};

// A scissor rectangle of negative width holds no pixel: with (60, 0, -20, 64)
// and (0, 0, 8, 8) a fill of the whole surface paints only the second.
TEST_F(GLRendererApi, ScissorRectanglesWithoutAreaHoldNoPixel) {
  Open(64, 64);
  ColorPaint(1, 1, 1, 1);
  SetScissor({60, 0, -20, 64, 0, 0, 8, 8, 10, 10, 20, 0});
  vgDrawPath(Rect(-4, -4, 72, 72), VG_FILL_PATH);
  const std::vector<uint16_t> px = Read();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(At(px, x, y), x < 8 && y < 8 ? 0xFFFF : 0) << x << "," << y;
}

// A half-transparent white stroke 10 wide over black, crossing itself and
// turning at mitred and round joins, is one region: every pixel it reaches
// takes one blend, 0.5 of white, at every rendering quality, with and
// without a scissor rectangle (one that covers it whole, and one that keeps
// its left half).
TEST_F(GLRendererApi, TranslucentStrokesBlendOnce) {
  Open(100, 100);
  ColorPaint(1, 1, 1, 0.5f);
  vgSetf(VG_STROKE_LINE_WIDTH, 10);
  VGPath path = NewPath();
  // Down the diagonal, up the right side, across to the top left: the last
  // segment crosses the first at (50, 50).
  const VGubyte segments[] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS};
  const VGfloat coordinates[] = {15, 85, 85, 15, 85, 85, 15, 20};
  vgAppendPathData(path, 4, segments, coordinates);
  const struct {
    bool scissor;
    int right;  // pixels from x = right on are left alone
  } clips[] = {{false, 100}, {true, 100}, {true, 50}};
  for (VGRenderingQuality quality : {VG_RENDERING_QUALITY_NONANTIALIASED,
                                     VG_RENDERING_QUALITY_FASTER, VG_RENDERING_QUALITY_BETTER})
    for (VGJoinStyle join : {VG_JOIN_MITER, VG_JOIN_ROUND})
      for (const auto& clip : clips) {
        SCOPED_TRACE(testing::Message() << "quality " << quality << " join " << join << " scissor "
                                        << clip.scissor << " " << clip.right);
        vgSeti(VG_RENDERING_QUALITY, quality);
        vgSeti(VG_STROKE_JOIN_STYLE, join);
        vgSeti(VG_SCISSORING, VG_FALSE);
        Clear(0, 0, 0);
        if (clip.scissor)
          SetScissor({0, 0, clip.right, 100});
        vgDrawPath(path, VG_STROKE_PATH);
        const std::vector<uint16_t> px = Read();
        const uint16_t once = At(px, 30, 70);  // on the first segment
        EXPECT_NEAR(Red5(once), 15.5, 1);
        int touched = 0;
        for (int y = 0; y < 100; ++y)
          for (int x = 0; x < 100; ++x) {
            const uint16_t p = At(px, x, y);
            if (x >= clip.right) {
              ASSERT_EQ(p, 0) << x << "," << y;
            } else if (p != 0) {
              ASSERT_EQ(p, once) << x << "," << y;
            }
            touched += p != 0;
          }
        // The crossing and the joins are among the pixels reached.
        EXPECT_EQ(At(px, 50, 50), clip.right > 50 ? once : 0);
        EXPECT_EQ(At(px, 84, 84), clip.right > 84 ? once : 0);
        EXPECT_EQ(At(px, 16, 84), once);
        EXPECT_GT(touched, 800);
      }
}

// Shapes built on the surface in surface coordinates (a fill blended on the
// CPU under DARKEN, a fill too wide for the grid at its scale, a stroke under
// DARKEN) have their edges pressed onto the bounds of the scissor
// rectangles: each rectangle still gets the pixels the unscissored shape
// gives it, and nothing else changes. Two rectangles far apart, an empty
// one, and polygons reaching far beyond the surface under both fill rules.
TEST_F(GLRendererApi, ScissoredSurfaceGeometryKeepsTheRectanglesPixels) {
  struct Case {
    const char* name;
    VGBlendMode blend;
    float reach;  // the polygon's points lie within this of the surface
    VGbitfield modes;
  };
  const Case cases[] = {
      {"darken fill", VG_BLEND_DARKEN, 300, VG_FILL_PATH},
      {"wide fill", VG_BLEND_SRC_OVER, 30000, VG_FILL_PATH},
      {"darken stroke", VG_BLEND_DARKEN, 300, VG_STROKE_PATH},
  };
  const std::vector<VGint> rects = {4, 4, 12, 10, 40, 44, 20, 16, 30, 0, 0, 64};
  auto inside = [&](int x, int y) {
    for (size_t i = 0; i + 3 < rects.size(); i += 4) {
      if (x >= rects[i] && x < rects[i] + rects[i + 2] && y >= rects[i + 1] &&
          y < rects[i + 1] + rects[i + 3])
        return true;
    }
    return false;
  };
  std::mt19937 rng(64);
  for (const Case& c : cases) {
    for (VGFillRule rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
      SCOPED_TRACE(testing::Message() << c.name << " rule " << rule);
      Open(64, 64, 1, 1, 1);
      ColorPaint(1, 0, 0, 1);
      vgSeti(VG_BLEND_MODE, c.blend);
      vgSeti(VG_FILL_RULE, rule);
      vgSetf(VG_STROKE_LINE_WIDTH, 6);
      // Every other point on the surface, the others anywhere within reach.
      std::vector<VGfloat> xy;
      std::uniform_real_distribution<float> near(4, 60), far(-c.reach, 64 + c.reach);
      for (int i = 0; i < 16; ++i) {
        const bool onSurface = i % 2 == 0;
        xy.push_back(onSurface ? near(rng) : far(rng));
        xy.push_back(onSurface ? near(rng) : far(rng));
      }
      VGPath p = NewPath();
      vguPolygon(p, xy.data(), static_cast<VGint>(xy.size() / 2), VG_TRUE);
      vgDrawPath(p, c.modes);
      const std::vector<uint16_t> whole = Read();
      Clear(1, 1, 1);
      vgSeti(VG_SCISSORING, VG_TRUE);
      vgSetiv(VG_SCISSOR_RECTS, static_cast<VGint>(rects.size()), rects.data());
      vgDrawPath(p, c.modes);
      const std::vector<uint16_t> scissored = Read();
      vgSeti(VG_SCISSORING, VG_FALSE);
      int changed = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const uint16_t want = inside(x, y) ? At(whole, x, y) : 0xFFFF;
          ASSERT_EQ(At(scissored, x, y), want) << x << "," << y;
          changed += inside(x, y) && want != 0xFFFF;
        }
      // The shape reaches into the rectangles.
      EXPECT_GT(changed, 20);
      DestroyObjects();
    }
  }
}

// A fill built in surface space (its far subpaths make it too wide for the
// grid) has every subpath beside the surface pressed onto the sides of the
// edge box, where it encloses nothing, and such subpaths are left out of the
// tessellation: one hundred of them left, right, above, below and in the
// corners leave the strip's size and the pixels of the path without them as
// they were (a square lit exactly where pixel centres lie inside). A frame
// around the surface, pressed onto the same sides, winds around it once and
// stays: under even-odd the square becomes a hole in it, under non-zero
// everything is lit.
TEST_F(GLRendererApi, SubpathsPressedOntoTheSidesChangeNoPixel) {
  auto triangle = [](std::vector<VGfloat>& xy, float x, float y, float size) {
    xy.insert(xy.end(), {x, y, x + size, y + size / 3, x + size / 4, y + size});
  };
  // Per path: its polygons (three points each) and the square it draws.
  auto stripVertices = [&](const std::vector<std::vector<VGfloat>>& polygons,
                           std::vector<uint16_t>* pixels) {
    Clear(0, 0, 0);
    VGPath p = NewPath();
    for (const std::vector<VGfloat>& xy : polygons)
      vguPolygon(p, xy.data(), static_cast<VGint>(xy.size() / 2), VG_TRUE);
    rcCallLogClear();
    rcCallLogEnable(1);
    vgDrawPath(p, VG_FILL_PATH);
    vgFinish();
    rcCallLogEnable(0);
    int vertices = 0;
    for (int i = 0; i < rcCallLogCount(); ++i) {
      if (std::string(rcCallLogName(i)) == "glDrawArrays")
        vertices += static_cast<int>(rcCallLogArg(i, 2));
    }
    *pixels = Read();
    return vertices;
  };
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> along(-400, 464), away(80, 2000);
  for (VGFillRule rule : {VG_EVEN_ODD, VG_NON_ZERO}) {
    SCOPED_TRACE(testing::Message() << "rule " << rule);
    Open(64, 64);
    ColorPaint(1, 1, 1, 1);
    vgSeti(VG_FILL_RULE, rule);
    // On the surface: a square from (16, 16) to (48, 48) and a triangle
    // across its corner; beside it, one subpath pressed onto each side.
    std::vector<std::vector<VGfloat>> base = {{16, 16, 48, 16, 48, 48, 16, 48},
                                              {40, 40, 60, 44, 44, 60}};
    for (const float at : {-30000.0f, 30000.0f}) {
      base.push_back({});
      triangle(base.back(), at, 10, 5);
      base.push_back({});
      triangle(base.back(), 10, at, 5);
    }
    std::vector<uint16_t> alone, crowded, enclosed;
    const int aloneVertices = stripVertices(base, &alone);
    std::vector<std::vector<VGfloat>> beside = base;
    for (int i = 0; i < 100; ++i) {
      const float a = along(rng), d = away(rng);
      const float x = i % 4 == 0 ? -d : i % 4 == 1 ? 64 + d : a;
      const float y = i % 4 == 2 ? -d : i % 4 == 3 ? 64 + d : a;
      beside.push_back({});
      triangle(beside.back(), x, y, 20 + 10 * (i % 7));
    }
    EXPECT_EQ(stripVertices(beside, &crowded), aloneVertices);
    EXPECT_EQ(crowded, alone);
    // Pixel centres inside the square (and the triangle) are lit, others not.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const float cx = x + 0.5f, cy = y + 0.5f;
        const bool square = cx > 16 && cx < 48 && cy > 16 && cy < 48;
        if (cx >= 40 && cy >= 40)
          continue;  // the triangle's corner
        ASSERT_EQ(At(alone, x, y), square ? 0xFFFF : 0x0000) << x << "," << y;
      }
    std::vector<std::vector<VGfloat>> framed = beside;
    framed.push_back({-500, -500, 600, -500, 600, 600, -500, 600});
    EXPECT_GT(stripVertices(framed, &enclosed), 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const float cx = x + 0.5f, cy = y + 0.5f;
        const bool square = cx > 16 && cx < 48 && cy > 16 && cy < 48;
        if (cx >= 40 && cy >= 40)
          continue;
        ASSERT_EQ(At(enclosed, x, y), square && rule == VG_EVEN_ODD ? 0x0000 : 0xFFFF)
            << x << "," << y;
      }
    DestroyObjects();
  }
}

}  // namespace
