// The mask family: combine images and mask layers into the drawing-surface
// mask, and create, fill, copy into and destroy mask layers.
//
// The drawing-surface mask is the mask buffer of the bound draw drawable; a
// mask layer is a one-byte-alpha sample buffer with the drawable's sample
// count. The per-pixel rules live in lvSampleBuffer::MaskFromImage and
// MaskFromLayer.
#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvnumber.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"

namespace {

// Mask layers are at most this many pixels wide and high.
const int kMaxMaskLayerSide = 16384;

bool IsMaskOperation(int operation) {
  return operation >= VG_CLEAR_MASK && operation <= VG_SUBTRACT_MASK;
}

lvSampleBuffer* AsMaskLayer(VGHandle handle) {
  return reinterpret_cast<lvSampleBuffer*>(handle);
}

// Sets every sample of every pixel of the layer region to alpha `alpha`
// through the memory clear of the layer's image, whose pixels hold the
// samples of a pixel side by side.
void ClearLayerRegion(lvSampleBuffer* layer, lvNumber alpha, int x, int y, int w, int h) {
  const lvColor value(lvNumber::One, lvNumber::One, lvNumber::One, alpha, LV_COLOR_NONLINEAR);
  const int samples = layer->GetSamples();
  layer->GetImage()->ClearSoftware(value, x * samples, y, w * samples, h);
}

}  // namespace

void vgMask(VGHandle mask, VGMaskOperation operation, VGint x, VGint y, VGint width, VGint height) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  const int op = static_cast<int>(operation);
  const bool isImage = ctx->IsValidImage(mask);
  const bool isLayer = !isImage && ctx->IsValidMaskLayer(mask);
  if (op != VG_CLEAR_MASK && op != VG_FILL_MASK && !isImage && !isLayer) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  if (isImage && lvIsImageInUse(reinterpret_cast<const lvImage*>(mask))) {
    lvSetError(ctx, VG_IMAGE_IN_USE_ERROR);
    return;
  }
  if (!IsMaskOperation(op) || width <= 0 || height <= 0) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  lvDrawable* drawable = ctx->GetDrawDrawable();
  if (!drawable)
    return;
  if (isLayer && AsMaskLayer(mask)->GetSamples() != drawable->GetSamples()) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  lvSampleBuffer* maskBuffer = drawable->GetMaskBuffer();
  if (!maskBuffer)
    return;
  if (isImage) {
    maskBuffer->MaskFromImage(reinterpret_cast<const lvImage*>(mask), op, x, y, width, height);
    return;
  }
  // CLEAR and FILL never read the source, whatever the handle names.
  maskBuffer->MaskFromLayer(isLayer ? AsMaskLayer(mask) : NULL, op, x, y, width, height);
}

VGMaskLayer vgCreateMaskLayer(VGint width, VGint height) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  if (width < 1 || height < 1 || width > kMaxMaskLayerSide || height > kMaxMaskLayerSide) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return VG_INVALID_HANDLE;
  }
  lvDrawable* drawable = ctx->GetDrawDrawable();
  if (!drawable || !drawable->GetMaskBuffer())
    return VG_INVALID_HANDLE;
  lvSampleBuffer* layer = lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(VG_A_8), width,
                                                 height, drawable->GetSamples());
  DEBUGCHK_LINE(layer != NULL, 2018);
  if (!layer)
    return VG_INVALID_HANDLE;
  if (!ctx->maskLayerSet->Add(layer, ctx)) {
    delete layer;
    return VG_INVALID_HANDLE;
  }
  // A new layer starts at full coverage.
  ClearLayerRegion(layer, lvNumber::One, 0, 0, width, height);
  return reinterpret_cast<VGMaskLayer>(layer);
}

void vgDestroyMaskLayer(VGMaskLayer maskLayer) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidMaskLayer(maskLayer)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  ctx->maskLayerSet->Remove(AsMaskLayer(maskLayer));
}

void vgFillMaskLayer(VGMaskLayer maskLayer, VGint x, VGint y, VGint width, VGint height,
                     VGfloat value) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidMaskLayer(maskLayer)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  // Written so that NaN, which compares false with everything, is refused too.
  if (!(value >= 0.0f && value <= 1.0f)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  lvSampleBuffer* layer = AsMaskLayer(maskLayer);
  // The region must lie inside the layer; the differences cannot wrap since
  // both sizes are positive.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || layer->GetWidth() - width < x ||
      layer->GetHeight() - height < y) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  ClearLayerRegion(layer, lvNumber::FromFloat(value), x, y, width, height);
}

void vgCopyMask(VGMaskLayer maskLayer, VGint dx, VGint dy, VGint sx, VGint sy, VGint width,
                VGint height) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidMaskLayer(maskLayer)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  lvDrawable* drawable = ctx->GetDrawDrawable();
  if (!drawable)
    return;
  lvSampleBuffer* maskBuffer = drawable->GetMaskBuffer();
  if (!maskBuffer)
    return;
  lvSampleBuffer* layer = AsMaskLayer(maskLayer);
  if (width <= 0 || height <= 0 || drawable->GetSamples() != layer->GetSamples()) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  layer->CopyPixels(maskBuffer, sx, sy, dx, dy, width, height);
}
