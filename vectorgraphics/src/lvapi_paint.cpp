// The paint family: create, destroy, bind, flat colour and pattern.
// Paint parameters go through the object parameter family.
#include <VG/openvg.h>
#include <string.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelformat.h"

namespace {

lvPaint* PaintOf(VGHandle handle) {
  return reinterpret_cast<lvPaint*>(handle);
}

VGHandle HandleOf(const lvPaint* paint) {
  return reinterpret_cast<VGHandle>(paint);
}

// The flat colour's packed form: red in the top byte, alpha in the lowest.
const lvPixelFormat& PackedColorFormat() {
  static const lvPixelFormat format = lvPixelFormat::FromImageFormat(VG_sRGBA_8888);
  return format;
}

}  // namespace

VGPaint vgCreatePaint(void) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  lvPaint* paint = new lvPaint();
  DEBUGCHK_LINE(paint != NULL, 2747);
  if (lvRaiseIf(ctx, !paint || !paint->IsComplete(), VG_OUT_OF_MEMORY_ERROR)) {
    delete paint;
    return VG_INVALID_HANDLE;
  }
  if (!ctx->paintSet->Add(paint, ctx)) {
    delete paint;
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return VG_INVALID_HANDLE;
  }
  return HandleOf(paint);
}

void vgDestroyPaint(VGPaint paint) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidPaint(paint)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  lvPaint* object = PaintOf(paint);
  object->ReleaseTexture();
  // A paint still bound as fill or stroke paint lives on through that binding.
  ctx->paintSet->Remove(object);
}

void vgSetPaint(VGPaint paint, VGbitfield paintModes) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (paint != VG_INVALID_HANDLE && !ctx->IsValidPaint(paint)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  if (paintModes == 0 || paintModes > (VG_FILL_PATH | VG_STROKE_PATH)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  // A paint of the set is held by the set too, so releasing it first never
  // deletes the paint being bound.
  ctx->ReleasePaints(paintModes);
  lvPaint* object = PaintOf(paint);
  if (paintModes & VG_FILL_PATH) {
    ctx->fillPaint = object;
    if (object)
      object->AddRef();
  }
  if (paintModes & VG_STROKE_PATH) {
    ctx->strokePaint = object;
    if (object)
      object->AddRef();
  }
}

VGPaint vgGetPaint(VGPaintMode paintMode) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  if (paintMode == VG_FILL_PATH)
    return HandleOf(ctx->fillPaint);
  if (paintMode == VG_STROKE_PATH)
    return HandleOf(ctx->strokePaint);
  lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
  return VG_INVALID_HANDLE;
}

void vgSetColor(VGPaint paint, VGuint rgba) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidPaint(paint)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  lvPaint* object = PaintOf(paint);
  // The colour parameter reads back what was set last, through either call:
  // the channels as the floats the packed value stands for.
  for (int i = 0; i < 4; ++i) {
    const float channel = static_cast<float>((rgba >> (24 - 8 * i)) & 0xFF) / 255.0f;
    uint32_t word;
    memcpy(&word, &channel, sizeof word);
    object->rawColor[i] = word;
  }
  object->color.Unpack(rgba, PackedColorFormat());
  object->drawColor = object->color;
  object->drawColor.Clamp();
  object->drawColor.Premultiply();
}

VGuint vgGetColor(VGPaint paint) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return 0;
  if (!ctx->IsValidPaint(paint)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return 0;
  }
  return PaintOf(paint)->color.Pack(PackedColorFormat());
}

void vgPaintPattern(VGPaint paint, VGImage pattern) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidPaint(paint) || (pattern != VG_INVALID_HANDLE && !ctx->IsValidImage(pattern))) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  lvImage* image = reinterpret_cast<lvImage*>(pattern);
  if (image != NULL && lvIsImageInUse(image)) {
    lvSetError(ctx, VG_IMAGE_IN_USE_ERROR);
    return;
  }
  PaintOf(paint)->SetPattern(image);
}
