// Fonts and glyphs seen from the API: errors, glyph bookkeeping, the glyph
// origin, and the pixels that glyph drawing leaves in a memory drawable.
#include <VG/openvg.h>
#include <gtest/gtest.h>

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
  // Pixels inside [x0, x1) x [y0, y1) of the colour, all others untouched.
  void ExpectOnlyRect(int x0, int y0, int x1, int y1, int r, int g, int b) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
        if (inside)
          EXPECT_TRUE(IsColor(x, y, r, g, b)) << "(" << x << ", " << y << ") not drawn";
        else
          EXPECT_TRUE(IsEmpty(x, y)) << "(" << x << ", " << y << ") drawn";
      }
    }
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

TEST_F(FontTest, ImageRunIsComposedOnceAndLandsOneUnitFurther) {
  const VGfloat advance[2] = {3, 0};
  const VGfloat raised[2] = {0, 1};
  vgSetGlyphToImage(font, 1, SolidImage(2, 2, 1, 0, 0), kZero, advance);
  vgSetGlyphToImage(font, 2, SolidImage(1, 3, 0, 1, 0), raised, advance);
  const VGuint run[2] = {1, 2};

  // Glyph by glyph (zero adjustments): glyph 1 at (4, 5), glyph 2 at (7, 4).
  const VGfloat zeros[2] = {0, 0};
  SetOrigin(4, 5);
  vgDrawGlyphs(font, 2, run, zeros, zeros, VG_FILL_PATH, VG_FALSE);
  ExpectOrigin(10, 5);
  EXPECT_TRUE(IsColor(4, 5, 255, 0, 0) && IsColor(5, 6, 255, 0, 0));
  EXPECT_TRUE(IsColor(7, 4, 0, 255, 0) && IsColor(7, 6, 0, 255, 0));
  EXPECT_TRUE(IsEmpty(8, 4) && IsEmpty(7, 7) && IsEmpty(6, 5));

  // As one run the same glyphs land one unit further in x and in y.
  const VGfloat none[4] = {0, 0, 0, 0};
  vgSetfv(VG_CLEAR_COLOR, 4, none);
  vgClear(0, 0, kWidth, kHeight);
  SetOrigin(4, 5);
  vgDrawGlyphs(font, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  ExpectOrigin(10, 5);
  EXPECT_TRUE(IsColor(5, 6, 255, 0, 0) && IsColor(6, 7, 255, 0, 0));
  EXPECT_TRUE(IsColor(8, 5, 0, 255, 0) && IsColor(8, 7, 0, 255, 0));
  EXPECT_TRUE(IsEmpty(4, 5) && IsEmpty(9, 5) && IsEmpty(8, 8) && IsEmpty(7, 6));
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  // Redefining a glyph does not change the cached run.
  vgSetGlyphToImage(font, 1, SolidImage(2, 2, 0, 0, 1), kZero, advance);
  vgClear(0, 0, kWidth, kHeight);
  SetOrigin(4, 5);
  vgDrawGlyphs(font, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_FALSE);
  EXPECT_TRUE(IsColor(5, 6, 255, 0, 0));
  // A different hinting flag is another key: composed afresh.
  vgClear(0, 0, kWidth, kHeight);
  SetOrigin(4, 5);
  vgDrawGlyphs(font, 2, run, nullptr, nullptr, VG_FILL_PATH, VG_TRUE);
  EXPECT_TRUE(IsColor(5, 6, 0, 0, 255));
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
  EXPECT_EQ(entry0.image->GetWidth(), 20);
  EXPECT_EQ(entry0.image->GetHeight(), 12);
  // The glyph lands on run pixels (1, 1) to (10, 10), drawn one unit further.
  EXPECT_TRUE(IsColor(1, 1, 255, 255, 255) && IsColor(10, 10, 255, 255, 255));
  EXPECT_TRUE(IsEmpty(0, 0) && IsEmpty(11, 11) && IsEmpty(0, 5) && IsEmpty(11, 5));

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
