// Paint objects: defaults, references, the pattern image and the cache of the
// GL texture built from a paint.
#include "lvpaint.h"

#include <GLES/gl.h>
#include <VG/openvg.h>
#include <string.h>

#include "lvdebug.h"
#include "lvimage.h"
#include "lvimageresidency.h"

namespace {

// The paint side of lvImage::ReleaseTexture: a paint whose pattern is the
// image whose pixels changed shows stale texels in its cached texture.
void ReleaseTextureOfPattern(lvPaint* paint, const lvImage* image) {
  if (paint != NULL && paint->pattern == image)
    paint->ReleaseTexture();
}

bool ColorsEqual(const lvColor& a, const lvColor& b) {
  return !(a != b);
}

// The word of a float, as a caller setting the parameter would pass it.
lvRawValue FloatWord(float f) {
  uint32_t word;
  memcpy(&word, &f, sizeof word);
  return word;
}

}  // namespace

bool lvStopsEqual(const lvArray2<lvGradientStop>& a, const lvArray2<lvGradientStop>& b) {
  if (a.Size() != b.Size())
    return false;
  for (int i = 0; i < a.Size(); ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

lvPaint::lvPaint()
    : rawColor(),
      rawLinear(),
      rawRadial(),
      type(VG_PAINT_TYPE_COLOR),
      drawColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::One,
                LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED),
      color(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::One, LV_COLOR_NONLINEAR),
      spreadMode(VG_COLOR_RAMP_SPREAD_PAD),
      rampPremultiplied(1),
      linearStart(lvNumber::Zero, lvNumber::Zero),
      linearEnd(lvNumber::One, lvNumber::Zero),
      radialCenter(lvNumber::Zero, lvNumber::Zero),
      radialFocus(lvNumber::Zero, lvNumber::Zero),
      radialRadius(lvNumber::One),
      tilingMode(VG_TILE_FILL),
      pattern(NULL),
      textureValid(0),
      textureName(0),
      textureQuality(VG_IMAGE_QUALITY_FASTER),
      textureBlendMode(VG_BLEND_SRC_OVER),
      textureKey(),
      textureColorTransform(),
      refCount(0) {
  // The pattern textures of bound paints must follow their images from now on.
  lvSetPatternTextureReleaser(ReleaseTextureOfPattern);
  // The words the parameters read back before anything is set: the defaults,
  // opaque black and the gradients from (0, 0) to (1, 0) and of radius 1.
  rawColor[3] = FloatWord(1.0f);
  rawLinear[2] = FloatWord(1.0f);
  rawRadial[4] = FloatWord(1.0f);
  MakeDefaultRamp(ramp);
}

bool lvPaint::MakeDefaultRamp(lvArray2<lvGradientStop>& ramp) {
  const lvNumber o = lvNumber::Zero;
  const lvNumber l = lvNumber::One;
  ramp.Clear();
  ramp.Append(lvGradientStop(o, lvColor(o, o, o, l, LV_COLOR_NONLINEAR)));
  ramp.Append(lvGradientStop(l, lvColor(l, l, l, l, LV_COLOR_NONLINEAR)));
  if (ramp.Size() == 2)
    return true;
  ramp.Clear();
  return false;
}

lvPaint::~lvPaint() {
  DEBUGCHK_LINE(refCount == 0, 111);
  // The GL texture goes with the paint, in the GL context current now (a
  // context's own paints go with the context while its GL context is current).
  ReleaseTexture();
  SetPattern(NULL);
}

int lvPaint::Release() {
  --refCount;
  DEBUGCHK_LINE(refCount >= 0, 56);
  return refCount;
}

void lvPaint::SetPattern(lvImage* image) {
  // The new image is held before the old one is let go, so setting the same
  // image again never deletes it on the way.
  if (image != NULL) {
    image->AddRef();
    image->AddUse();
  }
  lvImage* old = pattern;
  // A texture built from the old pattern would keep showing it.
  if (image != old)
    ReleaseTexture();
  pattern = image;
  if (old != NULL) {
    old->ReleaseUse();
    if (old->Release() == 0)
      delete old;
  }
}

void lvPaint::ReleaseTexture() {
  if (!textureValid)
    return;
  glDeleteTextures(1, &textureName);
  textureValid = 0;
}

void lvPaint::SetTextureCache(unsigned int name, int quality, int blendMode,
                              const lvPaintTextureKey& key) {
  ReleaseTexture();
  textureName = name;
  textureQuality = quality;
  textureBlendMode = blendMode;
  textureKey = key;
  for (int i = 0; i < 8; ++i)
    textureColorTransform[i] = key.colorTransform ? key.colorTransform[i] : lvNumber::Zero;
  textureKey.colorTransform = textureColorTransform;
  textureValid = 1;
}

namespace {

// The fields that say where texels lie and how they are packed.
bool SameLayout(const lvPaintTextureKey& a, const lvPaintTextureKey& b) {
  if (a.branch != b.branch || a.size != b.size || a.rows != b.rows ||
      a.targetFlags != b.targetFlags || !ColorsEqual(a.tileColor, b.tileColor) ||
      !lvMatricesEqual(a.matrix, b.matrix))
    return false;
  // A ramp's texels are positions along the gradient only.
  if (a.branch == LV_PAINT_TEXTURE_RAMP)
    return true;
  return a.place == b.place && a.patternStamp == b.patternStamp;
}

}  // namespace

bool lvPaint::IsTextureCacheValid(int quality, int blendMode, const lvPaintTextureKey& key) const {
  if (!textureValid || quality != textureQuality)
    return false;
  // Every blend mode but DST_IN packs the same texels (the target flags say
  // whether GL blends them).
  if (blendMode != textureBlendMode &&
      (blendMode == VG_BLEND_DST_IN || textureBlendMode == VG_BLEND_DST_IN))
    return false;
  if (!SameLayout(key, textureKey))
    return false;
  // A modulated texture leaves the colour transform to GL's colour.
  if (key.modulate && textureKey.modulate)
    return true;
  if (key.modulate || textureKey.modulate)
    return false;
  if (key.colorTransformEnabled != textureKey.colorTransformEnabled)
    return false;
  for (int i = 0; i < 8; ++i) {
    const lvNumber value = key.colorTransform ? key.colorTransform[i] : lvNumber::Zero;
    if (value != textureColorTransform[i])
      return false;
  }
  return true;
}
