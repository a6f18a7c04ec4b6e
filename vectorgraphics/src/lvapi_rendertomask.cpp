// vgRenderToMask: combines the coverage of a path's fill and/or stroke into
// the drawing-surface mask.
//
// The coverage is always rendered on the software route, into a temporary
// one-channel (A_8) drawable of the surface's size and sample count, through a
// pixel pipe of its own that writes the opaque default paint with the SRC
// blend: each coverage pixel's alpha is then exactly the shape's coverage.
// That drawable's colour buffer is then combined into the mask as a mask
// layer would be. Fill and stroke are combined separately, fill first, each
// with the same operation.
#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvdrawpath.h"
#include "lvimage.h"
#include "lvnumber.h"
#include "lvpath.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"
#include "lvvecmat.h"

namespace {

bool IsMaskOperation(int operation) {
  return operation >= VG_CLEAR_MASK && operation <= VG_SUBTRACT_MASK;
}

// The temporary coverage drawable with its pixels in memory; NULL when it or
// its pixel memory cannot be had.
lvDrawable* CreateCoverageDrawable(int width, int height, int samples) {
  lvDrawable* coverage =
      lvDrawable::Create(lvPixelFormat::FromImageFormat(VG_A_8), width, height, samples, 0);
  if (!coverage)
    return NULL;
  // A fresh image without storage gets zeroed memory on its first request.
  const bool inMemory =
      coverage->GetColorBuffer()->GetImage()->SyncStorage(LV_IMAGE_IN_MEMORY, false);
  DEBUGCHK_LINE(inMemory, 1972);
  if (!inMemory) {
    delete coverage;
    return NULL;
  }
  return coverage;
}

// Transparent black over the whole coverage buffer.
void ClearCoverage(lvSampleBuffer* buffer) {
  const lvColor none(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                     buffer->GetFormat().flags);
  buffer->Clear(none, 0, 0, buffer->GetWidth(), buffer->GetHeight());
}

// The state of one render-to-mask operation over the temporary drawable.
class MaskRender {
 public:
  MaskRender(VGContext* context, lvPath* p, lvDrawable* coverageDrawable,
             lvSampleBuffer* maskBuffer)
      : ctx(context),
        path(p),
        coverage(coverageDrawable),
        mask(maskBuffer),
        width(coverageDrawable->GetWidth()),
        height(coverageDrawable->GetHeight()),
        matrix(context->pathUserToSurface),
        samples(1) {
    matrix[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
    pipe.SetDrawable(coverage);
    pipe.SetMasking(false);
    pipe.SetPaint(NULL);
    pipe.SetBlendMode(VG_BLEND_SRC);
  }

  void Prepare() {
    if (ctx->scissoring)
      rasterizer.SetScissor(ctx->scissorRects);
    samples = rasterizer.SetupSamples(ctx->renderingQuality, coverage->GetSamples());
    rasterizer.SetEdgeBox(width, height);
  }

  void Fill(int operation) {
    ClearCoverage(coverage->GetColorBuffer());
    path->Fill(matrix, &rasterizer);
    rasterizer.Setup(0, 0, width, height, ctx->fillRule, &pipe, NULL);
    rasterizer.Fill();
    Combine(operation);
  }

  void Stroke(int operation) {
    ClearCoverage(coverage->GetColorBuffer());
    lvDrawStrokeSoftware(ctx, width, height, samples, path, &rasterizer, &pipe, matrix);
    Combine(operation);
  }

 private:
  void Combine(int operation) {
    mask->MaskFromLayer(coverage->GetColorBuffer(), operation, 0, 0, width, height);
  }

  VGContext* ctx;
  lvPath* path;
  lvDrawable* coverage;
  lvSampleBuffer* mask;
  int width;
  int height;
  lvMatrix3 matrix;
  int samples;
  lvPixelPipe pipe;
  lvRasterizer rasterizer;
};

}  // namespace

void vgRenderToMask(VGPath path, VGbitfield paintModes, VGMaskOperation operation) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidPath(path)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  const int op = static_cast<int>(operation);
  if (paintModes == 0 || (paintModes & ~(VG_FILL_PATH | VG_STROKE_PATH)) != 0 ||
      !IsMaskOperation(op)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  lvDrawable* drawable = ctx->GetDrawDrawable();
  if (!drawable)
    return;
  lvSampleBuffer* mask = drawable->GetMaskBuffer();
  if (!mask)
    return;
  const int width = drawable->GetWidth();
  const int height = drawable->GetHeight();
  if (op == VG_CLEAR_MASK || op == VG_FILL_MASK) {
    mask->MaskFromLayer(NULL, op, 0, 0, width, height);
    return;
  }
  lvDrawable* coverage = CreateCoverageDrawable(width, height, drawable->GetSamples());
  if (!coverage) {
    // Without the coverage image the mask cannot change; say so rather than
    // let the caller believe it did.
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return;
  }
  // Everything below runs in memory, and the route stays software afterwards.
  ctx->useGL = false;
  {
    MaskRender render(ctx, reinterpret_cast<lvPath*>(path), coverage, mask);
    render.Prepare();
    if (paintModes & VG_FILL_PATH)
      render.Fill(op);
    if ((paintModes & VG_STROKE_PATH) && ctx->lineWidth > lvNumber::Zero)
      render.Stroke(op);
  }
  delete coverage;
}
