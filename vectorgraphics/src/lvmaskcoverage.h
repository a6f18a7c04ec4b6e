// lvMaskCoverage: the coverage image that rendering into the mask draws
// into, kept by the context from one operation to the next.
//
// A one-channel (VG_A_8) drawable of the surface's size and sample count. It
// reads coverage 0 everywhere except inside the rectangle written since the
// last Clear, so a clear costs that rectangle and the mask combine can work
// on that rectangle alone (lvSampleBuffer::MaskFromSparseLayer).
//
// How to use, for each shape:
//   1. Clear();
//   2. rasterize with Writer() as the span sink (or hand it to the software
//      stroke as the shading sink);
//   3. combine GetBuffer() into the mask, knowing it is 0 outside Written().
// A kept one serves the next operation when Fits(width, height, samples).
#pragma once

#include <stdint.h>

#include "lvmemory.h"
#include "lvnumber.h"
#include "lvrasterizer.h"
#include "lvrect.h"

class lvDrawable;
class lvPixelPipe;
class lvSampleBuffer;

class lvMaskCoverage : public lvHeapObject {
 public:
  // NULL when the drawable or its pixel memory cannot be had.
  static lvMaskCoverage* Create(int width, int height, int samples);
  ~lvMaskCoverage();
  lvMaskCoverage(const lvMaskCoverage&) = delete;
  lvMaskCoverage& operator=(const lvMaskCoverage&) = delete;

  bool Fits(int width, int height, int samples) const;
  // The drawable the shading pipe targets, and its colour buffer.
  lvDrawable* GetDrawable() const { return drawable; }
  lvSampleBuffer* GetBuffer() const;
  // Transparent black again over what was written since the last clear.
  void Clear();
  // The pixels written since the last clear (possibly empty).
  lvRect Written() const {
    return writtenRight > writtenLeft
               ? lvRect(writtenLeft, writtenBottom, writtenRight - writtenLeft,
                        writtenTop - writtenBottom)
               : lvRect();
  }

  // The span sink of a shape's coverage as the pipe of rendering into the
  // mask would write it: the opaque default paint under the SRC blend, into
  // pixels that are 0 and each visited once. With one sample that is the
  // coverage quantised to a byte, written directly; with several the pipe
  // shades each pixel.
  lvRasterSpanSink& Writer(lvPixelPipe* pipe);

 private:
  class SpanWriter : public lvRasterSpanSink {
   public:
    explicit SpanWriter(lvMaskCoverage* owner)
        : coverage(owner), pipe(nullptr), lastValue(lvNumber::Zero), lastLevel(0) {}
    void CoverSpan(int y, int x0, int x1, lvNumber value, uint32_t sampleMask) override;
    lvMaskCoverage* coverage;
    lvPixelPipe* pipe;
    // The byte of the last coverage value: runs of one value are common.
    lvNumber lastValue;
    uint8_t lastLevel;
  };

  explicit lvMaskCoverage(lvDrawable* target);
  void NoteWritten(int y, int x0, int x1) {
    writtenLeft = x0 < writtenLeft ? x0 : writtenLeft;
    writtenRight = x1 > writtenRight ? x1 : writtenRight;
    writtenBottom = y < writtenBottom ? y : writtenBottom;
    writtenTop = y + 1 > writtenTop ? y + 1 : writtenTop;
  }
  void ForgetWritten();

  lvDrawable* drawable;  // holds one reference
  // The bounds of what was written, empty (right <= left) after a clear.
  int writtenLeft;
  int writtenRight;
  int writtenBottom;
  int writtenTop;
  SpanWriter writer;
};
