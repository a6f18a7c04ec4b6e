// Blits, clears and present: the commands that move or set pixels outside
// the fixed-function pipeline, and the presentation of a back buffer. A
// present clips its rectangles, rescales the source through a temporary
// surface when the sizes differ, records the paired rectangle lists and the
// present origin that rastercore reads through the window callbacks, and
// swaps the EGL window surface.
#include <math.h>
#include <rastercore/private.h>

#include "adapter.h"
#include "devicecontext.h"
#include "formatinfo.h"
#include "sharedheap.h"

namespace polydriver {

namespace {

// Guards the static_cast to RenderSurface in the blit entries below: a null handle or any resource
// type other than 1 or 3 is refused, and the command is then dropped.
bool IsSurfaceType(const DriverResource* resource) {
  return resource && (resource->GetType() == 1 || resource->GetType() == 3);
}

PresentRect ReadRect(const ItemReader& item, uintptr_t offset) {
  PresentRect rect;
  item.Copy(offset, &rect, sizeof rect);
  return rect;
}

// The subtraction is done in 32 bits, so the edges must be ordered and in range. Clear and
// CopyRects, which can meet raw command values, widen to 64 bits for their own sums.
int32_t RectWidth(const PresentRect& r) {
  return r.right - r.left;
}
int32_t RectHeight(const PresentRect& r) {
  return r.bottom - r.top;
}
// An inverted rectangle counts as empty too: left 50 with right 10 is empty, as is left 50 with
// right 50.
bool IsEmpty(const PresentRect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// A surface rectangle locked for the CPU; unlocked when it goes.
class LockedRect {
 public:
  // A failed lock leaves pixels_ null, which is both how callers detect the failure and how the
  // destructor knows there is nothing to unlock. Callers must therefore test Pixels() before
  // touching memory.
  LockedRect(RenderSurface* surface, const PresentRect& rect) : surface_(surface) {
    LockArea area = {rect.left, rect.top, rect.right, rect.bottom};
    LockResult out = {0, nullptr};
    if (surface->Lock(area, 0, &out) == S_OK) {
      pixels_ = static_cast<uint8_t*>(out.pointer);
      // The pitch is held signed so that products with a row index, which can be negative in
      // StretchBilinear, stay signed pointer offsets.
      pitch_ = static_cast<intptr_t>(out.pitchOrSize);
    }
  }
  ~LockedRect() {
    if (pixels_)
      surface_->Unlock();
  }
  uint8_t* Pixels() const { return pixels_; }
  intptr_t Pitch() const { return pitch_; }

  LockedRect(const LockedRect&) = delete;
  LockedRect& operator=(const LockedRect&) = delete;

 private:
  RenderSurface* surface_;
  uint8_t* pixels_ = nullptr;
  intptr_t pitch_ = 0;
};

// A fourth channel is recognised by a non-zero shift, so a format with its fourth channel at bit
// 24 has four channels. An unknown format yields 3, which is why users of the codec check info
// separately.
uint32_t ChannelCount(uint32_t format) {
  const FormatInfo* info = GetFormatInfo(format);
  return info && info->shift[3] != 0 ? 4 : 3;
}

// The channel layout of one format, looked up once per operation.
struct PixelCodec {
  // Construction succeeds even for an unknown format, leaving info null. Unpack dereferences info
  // without a test, so the caller has to check it first.
  explicit PixelCodec(uint32_t format)
      : info(GetFormatInfo(format)), bytes(BytesPerPixel(format)), channels(ChannelCount(format)) {}

  uint32_t Read(const uint8_t* pixel) const {
    switch (bytes) {
      case 2:
        return static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8;
      case 4: {
        uint32_t value;
        // Copying through memcpy avoids requiring the pixel address to be aligned for a 32-bit
        // load.
        memcpy(&value, pixel, 4);
        return value;
      }
      default: {
        uint32_t value = 0;
        for (uint32_t i = 0; i < bytes && i < 4; ++i)
          value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
        return value;
      }
    }
  }
  // Writes only the first `channels` entries of out, so a caller that reads four must clear the
  // array beforehand. Values keep the width of their own channel and are not widened to 8 bits:
  // with mask 0xF800 and shift 11, the pixel 0x8410 gives 16.
  void Unpack(const uint8_t* pixel, uint16_t* out) const {
    const uint32_t value = Read(pixel);
    for (uint32_t c = 0; c < channels; ++c)
      out[c] = static_cast<uint16_t>((value & info->mask[c]) >> info->shift[c]);
  }

  const FormatInfo* info;
  uint32_t bytes;
  uint32_t channels;
};

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

// Reversed edges are swapped before clamping, so a rectangle given from 50 to 10 covers 10 to 50.
// On a surface 640 wide, -20 to 700 becomes 0 to 640, and 700 to 900 becomes 640 to 640, which
// IsEmpty reports as empty.
void ClipRectToSurface(PresentRect* r, const RenderSurface& s) {
  if (r->right < r->left) {
    const int32_t t = r->left;
    r->left = r->right;
    r->right = t;
  }
  if (r->bottom < r->top) {
    const int32_t t = r->top;
    r->top = r->bottom;
    r->bottom = t;
  }
  // Both edges are held inside the surface, so that a rectangle off the surface becomes
  // an empty one at its border rather than an inverted one.
  const int32_t width = static_cast<int32_t>(s.Width());
  const int32_t height = static_cast<int32_t>(s.Height());
  r->left = Clamp(r->left, 0, width);
  r->right = Clamp(r->right, 0, width);
  r->top = Clamp(r->top, 0, height);
  r->bottom = Clamp(r->bottom, 0, height);
}

// For an unknown format, out is left as the caller passed it. Otherwise three or four entries are
// written, depending on the format.
void UnpackPixel(const uint8_t* pixel, uint32_t format, uint16_t* out) {
  const PixelCodec codec(format);
  if (codec.info)
    codec.Unpack(pixel, out);
}

// Copies without scaling or format conversion, over the smaller width and height of the two
// rectangles. Both must have ordered edges, because a negative width would turn into a huge byte
// count. The result is 0 whether or not the locks succeed, so it tells the caller nothing.
uint32_t CopySurfaceRect(RenderSurface* source, const PresentRect& sourceRect,
                         RenderSurface* destination, const PresentRect& destinationRect) {
  LockedRect from(source, sourceRect);
  LockedRect to(destination, destinationRect);
  if (!from.Pixels() || !to.Pixels())
    return 0;
  const int32_t rows = RectHeight(sourceRect) < RectHeight(destinationRect)
                           ? RectHeight(sourceRect)
                           : RectHeight(destinationRect);
  const int32_t width = RectWidth(sourceRect) < RectWidth(destinationRect)
                            ? RectWidth(sourceRect)
                            : RectWidth(destinationRect);
  // Rows are copied as the source's bytes, but never past the destination's row.
  const uint32_t sourceBytes = BytesPerPixel(source->Format());
  const uint32_t destinationBytes = BytesPerPixel(destination->Format());
  const size_t rowBytes = static_cast<size_t>(width) *
                          (sourceBytes < destinationBytes ? sourceBytes : destinationBytes);
  // Two surfaces may show the same pixels (the primary and the back buffer both lock the
  // window's buffer): rows then move as one block would, the lower ones first when the
  // destination lies after the source.
  const bool upwards = to.Pixels() > from.Pixels();
  for (int32_t i = 0; i < rows; ++i) {
    // Copying rows 0 to 9 onto rows 5 to 14 starts with row 9 to 14; going downwards, row 4 would
    // overwrite row 9 before it was read. Overlap within a single row is left to memmove.
    const int32_t y = upwards ? rows - 1 - i : i;
    memmove(to.Pixels() + y * to.Pitch(), from.Pixels() + y * from.Pitch(), rowBytes);
  }
  return 0;
}

// Maps each destination pixel back to a position in the source and either takes the nearest pixel
// (filter 1) or blends four neighbours (any other value). Like CopySurfaceRect it returns 0 in all
// cases, including an unknown format or a failed lock, when nothing is written.
uint32_t StretchBilinear(RenderSurface* source, const PresentRect& sr, RenderSurface* destination,
                         const PresentRect& dr, uint32_t filter) {
  const PixelCodec in(source->Format());
  const PixelCodec out(destination->Format());
  if (!in.info || !out.info)
    return 0;
  // Only rectangles inside their surfaces lock, so their sizes are small.
  LockedRect from(source, sr);
  LockedRect to(destination, dr);
  if (!from.Pixels() || !to.Pixels())
    return 0;
  const int32_t sw = RectWidth(sr), sh = RectHeight(sr);
  const int32_t dw = RectWidth(dr), dh = RectHeight(dr);
  const int32_t lastRow = static_cast<int32_t>(source->Height()) - 1;
  const int32_t lastColumn = static_cast<int32_t>(source->Width()) - 1;
  // If the destination has a fourth channel and the source does not, that channel is written as 0,
  // since value[] starts cleared and only the source's channels are filled.
  const uint32_t packedChannels = out.info->shift[3] != 0 ? 4 : 3;
  const bool point = filter == 1;

  // The sample position along one axis: the first of the two pixels and the
  // weight of the second, the pixels clamped to the surface.
  struct Tap {
    int32_t first, second;
    float weight;
  };
  // Pixel centres lie at half positions, hence the two 0.5 terms. Scaling 2 pixels to 4, i = 1
  // gives s = 0.75, index 0 and weight 0.25; i = 0 gives s = 0.25, index -1 and weight 0.75, and
  // clamping then moves the index to 0 at the surface's edge.
  auto tap = [point](int32_t i, int32_t sourceSize, int32_t destSize, int32_t origin,
                     int32_t last) {
    const float s = (static_cast<float>(i) + 0.5f) * static_cast<float>(sourceSize) /
                    static_cast<float>(destSize);
    int32_t index = static_cast<int32_t>(floorf(s - 0.5f));
    const float weight = s - static_cast<float>(index) - 0.5f;
    // Point sampling uses only the first pixel, so the index moves on when the second is nearer.
    // Scaling 2 to 4, i = 2 has index 0 and weight 0.75 and so picks pixel 1.
    if (point)
      index += weight > 0.5f;
    // Clamping happens in surface coordinates, then the origin is taken off because the locked
    // pointer starts at the rectangle's corner. A rectangle starting at column 10 can thus yield
    // offset -1, the neighbouring column 9, which takes part in the blend.
    return Tap{Clamp(origin + index, 0, last) - origin, Clamp(origin + index + 1, 0, last) - origin,
               weight};
  };

  for (int32_t i = 0; i < dh; ++i) {
    const Tap y = tap(i, sh, dh, sr.top, lastRow);
    const uint8_t* row0 = from.Pixels() + y.first * from.Pitch();
    const uint8_t* row1 = from.Pixels() + y.second * from.Pitch();
    uint8_t* target = to.Pixels() + i * to.Pitch();
    for (int32_t u = 0; u < dw; ++u) {
      const Tap x = tap(u, sw, dw, sr.left, lastColumn);
      const intptr_t x0 = x.first * static_cast<intptr_t>(in.bytes);
      uint32_t value[4] = {0, 0, 0, 0};
      if (point) {
        uint16_t p[4] = {0, 0, 0, 0};
        in.Unpack(row0 + x0, p);
        for (uint32_t c = 0; c < in.channels; ++c)
          value[c] = p[c];
      } else {
        const intptr_t x1 = x.second * static_cast<intptr_t>(in.bytes);
        uint16_t p00[4] = {}, p01[4] = {}, p10[4] = {}, p11[4] = {};
        in.Unpack(row0 + x0, p00);
        in.Unpack(row0 + x1, p01);
        in.Unpack(row1 + x0, p10);
        in.Unpack(row1 + x1, p11);
        const float fx = x.weight, fy = y.weight;
        for (uint32_t c = 0; c < in.channels; ++c) {
          // Blends vertically first, then horizontally, with 0.5 added to round. With p00 = 10,
          // p01 = 20, p10 = 30, p11 = 40, fx = 0.5 and fy = 0.25, left is 15, right is 25 and the
          // stored value is 20.
          const float left = p10[c] * fy + p00[c] * (1.0f - fy);
          const float right = p11[c] * fy + p01[c] * (1.0f - fy);
          value[c] = static_cast<uint32_t>(left * (1.0f - fx) + right * fx + 0.5f);
        }
      }
      uint32_t packed = 0;
      for (uint32_t c = 0; c < packedChannels; ++c)
        packed |= (value[c] & (out.info->mask[c] >> out.info->shift[c])) << out.info->shift[c];
      for (uint32_t b = 0; b < out.bytes && b < 4; ++b)
        target[u * out.bytes + b] = static_cast<uint8_t>(packed >> (8 * b));
    }
  }
  return 0;
}

// One block holds both lists: `count` source rectangles followed by `count` destinations. Old
// contents are not carried over. On failure the pointer is null and the capacity 0, so the next
// present with a non-zero count tries to allocate again.
HRESULT DeviceContext::ReservePresentRects(uint32_t count) {
  TheSharedHeap().Free(presentRects_);
  presentRects_ = nullptr;
  presentCapacity_ = 0;
  presentCount_ = 0;  // the freed lists are no longer pending
  // Computed in 64 bits so that a large count is refused instead of wrapping to a small
  // allocation. With 16-byte rectangles, a count of 0x08000000 needs 2^32 bytes and fails.
  const uint64_t bytes = uint64_t{2} * sizeof(PresentRect) * count;
  if (bytes > UINT32_MAX)
    return E_FAIL;
  presentRects_ = static_cast<PresentRect*>(TheSharedHeap().Alloc(static_cast<size_t>(bytes)));
  if (!presentRects_)
    return E_FAIL;
  presentCapacity_ = count;
  return S_OK;
}

// Ignored inside a scene, for resources other than type 1, and when the source is already the
// front surface.
void DeviceContext::Present(const ItemReader& item) {
  if (inScene_ || !adapter_)
    return;
  DriverResource* resource = item.Handle<DriverResource>(item::kPresentSource);
  if (!resource || resource->GetType() != 1)
    return;
  RenderSurface* source = static_cast<RenderSurface*>(resource);
  if (source == adapter_->FrontSurface())
    return;
  // The source is attached to the framebuffer for the duration of the present; the render target
  // must be attached again at the end, or later drawing would go to the source.
  const bool otherThanTarget = source != renderTarget_;
  if (otherThanTarget) {
    source->AttachToFramebuffer();
    glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
  }
  // Effect 2 flips by making the source the front surface and copies nothing here. Effects 1, 3
  // and 4 go through PresentRects; 4 also reports the interval, but OnPresentInterval has an empty
  // body, so all three act alike. Any other value presents nothing.
  switch (swapEffect_) {
    case 2:
      adapter_->OnPresentInterval(presentationInterval_);
      adapter_->SetFrontSurface(source);
      break;
    case 4:
      adapter_->OnPresentInterval(presentationInterval_);
      PresentRects(item, source);
      break;
    case 1:
    case 3:
      PresentRects(item, source);
      break;
    default:
      break;
  }
  if (otherThanTarget && renderTarget_)
    renderTarget_->AttachToFramebuffer();
}

// The rectangle lists and the origin must be complete before the swap at the end, since they are
// read through the window callbacks. The early returns leave without swapping.
void DeviceContext::PresentRects(const ItemReader& item, RenderSurface* source) {
  RenderSurface* front = adapter_->FrontSurface();
  if (!front)
    return;  // nothing to present onto
  PresentRect sourceRect = ReadRect(item, item::kPresentSourceRect);
  PresentRect destRect = ReadRect(item, item::kPresentDestRect);
  ClipRectToSurface(&sourceRect, *source);
  ClipRectToSurface(&destRect, *front);
  // Besides saving work, this guarantees a positive destination size, by which StretchBilinear
  // divides.
  if (IsEmpty(sourceRect) || IsEmpty(destRect))
    return;  // nothing of the source reaches the screen
  const int32_t dw = RectWidth(destRect), dh = RectHeight(destRect);
  if (RectWidth(sourceRect) != dw || RectHeight(sourceRect) != dh) {
    // The rescaled image replaces the top-left corner of the source; a
    // destination larger than the source is rescaled to what fits in it.
    RenderSurface* scratch = new (std::nothrow) RenderSurface;
    if (!scratch)
      return;
    if (FAILED(scratch->Init(source->Width(), source->Height(), source->Format(), 0, 0,
                             kSurfaceRenderTarget, false, adapter_))) {
      delete scratch;
      return;
    }
    // A 640x480 source shown in an 800x600 rectangle is limited to 640x480 here, while one shown
    // at 320x240 has its top-left 320x240 pixels replaced. The source's own contents change in
    // both cases.
    const int32_t width =
        dw < static_cast<int32_t>(source->Width()) ? dw : static_cast<int32_t>(source->Width());
    const int32_t height =
        dh < static_cast<int32_t>(source->Height()) ? dh : static_cast<int32_t>(source->Height());
    const PresentRect rescaled = {0, 0, width, height};
    // Goes through the scratch surface because the filter still needs source pixels that writing
    // in place would already have replaced. Filter 2 selects blending.
    StretchBilinear(source, sourceRect, scratch, rescaled, 2);
    sourceRect = rescaled;
    CopySurfaceRect(scratch, rescaled, source, rescaled);
    delete scratch;
  }
  const uint32_t count = item.U32(item::kPresentCount);
  if (presentCapacity_ < count && FAILED(ReservePresentRects(count)))
    return;
  presentCount_ = 0;
  PresentRect* sources = presentRects_;
  // The second list starts at the capacity, not at this present's count, so whoever reads the
  // lists must use the same offset.
  PresentRect* destinations = presentRects_ + presentCapacity_;
  for (uint32_t i = 0; i < count; ++i) {
    PresentRect clip = ReadRect(item, item::kPresentClipRects + uintptr_t{kRectBytes} * i);
    source->SetPresentOrigin(destRect.left, destRect.top);
    ClipRectToSurface(&clip, *front);
    PresentRect overlap = {clip.left > destRect.left ? clip.left : destRect.left,
                           clip.top > destRect.top ? clip.top : destRect.top,
                           clip.right < destRect.right ? clip.right : destRect.right,
                           clip.bottom < destRect.bottom ? clip.bottom : destRect.bottom};
    if (IsEmpty(overlap))
      continue;
    // Moves each source edge by as much as the clip moved the matching destination edge. With
    // destination {100, 50, 300, 250}, source {0, 0, 200, 200} and overlap {150, 50, 300, 100},
    // the result is {50, 0, 200, 50}, again 150 by 50.
    const PresentRect from = {sourceRect.left + (overlap.left - destRect.left),
                              sourceRect.top + (overlap.top - destRect.top),
                              sourceRect.right - (destRect.right - overlap.right),
                              sourceRect.bottom - (destRect.bottom - overlap.bottom)};
    sources[presentCount_] = from;
    destinations[presentCount_] = overlap;
    ++presentCount_;
  }
  // A window surface retired with its back buffer has nothing to show.
  if (adapter_->WindowSurface() != EGL_NO_SURFACE)
    eglSwapBuffers(adapter_->Display(), adapter_->WindowSurface());
}

void DeviceContext::Clear(const ItemReader& item) {
  // Bit 1 clears colour, 2 depth and 4 stencil. Asking for depth or stencil with no depth-stencil
  // surface drops the whole command, colour included.
  const uint32_t flags = item.U32(item::kClearFlags);
  if (!renderTarget_ || ((flags & 6) && !depthStencil_))
    return;
  GLbitfield mask = 0;
  if (flags & 1) {
    float color[4];
    ArgbToFloat4(item.U32(item::kClearColor), color);
    glClearColor(color[0], color[1], color[2], color[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & 2) {
    glClearDepthf(item.F32(item::kClearDepth));
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & 4) {
    glClearStencil(item.I32(item::kClearStencil));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // glClear is limited by the scissor, which is how each rectangle is applied. The application's
  // scissor box and enable state are saved here and put back after the loop; the clear values set
  // above are not restored.
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
  glEnable(GL_SCISSOR_TEST);
  const int32_t height = static_cast<int32_t>(renderTarget_->Height());
  const uint32_t count = item.U32(item::kClearCount);
  for (uint32_t i = 0; i < count; ++i) {
    // When colour is cleared together with depth or stencil, the rectangle is clipped to both
    // surfaces in turn. With none of the three bits set it stays as read, so the sizes below are
    // computed in 64 bits.
    PresentRect r = ReadRect(item, item::kClearRects + uintptr_t{kRectBytes} * i);
    if (flags & 1)
      ClipRectToSurface(&r, *renderTarget_);
    if (flags & 6)
      ClipRectToSurface(&r, *depthStencil_);
    // An empty rectangle clears nothing (GL would keep the last scissor box).
    const int64_t width = int64_t{r.right} - r.left;
    const int64_t rows = int64_t{r.bottom} - r.top;
    if (width <= 0 || rows <= 0 || width > INT32_MAX || rows > INT32_MAX)
      continue;
    // GL counts rows from the bottom while the rectangles count from the top. On a target 480
    // high, top 10 and bottom 110 give y = 370 and a height of 100.
    glScissor(r.left, static_cast<GLint>(height - int64_t{r.bottom}), static_cast<GLsizei>(width),
              static_cast<GLsizei>(rows));
    glClear(mask);
  }
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissorWasOn)
    glDisable(GL_SCISSOR_TEST);
}

// The rectangle is passed on as read, without clipping. The colour is the first word of the item.
void DeviceContext::ColorFill(const ItemReader& item) {
  DriverResource* resource = item.Handle<DriverResource>(item::kFillSurface);
  if (!IsSurfaceType(resource))
    return;
  const PresentRect r = ReadRect(item, item::kFillRect);
  static_cast<RenderSurface*>(resource)->ColorFill(item.U32(0), r.left, r.top, r.right, r.bottom);
}

void DeviceContext::CopyRects(const ItemReader& item) {
  DriverResource* from = item.Handle<DriverResource>(item::kCopySource);
  DriverResource* to = item.Handle<DriverResource>(item::kCopyDest);
  if (!IsSurfaceType(from) || !IsSurfaceType(to))
    return;
  RenderSurface* source = static_cast<RenderSurface*>(from);
  RenderSurface* destination = static_cast<RenderSurface*>(to);
  PresentRect sourceRect = ReadRect(item, item::kCopySourceRect);
  ClipRectToSurface(&sourceRect, *source);
  const int64_t x = item.I32(item::kCopyX);
  const int64_t y = item.I32(item::kCopyY);
  // The size comes from the source rectangle after clipping. Widening matters here: x = INT32_MAX
  // with a width of 1 would overflow 32 bits.
  const int64_t right = x + RectWidth(sourceRect);
  const int64_t bottom = y + RectHeight(sourceRect);
  // Positions past the 32-bit range cannot lie on a surface.
  if (right > INT32_MAX || bottom > INT32_MAX)
    return;
  PresentRect destRect = {static_cast<int32_t>(x), static_cast<int32_t>(y),
                          static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  // Clipping may leave the destination smaller than the source; CopySurfaceRect then copies the
  // smaller size. A width of 50 placed at x = 80 on a surface 100 wide copies 20 columns.
  ClipRectToSurface(&destRect, *destination);
  CopySurfaceRect(source, sourceRect, destination, destRect);
}

// Neither rectangle is clipped, unlike in CopyRects: one that does not lock makes StretchBilinear
// return without writing.
void DeviceContext::StretchRect(const ItemReader& item) {
  DriverResource* from = item.Handle<DriverResource>(0);
  DriverResource* to = item.Handle<DriverResource>(item::kStretchDest);
  if (!IsSurfaceType(from) || !IsSurfaceType(to))
    return;
  StretchBilinear(static_cast<RenderSurface*>(from), ReadRect(item, item::kStretchSourceRect),
                  static_cast<RenderSurface*>(to), ReadRect(item, item::kStretchDestRect),
                  item.U32(item::kStretchFilter));
}

}  // namespace polydriver
