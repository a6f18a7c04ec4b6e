// lvDrawable: the render target a VGContext binds as draw or read drawable.
//
// A colour buffer, an optional mask buffer made on first use, and the size and
// sample count (read from the colour buffer).
//
// How to use:
//   1. Make one with Create (a colour buffer whose image gets its storage from
//      the creator) or WrapImage (an existing image, one sample). Both return
//      NULL, having taken nothing, when an allocation fails.
//   2. Every holder takes a reference (AddRef); whoever sees Release return 0
//      deletes the drawable, which releases its buffers.
//   3. GetMaskBuffer makes the mask on the first call (full coverage
//      everywhere) when the drawable has mask bits; NULL means no mask.
#pragma once

#include "lvmemory.h"
#include "lvpixelformat.h"

class lvImage;
class lvSampleBuffer;

class lvDrawable : public lvHeapObject {
 public:
  // maskBits is 0 (no mask), 1, 4 or 8.
  static lvDrawable* Create(const lvPixelFormat& format, int width, int height, int samples,
                            int maskBits);
  static lvDrawable* WrapImage(lvImage* image, int maskBits);
  ~lvDrawable();
  lvDrawable(const lvDrawable&) = delete;
  lvDrawable& operator=(const lvDrawable&) = delete;

  void AddRef() { ++refCount; }
  int Release();
  int GetRefCount() const { return refCount; }

  int GetWidth() const;
  int GetHeight() const;
  int GetSamples() const;
  int GetMaskBits() const { return maskBits; }
  lvSampleBuffer* GetColorBuffer() const { return colorBuffer; }
  const lvPixelFormat& GetFormat() const;
  // The mask buffer, made on first use; NULL when the drawable has no mask
  // bits or the mask could not be allocated (a later call tries again).
  lvSampleBuffer* GetMaskBuffer();

  // The last stencil value the GL renderer took on the drawable's surface; 0
  // when nothing is known of what the surface's stencil holds.
  int GetStencilStep() const { return stencilStep; }
  void SetStencilStep(int step) { stencilStep = step; }

 private:
  lvDrawable(lvSampleBuffer* color, int maskBits);
  static bool IsValidMaskBits(int maskBits);
  static lvDrawable* Adopt(lvSampleBuffer* color, int maskBits);

  int refCount;
  lvSampleBuffer* colorBuffer;
  lvSampleBuffer* maskBuffer;
  int maskBits;
  int width;
  int height;
  int samples;
  int stencilStep;
};
