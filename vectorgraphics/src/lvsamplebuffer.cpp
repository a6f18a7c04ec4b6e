// lvSampleBuffer: construction, sample and coverage access, clears (GL and
// memory, with or without scissor rectangles), copies in. The mask operations
// are in lvsamplebuffer_mask.cpp.
#include "lvsamplebuffer.h"

#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimageresidency.h"
#include "lvpixelconvert.h"
#include "lvscissor.h"

namespace {

// The colour of a clear in the buffer's colour space: clamped, converted.
lvColor ClearColorFor(const lvColor& c, const lvPixelFormat& format) {
  // The work is done on a copy, so the caller's colour stays as it was. Both GL clears take their
  // colour from here, while the memory clear hands the caller's colour on as it is.
  lvColor value(c);
  value.Clamp();
  value.Convert(format.flags);
  return value;
}

void SetGLColor(const lvColor& c) {
  // The GL fixed-point calls take 16.16 values, the layout the raw numbers already have, so no
  // scaling is needed.
  glColor4x(c.r.Raw(), c.g.Raw(), c.b.Raw(), c.a.Raw());
}

// Walks the covered pixels of the target rectangle (x, y, w, h), top row first,
// calling f(column, row) for each pixel inside the scissor region.
template <class PixelFunction>
void SweepRect(const lvScissorSweep& sweep, int x, int y, int w, int h, PixelFunction&& f) {
  for (int row = y + h - 1; row >= y; --row) {
    // Spans are half-open and limited to columns x up to but not including x + w, so f never sees
    // a column outside the target. A height of 0 or less visits no row.
    sweep.ForEachSpan(row, x, x + w, [&](int left, int right) {
      for (int col = left; col < right; ++col)
        f(col, row);
    });
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and counts.

lvSampleBuffer::lvSampleBuffer(int bufferWidth, int bufferHeight, int bufferSamples,
                               lvImage* bufferImage)
    : width(bufferWidth),
      height(bufferHeight),
      samples(bufferSamples),
      refCount(0),
      image(bufferImage),
      knownZeroValid(false),
      knownZeroGeneration(0) {
  // This reference is held until the destructor releases it. The buffer's own count starts at 0
  // and is separate: a new buffer belongs to nobody until someone adds a reference.
  image->AddRef();
}

// The product is formed in 64 bits because an int could wrap: w = 1073741824 with s = 2 gives
// 2147483648, one more than INT32_MAX, and is refused. Both Create functions rely on this check
// before they compute w * s as an int.
bool lvSampleBuffer::IsValidSize(int w, int h, int s) {
  // The image is w * s pixels wide: that product must be an int.
  return w >= 1 && h >= 1 && s >= 1 && s <= LV_MAX_BUFFER_SAMPLES &&
         static_cast<int64_t>(w) * s <= INT32_MAX;
}

// Takes ownership of a newly created image. A NULL image, meaning its creation failed, is passed
// on as NULL. If the buffer cannot be made, the image is deleted directly, since no reference to
// it has been taken yet.
lvSampleBuffer* lvSampleBuffer::Adopt(lvImage* img, int w, int h, int s) {
  if (img == NULL)
    return NULL;
  lvSampleBuffer* buffer = new lvSampleBuffer(w, h, s, img);
  if (buffer == NULL) {
    delete img;
    return NULL;
  }
  return buffer;
}

lvSampleBuffer* lvSampleBuffer::Create(const lvPixelFormat& format, int w, int h, int s) {
  if (!IsValidSize(w, h, s)) {
    DEBUGCHK(false);
    return NULL;
  }
  return Adopt(lvImage::Create(format, w * s, h, 0), w, h, s);
}

lvSampleBuffer* lvSampleBuffer::CreateSurfaceBuffer(const lvPixelFormat& format, int w, int h,
                                                    int s, bool allocate) {
  if (!IsValidSize(w, h, s)) {
    DEBUGCHK(false);
    return NULL;
  }
  return Adopt(lvImage::CreateSurfaceImage(format, w * s, h, 0, allocate), w, h, s);
}

// Shares an existing image as a buffer with one sample per pixel, so buffer and image columns are
// the same. Unlike Adopt, a failure here leaves the image alone, because it belongs to the caller.
lvSampleBuffer* lvSampleBuffer::WrapImage(lvImage* img) {
  DEBUGCHK(img != NULL);
  if (img == NULL)
    return NULL;
  return new lvSampleBuffer(img->GetWidth(), img->GetHeight(), 1, img);
}

lvSampleBuffer::~lvSampleBuffer() {
  DEBUGCHK(refCount == 0);
  // The image goes only with its last reference, so a wrapped image that others still hold
  // outlives the buffer.
  if (image->Release() == 0)
    delete image;
}

// Only counts down and reports what is left. It does not delete the buffer; that is up to the
// caller when the result is 0.
int lvSampleBuffer::Release() {
  --refCount;
  DEBUGCHK(refCount >= 0);
  return refCount;
}

// ---------------------------------------------------------------------------
// Samples and coverage.

void lvSampleBuffer::WriteSample(int x, int y, int sample, const lvColor& c) {
  // The samples of a pixel lie side by side in its image row. With 4 samples, sample 2 of pixel x
  // = 3 is image column 3 * 4 + 2 = 14.
  image->WritePixel(x * samples + sample, y, c);
}

void lvSampleBuffer::ReadSample(int x, int y, int sample, lvColor& out) const {
  image->ReadPixel(x * samples + sample, y, out);
}

void lvSampleBuffer::ReadResolved(int x, int y, lvColor& out) const {
  if (samples == 1) {
    ReadSample(x, y, 0, out);
    return;
  }
  // The average is taken over premultiplied colours, so that a transparent sample adds no colour
  // of its own. One opaque red sample and three fully transparent ones sum to red 1, alpha 1, and
  // resolve to red 0.25, alpha 0.25. Each sample is converted to the flags of the sum before it is
  // added.
  const int sumFlags =
      LV_COLOR_PREMULTIPLIED | (GetFormat().IsLuminance() ? LV_COLOR_LUMINANCE : 0);
  lvColor sum(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, sumFlags);
  lvColor c;
  for (int s = 0; s < samples; ++s) {
    ReadSample(x, y, s, c);
    c.Convert(sumFlags);
    sum += c;
  }
  out = sum * (lvNumber::One / lvNumber::FromInt(samples));
}

lvNumber lvSampleBuffer::ReadCoverage(int x, int y) const {
  DEBUGCHK(x >= 0 && x < width && y >= 0 && y < height);
  DEBUGCHK(samples == 1);
  lvNumber value;
  image->ReadMaskValue(value, x * samples, y);
  return value;
}

void lvSampleBuffer::WriteCoverage(int x, int y, lvNumber value) {
  DEBUGCHK(x >= 0 && x < width && y >= 0 && y < height);
  DEBUGCHK(samples == 1);
  image->WriteMaskValue(x * samples, y, value);
}

// Packs the pixel's mask samples into a word, sample s in bit s. A sample counts as covered only
// above one half; exactly one half does not. Four samples of 1, 0, 1, 1 give binary 1101, which is
// 13.
unsigned int lvSampleBuffer::ReadCoverageBits(int x, int y) const {
  DEBUGCHK(x >= 0 && x < width && y >= 0 && y < height);
  DEBUGCHK(samples >= 2);
  unsigned int bits = 0;
  lvNumber value;
  for (int s = 0; s < samples; ++s) {
    image->ReadMaskValue(value, x * samples + s, y);
    if (value > lvNumber::Half)
      bits |= 1u << s;
  }
  return bits;
}

// The inverse of ReadCoverageBits: each sample becomes fully covered or empty, and bits at or
// above the sample count are ignored.
void lvSampleBuffer::WriteCoverageBits(int x, int y, unsigned int bits) {
  DEBUGCHK(x >= 0 && x < width && y >= 0 && y < height);
  DEBUGCHK(samples >= 2);
  for (int s = 0; s < samples; ++s)
    image->WriteMaskValue(x * samples + s, y, (bits >> s) & 1u ? lvNumber::One : lvNumber::Zero);
}

void lvSampleBuffer::ResolveInto(lvImage* dst, int sx, int sy, int dx, int dy, int w, int h) const {
  // The direct conversion below needs one sample per pixel, storage on both sides and no overlap
  // between the images. Other cases, and empty sizes, go through ResolveRegion, which gets its
  // colours from ReadResolved.
  if (samples != 1 || !image->HasStorage() || !dst->HasStorage() || dst->Overlaps(image) || w < 1 ||
      h < 1) {
    lvImage::ResolveRegion(dst, AsResolvedSource(), sx, sy, dx, dy, w, h);
    return;
  }
  // One sample: the resolved colour of a pixel is the pixel itself.
  lvClipCopyRect(sx, sy, dx, dy, w, h, width, height, dst->GetWidth(), dst->GetHeight());
  if (w < 1 || h < 1)
    return;
  lvPixelConverter converter(GetFormat(), dst->GetFormat());
  lvImage::ConvertRect(dst, image, converter, sx, sy, dx, dy, w, h);
}

// The result borrows this buffer and its image without adding a reference, so it must not outlive
// them. The reader is a plain function without captures, which is why the buffer travels as the
// owner pointer.
lvResolvedSource lvSampleBuffer::AsResolvedSource() const {
  lvResolvedSource source;
  source.owner = this;
  source.image = image;
  source.width = width;
  source.height = height;
  source.readResolved = [](const void* owner, int x, int y, lvColor& out) {
    static_cast<const lvSampleBuffer*>(owner)->ReadResolved(x, y, out);
  };
  return source;
}

// ---------------------------------------------------------------------------
// Clears.

bool lvSampleBuffer::Clear(const lvColor& c, int x, int y, int w, int h) {
  VGContext* context = lvGetCurrentContext();
  if (context != NULL && context->useGL) {
    ClearGL(c, x, y, w, h);
    return true;
  }
  lvArray2<lvRect> whole;
  whole.Append(lvRect(0, 0, width, height));
  // An append that runs out of memory shows only in the size, so the size is what gets tested. A
  // false result means the clear was not done.
  if (whole.Size() != 1)
    return false;
  return ClearScissored(c, x, y, w, h, whole);
}

bool lvSampleBuffer::ClearScissored(const lvColor& c, int x, int y, int w, int h,
                                    const lvArray2<lvRect>& rects) {
  DEBUGCHK(w >= 1 && h >= 1);
  VGContext* context = lvGetCurrentContext();
  if (context != NULL && context->useGL) {
    ClearScissoredGL(c, x, y, w, h, rects);
    return true;
  }
  return ClearScissoredSoftware(c, x, y, w, h, rects);
}

void lvSampleBuffer::ClearGL(const lvColor& c, int x, int y, int w, int h) {
  DEBUGCHK(refCount >= 1);
  VGContext* context = lvGetCurrentContext();
  const lvColor value = ClearColorFor(c, GetFormat());
  // The whole buffer, unscissored: one glClear. The far sides are formed wide
  // so that a region shifted off one side is not taken for the whole buffer.
  const bool scissoring = context != NULL && context->scissoring;
  // For a buffer 100 wide, x = -10 with w = 100 ends at column 90, so the shortcut is not taken
  // and the quad is drawn.
  if (x <= 0 && y <= 0 && static_cast<int64_t>(x) + w >= width &&
      static_cast<int64_t>(y) + h >= height && !scissoring) {
    glClearColorx(value.r.Raw(), value.g.Raw(), value.b.Raw(), value.a.Raw());
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  lvSetupGL2D(context, width, height);
  SetGLColor(value);
  glEnableClientState(GL_VERTEX_ARRAY);
  lvDrawRectGL(x, y, w, h);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void lvSampleBuffer::ClearScissoredGL(const lvColor& c, int x, int y, int w, int h,
                                      const lvArray2<lvRect>& rects) {
  DEBUGCHK(refCount >= 1);
  VGContext* context = lvGetCurrentContext();
  lvSetupGL2D(context, width, height);

  // Mark the scissor region in the stencil buffer, then draw the clear quad
  // where the stencil holds 1. Rectangles less than a pixel wide or high mark
  // nothing, as in the memory sweep.
  glEnable(GL_STENCIL_TEST);
  // Ones left in the stencil by an earlier clear would let the quad through outside the
  // rectangles, so it is zeroed before marking.
  glClear(GL_STENCIL_BUFFER_BIT);
  // Colour writes are off while the rectangles are drawn, so that marking touches only the
  // stencil.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Each drawn pixel gets the value 1 whatever it held before. Overlapping rectangles write 1
  // again, so the marked region is their union.
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  for (int i = 0; i < rects.Size(); ++i) {
    const lvRect& r = rects[i];
    if (r.width >= 1 && r.height >= 1)
      lvDrawRectGL(r.x, r.y, r.width, r.height);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // Colour writes must be back on before the quad is drawn, or the clear would have no effect.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // The quad, never the glClear shortcut: glClear ignores the stencil test.
  SetGLColor(ClearColorFor(c, GetFormat()));
  glEnableClientState(GL_VERTEX_ARRAY);
  lvDrawRectGL(x, y, w, h);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_STENCIL_TEST);
}

bool lvSampleBuffer::ClearScissoredSoftware(const lvColor& c, int x, int y, int w, int h,
                                            const lvArray2<lvRect>& rects) {
  lvRect region(x, y, w, h);
  // Clipping to the buffer keeps the sample columns below within the image row. For a buffer 100
  // wide, x = -5 with w = 20 becomes x = 0 with width 15. An empty result counts as success, as
  // there is nothing to clear.
  region.Intersect(lvRect(0, 0, width, height));
  if (region.IsEmpty())
    return true;
  lvScissorSweep sweep;
  if (!sweep.Build(rects))
    return false;
  if (sweep.IsEmpty())
    return true;
  // Each covered run of pixels is a run of samples in one image row.
  for (int row = region.y + region.height - 1; row >= region.y; --row) {
    sweep.ForEachSpan(row, region.x, region.x + region.width, [&](int left, int right) {
      // With 4 samples, pixels 2 up to 5 become 12 image columns starting at column 8.
      image->ClearSoftware(c, left * samples, row, (right - left) * samples, 1);
    });
  }
  return true;
}

// ---------------------------------------------------------------------------
// Copies in.

bool lvSampleBuffer::SetPixels(const lvImage* src, int sx, int sy, int dx, int dy, int w, int h) {
  lvArray2<lvRect> whole;
  whole.Append(lvRect(0, 0, width, height));
  if (whole.Size() != 1)
    return false;
  return SetPixelsScissored(src, sx, sy, dx, dy, w, h, whole);
}

bool lvSampleBuffer::SetPixelsScissored(const lvImage* src, int sx, int sy, int dx, int dy, int w,
                                        int h, const lvArray2<lvRect>& rects) {
  DEBUGCHK(src != NULL);
  // Nothing to copy is success; false is kept for copies that could not be carried out.
  if (src == NULL || w < 1 || h < 1)
    return true;
  lvClipCopyRect(sx, sy, dx, dy, w, h, src->GetWidth(), src->GetHeight(), width, height);
  // The size is tested again because clipping against both sides can leave nothing of it.
  if (w < 1 || h < 1)
    return true;
  lvScissorSweep sweep;
  if (!sweep.Build(rects))
    return false;
  if (samples == 1 && image->HasStorage() && src->HasStorage() && !image->Overlaps(src)) {
    // One sample: each covered run is a run of pixels, converted whole.
    lvPixelConverter converter(src->GetFormat(), GetFormat());
    for (int row = dy + h - 1; row >= dy; --row) {
      sweep.ForEachSpan(row, dx, dx + w, [&](int left, int right) {
        // The source position keeps the span's offset within the target: with dx = 10 and sx = 2,
        // a span starting at column 14 reads from source column 6.
        lvImage::ConvertRect(image, src, converter, sx + (left - dx), sy + (row - dy), left, row,
                             right - left, 1);
      });
    }
    return true;
  }
  const int flags = GetFormat().flags;
  lvColor c;
  SweepRect(sweep, dx, dy, w, h, [&](int col, int row) {
    src->ReadPixel(sx + (col - dx), sy + (row - dy), c);
    c.Convert(flags);
    // The source has one colour per pixel, so every sample of the target pixel receives the same
    // one.
    for (int s = 0; s < samples; ++s)
      WriteSample(col, row, s, c);
  });
  return true;
}

bool lvSampleBuffer::CopyPixels(const lvSampleBuffer* src, int sx, int sy, int dx, int dy, int w,
                                int h) {
  lvArray2<lvRect> whole;
  whole.Append(lvRect(0, 0, width, height));
  if (whole.Size() != 1)
    return false;
  return CopyPixelsScissored(src, sx, sy, dx, dy, w, h, whole);
}

bool lvSampleBuffer::CopyPixelsScissored(const lvSampleBuffer* src, int sx, int sy, int dx, int dy,
                                         int w, int h, const lvArray2<lvRect>& rects) {
  DEBUGCHK(src != NULL);
  if (src == NULL || w < 1 || h < 1)
    return true;
  // Samples are copied one for one, so both sides need the same count.
  DEBUGCHK(src->samples == samples);
  if (src->samples != samples)
    return true;
  lvClipCopyRect(sx, sy, dx, dy, w, h, src->width, src->height, width, height);
  if (w < 1 || h < 1)
    return true;
  lvScissorSweep sweep;
  if (!sweep.Build(rects))
    return false;
  // Leaving here spares the temporary copy when no pixel could be written.
  if (sweep.IsEmpty())
    return true;

  // Read the whole source rectangle first: a copy within one buffer then
  // never reads a pixel it has already written.
  const int64_t count = static_cast<int64_t>(w) * h * samples;
  // The array is sized and indexed with int. 30000 by 30000 pixels with 4 samples would need
  // 3600000000 elements and is refused. The limit also keeps the index sums below within range.
  if (count > INT32_MAX)
    return false;
  lvArray2<lvColor> temp;
  temp.resize(static_cast<int>(count));
  if (temp.Size() != count)
    return false;
  const int flags = GetFormat().flags;
  lvColor c;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      for (int s = 0; s < samples; ++s) {
        src->ReadSample(sx + i, sy + j, s, c);
        c.Convert(flags);
        // Elements are ordered by row, pixel and sample, relative to the clipped rectangle. With w
        // = 10 and 4 samples, j = 2, i = 3, s = 1 lands at (20 + 3) * 4 + 1 = 93.
        temp[(j * w + i) * samples + s] = c;
      }
    }
  }
  SweepRect(sweep, dx, dy, w, h, [&](int col, int row) {
    // Must match the order used when filling temp: subtracting dx and dy turns the target position
    // back into i and j. Colours were converted on reading, so they are written as they are.
    const int base = ((row - dy) * w + (col - dx)) * samples;
    for (int s = 0; s < samples; ++s)
      WriteSample(col, row, s, temp[base + s]);
  });
  return true;
}
