// Fonts and glyphs seen from the API: errors, glyph bookkeeping, the glyph
// origin, and the pixels that glyph drawing leaves in a memory drawable.
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <wincore/testhooks.h>

#include <vector>

#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvfont.h"
#include "lvimage.h"
#include "lvobjectset.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"

namespace {

const int kWidth = 32;
const int kHeight = 24;
const VGfloat kZero[2] = {0.0f, 0.0f};

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = VGContext::Create(nullptr);
    ASSERT_NE(ctx, nullptr);
    lvMakeContextCurrent(ctx);
    vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED);
    vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_NONANTIALIASED);
    lvDrawable* drawable =
        lvDrawable::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), kWidth, kHeight, 1, 8);
    ASSERT_NE(drawable, nullptr);
    ctx->SetDrawDrawable(drawable);
    target = drawable->GetColorBuffer()->GetImage();
    ASSERT_TRUE(target->SetStorageState(LV_IMAGE_IN_MEMORY));
    font = vgCreateFont(0);
    ASSERT_NE(font, VG_INVALID_HANDLE);
  }
  void TearDown() override {
    lvMakeContextCurrent(nullptr);
    delete ctx;
  }

  // An opaque image of one colour, of the lowest quality so that sampling
  // copies texels exactly.
  VGImage SolidImage(int w, int h, VGfloat r, VGfloat g, VGfloat b) {
    VGImage image = vgCreateImage(VG_sRGBA_8888, w, h, VG_IMAGE_QUALITY_NONANTIALIASED);
    const VGfloat color[4] = {r, g, b, 1.0f};
    vgSetfv(VG_CLEAR_COLOR, 4, color);
    vgClearImage(image, 0, 0, w, h);
    return image;
  }

  // A closed square path with its lower left corner at (0, 0).
  VGPath SquarePath(VGfloat size) {
    VGPath path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0, 0,
                               VG_PATH_CAPABILITY_ALL);
    const VGubyte segments[] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS,
                                VG_CLOSE_PATH};
    const VGfloat coords[] = {0, 0, size, 0, size, size, 0, size};
    vgAppendPathData(path, 5, segments, coords);
    return path;
  }

  void UseFillColor(VGfloat r, VGfloat g, VGfloat b) {
    VGPaint paint = vgCreatePaint();
    const VGfloat color[4] = {r, g, b, 1.0f};
    vgSetParameterfv(paint, VG_PAINT_COLOR, 4, color);
    vgSetPaint(paint, VG_FILL_PATH);
  }

  void SetOrigin(VGfloat x, VGfloat y) {
    const VGfloat o[2] = {x, y};
    vgSetfv(VG_GLYPH_ORIGIN, 2, o);
  }
  void ExpectOrigin(VGfloat x, VGfloat y) {
    VGfloat o[2] = {-1, -1};
    vgGetfv(VG_GLYPH_ORIGIN, 2, o);
    EXPECT_FLOAT_EQ(o[0], x);
    EXPECT_FLOAT_EQ(o[1], y);
  }

  // Red, green, blue and alpha of a target pixel in 0..255.
  void Pixel(int x, int y, int out[4]) const {
    lvColor c;
    target->ReadPixel(x, y, c);
    const lvNumber ch[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i)
      out[i] = static_cast<int>(ch[i].ToFloat() * 255.0f + 0.5f);
  }
  bool IsColor(int x, int y, int r, int g, int b) const {
    int p[4];
    Pixel(x, y, p);
    return p[0] == r && p[1] == g && p[2] == b && p[3] == 255;
  }
  bool IsEmpty(int x, int y) const {
    int p[4];
    Pixel(x, y, p);
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
  }
  // An opaque rectangle [x0, x1) x [y0, y1) of one colour (channels 0..255).
  struct Rect {
    int x0, y0, x1, y1;
    int r, g, b;
  };
  // Pixels of each rectangle in its colour (a later one over an earlier one),
  // all others untouched.
  void ExpectOnlyRects(const std::vector<Rect>& rects) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rect* top = nullptr;
        for (const Rect& rect : rects) {
          if (x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1)
            top = &rect;
        }
        if (top)
          EXPECT_TRUE(IsColor(x, y, top->r, top->g, top->b)) << "(" << x << ", " << y << ")";
        else
          EXPECT_TRUE(IsEmpty(x, y)) << "(" << x << ", " << y << ") drawn";
      }
    }
  }
  void ExpectOnlyRect(int x0, int y0, int x1, int y1, int r, int g, int b) {
    ExpectOnlyRects({{x0, y0, x1, y1, r, g, b}});
  }
  void ClearTarget() {
    const VGfloat none[4] = {0, 0, 0, 0};
    vgSetfv(VG_CLEAR_COLOR, 4, none);
    vgClear(0, 0, kWidth, kHeight);
  }

  lvFont* FontObject() const { return reinterpret_cast<lvFont*>(font); }

  VGContext* ctx = nullptr;
  lvImage* target = nullptr;
  VGFont font = VG_INVALID_HANDLE;
};

TEST_F(FontTest, CreateAndDestroyCheckTheirArguments) {
  EXPECT_EQ(vgCreateFont(-1), VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);

  VGFont other = vgCreateFont(3);
  ASSERT_NE(other, VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetParameteri(other, VG_FONT_NUM_GLYPHS), 0);
  vgDestroyFont(other);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyFont(other);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgDestroyFont(vgCreatePaint());
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
}

// Every allocation that creating a font makes may fail: the call then records
// VG_OUT_OF_MEMORY_ERROR, returns no handle and lists nothing.
TEST_F(FontTest, CreateFontReportsMemoryFailure) {
  const int fonts = ctx->fontSet->Size();
  for (long successes = 0;; ++successes) {
    SCOPED_TRACE(successes);
    wcFailAllocationsAfter(successes);
    VGFont made = vgCreateFont(8);
    wcFailAllocationsAfter(-1);
    if (made != VG_INVALID_HANDLE) {
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
      EXPECT_EQ(ctx->fontSet->Size(), fonts + 1);
      vgDestroyFont(made);
      break;
    }
    EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(ctx->fontSet->Size(), fonts);
    ASSERT_LT(successes, 20);
  }
}

// The capacity hint is only a hint: the largest one makes a working font
// without reserving hint x the record size.
TEST_F(FontTest, CapacityHintReservesBoundedStorage) {
  VGFont big = vgCreateFont(0x7FFFFFFF);
  ASSERT_NE(big, VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  const lvFont* object = reinterpret_cast<const lvFont*>(big);
  EXPECT_LE(object->Glyphs().Capacity(), static_cast<int>(LV_FONT_MAX_RESERVED_GLYPHS));
  for (VGuint i = 0; i < 3; ++i)
    vgSetGlyphToPath(big, i, VG_INVALID_HANDLE, VG_FALSE, kZero, kZero);
  EXPECT_EQ(vgGetParameteri(big, VG_FONT_NUM_GLYPHS), 3);
  // A hint within the bound keeps its records reserved as glyphs are defined.
  VGFont hinted = vgCreateFont(100);
  const lvFont* hintedObject = reinterpret_cast<const lvFont*>(hinted);
  vgSetGlyphToPath(hinted, 0, VG_INVALID_HANDLE, VG_FALSE, kZero, kZero);
  EXPECT_GE(hintedObject->Glyphs().Capacity(), 100);
  vgDestroyFont(big);
  vgDestroyFont(hinted);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(FontTest, GlyphDefinitionsRefuseBadHandlesAndArrays) {
  VGPath path = SquarePath(2);
  VGImage image = SolidImage(2, 2, 1, 0, 0);
  VGfloat storage[3] = {0, 0, 0};
  const VGfloat* misaligned =
      reinterpret_cast<const VGfloat*>(reinterpret_cast<const char*>(storage) + 2);
  VGPaint paint = vgCreatePaint();
  struct Case {
    VGHandle font;
    VGHandle object;
    const VGfloat* origin;
    const VGfloat* escapement;
    VGErrorCode error;
  } cases[] = {
      {paint, VG_INVALID_HANDLE, kZero, kZero, VG_BAD_HANDLE_ERROR},
      {font, paint, kZero, kZero, VG_BAD_HANDLE_ERROR},
      {font, VG_INVALID_HANDLE, nullptr, kZero, VG_ILLEGAL_ARGUMENT_ERROR},
      {font, VG_INVALID_HANDLE, kZero, misaligned, VG_ILLEGAL_ARGUMENT_ERROR},
      // A bad handle is reported before a bad array.
      {font, paint, nullptr, nullptr, VG_BAD_HANDLE_ERROR},
  };
  for (const Case& c : cases) {
    vgSetGlyphToPath(c.font, 1, c.object, VG_FALSE, c.origin, c.escapement);
    EXPECT_EQ(vgGetError(), c.error);
    vgSetGlyphToImage(c.font, 1, c.object, c.origin, c.escapement);
    EXPECT_EQ(vgGetError(), c.error);
  }
  // An image glyph's handle must be an image, a path glyph's a path.
  vgSetGlyphToPath(font, 1, image, VG_FALSE, kZero, kZero);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgSetGlyphToImage(font, 1, path, kZero, kZero);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  EXPECT_EQ(vgGetParameteri(font, VG_FONT_NUM_GLYPHS), 0);
}

TEST_F(FontTest, GlyphCountAndRecordReuse) {
  VGPath path = SquarePath(2);
  VGImage image = SolidImage(2, 2, 1, 0, 0);
  vgSetGlyphToPath(font, 7, path, VG_TRUE, kZero, kZero);
  vgSetGlyphToImage(font, 8, image, kZero, kZero);
  vgSetGlyphToPath(font, 3, VG_INVALID_HANDLE, VG_FALSE, kZero, kZero);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetParameteri(font, VG_FONT_NUM_GLYPHS), 3);

  // Redefining keeps the count and the record; the parameter is read-only.
  vgSetGlyphToImage(font, 7, image, kZero, kZero);
  vgSetParameteri(font, VG_FONT_NUM_GLYPHS, 9);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetParameteri(font, VG_FONT_NUM_GLYPHS), 3);
  EXPECT_EQ(vgGetParameterVectorSize(font, VG_FONT_NUM_GLYPHS), 1);
  vgSetParameteri(font, VG_PATH_FORMAT, 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);

  vgClearGlyph(font, 7);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgClearGlyph(font, 7);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgClearGlyph(path, 8);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  EXPECT_EQ(vgGetParameteri(font, VG_FONT_NUM_GLYPHS), 2);

  // Index 9 takes the record that index 7 freed (the first one).
  vgSetGlyphToPath(font, 9, path, VG_FALSE, kZero, kZero);
  const lvArray2<lvGlyph>& records = FontObject()->Glyphs();
  ASSERT_EQ(records.Size(), 3);
  EXPECT_EQ(records[0].index, 9u);
  EXPECT_EQ(records[0].kind, LV_GLYPH_PATH);
  EXPECT_EQ(vgGetParameteri(font, VG_FONT_NUM_GLYPHS), 3);
}

TEST_F(FontTest, DrawGlyphPlacesTheGlyphOriginOnTheContextOrigin) {
  UseFillColor(0, 0, 1);
  const VGfloat imageOrigin[2] = {1, 0};
  const VGfloat imageAdvance[2] = {3, 0.5f};
  vgSetGlyphToImage(font, 1, SolidImage(2, 3, 1, 0, 0), imageOrigin, imageAdvance);
  const VGfloat pathOrigin[2] = {0, -2};
  const VGfloat pathAdvance[2] = {4, 0};
  vgSetGlyphToPath(font, 2, SquarePath(2), VG_FALSE, pathOrigin, pathAdvance);

  SetOrigin(5, 4);
  vgDrawGlyph(font, 1, VG_FILL_PATH, VG_FALSE);
  ExpectOnlyRect(4, 4, 6, 7, 255, 0, 0);
  ExpectOrigin(8, 4.5f);

  const VGfloat none[4] = {0, 0, 0, 0};
  vgSetfv(VG_CLEAR_COLOR, 4, none);
  vgClear(0, 0, kWidth, kHeight);
  SetOrigin(5, 4);
  vgDrawGlyph(font, 2, VG_FILL_PATH, VG_TRUE);
  ExpectOnlyRect(5, 6, 7, 8, 0, 0, 255);
  ExpectOrigin(9, 4);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(FontTest, DrawGlyphErrorsAndAdvanceOnly) {
  const VGfloat advance[2] = {2, 1};
  vgSetGlyphToImage(font, 4, SolidImage(2, 2, 1, 0, 0), kZero, advance);
  SetOrigin(1, 1);
  vgDrawGlyph(font, 4, 4, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgDrawGlyph(font, 5, VG_FILL_PATH, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgDrawGlyph(vgCreatePaint(), 4, VG_FILL_PATH, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  ExpectOrigin(1, 1);

  vgDrawGlyph(font, 4, 0, VG_FALSE);
  ExpectOrigin(3, 2);
  ExpectOnlyRect(0, 0, 0, 0, 0, 0, 0);

  // Without a target nothing is drawn and the origin stays, with no error.
  ctx->SetDrawDrawable(nullptr);
  vgDrawGlyph(font, 4, VG_FILL_PATH, VG_FALSE);
  ExpectOrigin(3, 2);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(FontTest, GlyphsKeepTheirImagesAndPathsAlive) {
  VGImage image = SolidImage(2, 2, 0, 1, 0);
  VGPath path = SquarePath(1);
  vgSetGlyphToImage(font, 1, image, kZero, kZero);
  vgSetGlyphToPath(font, 2, path, VG_FALSE, kZero, kZero);
  vgDestroyImage(image);
  vgDestroyPath(path);
  UseFillColor(0, 0, 1);
  SetOrigin(3, 3);
  vgDrawGlyph(font, 1, VG_FILL_PATH, VG_FALSE);
  SetOrigin(10, 10);
  vgDrawGlyph(font, 2, VG_FILL_PATH, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_TRUE(IsColor(3, 3, 0, 255, 0));
  EXPECT_TRUE(IsColor(4, 4, 0, 255, 0));
  EXPECT_TRUE(IsColor(10, 10, 0, 0, 255));
  // Clearing and destroying give the last references back (leaks show under
  // the sanitizer build).
  vgClearGlyph(font, 1);
  vgDestroyFont(font);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(FontTest, DrawGlyphsChecksEveryIndexBeforeDrawing) {
  const VGfloat advance[2] = {3, 0};
  vgSetGlyphToImage(font, 1, SolidImage(2, 2, 1, 0, 0), kZero, advance);
  const VGuint indices[3] = {1, 2, 1};
  SetOrigin(2, 2);
  struct Case {
    VGint count;
    const VGuint* indices;
    VGbitfield modes;
  } cases[] = {
      {3, indices, VG_FILL_PATH},  // index 2 undefined
      {0, indices, VG_FILL_PATH},
      {1, nullptr, VG_FILL_PATH},
      {1, reinterpret_cast<const VGuint*>(reinterpret_cast<const char*>(indices) + 1),
       VG_FILL_PATH},
      {1, indices, 8},
  };
  for (const Case& c : cases) {
    vgDrawGlyphs(font, c.count, c.indices, nullptr, nullptr, c.modes, VG_FALSE);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  }
  VGfloat adjust[3] = {0, 0, 0};
  vgDrawGlyphs(font, 1, indices,
               reinterpret_cast<const VGfloat*>(reinterpret_cast<const char*>(adjust) + 2), nullptr,
               VG_FILL_PATH, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgDrawGlyphs(vgCreatePaint(), 1, indices, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  ExpectOrigin(2, 2);
  ExpectOnlyRect(0, 0, 0, 0, 0, 0, 0);

  // Advance only: escapements plus the adjustments.
  const VGuint two[2] = {1, 1};
  const VGfloat dx[2] = {0.5f, 1};
  const VGfloat dy[2] = {-1, 2};
  vgDrawGlyphs(font, 2, two, dx, dy, 0, VG_FALSE);
  ExpectOrigin(2 + 3 + 0.5f + 3 + 1, 2 - 1 + 2);
  ExpectOnlyRect(0, 0, 0, 0, 0, 0, 0);
}

// One image glyph of a run: a solid image, its origin and escapement.
struct RunGlyph {
  int w, h;
  int r, g, b;  // 0 or 1
  VGfloat origin[2];
  VGfloat escapement[2];
};

struct RunCase {
  const char* name;
  VGfloat start[2];
  std::vector<RunGlyph> glyphs;
};

// Both routes of vgDrawGlyphs (one cached image without adjustments, glyph by
// glyph with zero adjustments) put every glyph image at the glyph origin plus
// the escapements before it, less its own origin.
TEST_F(FontTest, ImageRunsLandWhereTheirGlyphsDo) {
  const RunCase cases[] = {
      {"one raised", {4, 5}, {{2, 2, 1, 0, 0, {0, 0}, {3, 0}}, {1, 3, 0, 1, 0, {0, 1}, {3, 0}}}},
      {"one glyph at (10, 10)", {10, 10}, {{4, 4, 1, 1, 1, {0, 0}, {5, 0}}}},
      {"falling",
       {2, 14},
       {{3, 3, 1, 0, 0, {0, 0}, {10, -3}},
        {3, 3, 0, 1, 0, {0, 0}, {10, -3}},
        {3, 3, 0, 0, 1, {0, 0}, {10, -3}}}},
      {"right to left",
       {25, 5},
       {{3, 3, 1, 0, 0, {0, 0}, {-10, 0}},
        {3, 3, 0, 1, 0, {0, 0}, {-10, 0}},
        {3, 3, 0, 0, 1, {0, 0}, {-10, 0}}}},
      {"wider than its advance, overlapped",
       {3, 3},
       {{12, 2, 1, 0, 0, {0, 0}, {1, 0}}, {2, 4, 0, 1, 0, {-2, 1}, {1, 0}}}},
      {"origins on both sides",
       {8, 8},
       {{3, 2, 1, 0, 1, {2, -3}, {4, 1}}, {2, 2, 0, 1, 1, {-1, 2}, {0, 0}}}},
      // Too wide for one run image: drawn glyph by glyph.
      {"wider than an image",
       {4, 4},
       {{2, 2, 1, 0, 0, {0, 0}, {20000, 0}}, {2, 2, 0, 1, 0, {0, 0}, {1, 0}}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    VGFont runFont = vgCreateFont(0);
    std::vector<VGuint> indices;
    std::vector<Rect> expected;
    VGfloat pen[2] = {c.start[0], c.start[1]};
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      const RunGlyph& g = c.glyphs[i];
      const VGuint index = static_cast<VGuint>(i + 1);
      vgSetGlyphToImage(runFont, index,
                        SolidImage(g.w, g.h, static_cast<VGfloat>(g.r), static_cast<VGfloat>(g.g),
                                   static_cast<VGfloat>(g.b)),
                        g.origin, g.escapement);
      indices.push_back(index);
      const int x = static_cast<int>(pen[0] - g.origin[0]);
      const int y = static_cast<int>(pen[1] - g.origin[1]);
      expected.push_back({x, y, x + g.w, y + g.h, 255 * g.r, 255 * g.g, 255 * g.b});
      pen[0] += g.escapement[0];
      pen[1] += g.escapement[1];
    }
    const std::vector<VGfloat> zeros(indices.size(), 0.0f);
    const VGint count = static_cast<VGint>(indices.size());
    struct Route {
      const char* name;
      const VGfloat* adjust;
    } routes[] = {{"glyph by glyph", zeros.data()}, {"run", nullptr}, {"cached run", nullptr}};
    for (const Route& route : routes) {
      SCOPED_TRACE(route.name);
      ClearTarget();
      SetOrigin(c.start[0], c.start[1]);
      vgDrawGlyphs(runFont, count, indices.data(), route.adjust, route.adjust, VG_FILL_PATH,
                   VG_FALSE);
      ExpectOnlyRects(expected);
      ExpectOrigin(pen[0], pen[1]);
    }
    vgDestroyFont(runFont);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
}

// A cached run shows its glyphs as they are now: after a glyph is redefined,
// or its image's pixels (or those of the image it is a child of) are written.
TEST_F(FontTest, CachedRunsFollowGlyphAndPixelChanges) {
  const VGfloat advance[2] = {3, 0};
  const VGuint run[2] = {1, 2};
  const VGfloat blue[4] = {0, 0, 1, 1};
  struct Case {
    const char* name;
    void (*change)(VGFont font, VGImage parent, VGImage own, VGImage blueImage);
    bool firstBlue, secondBlue;
  } cases[] = {
      {"glyph redefined",
       [](VGFont f, VGImage, VGImage, VGImage b) {
         const VGfloat a[2] = {3, 0};
         vgSetGlyphToImage(f, 2, b, kZero, a);
       },
       false, true},
      {"glyph cleared and defined again",
       [](VGFont f, VGImage, VGImage, VGImage b) {
         const VGfloat a[2] = {3, 0};
         vgClearGlyph(f, 2);
         vgSetGlyphToImage(f, 2, b, kZero, a);
       },
       false, true},
      {"glyph image cleared",
       [](VGFont, VGImage, VGImage own, VGImage) { vgClearImage(own, 0, 0, 2, 2); }, false, true},
      {"glyph image written",
       [](VGFont, VGImage, VGImage own, VGImage) {
         const VGuint pixels[4] = {0x0000FFFFu, 0x0000FFFFu, 0x0000FFFFu, 0x0000FFFFu};
         vgImageSubData(own, pixels, 8, VG_sRGBA_8888, 0, 0, 2, 2);
       },
       false, true},
      {"glyph image copied into",
       [](VGFont, VGImage, VGImage own, VGImage b) {
         vgCopyImage(own, 0, 0, b, 0, 0, 2, 2, VG_FALSE);
       },
       false, true},
      {"parent of a glyph image cleared",
       [](VGFont, VGImage parent, VGImage, VGImage) { vgClearImage(parent, 0, 0, 4, 2); }, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VGFont runFont = vgCreateFont(2);
    VGImage parent = SolidImage(4, 2, 1, 0, 0);
    VGImage child = vgChildImage(parent, 0, 0, 2, 2);
    VGImage own = SolidImage(2, 2, 1, 0, 0);
    VGImage blueImage = SolidImage(2, 2, 0, 0, 1);
    vgSetGlyphToImage(runFont, 1, child, kZero, advance);
    vgSetGlyphToImage(runFont, 2, own, kZero, advance);
    const int imagesBefore = ctx->imageSet->Size();
    ClearTarget();
    SetOrigin(4, 5);
    vgDrawGlyphs(runFont, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
    ExpectOnlyRects({{4, 5, 6, 7, 255, 0, 0}, {7, 5, 9, 7, 255, 0, 0}});

    vgSetfv(VG_CLEAR_COLOR, 4, blue);
    c.change(runFont, parent, own, blueImage);
    ClearTarget();
    SetOrigin(4, 5);
    vgDrawGlyphs(runFont, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
    ExpectOnlyRects({{4, 5, 6, 7, c.firstBlue ? 0 : 255, 0, c.firstBlue ? 255 : 0},
                     {7, 5, 9, 7, c.secondBlue ? 0 : 255, 0, c.secondBlue ? 255 : 0}});
    // The stale run image went; only the new one is held.
    EXPECT_EQ(ctx->imageSet->Size(), imagesBefore + 1);
    vgDestroyFont(runFont);
    EXPECT_EQ(ctx->imageSet->Size(), imagesBefore);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
}

// Defining or clearing any glyph gives every cached run image back.
TEST_F(FontTest, GlyphEditsReleaseCachedRuns) {
  const VGfloat advance[2] = {3, 0};
  vgSetGlyphToImage(font, 1, SolidImage(2, 2, 1, 0, 0), kZero, advance);
  vgSetGlyphToImage(font, 5, SolidImage(2, 2, 0, 1, 0), kZero, advance);
  VGPath path = SquarePath(1);
  VGImage image = SolidImage(1, 1, 0, 0, 1);
  struct Edit {
    const char* name;
    void (*edit)(VGFont font, VGPath path, VGImage image);
  } edits[] = {
      {"vgSetGlyphToPath",
       [](VGFont f, VGPath p, VGImage) { vgSetGlyphToPath(f, 9, p, VG_FALSE, kZero, kZero); }},
      {"vgSetGlyphToImage",
       [](VGFont f, VGPath, VGImage i) { vgSetGlyphToImage(f, 8, i, kZero, kZero); }},
      {"vgClearGlyph", [](VGFont f, VGPath, VGImage) { vgClearGlyph(f, 5); }},
  };
  const int imagesBefore = ctx->imageSet->Size();
  const VGuint run[2] = {1, 1};
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // Three keys: the hinting flag is part of a run's key.
    vgDrawGlyphs(font, 1, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
    vgDrawGlyphs(font, 1, run, nullptr, nullptr, VG_FILL_PATH, VG_TRUE);
    vgDrawGlyphs(font, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
    EXPECT_EQ(ctx->imageSet->Size(), imagesBefore + 3);
    e.edit(font, path, image);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(ctx->imageSet->Size(), imagesBefore);
    for (int i = 0; i < LV_GLYPH_RUN_CACHE_SIZE; ++i)
      EXPECT_FALSE(FontObject()->CacheEntry(i).valid) << "entry " << i;
  }
}

// Whichever allocation of a run's composition fails, the run route lists at most
// its one run image and leaks nothing; once memory is back the run draws right.
TEST_F(FontTest, RunRouteSurvivesMemoryFailures) {
  const VGfloat advance[2] = {3, 0};
  vgSetGlyphToImage(font, 1, SolidImage(2, 2, 1, 0, 0), kZero, advance);
  const VGuint run[2] = {1, 1};
  const int images = ctx->imageSet->Size();
  for (long successes = 0; successes < 30; ++successes) {
    SCOPED_TRACE(successes);
    ClearTarget();
    SetOrigin(4, 5);
    wcFailAllocationsAfter(successes);
    vgDrawGlyphs(font, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
    wcFailAllocationsAfter(-1);
    vgGetError();
    ExpectOrigin(10, 5);
    EXPECT_LE(ctx->imageSet->Size(), images + 1);
    FontObject()->ReleaseCachedRuns();
    EXPECT_EQ(ctx->imageSet->Size(), images);
  }
  ClearTarget();
  SetOrigin(4, 5);
  vgDrawGlyphs(font, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  ExpectOnlyRects({{4, 5, 6, 7, 255, 0, 0}, {7, 5, 9, 7, 255, 0, 0}});
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(FontTest, RunImageSizeAndCacheReplacement) {
  const VGfloat advance[2] = {12, 0};
  VGImage glyphImage = SolidImage(10, 10, 1, 1, 1);
  for (VGuint i = 0; i <= 40; ++i)
    vgSetGlyphToImage(font, i, glyphImage, kZero, advance);
  const int setBefore = ctx->imageSet->Size();

  SetOrigin(0, 0);
  const VGuint first = 0;
  vgDrawGlyphs(font, 1, &first, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  ExpectOrigin(12, 0);
  const lvGlyphRunCacheEntry& entry0 = FontObject()->CacheEntry(0);
  ASSERT_TRUE(entry0.valid);
  // The glyph's 10 x 10 pixels and a margin of one on each side for the
  // composer's filter; the glyph lands on the glyph origin.
  EXPECT_EQ(entry0.image->GetWidth(), 12);
  EXPECT_EQ(entry0.image->GetHeight(), 12);
  ExpectOnlyRect(0, 0, 10, 10, 255, 255, 255);

  // Forty distinct runs fill the entries in order; the forty-first replaces
  // entry 0 (least recently used) and its run image goes.
  for (VGuint i = 1; i <= 40; ++i)
    vgDrawGlyphs(font, 1, &i, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  EXPECT_EQ(ctx->imageSet->Size(), setBefore + 40);
  EXPECT_EQ(FontObject()->CacheEntry(0).indices[0], 40);
  EXPECT_EQ(FontObject()->CacheEntry(1).indices[0], 1);
  EXPECT_EQ(FontObject()->CacheEntry(39).indices[0], 39);

  // Destroying the font gives every run image back.
  vgDestroyFont(font);
  EXPECT_EQ(ctx->imageSet->Size(), setBefore);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(FontTest, EntryPointsDoNothingWithoutAContext) {
  VGPath path = SquarePath(1);
  lvMakeContextCurrent(nullptr);
  EXPECT_EQ(vgCreateFont(1), VG_INVALID_HANDLE);
  vgSetGlyphToPath(font, 0, path, VG_FALSE, kZero, kZero);
  vgClearGlyph(font, 0);
  vgDrawGlyph(font, 0, VG_FILL_PATH, VG_FALSE);
  const VGuint index = 0;
  vgDrawGlyphs(font, 1, &index, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  vgDestroyFont(font);
  lvMakeContextCurrent(ctx);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(ctx->fontSet->Size(), 1);
  EXPECT_EQ(vgGetParameteri(font, VG_FONT_NUM_GLYPHS), 0);
}

// A run image belongs to the set of the context that composed it; tearing
// that context down while another one is current must neither touch a freed
// image nor take anything out of the other context's set.
TEST_F(FontTest, CachedRunsOutliveTheirContextSafely) {
  const VGfloat advance[2] = {3, 0};
  vgSetGlyphToImage(font, 1, SolidImage(2, 2, 1, 0, 0), kZero, advance);
  const VGuint run[1] = {1};
  vgDrawGlyphs(font, 1, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  ASSERT_TRUE(FontObject()->CacheEntry(0).valid);

  VGContext* other = VGContext::Create(nullptr);
  ASSERT_NE(other, nullptr);
  lvMakeContextCurrent(other);
  VGImage kept = SolidImage(1, 1, 0, 1, 0);
  const int otherImages = other->imageSet->Size();
  delete ctx;  // images go first, then the font with its cached run
  ctx = other;
  EXPECT_EQ(other->imageSet->Size(), otherImages);
  EXPECT_EQ(vgGetParameteri(kept, VG_IMAGE_WIDTH), 1);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

}  // namespace
