// vgRenderToMask: combines the coverage of a path's fill and/or stroke into
// the drawing-surface mask.
//
// The coverage is always rendered on the software route, into a one-channel
// (A_8) coverage image of the surface's size and sample count that the
// context keeps between calls (lvMaskCoverage), through a pixel pipe of its
// own that writes the opaque default paint with the SRC blend: each coverage
// pixel's alpha is then exactly the shape's coverage. That image is then
// combined into the mask as a mask layer would be; it reads 0 outside what
// the shape wrote, so only that part is combined and cleared again. Fill and
// stroke are combined separately, fill first, each with the same operation.
#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvdrawpath.h"
#include "lvimage.h"
#include "lvmaskcoverage.h"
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

// The context's coverage image for a surface of this size and sample count,
// made (or remade) when needed; NULL when it cannot be had.
lvMaskCoverage* CoverageFor(VGContext* ctx, int width, int height, int samples) {
  if (ctx->maskCoverage && ctx->maskCoverage->Fits(width, height, samples))
    return ctx->maskCoverage;
  delete ctx->maskCoverage;
  ctx->maskCoverage = lvMaskCoverage::Create(width, height, samples);
  DEBUGCHK_LINE(ctx->maskCoverage != NULL, 1972);
  return ctx->maskCoverage;
}

// The state of one render-to-mask operation over the temporary drawable.
class MaskRender {
 public:
  MaskRender(VGContext* context, lvPath* p, lvMaskCoverage* coverageImage,
             lvSampleBuffer* maskBuffer)
      : ctx(context),
        path(p),
        coverage(coverageImage),
        mask(maskBuffer),
        width(coverageImage->GetDrawable()->GetWidth()),
        height(coverageImage->GetDrawable()->GetHeight()),
        matrix(context->pathUserToSurface),
        samples(1) {
    matrix[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
    pipe.SetDrawable(coverage->GetDrawable());
    pipe.SetMasking(false);
    pipe.SetPaint(NULL);
    pipe.SetBlendMode(VG_BLEND_SRC);
  }

  void Prepare() {
    if (ctx->scissoring)
      rasterizer.SetScissor(ctx->scissorRects);
    samples = rasterizer.SetupSamples(ctx->renderingQuality, coverage->GetDrawable()->GetSamples());
    rasterizer.SetEdgeBox(width, height);
  }

  void Fill(int operation) {
    coverage->Clear();
    path->Fill(matrix, &rasterizer);
    rasterizer.Setup(0, 0, width, height, ctx->fillRule, &pipe, NULL);
    rasterizer.CoverSpans(coverage->Writer(&pipe));
    Combine(operation);
  }

  void Stroke(int operation) {
    coverage->Clear();
    lvDrawStrokeSoftware(ctx, width, height, samples, path, &rasterizer, coverage->Writer(&pipe),
                         matrix);
    Combine(operation);
  }

 private:
  void Combine(int operation) {
    mask->MaskFromSparseLayer(coverage->GetBuffer(), operation, 0, 0, width, height,
                              coverage->Written());
  }

  VGContext* ctx;
  lvPath* path;
  lvMaskCoverage* coverage;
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
  lvMaskCoverage* coverage = CoverageFor(ctx, width, height, drawable->GetSamples());
  if (!coverage) {
    // Without the coverage image the mask cannot change; say so rather than
    // let the caller believe it did.
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return;
  }
  // Everything below runs in memory, and the route stays software afterwards.
  ctx->useGL = false;
  MaskRender render(ctx, reinterpret_cast<lvPath*>(path), coverage, mask);
  render.Prepare();
  if (paintModes & VG_FILL_PATH)
    render.Fill(op);
  if ((paintModes & VG_STROKE_PATH) && ctx->lineWidth > lvNumber::Zero)
    render.Stroke(op);
}
