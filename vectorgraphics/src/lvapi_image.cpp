// The image and pixel-transfer entry points and vgClear.
#include "lvapi_image.h"

#include <VG/openvg.h>
#include <stdint.h>

#include "lvapi_pixeldata.h"
#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"

// Implements the OpenVG calls that create, divide, clear, copy and destroy images and that move
// pixels between images, client memory and the draw surface. An entry point gets the context from
// an lvApiFrame, does nothing without one, and checks its arguments before it touches pixels; the
// first failing check decides which error is recorded. A handle is the image's pointer, so it must
// pass IsValidImage before it is cast and used. An image's current pixels may be in memory or in
// GL, and a call first makes the side it works on current. Before an image or surface is written
// in memory, its texture is released. Client data is wrapped in an lvClientPixels image, so the
// same rectangle copies serve it too.
bool lvImageSizeWithinLimits(int width, int height, int bitsPerPixel) {
  // The side limits come first. A 16385 x 1 image is refused here although its pixel count is
  // tiny.
  if (width < 1 || height < 1 || width > LV_MAX_IMAGE_SIDE || height > LV_MAX_IMAGE_SIDE)
    return false;
  // Widening one factor makes the product 64-bit. The largest sides give 16384 * 16384 =
  // 0x10000000, which is exactly the pixel limit and passes.
  int64_t pixels = static_cast<int64_t>(width) * height;
  if (pixels > LV_MAX_IMAGE_PIXELS)
    return false;
  // Rows are rounded up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes.
  int64_t stride = (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8;
  // At 32 bits per pixel a 16384 x 16384 image needs 65536 * 16384 = 0x40000000 bytes and just
  // fits; at 64 bits the same size is refused.
  return stride * height <= LV_MAX_IMAGE_BYTES;
}

namespace {

// Where the consistency checks of a failed object allocation are reported.
enum { LV_CHECK_LINE_CREATE_IMAGE = 2870, LV_CHECK_LINE_CHILD_IMAGE = 2993 };

// A bare cast that checks nothing, so callers run IsValidImage on the handle first.
lvImage* ImageOf(VGImage handle) {
  return reinterpret_cast<lvImage*>(handle);
}

// The inverse of ImageOf. The result need not be a live handle: vgGetParent makes one from an
// ancestor and then asks the context whether it is valid.
VGImage HandleOf(lvImage* image) {
  return reinterpret_cast<VGImage>(image);
}

// Enters a new image in the context's image set. On failure nothing is left
// in the set, the image is deleted and VG_OUT_OF_MEMORY_ERROR recorded.
VGImage AddToImageSet(VGContext* ctx, lvImage* image, int checkLine) {
  // The creating calls pass their result here untested, so a failed allocation arrives as null and
  // becomes an out-of-memory error.
  if (!image) {
    DEBUGCHK_LINE(image != NULL, checkLine);
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return VG_INVALID_HANDLE;
  }
  if (!ctx->imageSet->Add(image, ctx)) {
    delete image;
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return VG_INVALID_HANDLE;
  }
  return HandleOf(image);
}

// x + width <= limit, without overflow.
bool EndWithin(VGint start, VGint size, VGint limit) {
  // With start 2147483647 and size 1, a 32-bit sum would overflow; the 64-bit sum is 2147483648
  // and correctly exceeds the limit.
  return static_cast<int64_t>(start) + size <= limit;
}

// The target of pixel transfer and vgClear: the bound draw drawable's colour
// buffer and its image. Empty when no drawable is bound.
struct DrawTarget {
  lvSampleBuffer* buffer;
  lvImage* image;
};

// Fills both fields in either case, with NULL for what is absent. A false result records no error,
// so the callers return silently when nothing is bound.
bool GetDrawTarget(const VGContext* ctx, DrawTarget* target) {
  lvDrawable* drawable = ctx->GetDrawDrawable();
  target->buffer = drawable ? drawable->GetColorBuffer() : NULL;
  target->image = target->buffer ? target->buffer->GetImage() : NULL;
  return target->image != NULL;
}

// Only an exact match counts. A larger rectangle that also covers the image, say one starting at
// -1, gives false; the caller then keeps the old pixels current, which costs a transfer but does
// not change the result.
bool IsWholeImage(const lvImage* image, VGint x, VGint y, VGint width, VGint height) {
  return x == 0 && y == 0 && width == image->GetWidth() && height == image->GetHeight();
}

// Makes the image's memory pixels current. A failure (no storage could be
// had) is recorded as VG_OUT_OF_MEMORY_ERROR and the call does no work.
bool SyncToMemory(VGContext* ctx, lvImage* image) {
  if (image->SyncStorage(LV_IMAGE_IN_MEMORY, false))
    return true;
  lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
  return false;
}

// Writes the source rectangle into the target's colour buffer, through the
// scissor rectangles when scissoring is on. A copy that could not get its
// working memory wrote nothing: VG_OUT_OF_MEMORY_ERROR.
void SetTargetPixels(VGContext* ctx, const DrawTarget& target, lvImage* src, VGint sx, VGint sy,
                     VGint dx, VGint dy, VGint width, VGint height) {
  // Both source and target must already be current in memory; the callers see to that before they
  // come here.
  const bool done = ctx->scissoring ? target.buffer->SetPixelsScissored(src, sx, sy, dx, dy, width,
                                                                        height, ctx->scissorRects)
                                    : target.buffer->SetPixels(src, sx, sy, dx, dy, width, height);
  lvRaiseIf(ctx, !done, VG_OUT_OF_MEMORY_ERROR);
}

// Reads a rectangle of the target into dst: straight from GL when the surface
// is current there, else from the colour buffer in memory.
void ReadTargetPixels(VGContext* ctx, const DrawTarget& target, lvImage* dst, VGint sx, VGint sy,
                      VGint dx, VGint dy, VGint width, VGint height) {
  // Reading straight from GL leaves the surface's pixels where they are, so a read does not force
  // the surface over to memory.
  if (target.image->GetStorageState() == LV_IMAGE_IN_GL) {
    if (!lvImage::ReadPixelsGL(target.image, dst, sx, sy, dx, dy, width, height))
      lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return;
  }
  if (!SyncToMemory(ctx, target.image))
    return;
  // ResolveInto reads the colour buffer's memory pixels, hence the sync just before. A failed sync
  // has already recorded its error.
  target.buffer->ResolveInto(dst, sx, sy, dx, dy, width, height);
}

// Checks shared by the calls that take client pixel data, in their order:
// the format, then the pointer, its alignment and the size. False when one
// failed (the error is recorded).
bool CheckPixelData(VGContext* ctx, const void* data, VGImageFormat dataFormat, VGint width,
                    VGint height) {
  // The format must be known good before the alignment test below, which depends on it. A bad
  // format together with a null pointer therefore reports the format error.
  if (lvRaiseIf(ctx, !lvIsValidImageFormat(dataFormat), VG_UNSUPPORTED_IMAGE_FORMAT_ERROR))
    return false;
  // The null test stands before the alignment test, so a null pointer is never examined for
  // alignment.
  if (lvRaiseIf(ctx, !data || !lvIsPixelDataAligned(data, dataFormat) || width <= 0 || height <= 0,
                VG_ILLEGAL_ARGUMENT_ERROR))
    return false;
  return true;
}

}  // namespace

// Validates in the order format, quality and positive size, then storage limits. The limits need
// the bits per pixel, which can be looked up only for a valid format.
VG_API_CALL VGImage VG_API_ENTRY vgCreateImage(VGImageFormat format, VGint width, VGint height,
                                               VGbitfield allowedQuality) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  if (lvRaiseIf(ctx, !lvIsValidImageFormat(format), VG_UNSUPPORTED_IMAGE_FORMAT_ERROR))
    return VG_INVALID_HANDLE;
  const VGbitfield allQualities =
      VG_IMAGE_QUALITY_NONANTIALIASED | VG_IMAGE_QUALITY_FASTER | VG_IMAGE_QUALITY_BETTER;
  // At least one quality bit must be set and no unknown one. The three bits are 1, 2 and 4, so 5
  // is accepted, while 0 and 8 are refused.
  if (lvRaiseIf(
          ctx,
          width <= 0 || height <= 0 || allowedQuality == 0 || (allowedQuality & ~allQualities) != 0,
          VG_ILLEGAL_ARGUMENT_ERROR))
    return VG_INVALID_HANDLE;
  lvPixelFormat descriptor = lvPixelFormat::FromImageFormat(format);
  // An image that is too large counts as a bad argument, not as a lack of memory; the allocation
  // is not tried.
  if (lvRaiseIf(ctx, !lvImageSizeWithinLimits(width, height, descriptor.bitsPerPixel),
                VG_ILLEGAL_ARGUMENT_ERROR))
    return VG_INVALID_HANDLE;
  lvImage* image = lvImage::Create(descriptor, width, height, static_cast<int>(allowedQuality));
  return AddToImageSet(ctx, image, LV_CHECK_LINE_CREATE_IMAGE);
}

VG_API_CALL void VG_API_ENTRY vgDestroyImage(VGImage image) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(image), VG_BAD_HANDLE_ERROR))
    return;
  lvImage* img = ImageOf(image);
  // The texture goes first, because Remove ends the handle and may end the object with it; img
  // must not be used after that.
  img->ReleaseTexture();
  ctx->imageSet->Remove(img);
}

// Clears in GL when GL is enabled and the image has an EGL surface, otherwise in memory. A partial
// clear must sync the chosen side first, or pixels outside the rectangle would be stale there.
VG_API_CALL void VG_API_ENTRY vgClearImage(VGImage image, VGint x, VGint y, VGint width,
                                           VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(image), VG_BAD_HANDLE_ERROR))
    return;
  if (lvRaiseIf(ctx, width <= 0 || height <= 0, VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  lvImage* img = ImageOf(image);
  // The choice is stored on the context, and vgClear makes it anew in the same way for its own
  // surface.
  ctx->useGL = ctx->glEnabled && img->GetEGLSurface() != NULL;
  const int side = ctx->useGL ? LV_IMAGE_IN_GL : LV_IMAGE_IN_MEMORY;
  // A clear of the whole image replaces every pixel: nothing needs to move.
  const bool ready = IsWholeImage(img, x, y, width, height) ? img->SetStorageState(side)
                                                            : img->SyncStorage(side, false);
  if (lvRaiseIf(ctx, !ready, VG_OUT_OF_MEMORY_ERROR))
    return;
  // Only a clear in memory releases the texture; the GL path keeps it.
  if (!ctx->useGL)
    img->ReleaseTexture();
  img->Clear(ctx->clearColor, x, y, width, height);
}

VG_API_CALL void VG_API_ENTRY vgImageSubData(VGImage image, const void* data, VGint dataStride,
                                             VGImageFormat dataFormat, VGint x, VGint y,
                                             VGint width, VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(image), VG_BAD_HANDLE_ERROR))
    return;
  if (!CheckPixelData(ctx, data, dataFormat, width, height))
    return;
  // The wrapper takes a writable pointer because vgGetImageSubData writes through it. Here it
  // serves only as the source of the copy, so the client's data is not changed.
  lvClientPixels client(const_cast<void*>(data), dataStride, dataFormat, width, height);
  if (lvRaiseIf(ctx, !client.Image(), VG_OUT_OF_MEMORY_ERROR))
    return;
  lvImage* img = ImageOf(image);
  // The copy may cover only part of the image, so the remaining pixels must be current in memory
  // as well.
  if (!SyncToMemory(ctx, img))
    return;
  img->ReleaseTexture();
  lvImage::CopyRegion(img, client.Image(), 0, 0, x, y, width, height, false);
}

VG_API_CALL void VG_API_ENTRY vgGetImageSubData(VGImage image, void* data, VGint dataStride,
                                                VGImageFormat dataFormat, VGint x, VGint y,
                                                VGint width, VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(image), VG_BAD_HANDLE_ERROR))
    return;
  if (!CheckPixelData(ctx, data, dataFormat, width, height))
    return;
  lvClientPixels client(data, dataStride, dataFormat, width, height);
  if (lvRaiseIf(ctx, !client.Image(), VG_OUT_OF_MEMORY_ERROR))
    return;
  lvImage* img = ImageOf(image);
  // The image is only read, so its texture stays, unlike in vgImageSubData.
  if (!SyncToMemory(ctx, img))
    return;
  // CopyRegion takes the destination image first but the source position before the destination
  // position: x, y belong to the image and 0, 0 to the client data.
  lvImage::CopyRegion(client.Image(), img, x, y, 0, 0, width, height, false);
}

VG_API_CALL VGImage VG_API_ENTRY vgChildImage(VGImage parent, VGint x, VGint y, VGint width,
                                              VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(parent), VG_BAD_HANDLE_ERROR))
    return VG_INVALID_HANDLE;
  lvImage* p = ImageOf(parent);
  const VGint pw = p->GetWidth();
  const VGint ph = p->GetHeight();
  // The child must lie wholly inside the parent. In a parent 100 wide, x = 90 allows width 10, as
  // 100 <= 100, but not width 11.
  if (x < 0 || x >= pw || y < 0 || y >= ph || width < 1 || height < 1 || !EndWithin(x, width, pw) ||
      !EndWithin(y, height, ph)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return VG_INVALID_HANDLE;
  }
  // The rectangle is relative to this parent, which may itself be a child image.
  lvImage* child = lvImage::CreateChild(p, x, y, width, height);
  return AddToImageSet(ctx, child, LV_CHECK_LINE_CHILD_IMAGE);
}

VG_API_CALL VGImage VG_API_ENTRY vgGetParent(VGImage image) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(image), VG_BAD_HANDLE_ERROR))
    return VG_INVALID_HANDLE;
  // The nearest ancestor that is still a handle; ancestors whose handles were
  // destroyed are skipped.
  for (lvImage* p = ImageOf(image)->GetParent(); p; p = p->GetParent()) {
    // If C is a child of B, B a child of A, and B's handle was destroyed, the parent of C is A.
    if (ctx->IsValidImage(HandleOf(p)))
      return HandleOf(p);
  }
  // With no valid ancestor left, or none at all, the image counts as its own parent.
  return image;
}

VG_API_CALL void VG_API_ENTRY vgCopyImage(VGImage dst, VGint dx, VGint dy, VGImage src, VGint sx,
                                          VGint sy, VGint width, VGint height,
                                          VGboolean dither) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(dst) || !ctx->IsValidImage(src), VG_BAD_HANDLE_ERROR))
    return;
  if (lvRaiseIf(ctx, width <= 0 || height <= 0, VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  lvImage* d = ImageOf(dst);
  lvImage* s = ImageOf(src);
  // Both images are brought to memory before the destination's texture is dropped, so a failed
  // sync leaves that texture in place.
  if (!SyncToMemory(ctx, s))
    return;
  if (!SyncToMemory(ctx, d))
    return;
  d->ReleaseTexture();
  // Any nonzero value of dither turns dithering on; the other CopyRegion calls in these entry
  // points pass false.
  lvImage::CopyRegion(d, s, sx, sy, dx, dy, width, height, dither != VG_FALSE);
}

VG_API_CALL void VG_API_ENTRY vgSetPixels(VGint dx, VGint dy, VGImage src, VGint sx, VGint sy,
                                          VGint width, VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(src), VG_BAD_HANDLE_ERROR))
    return;
  if (lvRaiseIf(ctx, width <= 0 || height <= 0, VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  // The lookup follows the argument checks, so bad handles and sizes are reported even when no
  // drawable is bound.
  DrawTarget target;
  if (!GetDrawTarget(ctx, &target))
    return;
  lvImage* s = ImageOf(src);
  if (!SyncToMemory(ctx, s))
    return;
  // The write may cover only part of the surface, or be cut by scissoring, so the old surface
  // pixels must be current in memory too.
  if (!SyncToMemory(ctx, target.image))
    return;
  target.image->ReleaseTexture();
  SetTargetPixels(ctx, target, s, sx, sy, dx, dy, width, height);
}

VG_API_CALL void VG_API_ENTRY vgWritePixels(const void* data, VGint dataStride,
                                            VGImageFormat dataFormat, VGint dx, VGint dy,
                                            VGint width, VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!CheckPixelData(ctx, data, dataFormat, width, height))
    return;
  DrawTarget target;
  if (!GetDrawTarget(ctx, &target))
    return;
  // The client data is wrapped only once a target is known, so a call without a drawable does not
  // reach this allocation.
  lvClientPixels client(const_cast<void*>(data), dataStride, dataFormat, width, height);
  if (lvRaiseIf(ctx, !client.Image(), VG_OUT_OF_MEMORY_ERROR))
    return;
  if (!SyncToMemory(ctx, target.image))
    return;
  target.image->ReleaseTexture();
  SetTargetPixels(ctx, target, client.Image(), 0, 0, dx, dy, width, height);
}

VG_API_CALL void VG_API_ENTRY vgGetPixels(VGImage dst, VGint dx, VGint dy, VGint sx, VGint sy,
                                          VGint width, VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(dst), VG_BAD_HANDLE_ERROR))
    return;
  if (lvRaiseIf(ctx, width <= 0 || height <= 0, VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  DrawTarget target;
  if (!GetDrawTarget(ctx, &target))
    return;
  lvImage* d = ImageOf(dst);
  // Only a rectangle of the destination is replaced, so its other pixels must be current before
  // the read.
  if (!SyncToMemory(ctx, d))
    return;
  d->ReleaseTexture();
  // Scissoring plays no part in reads; it limits only writes to the surface.
  ReadTargetPixels(ctx, target, d, sx, sy, dx, dy, width, height);
}

VG_API_CALL void VG_API_ENTRY vgReadPixels(void* data, VGint dataStride, VGImageFormat dataFormat,
                                           VGint sx, VGint sy, VGint width,
                                           VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!CheckPixelData(ctx, data, dataFormat, width, height))
    return;
  DrawTarget target;
  if (!GetDrawTarget(ctx, &target))
    return;
  lvClientPixels client(data, dataStride, dataFormat, width, height);
  if (lvRaiseIf(ctx, !client.Image(), VG_OUT_OF_MEMORY_ERROR))
    return;
  // No sync is needed beforehand, since ReadTargetPixels picks GL or memory itself. The surface is
  // not changed, so its texture stays.
  ReadTargetPixels(ctx, target, client.Image(), sx, sy, 0, 0, width, height);
}

VG_API_CALL void VG_API_ENTRY vgCopyPixels(VGint dx, VGint dy, VGint sx, VGint sy, VGint width,
                                           VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, width <= 0 || height <= 0, VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  DrawTarget target;
  if (!GetDrawTarget(ctx, &target))
    return;
  // One sync is enough, as the surface is both source and destination.
  if (!SyncToMemory(ctx, target.image))
    return;
  target.image->ReleaseTexture();
  // The same buffer is passed as its own source, so the pixels move within it without an image in
  // between.
  const bool done = ctx->scissoring
                        ? target.buffer->CopyPixelsScissored(target.buffer, sx, sy, dx, dy, width,
                                                             height, ctx->scissorRects)
                        : target.buffer->CopyPixels(target.buffer, sx, sy, dx, dy, width, height);
  lvRaiseIf(ctx, !done, VG_OUT_OF_MEMORY_ERROR);
}

// Works like vgClearImage but on the bound surface, with scissoring as an extra case. On a 640 x
// 480 surface, clearing 0, 0, 640, 480 skips the transfer of old pixels only while scissoring is
// off; with it on, pixels outside the scissor rectangles must survive and are synced first.
VG_API_CALL void VG_API_ENTRY vgClear(VGint x, VGint y, VGint width, VGint height) VG_API_EXIT {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, width <= 0 || height <= 0, VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  DrawTarget target;
  if (!GetDrawTarget(ctx, &target))
    return;
  lvImage* surface = target.image;
  ctx->useGL = ctx->glEnabled && surface->GetEGLSurface() != NULL;
  const int side = ctx->useGL ? LV_IMAGE_IN_GL : LV_IMAGE_IN_MEMORY;
  // An unscissored clear of the whole surface replaces every pixel, so the
  // old ones need not move to the clear's side.
  const bool ready = !ctx->scissoring && IsWholeImage(surface, x, y, width, height)
                         ? surface->SetStorageState(side)
                         : surface->SyncStorage(side, false);
  if (lvRaiseIf(ctx, !ready, VG_OUT_OF_MEMORY_ERROR))
    return;
  // As with images, the texture is released only when the clear runs in memory, and only once the
  // storage is ready.
  if (!ctx->useGL)
    surface->ReleaseTexture();
  if (ctx->scissoring)
    target.buffer->ClearScissored(ctx->clearColor, x, y, width, height, ctx->scissorRects);
  else
    target.buffer->Clear(ctx->clearColor, x, y, width, height);
}
