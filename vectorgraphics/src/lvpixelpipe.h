// lvPixelPipe: the shading state of one drawing operation, and the per-pixel
// shading of the software route.
//
// A draw body loads the pipe, then the rasterizer calls ProcessPixel for every
// covered pixel: the pipe forms the source colour (paint, image and image
// mode, colour transform), applies the drawable's mask, blends with the
// destination samples, mixes by coverage and writes. The GL renderer reads the
// same state through the accessors to build its textures and blend state.
//
// How to use:
//   1. SetDrawable, SetMasking, SetBlendMode, SetImageQuality,
//      SetColorTransform; SetTileFillColor before SetPaint (SetPaint moves the
//      tile colour into the pattern's colour space); SetImage,
//      SetSurfaceToPaintMatrix and SetSurfaceToImageMatrix.
//   2. ProcessPixel(x, y, coverage, sampleMask) per covered pixel.
// Every field a body relies on is set before shading; the pipe keeps its
// values between operations but nothing reads them unset.
#pragma once

#include <stdint.h>

#include "lvcolor.h"
#include "lvnumber.h"
#include "lvpaint.h"
#include "lvvecmat.h"

class lvDrawable;
class lvImage;

// What the one-sample pixels of one fill under a flat colour have shown so
// far: there every pixel's source colour is the same, so a pixel's new bits
// follow from its old bits and its coverage (after masking) alone. Lives for
// the spans of one fill, while the pipe's state stays as it is.
class lvShadeMemo {
 public:
  lvShadeMemo() : sourceReady(false) {
    // Coverage 0 marks a free slot: no pixel is shaded at coverage 0.
    for (int i = 0; i < kEntries; ++i)
      entries[i] = Entry{0, 0, 0};
  }

 private:
  friend class lvPixelPipe;
  enum { kEntries = 64 };
  struct Entry {
    uint32_t destination;
    int32_t coverage;
    uint32_t result;
  };
  Entry entries[kEntries];
  bool sourceReady;
  lvColor source;
  lvNumber ar;
  lvNumber ag;
  lvNumber ab;
};

class lvPixelPipe {
 public:
  lvPixelPipe();
  ~lvPixelPipe() {}
  lvPixelPipe(const lvPixelPipe&) = delete;
  lvPixelPipe& operator=(const lvPixelPipe&) = delete;

  // --- Set-up.
  void SetDrawable(lvDrawable* target);
  void SetBlendMode(int mode);
  void SetMasking(bool enabled) { masking = enabled ? 1 : 0; }
  void SetImage(lvImage* drawnImage, int mode);
  void SetSurfaceToPaintMatrix(const lvMatrix3& m) { surfaceToPaint = m; }
  void SetSurfaceToImageMatrix(const lvMatrix3& m) { surfaceToImage = m; }
  void SetImageQuality(int quality);
  void SetTileFillColor(const lvColor& c);
  // NULL selects the pipe's own default paint.
  void SetPaint(lvPaint* currentPaint);
  void SetColorTransform(bool enabled, const lvNumber values[8]);

  // --- Accessors of the GL renderer.
  lvImage* GetImage() const { return image; }
  lvPaint* GetPaint() const { return paint; }
  int GetImageMode() const { return imageMode; }
  int GetImageQuality() const { return imageQuality; }
  const lvColor& GetTileFillColor() const { return tileFillColor; }
  const lvMatrix3& GetSurfaceToPaintMatrix() const { return surfaceToPaint; }
  const lvMatrix3& GetSurfaceToImageMatrix() const { return surfaceToImage; }
  int GetBlendMode() const { return blendMode; }
  lvDrawable* GetDrawable() const { return drawable; }

  // --- Shading.
  // Shades pixel (x, y) of the drawable: coverage in (0, 1], sampleMask the
  // drawable's samples that the shape covers (bit i for sample i).
  void ProcessPixel(int x, int y, lvNumber coverage, uint32_t sampleMask);
  // ProcessPixel for each pixel of [x0, x1) of row y, left to right, with one
  // coverage and sample mask; a flat colour's source is formed once.
  void ProcessSpan(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask);
  // The same, for one of the spans of a fill that share the memo: one-sample
  // pixels under a flat colour take the bits an earlier pixel with the same
  // bits and coverage got.
  void ProcessSpan(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask,
                   lvShadeMemo& memo);

  // Gradient parameter g and footprint f (the change of g per pixel step) of
  // the current paint at surface point (x, y).
  void LinearGradient(lvNumber x, lvNumber y, lvNumber& g, lvNumber& f) const;
  // The linear gradient's parameter as a plane over the (affine)
  // surface-to-paint matrix: g = a x + b y + c, 64-bit 16.16 coefficients.
  // False when the end points coincide.
  bool LinearGradientPlane(int64_t* a, int64_t* b, int64_t* c) const;
  void RadialGradient(lvNumber x, lvNumber y, lvNumber& g, lvNumber& f) const;
  // The current paint's ramp colour at g, box-filtered over a width of f
  // (flags 3 when the ramp is premultiplied, else 1).
  lvColor ColorRamp(lvNumber g, lvNumber f) const;
  // The integral of the ramp colour over [a, b], 0 <= a <= b <= 1 (colour
  // times parameter length).
  lvColor IntegrateColorRamp(lvNumber a, lvNumber b) const;
  static lvColor StopColor(const lvArray2<lvGradientStop>& ramp, int index, bool premultiply);
  // Applies the colour transform in place when it is in force.
  void ColorTransform(lvColor& c) const;

  // One blend of premultiplied colours in one colour space; ar, ag, ab are the
  // source alphas that apply to red, green and blue.
  static lvColor Blend(const lvColor& source, lvNumber ar, lvNumber ag, lvNumber ab,
                       const lvColor& destination, int mode);

  // Fields, in the order of the pipe record.
  uint8_t colorTransformEnabled;
  lvNumber colorTransform[8];  // scale r, g, b, a, then bias r, g, b, a
  lvDrawable* drawable;        // not owned
  uint8_t masking;
  lvImage* image;  // the image being drawn; NULL for paths and glyphs; not owned
  lvPaint* paint;  // not owned; after SetPaint never NULL
  lvPaint defaultPaint;
  int blendMode;
  int imageMode;
  int imageQuality;
  lvColor tileFillColor;
  lvMatrix3 surfaceToPaint;
  lvMatrix3 surfaceToImage;

 private:
  // The premultiplied source colour of pixel (x, y) in the destination flags,
  // with the source alpha of each colour channel.
  void SourceColor(int x, int y, int destinationFlags, lvColor& s, lvNumber& ar, lvNumber& ag,
                   lvNumber& ab);
  lvColor PaintColor(int x, int y);
  // Pixels x0 .. x1 - 1 of row y with the source colour of pixel x0.
  void ShadeRun(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask);
  void WriteMultisample(int x, int y, uint32_t sampleMask, const lvColor& s, lvNumber ar,
                        lvNumber ag, lvNumber ab);
  void WriteSingleSample(int x, int y, lvNumber coverage, const lvColor& s, lvNumber ar,
                         lvNumber ag, lvNumber ab);
  // The new colour (in formatFlags) of a one-sample pixel of colour d at a
  // coverage after masking.
  lvColor MixSingleSample(lvColor d, lvNumber coverage, const lvColor& s, lvNumber ar, lvNumber ag,
                          lvNumber ab, int formatFlags) const;
  bool HasFlatSource() const;
  void ShadeRunRemembered(int y, int x0, int x1, lvNumber coverage, lvShadeMemo& memo);
  lvColor UnfilteredRamp(lvNumber g) const;
  lvColor InterpolatedStop(int i, lvNumber g) const;
  int WorkingFlags() const;
  // The ramp integral over [a, b] per channel (r, g, b, a) in units of 2^-33,
  // so that trapezoid areas and rectangles are exact.
  void IntegrateWide(lvNumber a, lvNumber b, int64_t out[4]) const;
  // The integral over [x, y] of period `period` of a repeating ramp.
  void IntegratePeriod(int64_t period, lvNumber x, lvNumber y, int64_t out[4]) const;
};
