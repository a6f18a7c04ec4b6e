// lvSampleBuffer: a multisample pixel buffer stored in one lvImage.
//
// Sample s of pixel (x, y) is image pixel (x * samples + s, y): the samples of
// a pixel lie side by side in one image row, and every access goes through the
// image's pixel format. A buffer is the colour buffer of a drawable, the mask
// buffer of a drawable, or a mask layer.
//
// How to use:
//   1. Make one with Create (owned zero-filled image), CreateSurfaceBuffer
//      (image storage only on request) or WrapImage (an existing image, one
//      sample). Each returns NULL, having taken nothing, when an allocation
//      fails or the size is out of range.
//   2. Every holder takes a reference (AddRef); whoever sees Release return 0
//      deletes the buffer, which releases its image.
//   3. Clear regions (Clear routes to GL when the current context's useGL is
//      set), copy images or buffers in through scissor rectangles, read and
//      write samples and coverage, combine masks (MaskFromImage, MaskFromLayer).
// Operations that need working memory return false, having written nothing,
// when it cannot be had.
#pragma once

#include "lvarray2.h"
#include "lvcolor.h"
#include "lvimage.h"
#include "lvmemory.h"
#include "lvnumber.h"
#include "lvpixelformat.h"
#include "lvrect.h"

enum { LV_MAX_BUFFER_SAMPLES = 8 };

class lvSampleBuffer : public lvHeapObject {
 public:
  static lvSampleBuffer* Create(const lvPixelFormat& format, int width, int height, int samples);
  static lvSampleBuffer* CreateSurfaceBuffer(const lvPixelFormat& format, int width, int height,
                                             int samples, bool allocate);
  static lvSampleBuffer* WrapImage(lvImage* image);
  ~lvSampleBuffer();
  lvSampleBuffer(const lvSampleBuffer&) = delete;
  lvSampleBuffer& operator=(const lvSampleBuffer&) = delete;

  void AddRef() { ++refCount; }
  int Release();
  int GetRefCount() const { return refCount; }

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetSamples() const { return samples; }
  lvImage* GetImage() const { return image; }
  const lvPixelFormat& GetFormat() const { return image->GetFormat(); }

  // --- Samples and coverage. Colours written must carry the format's flags.
  void WriteSample(int x, int y, int sample, const lvColor& c);
  void ReadSample(int x, int y, int sample, lvColor& out) const;
  // One colour for the pixel: its only sample, or the mean of its samples in
  // the linear premultiplied space (luminance kept).
  void ReadResolved(int x, int y, lvColor& out) const;
  // Coverage of a one-sample buffer.
  lvNumber ReadCoverage(int x, int y) const;
  void WriteCoverage(int x, int y, lvNumber value);
  // Coverage of a multisample buffer as bits: bit i for sample i above one half.
  unsigned int ReadCoverageBits(int x, int y) const;
  void WriteCoverageBits(int x, int y, unsigned int bits);
  // The buffer as the resolved-colour source that lvImage::ResolveRegion reads.
  lvResolvedSource AsResolvedSource() const;
  // Resolves a rectangle of the buffer into dst, as lvImage::ResolveRegion
  // of AsResolvedSource does (one-sample buffers row by row).
  void ResolveInto(lvImage* dst, int sx, int sy, int dx, int dy, int w, int h) const;

  // --- Clears. Regions are clipped to the buffer; GL clears draw into the
  // current GL surface, which must be this buffer's.
  bool Clear(const lvColor& c, int x, int y, int w, int h);
  bool ClearScissored(const lvColor& c, int x, int y, int w, int h, const lvArray2<lvRect>& rects);
  void ClearGL(const lvColor& c, int x, int y, int w, int h);
  void ClearScissoredGL(const lvColor& c, int x, int y, int w, int h,
                        const lvArray2<lvRect>& rects);
  bool ClearScissoredSoftware(const lvColor& c, int x, int y, int w, int h,
                              const lvArray2<lvRect>& rects);

  // --- Copies in. Rectangles are clipped against both sides; each covered
  // target pixel gets the source pixel in all its samples (SetPixels) or the
  // source pixel's samples (CopyPixels, which reads the whole source first so
  // that overlapping copies within one buffer are right).
  bool SetPixels(const lvImage* src, int sx, int sy, int dx, int dy, int w, int h);
  bool SetPixelsScissored(const lvImage* src, int sx, int sy, int dx, int dy, int w, int h,
                          const lvArray2<lvRect>& rects);
  bool CopyPixels(const lvSampleBuffer* src, int sx, int sy, int dx, int dy, int w, int h);
  bool CopyPixelsScissored(const lvSampleBuffer* src, int sx, int sy, int dx, int dy, int w, int h,
                           const lvArray2<lvRect>& rects);

  // --- Mask operations (VG_CLEAR_MASK .. VG_SUBTRACT_MASK) over the region
  // (x, y, w, h); the source's (0, 0) lands on (x, y).
  void MaskFromImage(const lvImage* src, int operation, int x, int y, int w, int h);
  void MaskFromLayer(const lvSampleBuffer* src, int operation, int x, int y, int w, int h);
  // MaskFromLayer for a source that reads coverage 0 everywhere outside the
  // rectangle `written` (source coordinates): the same result, with work in
  // proportion to that rectangle rather than to the region.
  void MaskFromSparseLayer(const lvSampleBuffer* src, int operation, int x, int y, int w, int h,
                           const lvRect& written);

 private:
  lvSampleBuffer(int bufferWidth, int bufferHeight, int bufferSamples, lvImage* bufferImage);
  static bool IsValidSize(int width, int height, int samples);
  static lvSampleBuffer* Adopt(lvImage* image, int width, int height, int samples);
  void FillMask(int operation, int x, int y, int w, int h);
  // The start of both mask operations: an empty region, CLEAR and FILL (done
  // here) and a missing source need nothing more.
  bool DoneWithoutSource(bool hasSource, int operation, int x, int y, int w, int h);
  // Every sample of the pixels of the region (inside the buffer) set to the
  // coverage v.
  void FillCoverage(const lvRect& region, lvNumber v);
  void CombineCoverage(int operation, int x, int y, lvNumber m);
  void CombineBits(int operation, int x, int y, unsigned int m);
  // The combine of a clipped rectangle: w x h pixels from (sx, sy) of the
  // source onto (dx, dy) of this buffer.
  void CombineLayerRect(const lvSampleBuffer* src, int operation, int sx, int sy, int dx, int dy,
                        int w, int h);
  void CombineImageRect(const lvImage* src, int operation, int sx, int sy, int dx, int dy, int w,
                        int h);
  // Coverage 0 over the region outside the hole.
  void ZeroAround(const lvRect& region, const lvRect& hole);
  // One-sample byte-alpha rows through the operation's table; false (nothing
  // written) when the buffers do not qualify.
  bool CombineByteRows(const lvImage* src, int operation, int sx, int sy, int dx, int dy, int w,
                       int h);

  int width;
  int height;
  int samples;
  int refCount;
  lvImage* image;
  // What MaskFromSparseLayer learnt: every pixel outside knownZero reads
  // coverage 0, for as long as the image's storage generation is still
  // knownZeroGeneration.
  bool knownZeroValid;
  lvRect knownZero;
  uint64_t knownZeroGeneration;
};
