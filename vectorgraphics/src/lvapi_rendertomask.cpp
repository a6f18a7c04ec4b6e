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
// stroke are combined separately, fill first, each with the same operation,
// once both are rendered (the stroke then into a second kept image).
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

// A coverage image kept by the context for a surface of this size and
// sample count, made (or remade) when needed; NULL when it cannot be had.
lvMaskCoverage* CoverageFor(lvMaskCoverage*& kept, int width, int height, int samples) {
  if (kept && kept->Fits(width, height, samples))
    return kept;
  delete kept;
  kept = lvMaskCoverage::Create(width, height, samples);
  DEBUGCHK_LINE(kept != NULL, 1972);
  return kept;
}

// The state of one render-to-mask operation over the coverage images.
// Everything is rendered before anything is combined, so that an operation
// that runs out of memory leaves the mask as it was.
class MaskRender {
 public:
  MaskRender(VGContext* context, lvPath* p, lvSampleBuffer* maskBuffer, int w, int h)
      : ctx(context),
        path(p),
        mask(maskBuffer),
        width(w),
        height(h),
        matrix(context->pathUserToSurface),
        samples(1) {
    matrix[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
    pipe.SetMasking(false);
    pipe.SetPaint(NULL);
    pipe.SetBlendMode(VG_BLEND_SRC);
  }

  void Prepare(const lvMaskCoverage* coverage) {
    if (ctx->scissoring)
      rasterizer.SetScissor(ctx->scissorRects);
    samples = rasterizer.SetupSamples(ctx->renderingQuality, coverage->GetDrawable()->GetSamples());
    rasterizer.SetEdgeBox(width, height);
  }

  // Each renders its shape's coverage into the image; false, with
  // VG_OUT_OF_MEMORY_ERROR recorded, when the shape could not get its memory.
  bool Fill(lvMaskCoverage* coverage) {
    Target(coverage);
    rasterizer.Clear();  // the stroke's last piece may still be there
    path->Fill(matrix, &rasterizer);
    if (lvRaiseIf(ctx, rasterizer.TakeOutOfMemory() || path->FlatteningFailed(),
                  VG_OUT_OF_MEMORY_ERROR))
      return false;
    rasterizer.Setup(0, 0, width, height, ctx->fillRule, &pipe, NULL);
    rasterizer.CoverSpans(coverage->Writer(&pipe));
    return true;
  }

  bool Stroke(lvMaskCoverage* coverage) {
    Target(coverage);
    return lvDrawStrokeSoftware(ctx, width, height, samples, path, &rasterizer,
                                coverage->Writer(&pipe), matrix);
  }

  void Combine(const lvMaskCoverage* coverage, int operation) {
    mask->MaskFromSparseLayer(coverage->GetBuffer(), operation, 0, 0, width, height,
                              coverage->Written());
  }

 private:
  void Target(lvMaskCoverage* coverage) {
    coverage->Clear();
    pipe.SetDrawable(coverage->GetDrawable());
  }

  VGContext* ctx;
  lvPath* path;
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
  const bool fill = (paintModes & VG_FILL_PATH) != 0;
  const bool stroke = (paintModes & VG_STROKE_PATH) && ctx->lineWidth > lvNumber::Zero;
  const int samples = drawable->GetSamples();
  lvMaskCoverage* coverage = CoverageFor(ctx->maskCoverage, width, height, samples);
  // The stroke has an image of its own when both are rendered before either
  // is combined.
  lvMaskCoverage* strokeCoverage =
      coverage && fill && stroke ? CoverageFor(ctx->strokeMaskCoverage, width, height, samples)
                                 : coverage;
  if (!coverage || !strokeCoverage) {
    // Without the coverage images the mask cannot change; say so rather than
    // let the caller believe it did.
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return;
  }
  // Everything below runs in memory, and the route stays software afterwards.
  ctx->useGL = false;
  MaskRender render(ctx, reinterpret_cast<lvPath*>(path), mask, width, height);
  render.Prepare(coverage);
  const bool rendered =
      (!stroke || render.Stroke(strokeCoverage)) && (!fill || render.Fill(coverage));
  if (rendered && fill)
    render.Combine(coverage, op);
  if (rendered && stroke)
    render.Combine(strokeCoverage, op);
}
