// lvPaint: the paint object of the API, and its colour-ramp stops.
//
// A paint is a flat colour, a linear or radial gradient over a colour ramp, or
// an image pattern. The parameter setter writes its fields (the raw words as
// the caller gave them beside the numbers that drawing uses); the pixel pipe
// reads them per pixel; the GL renderer caches one texture built from it.
//
// How to use:
//   1. `new lvPaint()` gives an opaque black colour paint with the default
//      ramp (black at 0, white at 1). Every holder takes a reference (AddRef);
//      whoever sees Release return 0 deletes the paint, which releases its
//      pattern image.
//   2. The GL renderer asks IsTextureCacheValid with the key of the texture it
//      would build; when that fails it builds one and hands it over with
//      SetTextureCache, which deletes the texture cached before.
//   3. Anything that changes what the texture shows calls ReleaseTexture.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvcolor.h"
#include "lvmemory.h"
#include "lvnumber.h"
#include "lvtextureplace.h"
#include "lvvecmat.h"

class lvImage;

// One word of a paint parameter exactly as the caller passed it.
typedef uintptr_t lvRawValue;

// One stop of a colour ramp: its position and its non-premultiplied colour.
struct lvGradientStop {
  lvGradientStop() : offset(lvNumber::Zero), color() {}
  lvGradientStop(lvNumber stopOffset, const lvColor& stopColor)
      : offset(stopOffset), color(stopColor) {}
  lvGradientStop(const lvGradientStop& other) : offset(other.offset), color(other.color) {}
  lvGradientStop& operator=(const lvGradientStop& other) = default;

  // The offsets differ, or any colour channel or the flags.
  bool operator!=(const lvGradientStop& other) const {
    return offset != other.offset || color != other.color;
  }

  lvNumber offset;
  lvColor color;
};

// Same size and no stop differs.
bool lvStopsEqual(const lvArray2<lvGradientStop>& a, const lvArray2<lvGradientStop>& b);

// The two forms of a paint texture.
enum lvPaintTextureBranch { LV_PAINT_TEXTURE_RAMP = 1, LV_PAINT_TEXTURE_AREA = 2 };

// What a cached paint texture was built for, beside the image quality and the
// blend mode: everything that shapes one of its texels. colorTransform points
// at the 8 values (scale r, g, b, a, then bias r, g, b, a).
struct lvPaintTextureKey {
  lvPaintTextureKey()
      : size(0),
        modulate(0),
        colorTransformEnabled(0),
        colorTransform(NULL),
        branch(LV_PAINT_TEXTURE_RAMP),
        targetFlags(0),
        rows(1),
        patternStamp(0) {}
  lvColor tileColor;
  lvMatrix3 matrix;  // surface (strip) to paint
  int size;          // texels across
  uint8_t modulate;
  uint8_t colorTransformEnabled;
  const lvNumber* colorTransform;
  int branch;            // lvPaintTextureBranch
  int targetFlags;       // colour flags of the texels
  lvTexturePlace place;  // area textures only
  int rows;              // texels down
  // The pattern image's pixel generation (area textures of pattern paints):
  // the image may change while the paint is not in use.
  uint64_t patternStamp;
};

class lvPaint : public lvHeapObject {
 public:
  lvPaint();
  ~lvPaint();
  lvPaint(const lvPaint&) = delete;
  lvPaint& operator=(const lvPaint&) = delete;

  void AddRef() { ++refCount; }
  // The new count; the caller deletes the paint at 0.
  int Release();
  int GetRefCount() const { return refCount; }
  // Whether construction got the memory of the default ramp; an incomplete
  // paint is deleted, not used.
  bool IsComplete() const { return ramp.Size() == 2; }
  // Makes ramp the default one, black at 0 to white at 1; false when there
  // is no memory for it.
  static bool MakeDefaultRamp(lvArray2<lvGradientStop>& ramp);

  // Deletes the cached GL texture, if any.
  void ReleaseTexture();
  // Takes over a texture built for the given quality, blend mode and key,
  // deleting the one cached before.
  void SetTextureCache(unsigned int name, int quality, int blendMode, const lvPaintTextureKey& key);
  bool IsTextureCacheValid(int quality, int blendMode, const lvPaintTextureKey& key) const;
  unsigned int GetTextureName() const { return textureName; }
  bool HasTexture() const { return textureValid != 0; }

  // Replaces the pattern image (NULL removes it): the paint holds one
  // reference and one use of its pattern.
  void SetPattern(lvImage* image);

  // Fields, in the order of the paint record.
  lvRawValue rawColor[4];
  lvArray2<lvRawValue> rawStops;
  lvRawValue rawLinear[4];
  lvRawValue rawRadial[5];
  int type;
  lvColor drawColor;  // color clamped and premultiplied: what drawing uses
  lvColor color;      // as set, non-premultiplied sRGB
  int spreadMode;
  lvArray2<lvGradientStop> ramp;   // effective ramp: 2 to 258 stops, 0 first, 1 last
  lvArray2<lvGradientStop> stops;  // the stops as the caller gave them
  int rampPremultiplied;
  lvVector2 linearStart;
  lvVector2 linearEnd;
  lvVector2 radialCenter;
  lvVector2 radialFocus;
  lvNumber radialRadius;
  int tilingMode;
  lvImage* pattern;

  uint8_t textureValid;
  unsigned int textureName;
  int textureQuality;
  int textureBlendMode;
  lvPaintTextureKey textureKey;  // its colorTransform points at the copy below
  lvNumber textureColorTransform[8];

  int refCount;
};
