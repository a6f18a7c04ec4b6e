// Moving surface pixels between memory and a real GL surface, seen in the
// pixels GL reads back and in what rastercore's call log recorded.
#include <vector>

#include "lvimageresidency.h"
#include "residencytest.h"

using namespace residencytest;

namespace {

// A pseudo-random 5-6-5 pattern, the same for every run.
std::vector<uint16_t> Pattern(int w, int h) {
  std::vector<uint16_t> px(static_cast<size_t>(w) * h);
  uint32_t state = 12345u + static_cast<uint32_t>(w * 31 + h);
  for (uint16_t& p : px) {
    state = state * 1664525u + 1013904223u;
    p = static_cast<uint16_t>(state >> 16);
  }
  return px;
}

struct Size {
  int w, h;
};

class Residency : public GLSurfaceTest {};

// Memory pixels synced to GL read back bit for bit, odd widths included.
TEST_F(Residency, MemoryPixelsSyncedToGLReadBackIdentical) {
  const Size sizes[] = {{1, 1}, {7, 3}, {33, 17}, {100, 60}, {241, 5}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    MakeSurface(s.w, s.h);
    std::vector<uint16_t> memory = Pattern(s.w, s.h);
    Held<lvImage> image(lvImage::WrapMemory(SurfaceFormat(), s.w, s.h, s.w * 2, memory.data()));
    ASSERT_NE(image.get(), nullptr);
    ASSERT_EQ(image->GetStorageState(), LV_IMAGE_IN_MEMORY);
    CheckWatcher watch;
    ASSERT_TRUE(image->SyncStorage(LV_IMAGE_IN_GL, false));
    EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_GL);
    EXPECT_EQ(ReadSurface(), memory);
    EXPECT_FALSE(watch.Failed());
  }
}

// The upload of a 100 x 60 surface goes through a 128 x 64 texture that is
// deleted again, and lands pixel for pixel on the viewport.
TEST_F(Residency, UploadUsesTheNextPowerOfTwoTexture) {
  MakeSurface(100, 60);
  std::vector<uint16_t> memory = Pattern(100, 60);
  Held<lvImage> image(lvImage::WrapMemory(SurfaceFormat(), 100, 60, 200, memory.data()));
  rcCallLogEnable(1);
  rcCallLogClear();
  ASSERT_TRUE(image->UploadToGL());
  const int tex = LogIndex("glTexImage2D");
  ASSERT_GE(tex, 0);
  EXPECT_EQ(rcCallLogArg(tex, 3), 128);
  EXPECT_EQ(rcCallLogArg(tex, 4), 64);
  EXPECT_EQ(rcCallLogArg(tex, 6), GL_RGB);
  EXPECT_EQ(rcCallLogArg(tex, 7), GL_UNSIGNED_SHORT_5_6_5);
  EXPECT_EQ(LogCount("glGenTextures"), 1);
  EXPECT_EQ(LogCount("glDeleteTextures"), 1);
  EXPECT_EQ(LogCount("glDrawArrays"), 1);
  rcCallLogEnable(0);
  EXPECT_EQ(ReadSurface(), memory);
  // The upload leaves no texturing or client array behind.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

// A surface current in GL is read back by exactly one finish and one read; a
// second request for memory moves nothing.
TEST_F(Residency, GLPixelsSyncedToMemoryReadBackOnce) {
  MakeSurface(13, 9);
  const GLubyte blue[4] = {0, 0, 255, 255}, yellow[4] = {255, 255, 0, 255};
  PaintSurface(blue, yellow, 2, 3, 5, 4);
  Held<lvImage> image(lvImage::CreateSurfaceImage(SurfaceFormat(), 13, 9, 0, false));
  ASSERT_TRUE(image->SetStorageState(LV_IMAGE_IN_GL));
  ASSERT_FALSE(image->HasStorage());

  rcCallLogEnable(1);
  rcCallLogClear();
  ASSERT_TRUE(image->SyncStorage(LV_IMAGE_IN_MEMORY, false));
  EXPECT_EQ(LogCount("glFinish"), 1);
  EXPECT_EQ(LogCount("glReadPixels"), 1);
  EXPECT_LT(LogIndex("glFinish"), LogIndex("glReadPixels"));
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_MEMORY);

  rcCallLogClear();
  ASSERT_TRUE(image->SyncStorage(LV_IMAGE_IN_MEMORY, false));
  EXPECT_EQ(rcCallLogCount(), 0);
  rcCallLogEnable(0);

  const std::vector<uint16_t> gl = ReadSurface();
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) {
      lvColor c;
      image->ReadPixel(x, y, c);
      const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
      EXPECT_EQ(c.Pack(image->GetFormat()), inside ? Pack565(31, 63, 0) : Pack565(0, 0, 31));
      EXPECT_EQ(c.Pack(image->GetFormat()), gl[y * 13 + x]);
    }
}

// The storage states: a fresh image only records its first side; children
// forward to their root; a discarding sync makes no GL call at all.
TEST_F(Residency, StorageStateMachine) {
  MakeSurface(8, 4);
  const GLubyte red[4] = {255, 0, 0, 255};
  PaintSurface(red, red, 0, 0, 1, 1);
  Held<lvImage> image(lvImage::CreateSurfaceImage(SurfaceFormat(), 8, 4, 0, true));
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_FRESH);

  rcCallLogEnable(1);
  rcCallLogClear();
  ASSERT_TRUE(image->SyncStorage(LV_IMAGE_IN_GL, false));
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_GL);
  EXPECT_EQ(rcCallLogCount(), 0);  // nothing to move yet

  ASSERT_TRUE(image->SyncStorage(LV_IMAGE_IN_MEMORY, false));
  EXPECT_EQ(LogCount("glReadPixels"), 1);
  lvColor c;
  image->ReadPixel(7, 3, c);
  EXPECT_EQ(c.Pack(image->GetFormat()), Pack565(31, 0, 0));

  rcCallLogClear();
  ASSERT_TRUE(image->SyncStorage(LV_IMAGE_IN_GL, true));
  ASSERT_TRUE(image->SyncStorage(LV_IMAGE_IN_MEMORY, true));
  EXPECT_EQ(rcCallLogCount(), 0);
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_MEMORY);

  // A child asks its root.
  lvImage* child = lvImage::CreateChild(image.get(), 2, 1, 3, 2);
  ASSERT_NE(child, nullptr);
  Held<lvImage> heldChild(child);
  EXPECT_EQ(child->GetStorageState(), LV_IMAGE_CHILD);
  ASSERT_TRUE(child->SyncStorage(LV_IMAGE_IN_GL, true));
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_GL);
  EXPECT_EQ(child->GetStorageState(), LV_IMAGE_CHILD);
  ASSERT_TRUE(child->SetStorageState(LV_IMAGE_IN_MEMORY));
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_MEMORY);
}

// A window-style image (no storage) that is asked for memory while fresh, or
// told its memory is current, gets zero-filled storage rather than none.
TEST_F(Residency, MemoryIsNeverCurrentWithoutStorage) {
  Held<lvImage> fresh(lvImage::CreateSurfaceImage(SurfaceFormat(), 5, 5, 0, false));
  ASSERT_TRUE(fresh->SyncStorage(LV_IMAGE_IN_MEMORY, false));
  EXPECT_TRUE(fresh->HasStorage());
  Held<lvImage> told(lvImage::CreateSurfaceImage(SurfaceFormat(), 5, 5, 0, false));
  ASSERT_TRUE(told->SetStorageState(LV_IMAGE_IN_GL));
  ASSERT_TRUE(told->SyncStorage(LV_IMAGE_IN_MEMORY, true));
  EXPECT_TRUE(told->HasStorage());
  lvColor c;
  told->ReadPixel(4, 4, c);
  EXPECT_EQ(c.Pack(told->GetFormat()), 0u);
}

// Reads of a GL-resident surface into another image read only the clipped
// rectangle, convert it, and leave the surface current in GL.
TEST_F(Residency, PartialReadFromGLReadsOnlyTheClippedRectangle) {
  MakeSurface(20, 10);
  const GLubyte green[4] = {0, 255, 0, 255}, white[4] = {255, 255, 255, 255};
  PaintSurface(green, white, 16, 2, 4, 2);
  Held<lvImage> surface(lvImage::CreateSurfaceImage(SurfaceFormat(), 20, 10, 0, false));
  ASSERT_TRUE(surface->SetStorageState(LV_IMAGE_IN_GL));
  Held<lvImage> dst(lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 8, 8, 7));

  rcCallLogEnable(1);
  rcCallLogClear();
  // Source (15, -2) 10 x 10 into (1, 1) of an 8 x 8 image: by hand, columns
  // 15..19 land on 1..5 and rows 0..4 on 3..7.
  ASSERT_TRUE(lvImage::ReadPixelsGL(surface.get(), dst.get(), 15, -2, 1, 1, 10, 10));
  const int read = LogIndex("glReadPixels");
  ASSERT_GE(read, 0);
  EXPECT_EQ(LogCount("glReadPixels"), 1);
  EXPECT_EQ(LogCount("glFinish"), 1);
  EXPECT_EQ(rcCallLogArg(read, 0), 15);
  EXPECT_EQ(rcCallLogArg(read, 1), 0);
  EXPECT_EQ(rcCallLogArg(read, 2), 5);
  EXPECT_EQ(rcCallLogArg(read, 3), 5);
  rcCallLogEnable(0);

  EXPECT_EQ(surface->GetStorageState(), LV_IMAGE_IN_GL);
  EXPECT_FALSE(surface->HasStorage());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      lvColor c;
      dst->ReadPixel(x, y, c);
      const uint32_t bits = c.Pack(dst->GetFormat());
      const bool copied = x >= 1 && x <= 5 && y >= 3 && y <= 7;
      const int sx = x - 1 + 15, sy = y - 3;
      const bool white = copied && sx >= 16 && sy >= 2 && sy < 4;
      // sRGBA_8888: red in the top byte, alpha in the bottom one.
      const uint32_t expected = !copied ? 0u : (white ? 0xFFFFFFFFu : 0x00FF00FFu);
      EXPECT_EQ(bits, expected) << x << "," << y;
    }
}

// A context set up for one surface size and then moved to a surface of
// another size draws over all of the new surface.
TEST_F(Residency, SetUpIsRedoneForATargetOfAnotherSize) {
  MakeSurface(16, 8);
  std::vector<uint16_t> small = Pattern(16, 8);
  Held<lvImage> first(lvImage::WrapMemory(SurfaceFormat(), 16, 8, 32, small.data()));
  ASSERT_TRUE(first->UploadToGL());
  EXPECT_EQ(vg->glStateReady, 1);

  MakeSurface(40, 30);
  std::vector<uint16_t> large = Pattern(40, 30);
  Held<lvImage> second(lvImage::WrapMemory(SurfaceFormat(), 40, 30, 80, large.data()));
  rcCallLogEnable(1);
  rcCallLogClear();
  ASSERT_TRUE(second->UploadToGL());
  EXPECT_EQ(LogCount("glViewport"), 1);
  rcCallLogEnable(0);
  EXPECT_EQ(ReadSurface(), large);

  // The same size again needs no new set-up.
  rcCallLogEnable(1);
  rcCallLogClear();
  ASSERT_TRUE(second->UploadToGL());
  EXPECT_EQ(LogCount("glViewport"), 0);
}

// Premultiplying a surface in place reads it back once and uploads it once;
// the 5-6-5 surface has no alpha (every pixel opaque), so its pixels stay.
TEST_F(Residency, PremultiplyInPlaceRoundTripsTheSurface) {
  MakeSurface(9, 5);
  const GLubyte blue[4] = {0, 0, 255, 255}, white[4] = {255, 255, 255, 255};
  PaintSurface(blue, white, 1, 1, 3, 2);
  const std::vector<uint16_t> before = ReadSurface();
  Held<lvImage> image(lvImage::CreateSurfaceImage(SurfaceFormat(), 9, 5, 0, false));
  ASSERT_TRUE(image->SetStorageState(LV_IMAGE_IN_GL));
  rcCallLogEnable(1);
  rcCallLogClear();
  ASSERT_TRUE(image->PremultiplyInPlace());
  ASSERT_TRUE(image->UnpremultiplyInPlace());
  EXPECT_EQ(LogCount("glReadPixels"), 2);
  EXPECT_EQ(LogCount("glTexImage2D"), 2);
  rcCallLogEnable(0);
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_GL);
  EXPECT_EQ(ReadSurface(), before);
}

struct PowerCase {
  int n, expected;
};

TEST(NextPowerOfTwo, Table) {
  const PowerCase cases[] = {{-7, 1},
                             {0, 1},
                             {1, 1},
                             {2, 2},
                             {3, 4},
                             {64, 64},
                             {65, 128},
                             {100, 128},
                             {1024, 1024},
                             {1025, 2048},
                             {(1 << 30) + 1, 1 << 30}};
  for (const PowerCase& c : cases)
    EXPECT_EQ(lvNextPowerOfTwo(c.n), c.expected) << c.n;
}

// ---------------------------------------------------------------------------
// The texture cache.

// A texture key of the given quality, blend mode and colour transform, built
// by branch 1 as a 4 x 4 texture of flags 1.
lvImageTextureKey Key(int quality, int blend, bool transform, const lvNumber* values) {
  lvImageTextureKey key;
  key.quality = quality;
  key.blendMode = blend;
  key.colorTransform = transform;
  key.values = values;
  key.branch = 1;
  key.width = key.height = 4;
  key.targetFlags = 1;
  return key;
}

struct CacheCase {
  const char* what;
  void (*change)(lvImageTextureKey& key, lvNumber probe[8]);
  bool valid;
};

TEST_F(Residency, TextureCacheKeys) {
  MakeSurface(4, 4);
  Held<lvImage> image(lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4, 7));
  lvNumber values[8];
  for (int i = 0; i < 8; ++i)
    values[i] = lvNumber::FromInt(i);
  GLuint name = 0;
  glGenTextures(1, &name);
  image->SetTextureCache(name, Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, true, values));
  EXPECT_EQ(image->GetTextureName(), name);

  const CacheCase cases[] = {
      {"same keys", [](lvImageTextureKey&, lvNumber*) {}, true},
      {"other non-DST_IN blend",
       [](lvImageTextureKey& k, lvNumber*) { k.blendMode = VG_BLEND_MULTIPLY; }, true},
      {"DST_IN", [](lvImageTextureKey& k, lvNumber*) { k.blendMode = VG_BLEND_DST_IN; }, false},
      {"other quality",
       [](lvImageTextureKey& k, lvNumber*) { k.quality = VG_IMAGE_QUALITY_BETTER; }, false},
      {"transform off", [](lvImageTextureKey& k, lvNumber*) { k.colorTransform = false; }, false},
      {"other values",
       [](lvImageTextureKey&, lvNumber* probe) {
         probe[0] = lvNumber::FromRaw(probe[0].Raw() + 1);
       },
       false},
      {"other branch", [](lvImageTextureKey& k, lvNumber*) { k.branch = 2; }, false},
      {"other width", [](lvImageTextureKey& k, lvNumber*) { k.width = 8; }, false},
      {"other height", [](lvImageTextureKey& k, lvNumber*) { k.height = 2; }, false},
      {"other target flags", [](lvImageTextureKey& k, lvNumber*) { k.targetFlags = 3; }, false},
      // Texels laid on surface pixels serve only the pixels they were laid on.
      {"other layout", [](lvImageTextureKey& k, lvNumber*) { k.layout = 1; }, false},
      {"other origin x", [](lvImageTextureKey& k, lvNumber*) { k.place.originX = 1; }, false},
      {"other origin y", [](lvImageTextureKey& k, lvNumber*) { k.place.originY = -1; }, false},
      {"other cell", [](lvImageTextureKey& k, lvNumber*) { k.place.cell = 2; }, false},
      {"other strip matrix",
       [](lvImageTextureKey& k, lvNumber*) { k.place.stripMatrix[0][2] = lvNumber::Half; }, false},
  };
  for (const CacheCase& c : cases) {
    lvNumber probe[8];
    for (int i = 0; i < 8; ++i)
      probe[i] = values[i];
    lvImageTextureKey key = Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, true, probe);
    c.change(key, probe);
    EXPECT_EQ(image->IsTextureCacheValid(key), c.valid) << c.what;
  }

  // Built for DST_IN, it serves only DST_IN.
  image->SetTextureCache(name, Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_DST_IN, false, values));
  EXPECT_TRUE(
      image->IsTextureCacheValid(Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_DST_IN, false, values)));
  EXPECT_FALSE(
      image->IsTextureCacheValid(Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values)));

  // An image that ever had a child no longer serves from its cache.
  image->SetTextureCache(name, Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values));
  Held<lvImage> child(lvImage::CreateChild(image.get(), 0, 0, 2, 2));
  EXPECT_FALSE(
      image->IsTextureCacheValid(Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values)));
}

TEST_F(Residency, ReplacingOrReleasingTheCacheDeletesTheTexture) {
  MakeSurface(4, 4);
  Held<lvImage> image(lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4, 7));
  GLuint names[2] = {0, 0};
  glGenTextures(2, names);
  const lvNumber values[8];
  image->SetTextureCache(names[0], Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values));
  rcCallLogEnable(1);
  rcCallLogClear();
  image->SetTextureCache(names[1], Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values));
  EXPECT_EQ(LogCount("glDeleteTextures"), 1);  // the replaced texture
  EXPECT_EQ(image->GetTextureName(), names[1]);

  rcCallLogClear();
  image->ReleaseTexture();
  ASSERT_EQ(LogCount("glDeleteTextures"), 1);
  EXPECT_FALSE(
      image->IsTextureCacheValid(Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values)));
  rcCallLogClear();
  image->ReleaseTexture();  // nothing cached any more
  EXPECT_EQ(LogCount("glDeleteTextures"), 0);
  rcCallLogEnable(0);
}

// Pixels written in memory drop the cache (a memory clear is one such write).
TEST_F(Residency, AMemoryClearDropsTheCache) {
  MakeSurface(4, 4);
  Held<lvImage> image(lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4, 7));
  GLuint name = 0;
  glGenTextures(1, &name);
  const lvNumber values[8];
  image->SetTextureCache(name, Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values));
  image->ClearSoftware(
      lvColor(lvNumber::One, lvNumber::Zero, lvNumber::Zero, lvNumber::One, LV_COLOR_NONLINEAR), 0,
      0, 2, 2);
  EXPECT_FALSE(
      image->IsTextureCacheValid(Key(VG_IMAGE_QUALITY_FASTER, VG_BLEND_SRC_OVER, false, values)));
}

// The paint side of a texture release: the current context's fill and stroke
// paints are offered to the paint unit's releaser, and nothing else is.
struct ReleaserCall {
  lvPaint* paint;
  const lvImage* image;
};
std::vector<ReleaserCall> gReleaserCalls;
void RecordRelease(lvPaint* paint, const lvImage* image) {
  gReleaserCalls.push_back({paint, image});
}

TEST_F(Residency, ReleaseTextureOffersTheBoundPaintsToThePaintUnit) {
  Held<lvImage> image(lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4, 7));
  // Stand-ins for paints: only their addresses are passed on.
  int fill = 0, stroke = 0;
  lvPaint* fillPaint = reinterpret_cast<lvPaint*>(&fill);
  lvPaint* strokePaint = reinterpret_cast<lvPaint*>(&stroke);
  gReleaserCalls.clear();
  lvSetPatternTextureReleaser(RecordRelease);

  vg->fillPaint = fillPaint;
  vg->strokePaint = strokePaint;
  image->ReleaseTexture();
  ASSERT_EQ(gReleaserCalls.size(), 2u);
  EXPECT_EQ(gReleaserCalls[0].paint, fillPaint);
  EXPECT_EQ(gReleaserCalls[1].paint, strokePaint);
  EXPECT_EQ(gReleaserCalls[0].image, image.get());

  gReleaserCalls.clear();
  vg->strokePaint = nullptr;
  image->ReleaseTexture();
  EXPECT_EQ(gReleaserCalls.size(), 1u);

  // Paints of a context that is not current are not touched.
  gReleaserCalls.clear();
  lvMakeContextCurrent(nullptr);
  image->ReleaseTexture();
  EXPECT_TRUE(gReleaserCalls.empty());
  lvMakeContextCurrent(vg);

  vg->fillPaint = nullptr;
  vg->strokePaint = nullptr;
  lvSetPatternTextureReleaser(nullptr);
}

}  // namespace
