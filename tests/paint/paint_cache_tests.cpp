// The cache of the GL texture built from a paint: which keys match, and who
// deletes the cached texture.
#include <rastercore/testing.h>

#include <string>

#include "painttest.h"

namespace {

using namespace painttest;

// This differs from otherTransform below only in its second value, so a comparison that stopped at
// the first would miss the change.
const lvNumber kTransform[8] = {lvNumber::One,  lvNumber::Half, lvNumber::One,  lvNumber::One,
                                lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero};

// Every call builds a new, equal key. The tests store one and query with another, so a match has
// to come from the values.
lvPaintTextureKey BaseKey() {
  // The fields not set here keep the defaults of the key type; the ramp cases below rely on the
  // default branch not being LV_PAINT_TEXTURE_AREA.
  lvPaintTextureKey key;
  key.tileColor = lvColor(lvNumber::Half, lvNumber::Zero, lvNumber::Zero, lvNumber::One, 1);
  key.matrix = lvMatrix3();
  key.matrix[0][2] = lvNumber::Three;
  key.size = 64;
  key.modulate = 0;
  key.colorTransformEnabled = 1;
  key.colorTransform = kTransform;
  return key;
}

// For the cache there are two classes of blend mode, DST_IN and the rest: SRC and ADDITIVE share a
// texture, while DST_IN matches only itself, whichever side it is on.
TEST(PaintTextureCache, BlendModesShareOneTextureExceptDstIn) {
  struct Case {
    int stored;
    int queried;
    bool match;
  };
  const Case cases[] = {
      {VG_BLEND_SRC_OVER, VG_BLEND_SRC_OVER, true}, {VG_BLEND_SRC_OVER, VG_BLEND_MULTIPLY, true},
      {VG_BLEND_SRC, VG_BLEND_ADDITIVE, true},      {VG_BLEND_SRC_OVER, VG_BLEND_DST_IN, false},
      {VG_BLEND_DST_IN, VG_BLEND_SRC_OVER, false},  {VG_BLEND_DST_IN, VG_BLEND_DST_IN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.stored << " " << c.queried);
    lvPaint paint;
    // A paint without a texture must refuse any key, so validity is checked before anything is
    // stored.
    EXPECT_FALSE(paint.IsTextureCacheValid(2, c.queried, BaseKey()));
    paint.SetTextureCache(7, 2, c.stored, BaseKey());
    EXPECT_EQ(paint.IsTextureCacheValid(2, c.queried, BaseKey()), c.match);
    EXPECT_EQ(paint.GetTextureName(), 7u);
    // Cleared because a paint deletes its texture when destroyed, and these plain tests make no
    // context current for that.
    paint.textureValid = 0;  // no GL texture behind the name
  }
}

// Each case changes one thing against a stored base key, so a mismatch can be put down to that
// field alone.
TEST(PaintTextureCache, EveryKeyFieldTakesPart) {
  struct Case {
    const char* what;
    // Quality is passed to the cache beside the key, not inside it, so the change function
    // receives both.
    void (*change)(lvPaintTextureKey& key, int& quality);
    bool match;
  };
  // Static storage lets the captureless lambda below name the array.
  static const lvNumber otherTransform[8] = {lvNumber::One,  lvNumber::One,  lvNumber::One,
                                             lvNumber::One,  lvNumber::Zero, lvNumber::Zero,
                                             lvNumber::Zero, lvNumber::Zero};
  // The first case changes nothing and proves that the unmodified key matches; without it, a cache
  // that never matched would satisfy all the false rows.
  const Case cases[] = {
      {"nothing", [](lvPaintTextureKey&, int&) {}, true},
      {"quality", [](lvPaintTextureKey&, int& q) { q = 4; }, false},
      {"tile red", [](lvPaintTextureKey& k, int&) { k.tileColor.r = lvNumber::One; }, false},
      {"tile flags", [](lvPaintTextureKey& k, int&) { k.tileColor.flags = 3; }, false},
      {"matrix", [](lvPaintTextureKey& k, int&) { k.matrix[1][1] = lvNumber::Two; }, false},
      {"size", [](lvPaintTextureKey& k, int&) { k.size = 128; }, false},
      {"modulate", [](lvPaintTextureKey& k, int&) { k.modulate = 1; }, false},
      {"transform flag", [](lvPaintTextureKey& k, int&) { k.colorTransformEnabled = 0; }, false},
      {"transform value", [](lvPaintTextureKey& k, int&) { k.colorTransform = otherTransform; },
       false},
      {"branch", [](lvPaintTextureKey& k, int&) { k.branch = LV_PAINT_TEXTURE_AREA; }, false},
      {"target flags", [](lvPaintTextureKey& k, int&) { k.targetFlags = 3; }, false},
      {"rows", [](lvPaintTextureKey& k, int&) { k.rows = 2; }, false},
      // A ramp's texels do not depend on where the strip lies.
      {"ramp origin", [](lvPaintTextureKey& k, int&) { k.place.originX = 5; }, true},
      {"ramp strip matrix",
       [](lvPaintTextureKey& k, int&) { k.place.stripMatrix[0][0] = lvNumber::Two; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lvPaint paint;
    paint.SetTextureCache(9, 2, VG_BLEND_SRC_OVER, BaseKey());
    lvPaintTextureKey key = BaseKey();
    int quality = 2;
    c.change(key, quality);
    EXPECT_EQ(paint.IsTextureCacheValid(quality, VG_BLEND_SRC_OVER, key), c.match);
    paint.textureValid = 0;
  }
}

// A texture laid over the surface is also keyed by its place there.
TEST(PaintTextureCache, AreaTexturesKeyTheirPlaceOnTheSurface) {
  struct Case {
    const char* what;
    void (*change)(lvPaintTextureKey& key);
  };
  const Case cases[] = {
      {"origin x", [](lvPaintTextureKey& k) { k.place.originX = 1; }},
      {"origin y", [](lvPaintTextureKey& k) { k.place.originY = -1; }},
      {"cell", [](lvPaintTextureKey& k) { k.place.cell = 2; }},
      {"strip matrix", [](lvPaintTextureKey& k) { k.place.stripMatrix[0][2] = lvNumber::One; }},
  };
  // Only the branch differs from the base key, which turns the place fields ignored for ramps
  // above into part of the comparison.
  lvPaintTextureKey stored = BaseKey();
  stored.branch = LV_PAINT_TEXTURE_AREA;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lvPaint paint;
    paint.SetTextureCache(9, 2, VG_BLEND_SRC_OVER, stored);
    // The same place must match first, so that the miss below is due to the one changed field.
    EXPECT_TRUE(paint.IsTextureCacheValid(2, VG_BLEND_SRC_OVER, stored));
    lvPaintTextureKey key = stored;
    c.change(key);
    EXPECT_FALSE(paint.IsTextureCacheValid(2, VG_BLEND_SRC_OVER, key));
    paint.textureValid = 0;
  }
}

// With modulate set, neither the transform's values nor its enabled flag may cause a miss; with
// modulate 0 either change does, as the table of key fields shows.
TEST(PaintTextureCache, ModulatedTexturesIgnoreTheColourTransform) {
  lvPaint paint;
  lvPaintTextureKey stored = BaseKey();
  stored.modulate = 1;
  paint.SetTextureCache(5, 2, VG_BLEND_SRC_OVER, stored);
  lvPaintTextureKey query = stored;
  // All zeros differ from the stored transform in its first four values.
  static const lvNumber other[8] = {};
  query.colorTransform = other;
  query.colorTransformEnabled = 0;
  EXPECT_TRUE(paint.IsTextureCacheValid(2, VG_BLEND_SRC_OVER, query));
  paint.textureValid = 0;
}

// Names of the textures that glDeleteTextures was given while logging.
class DeletedTextures {
 public:
  // Old entries are cleared before logging starts, so only calls made during this object's life
  // are counted.
  DeletedTextures() {
    rcCallLogClear();
    rcCallLogEnable(1);
  }
  // Logging stops but the entries stay; the next constructor clears them.
  ~DeletedTextures() { rcCallLogEnable(0); }
  std::string Calls() const {
    std::string calls;
    for (int i = 0; i < rcCallLogCount(); ++i) {
      if (std::string(rcCallLogName(i)) == "glDeleteTextures")
        calls += rcCallLogText(i) + std::string(";");
    }
    return calls;
  }
  // Calls are counted, not texture names: one glDeleteTextures call with several names adds one.
  int Count() const {
    int n = 0;
    for (int i = 0; i < rcCallLogCount(); ++i)
      n += std::string(rcCallLogName(i)) == "glDeleteTextures";
    // The name is wrapped in a string so that the text is compared and not the pointers; the bool
    // adds 0 or 1.
    return n;
  }
};

using PaintTextureRelease = ContextTest;

TEST_F(PaintTextureRelease, ReplacingOrReleasingDeletesTheCachedTextureOnce) {
  lvPaint paint;
  // Declared after the paint, the log is destroyed first, so logging is already off when the paint
  // goes.
  DeletedTextures log;
  paint.SetTextureCache(11, 2, VG_BLEND_SRC_OVER, BaseKey());
  EXPECT_EQ(log.Count(), 0);
  // The keys are equal but the texture name is new, so storing it must delete texture 11 and not
  // treat the call as a repeat.
  paint.SetTextureCache(12, 2, VG_BLEND_SRC_OVER, BaseKey());
  EXPECT_EQ(log.Count(), 1);
  paint.ReleaseTexture();
  EXPECT_EQ(log.Count(), 2);
  EXPECT_FALSE(paint.HasTexture());
  EXPECT_FALSE(paint.IsTextureCacheValid(2, VG_BLEND_SRC_OVER, BaseKey()));
  // A second release finds no valid texture and deletes nothing, so releasing twice is allowed.
  paint.ReleaseTexture();
  EXPECT_EQ(log.Count(), 2);
}

TEST_F(PaintTextureRelease, DestroyingAPaintDeletesItsTexture) {
  VGPaint handle = vgCreatePaint();
  PaintOf(handle)->SetTextureCache(21, 2, VG_BLEND_SRC_OVER, BaseKey());
  // Logging begins after the texture is stored, leaving the destruction as the only source of a
  // delete. The paint is not bound, so destroying it drops its last reference.
  DeletedTextures log;
  vgDestroyPaint(handle);
  EXPECT_EQ(log.Count(), 1);
}

// The three paints separate the two conditions: fill is bound and uses the image, stroke is bound
// but uses another, and unbound uses the image without being bound. Only fill meets both and loses
// its texture.
TEST_F(PaintTextureRelease, ChangedPatternPixelsDropTheTextureOfTheBoundPaintOnly) {
  lvImage* image = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 2, 2, 7);
  lvImage* otherImage = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 2, 2, 7);
  ASSERT_TRUE(context->imageSet->Add(image, context));
  ASSERT_TRUE(context->imageSet->Add(otherImage, context));
  VGPaint fill = vgCreatePaint();
  VGPaint stroke = vgCreatePaint();
  VGPaint unbound = vgCreatePaint();
  vgPaintPattern(fill, reinterpret_cast<VGImage>(image));
  vgPaintPattern(stroke, reinterpret_cast<VGImage>(otherImage));
  vgPaintPattern(unbound, reinterpret_cast<VGImage>(image));
  vgSetPaint(fill, VG_FILL_PATH);
  vgSetPaint(stroke, VG_STROKE_PATH);
  // All three share the made-up name 30, so the paints are told apart by HasTexture and the number
  // of deletes, not by the name.
  for (VGPaint p : {fill, stroke, unbound})
    PaintOf(p)->SetTextureCache(30, 2, VG_BLEND_SRC_OVER, BaseKey());

  DeletedTextures log;
  // Releasing the image's own texture must also reach the paints bound in the current context,
  // whose cached textures were built from its pixels.
  image->ReleaseTexture();
  EXPECT_FALSE(PaintOf(fill)->HasTexture());
  EXPECT_TRUE(PaintOf(stroke)->HasTexture());
  EXPECT_TRUE(PaintOf(unbound)->HasTexture());
  EXPECT_EQ(log.Count(), 1);
  // The two remaining textures are marked invalid so that tearing down the context does not try to
  // delete the made-up name.
  PaintOf(stroke)->textureValid = 0;
  PaintOf(unbound)->textureValid = 0;
}

}  // namespace
