// vgDrawPath on both routes: argument errors, what is filled and stroked,
// paints, the GL route's render caches, and the GL route against the
// software route on the same scenes. Pixel expectations are worked out by
// hand from the shapes: at non-antialiased quality a pixel is covered when
// its centre is.
#include <math.h>

#include <algorithm>
#include <string>

#include "drawpathtest.h"

namespace drawtest {
namespace {

// Which pixels of the image are not black.
std::vector<bool> Lit(const std::vector<uint16_t>& px) {
  std::vector<bool> lit;
  for (uint16_t p : px)
    lit.push_back(p != 0);
  return lit;
}

// The red channel of a 5-6-5 sRGB pixel in linear light.
double LinearRed(uint16_t pixel) {
  const double v = (pixel >> 11) / 31.0;
  return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}

// Pixels whose centres lie in [x0, x1] x [y0, y1].
std::vector<bool> Box(int w, int h, double x0, double y0, double x1, double y1) {
  std::vector<bool> lit;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      lit.push_back(cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1);
    }
  }
  return lit;
}

class DrawPathApiTest : public DrawPathTest {};

TEST_F(DrawPathApiTest, BadArgumentsRecordErrorsAndDrawNothing) {
  BindMemoryTarget(8, 8);
  SetPaintColor(1, 1, 1, 1);
  VGPath square = Path({M, L, L, L, Z}, {1, 1, 7, 1, 7, 7, 1, 7});
  wcDebugCapture(TRUE);
  for (VGbitfield modes : {0u, 4u, 7u}) {
    wcDebugClear();
    vgDrawPath(square, modes);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR) << modes;
    const std::string out = wcDebugCaptured();
    EXPECT_NE(out.find("\r\n VG_API(DrawPath) ========"), std::string::npos);
    EXPECT_EQ(out.find("vgDrawPath++"), std::string::npos);
  }
  vgDrawPath(VG_INVALID_HANDLE, VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  wcDebugClear();
  vgDrawPath(square, VG_FILL_PATH);
  EXPECT_NE(std::string(wcDebugCaptured()).find("\r\n vgDrawPath++ "), std::string::npos);
  wcDebugCapture(FALSE);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  // Only the valid call drew.
  EXPECT_EQ(Lit(Pixels()), Box(8, 8, 1, 1, 7, 7));
  vgDestroyPath(square);
}

TEST_F(DrawPathApiTest, WithoutADrawTargetNothingHappens) {
  VGPath square = Path({M, L, L, Z}, {1, 1, 7, 1, 7, 7});
  vgDrawPath(square, VG_FILL_PATH | VG_STROKE_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyPath(square);
}

TEST_F(DrawPathApiTest, SoftwareStrokeWithoutItsCoverageBufferDrawsNothing) {
  BindMemoryTarget(16, 16);
  SetPaintColor(1, 1, 1, 1);
  vgSetf(VG_STROKE_LINE_WIDTH, 4.0f);
  VGPath line = Path({M, L}, {2, 8, 14, 8});
  // The first allocation of a stroke-only draw is its w x h coverage buffer.
  wcFailAllocationsAfter(0);
  vgDrawPath(line, VG_STROKE_PATH);
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
  EXPECT_EQ(Lit(Pixels()), Box(16, 16, 0, 0, -1, -1));
  vgDrawPath(line, VG_STROKE_PATH);
  EXPECT_EQ(Lit(Pixels()), Box(16, 16, 2, 6, 14, 10));
  vgDestroyPath(line);
}

// The same checks on the software and on the GL route.
class DrawPathRouteTest : public DrawPathTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DrawPathTest::SetUp();
    if (GetParam())
      BindGLTarget(16, 16);
    else
      BindMemoryTarget(16, 16);
  }
};

TEST_P(DrawPathRouteTest, FillsAndStrokesWhereTheShapesAre) {
  SetPaintColor(1, 1, 1, 1);
  VGPath square = Path({M, L, L, L, Z}, {4, 4, 12, 4, 12, 12, 4, 12});
  vgDrawPath(square, VG_FILL_PATH);
  EXPECT_EQ(context->useGL, GetParam());
  EXPECT_EQ(Lit(Pixels()), Box(16, 16, 4, 4, 12, 12));
  // A stroke of width 2 with mitred corners adds a ring around it.
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_MITER);
  vgDrawPath(square, VG_STROKE_PATH);
  EXPECT_EQ(Lit(Pixels()), Box(16, 16, 3, 3, 13, 13));
  vgDestroyPath(square);
}

TEST_P(DrawPathRouteTest, ZeroWidthDrawsNoStroke) {
  SetPaintColor(1, 1, 1, 1);
  VGPath line = Path({M, L}, {2, 8, 14, 8});
  vgSetf(VG_STROKE_LINE_WIDTH, 0.0f);
  vgDrawPath(line, VG_STROKE_PATH);
  EXPECT_EQ(Lit(Pixels()), Box(16, 16, 0, 0, -1, -1));
  vgDestroyPath(line);
}

TEST_P(DrawPathRouteTest, SingularFillPaintMatrixSkipsTheFillOnly) {
  SetPaintColor(1, 1, 1, 1);
  VGPath square = Path({M, L, L, L, Z}, {4, 4, 12, 4, 12, 12, 4, 12});
  LoadMatrix(VG_MATRIX_FILL_PAINT_TO_USER, 0, 0);
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  vgDrawPath(square, VG_FILL_PATH | VG_STROKE_PATH);
  const std::vector<bool> ring = Box(16, 16, 3, 3, 13, 13);
  std::vector<bool> want(ring.size());
  const std::vector<bool> inner = Box(16, 16, 5, 5, 11, 11);
  for (size_t i = 0; i < want.size(); ++i)
    want[i] = ring[i] && !inner[i];
  EXPECT_EQ(Lit(Pixels()), want);
  vgDestroyPath(square);
}

TEST_P(DrawPathRouteTest, UserToSurfaceMatrixPlacesThePath) {
  SetPaintColor(1, 1, 1, 1);
  VGPath square = Path({M, L, L, L, Z}, {0, 0, 2, 0, 2, 2, 0, 2});
  LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 3, 2, 4, 6);
  vgDrawPath(square, VG_FILL_PATH);
  EXPECT_EQ(Lit(Pixels()), Box(16, 16, 4, 6, 10, 10));
  vgDestroyPath(square);
}

TEST_P(DrawPathRouteTest, BlendModesThatReadTheTargetDrawTheSameShapes) {
  // LIGHTEN makes the GL route build its geometry in surface coordinates
  // and tessellate the stroke's overlapping pieces as one shape.
  SetPaintColor(1, 1, 1, 1);
  vgSeti(VG_BLEND_MODE, VG_BLEND_LIGHTEN);
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  VGPath square = Path({M, L, L, L, Z}, {4, 4, 12, 4, 12, 12, 4, 12});
  LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 1, 1, 1, 2);
  vgDrawPath(square, VG_STROKE_PATH);
  const std::vector<bool> ring = Box(16, 16, 4, 5, 14, 15);
  const std::vector<bool> inner = Box(16, 16, 6, 7, 12, 13);
  std::vector<bool> want(ring.size());
  for (size_t i = 0; i < want.size(); ++i)
    want[i] = ring[i] && !inner[i];
  EXPECT_EQ(Lit(Pixels()), want);
  vgDrawPath(square, VG_FILL_PATH);
  EXPECT_EQ(Lit(Pixels()), ring);
  if (GetParam()) {
    EXPECT_EQ(PathObject(square)->geometryInSurfaceSpace, 1);
  }
  vgDestroyPath(square);
}

TEST_P(DrawPathRouteTest, OverlappingStrokePiecesBlendOnce) {
  // Half-transparent white over black: every stroked pixel, at the crossing
  // of the two bodies and under the joins too, is blended once.
  SetPaintColor(1, 1, 1, 0.5f);
  vgSetf(VG_STROKE_LINE_WIDTH, 4.0f);
  vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_BEVEL);
  VGPath cross = Path({M, L, L, L}, {2, 8, 14, 8, 8, 14, 8, 2});
  vgDrawPath(cross, VG_STROKE_PATH);
  const std::vector<uint16_t> px = Pixels();
  const uint16_t once = px[8 * 16 + 3];  // on the first body only
  const int red = once >> 11;
  EXPECT_GE(red, 15);
  EXPECT_LE(red, 16);
  {
    EXPECT_EQ(px[8 * 16 + 8], once);   // where the bodies cross
    EXPECT_EQ(px[9 * 16 + 13], once);  // two bodies overlap at the turn
  }
  vgDestroyPath(cross);
}

// Dashes far finer than a pixel: a 3000-unit line with the pattern
// [0.0005, 0.0005] is drawn in one call as it looks, not dash by dash.
TEST_P(DrawPathRouteTest, DashesFinerThanAPixelDrawAsTheyLook) {
  SetPaintColor(1, 1, 1, 1);
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  const VGfloat fine[2] = {0.0005f, 0.0005f};
  vgSetfv(VG_STROKE_DASH_PATTERN, 2, fine);
  VGPath line = Path({M, L}, {-1484.25f, 8, 1515.75f, 8});
  // Round caps of width 2 close every gap: the line is solid, rows 7 and 8.
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_ROUND);
  vgDrawPath(line, VG_STROKE_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(Lit(Pixels()), Box(16, 16, 0, 7, 16, 9));
  // With butt caps it covers half of its line, and is drawn at half the
  // coverage: white over black at coverage 0.5 blends to 0.5 in linear light,
  // 0.7354 in sRGB, 22.8 of 31; nothing beside it. On a GL surface too: such
  // a stroke is drawn in memory.
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_BUTT);
  const VGfloat black[4] = {0, 0, 0, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, black);
  vgClear(0, 0, 16, 16);
  vgDrawPath(line, VG_STROKE_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_FALSE(context->useGL);
  // What was drawn in memory goes back to GL before GL is read.
  ASSERT_TRUE(target->SyncStorage(GetParam() ? LV_IMAGE_IN_GL : LV_IMAGE_IN_MEMORY, false));
  std::vector<uint16_t> px = Pixels();
  const std::vector<bool> rows = Box(16, 16, 0, 7, 16, 9);
  for (int i = 0; i < 16 * 16; ++i) {
    if (!rows[i]) {
      EXPECT_EQ(px[i], 0) << i;
    } else {
      EXPECT_GE(px[i] >> 11, 22) << i;
      EXPECT_LE(px[i] >> 11, 23) << i;
    }
  }
  // Antialiased, every pixel has half of the solid line's coverage: half of
  // its light.
  vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_BETTER);
  vgClear(0, 0, 16, 16);
  vgSetfv(VG_STROKE_DASH_PATTERN, 0, nullptr);
  vgDrawPath(line, VG_STROKE_PATH);
  const std::vector<uint16_t> solid = Pixels();
  vgClear(0, 0, 16, 16);
  vgSetfv(VG_STROKE_DASH_PATTERN, 2, fine);
  vgDrawPath(line, VG_STROKE_PATH);
  ASSERT_TRUE(target->SyncStorage(GetParam() ? LV_IMAGE_IN_GL : LV_IMAGE_IN_MEMORY, false));
  px = Pixels();
  for (int i = 0; i < 16 * 16; ++i) {
    if (!GetParam()) {
      EXPECT_NEAR(LinearRed(px[i]), LinearRed(solid[i]) / 2, 0.04) << i;
    } else if (solid[i] == 0) {
      EXPECT_EQ(px[i], 0) << i;
    }
  }
  vgDestroyPath(line);
}

// A fill or stroke that cannot get its memory says so: failing each
// allocation of the draw in turn, it is drawn whole without an error or with
// VG_OUT_OF_MEMORY_ERROR not at all (a software fill: never beyond its
// shape). The fill crosses itself, so its tessellation has intersections to
// allocate for.
TEST_P(DrawPathRouteTest, DrawsThatCannotGetMemoryDrawNothing) {
  SetPaintColor(1, 1, 1, 1);
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  const VGfloat pattern[2] = {2, 1};
  vgSetfv(VG_STROKE_DASH_PATTERN, 2, pattern);
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_SQUARE);
  const VGfloat black[4] = {0, 0, 0, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, black);
  const VGint scissor[4] = {0, 0, 9, 16};
  const struct {
    const char* name;
    VGbitfield modes;
    bool scissored;
  } kCases[] = {{"fill", VG_FILL_PATH, false},
                {"scissored fill", VG_FILL_PATH, true},
                {"stroke", VG_STROKE_PATH, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    vgSetiv(VG_SCISSOR_RECTS, 4, scissor);
    auto draw = [&](long successes) {
      vgSeti(VG_SCISSORING, VG_FALSE);
      vgClear(0, 0, 16, 16);
      vgSeti(VG_SCISSORING, c.scissored ? VG_TRUE : VG_FALSE);
      // A new path each time: the GL route would reuse the strip it cached.
      VGPath shape = c.modes == VG_FILL_PATH ? Path({M, L, L, L, Z}, {2, 2, 14, 13, 14, 2, 2, 13})
                                             : Path({M, L, L}, {2, 3, 13, 3, 13, 14});
      wcFailAllocationsAfter(successes);
      vgDrawPath(shape, c.modes);
      wcFailAllocationsAfter(-1);
      vgDestroyPath(shape);
      return Pixels();
    };
    // The GL route builds all of its geometry before it draws; the software
    // route sweeps row by row and may have drawn rows when memory runs out.
    const bool strict = GetParam() || c.modes == VG_STROKE_PATH;
    const std::vector<uint16_t> whole = draw(-1);
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
    const std::vector<uint16_t> nothing(16 * 16, 0);
    ASSERT_NE(whole, nothing);
    int failures = 0;
    for (long n = 0; n < 60; ++n) {
      SCOPED_TRACE(n);
      const std::vector<uint16_t> px = draw(n);
      const VGErrorCode error = vgGetError();
      if (error == VG_OUT_OF_MEMORY_ERROR) {
        ++failures;
        if (strict) {
          EXPECT_EQ(px, nothing);
        } else {
          for (size_t i = 0; i < px.size(); ++i)
            EXPECT_TRUE(px[i] == nothing[i] || px[i] == whole[i]) << i;
        }
      } else {
        EXPECT_EQ(error, VG_NO_ERROR);
        EXPECT_EQ(px, whole);
      }
    }
    EXPECT_GT(failures, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, DrawPathRouteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "GL" : "Software");
                         });

// The GL route's render caches, seen through the keys the path keeps.
class DrawPathCacheTest : public DrawPathTest {
 protected:
  void SetUp() override {
    DrawPathTest::SetUp();
    BindGLTarget(16, 16);
    SetPaintColor(1, 1, 1, 1);
    path = Path({M, L, L, Z}, {1, 1, 6, 1, 6, 6});
    vgSetf(VG_STROKE_LINE_WIDTH, 1.0f);
  }
  void TearDown() override {
    vgDestroyPath(path);
    DrawPathTest::TearDown();
  }
  // Draws under a path matrix of determinant `key`.
  void DrawAt(double key, VGbitfield modes = VG_FILL_PATH) {
    LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, static_cast<float>(key), 1.0f);
    vgDrawPath(path, modes);
  }
  lvPath* P() { return PathObject(path); }
  VGPath path = VG_INVALID_HANDLE;
};

TEST_F(DrawPathCacheTest, FillStripIsReusedBelowEightTimesItsScale) {
  DrawAt(1.0);
  ASSERT_TRUE(P()->fillCacheValid);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::One);
  DrawAt(7.9);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::One);
  DrawAt(8.0);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::Eight);
  DrawAt(0.01);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::Eight);
  // A mirrored matrix has the same area scale.
  DrawAt(-9.0);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::Eight);
}

// The ratio of the keys is compared without wrapping: a strip built at key
// 0.1 is not reused at key 25 (250 times larger), nor one built under a
// singular matrix (key 0) at any key, nor one built at a key too large for
// the number range.
TEST_F(DrawPathCacheTest, LargeRatiosAndZeroKeysRebuildTheStrip) {
  DrawAt(0.1, VG_FILL_PATH | VG_STROKE_PATH);
  DrawAt(25.0, VG_FILL_PATH | VG_STROKE_PATH);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::FromInt(25));
  EXPECT_EQ(P()->strokeCacheScale, lvNumber::FromInt(25));
  // An edit drops the strips; the first draw after it is singular.
  const VGubyte seg = VG_LINE_TO_ABS;
  const VGfloat more[2] = {2, 6};
  vgAppendPathData(path, 1, &seg, more);
  DrawAt(0.0);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::Zero);
  DrawAt(0.5);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::Half);
  // Keys past the number range saturate, and a saturated key never matches.
  LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 200.0f, 200.0f);
  vgDrawPath(path, VG_FILL_PATH);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::Max);
  int32_t* before = nullptr;
  int count = 0;
  P()->GetFillCache(&before, &count);
  vgDrawPath(path, VG_FILL_PATH);
  int32_t* after = nullptr;
  P()->GetFillCache(&after, &count);
  EXPECT_NE(before, after);
}

// A stroke strip's round pieces are built fine enough for every scale whose
// areas stay below 8 times its own: drawn again at 2.8 (areas 7.84 times),
// it is reused. A matrix stretching one axis 7.9 times grows areas less than
// 8 times but lengths more than the pieces were built for: the strip is
// built again, finer, and that one also serves the first scale.
TEST_F(DrawPathCacheTest, StrokeStripIsRebuiltWhereItsRoundPiecesWouldBeTooCoarse) {
  vgSetf(VG_STROKE_LINE_WIDTH, 6.0f);
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_ROUND);
  vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_ROUND);
  auto strip = [this]() {
    int32_t* data = nullptr;
    int count = 0;
    P()->GetStrokeCache(&data, &count);
    return data;
  };
  LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 1.0f, 1.0f);
  vgDrawPath(path, VG_STROKE_PATH);
  ASSERT_TRUE(P()->strokeCacheValid);
  const int32_t* first = strip();
  const lvNumber firstStep = P()->strokeCacheRoundStep;
  LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 2.8f, 2.8f);
  vgDrawPath(path, VG_STROKE_PATH);
  EXPECT_EQ(strip(), first);
  LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 7.9f, 1.0f);
  vgDrawPath(path, VG_STROKE_PATH);
  EXPECT_NE(strip(), first);
  EXPECT_LT(P()->strokeCacheRoundStep, firstStep);
  const int32_t* finer = strip();
  LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 1.0f, 1.0f);
  vgDrawPath(path, VG_STROKE_PATH);
  EXPECT_EQ(strip(), finer);
}

TEST_F(DrawPathCacheTest, FillRuleAndStrokeSettingsKeyTheirOwnStrips) {
  DrawAt(1.0, VG_FILL_PATH | VG_STROKE_PATH);
  ASSERT_TRUE(P()->fillCacheValid);
  ASSERT_TRUE(P()->strokeCacheValid);
  EXPECT_EQ(P()->fillCacheFillRule, VG_EVEN_ODD);
  vgSeti(VG_FILL_RULE, VG_NON_ZERO);
  DrawAt(1.0, VG_FILL_PATH);
  EXPECT_EQ(P()->fillCacheFillRule, VG_NON_ZERO);

  // Only the dash phase changes: the stroke strip is rebuilt, the fill kept.
  const VGfloat dash[2] = {2, 1};
  vgSetfv(VG_STROKE_DASH_PATTERN, 2, dash);
  DrawAt(1.0, VG_STROKE_PATH);
  EXPECT_EQ(P()->strokeCacheDashPattern.Size(), 2);
  int32_t* fillStrip = nullptr;
  int fillCount = 0;
  P()->GetFillCache(&fillStrip, &fillCount);
  std::vector<int32_t> fillBefore(fillStrip, fillStrip + 2 * fillCount);
  vgSetf(VG_STROKE_DASH_PHASE, 1.0f);
  DrawAt(1.0, VG_FILL_PATH | VG_STROKE_PATH);
  EXPECT_EQ(P()->strokeCacheDashPhase, lvNumber::One);
  EXPECT_TRUE(P()->fillCacheValid);
  P()->GetFillCache(&fillStrip, &fillCount);
  EXPECT_EQ(std::vector<int32_t>(fillStrip, fillStrip + 2 * fillCount), fillBefore);

  // A miter limit below 1 strokes, and keys the strip, as 1.
  vgSetf(VG_STROKE_MITER_LIMIT, 0.5f);
  DrawAt(1.0, VG_STROKE_PATH);
  EXPECT_EQ(P()->strokeCacheMiterLimit, lvNumber::One);
}

TEST_F(DrawPathCacheTest, ReadBackBlendingLeavesTheUserSpaceStripsAlone) {
  DrawAt(1.0, VG_FILL_PATH | VG_STROKE_PATH);
  ASSERT_TRUE(P()->fillCacheValid);
  vgSeti(VG_BLEND_MODE, VG_BLEND_DARKEN);
  DrawAt(4.0, VG_FILL_PATH | VG_STROKE_PATH);
  EXPECT_EQ(P()->geometryInSurfaceSpace, 1);
  EXPECT_TRUE(P()->fillCacheValid);
  EXPECT_TRUE(P()->strokeCacheValid);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::One);
  vgSeti(VG_BLEND_MODE, VG_BLEND_SRC_OVER);
  DrawAt(4.0, VG_FILL_PATH);
  EXPECT_EQ(P()->fillCacheScale, lvNumber::One);  // still the strip cached before
}

TEST_F(DrawPathCacheTest, EditingThePathDropsItsStrips) {
  DrawAt(1.0, VG_FILL_PATH | VG_STROKE_PATH);
  const unsigned char seg = VG_LINE_TO_ABS;
  const VGfloat more[2] = {3, 9};
  vgAppendPathData(path, 1, &seg, more);
  EXPECT_FALSE(P()->fillCacheValid);
  EXPECT_FALSE(P()->strokeCacheValid);
}

// A draw that cached its strips keeps no flattening. Queries afterwards
// answer as they would have with the flattening kept: a fill's identity
// flattening is made again on the GL route it was made on, whatever route the
// context took since; after a stroke's (which has a width) they flatten on
// the context's route as always.
TEST_F(DrawPathCacheTest, CachedDrawsGiveTheirFlatteningBack) {
  const unsigned char C = VG_CUBIC_TO_ABS;
  const std::initializer_list<float> curve = {1, 1, 14, 1, 1, 14, 14, 14, 1, 8};
  struct Case {
    VGbitfield modes;
    bool queriesOnGLRoute;
  };
  const Case cases[] = {
      {VG_FILL_PATH, true}, {VG_STROKE_PATH, false}, {VG_FILL_PATH | VG_STROKE_PATH, false}};
  for (const Case& c : cases) {
    VGPath drawn = Path({M, C, L, Z}, curve);
    VGPath kept = Path({M, C, L, Z}, curve);
    LoadMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, 1.0f, 1.0f);
    vgDrawPath(drawn, c.modes);
    EXPECT_EQ(PathObject(drawn)->vertices.Capacity(), 0) << c.modes;
    EXPECT_EQ(PathObject(drawn)->spans.Capacity(), 0) << c.modes;
    // The twin holds the flattening the queries are to see.
    VGContext* ctx = lvGetCurrentContext();
    ctx->useGL = c.queriesOnGLRoute;
    PathObject(kept)->Flatten(lvMatrix3(), lvNumber::Zero);
    ctx->useGL = false;  // as after an operation on a memory target
    EXPECT_EQ(vgPathLength(drawn, 0, 4), vgPathLength(kept, 0, 4)) << c.modes;
    VGfloat a[8], b[8];
    vgPathBounds(drawn, &a[0], &a[1], &a[2], &a[3]);
    vgPathBounds(kept, &b[0], &b[1], &b[2], &b[3]);
    vgPointAlongPath(drawn, 0, 4, 17.0f, &a[4], &a[5], &a[6], &a[7]);
    vgPointAlongPath(kept, 0, 4, 17.0f, &b[4], &b[5], &b[6], &b[7]);
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(a[k], b[k]) << c.modes << " " << k;
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    vgDestroyPath(drawn);
    vgDestroyPath(kept);
  }
}

// The GL route against the software route on the same scenes (shapes whose
// edges stay off pixel centres; butt and square caps, miter and bevel joins,
// which both routes build alike).
class DrawPathRoutesAgreeTest : public DrawPathTest {
 public:
  std::vector<uint16_t> Draw(bool gl, void (*scene)(DrawPathTest*)) {
    if (gl)
      BindGLTarget(24, 24);
    else
      BindMemoryTarget(24, 24);
    scene(this);
    return Pixels();
  }
};

// Both images as text, top row first: '#' both lit, 's' software only, 'g'
// GL only.
std::string Picture(const std::vector<uint16_t>& soft, const std::vector<uint16_t>& gl) {
  std::string text = "\n";
  for (int y = 23; y >= 0; --y) {
    for (int x = 0; x < 24; ++x) {
      const bool s = soft[y * 24 + x] != 0, g = gl[y * 24 + x] != 0;
      text += s && g ? '#' : s ? 's' : g ? 'g' : '.';
    }
    text += '\n';
  }
  return text;
}

void StrokedStar(DrawPathTest* t) {
  t->SetPaintColor(1, 1, 1, 1);
  vgSetf(VG_STROKE_LINE_WIDTH, 3.0f);
  vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_MITER);
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_SQUARE);
  VGPath p =
      t->Path({M, L, L, L, L}, {3.2f, 3.1f, 20.3f, 12.2f, 4.1f, 20.2f, 12.1f, 2.3f, 19.2f, 19.1f});
  vgDrawPath(p, VG_STROKE_PATH);
  vgDestroyPath(p);
}

void FilledAndDashed(DrawPathTest* t) {
  t->SetPaintColor(1, 1, 1, 1);
  VGPath p = t->Path({M, L, L, L, Z}, {3.3f, 3.2f, 20.1f, 5.3f, 17.2f, 19.1f, 5.2f, 16.3f});
  vgSeti(VG_FILL_RULE, VG_NON_ZERO);
  vgDrawPath(p, VG_FILL_PATH);
  const VGfloat dash[2] = {5, 3};
  vgSetfv(VG_STROKE_DASH_PATTERN, 2, dash);
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_BEVEL);
  VGPath q = t->Path({M, L, L}, {1.1f, 22.2f, 22.3f, 21.1f, 22.2f, 1.3f});
  vgDrawPath(q, VG_STROKE_PATH);
  vgDestroyPath(p);
  vgDestroyPath(q);
}

TEST_F(DrawPathRoutesAgreeTest, SameScenesSamePixels) {
  for (auto scene : {StrokedStar, FilledAndDashed}) {
    const std::vector<uint16_t> soft = Draw(false, scene);
    const std::vector<uint16_t> gl = Draw(true, scene);
    int differing = 0;
    for (size_t i = 0; i < soft.size(); ++i)
      differing += soft[i] != gl[i];
    // The edges stay off pixel centres by more than either route's rounding.
    EXPECT_EQ(differing, 0) << Picture(soft, gl);
    EXPECT_GT(std::count(soft.begin(), soft.end(), kWhite), 40);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace drawtest
