// The draw-path body and the software stroke.
#include "lvdrawpath.h"

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvmemory.h"
#include "lvpath.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"

namespace {

// The absolute determinant of the matrix's upper-left 2x2: how much it scales areas.
lvNumber ScaleKey(const lvMatrix3& m) {
  const lvNumber det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  return det < lvNumber::Zero ? det.Negate() : det;
}

lvMatrix3 WithAffineRow(const lvMatrix3& m) {
  lvMatrix3 a = m;
  a[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  return a;
}

// The GL renderer blends on the CPU for these blend modes: geometry then
// goes to it in surface coordinates.
bool NeedsCpuGeometry(const VGContext* ctx, const lvImage* target) {
  switch (ctx->blendMode) {
    case VG_BLEND_MULTIPLY:
      return target->GetFormat().aBits != 0;
    case VG_BLEND_DARKEN:
    case VG_BLEND_LIGHTEN:
      return true;
    default:
      return false;
  }
}

// Whether the shape just collected lost something for want of memory (its
// flattening or the rasterizer's edges and points): then it is not drawn and
// VG_OUT_OF_MEMORY_ERROR is recorded.
bool ShapeLost(VGContext* ctx, const lvPath* path, lvRasterizer* rasterizer) {
  const bool lost = rasterizer->TakeOutOfMemory() || path->FlatteningFailed();
  return lvRaiseIf(ctx, lost, VG_OUT_OF_MEMORY_ERROR);
}

// Loads the paint and its surface-to-paint matrix into the pipe; false when
// the paint matrix is singular and that fill or stroke is skipped.
bool LoadPaint(lvPixelPipe& pipe, lvPaint* paint, const lvMatrix3& paintToUser,
               const lvMatrix3& userToSurface, bool userSpaceGeometry) {
  pipe.SetPaint(paint);
  lvMatrix3 p = userSpaceGeometry ? paintToUser : userToSurface * paintToUser;
  if (!p.Invert())
    return false;
  p[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  pipe.SetSurfaceToPaintMatrix(p);
  return true;
}

// The stroke settings of the context, as the stroker takes them.
struct StrokeSettings {
  explicit StrokeSettings(const VGContext* ctx)
      : dash(ctx->dashPattern),
        phase(ctx->dashPhase),
        reset(ctx->dashPhaseReset != 0),
        storedReset(ctx->dashPhaseReset),
        width(ctx->lineWidth),
        cap(ctx->capStyle),
        join(ctx->joinStyle),
        miter(lvMaxNumber(ctx->miterLimit, lvNumber::One)) {}

  bool Stroke(lvPath* path, const lvMatrix3& m, lvRasterizer* r) const {
    return path->Stroke(m, r, dash, phase, reset, width, cap, join, miter);
  }
  bool CacheValid(const lvPath* path, lvNumber key) const {
    return path->IsStrokeCacheValid(width, cap, join, miter, dash, phase, storedReset, key);
  }
  void SetCache(lvPath* path, int32_t* strip, int count, lvNumber key) const {
    path->SetStrokeCache(strip, count, width, cap, join, miter, dash, phase, storedReset, key);
  }

  const lvArray2<lvNumber>& dash;
  lvNumber phase;
  bool reset;
  int storedReset;
  lvNumber width;
  int cap;
  int join;
  lvNumber miter;
};

// The state of one draw-path operation.
class PathDraw {
 public:
  PathDraw(VGContext* context, lvPath* p, const lvMatrix3& m, lvDrawable* d)
      : ctx(context),
        path(p),
        matrix(m),
        affine(WithAffineRow(m)),
        scaleKey(ScaleKey(affine)),
        drawable(d),
        target(d->GetColorBuffer()->GetImage()),
        cpuGeometry(false),
        samples(1) {}

  void ChooseRoute(bool stroking);
  void Prepare();
  void Fill();
  void Stroke();

 private:
  bool UserSpaceGeometry() const { return ctx->useGL && !cpuGeometry; }
  // Strokes the path into the rasterizer; false, with what was collected
  // dropped and VG_OUT_OF_MEMORY_ERROR recorded, when the stroke could not get
  // its memory.
  bool StrokeCollected(const StrokeSettings& settings, const lvMatrix3& m) {
    const bool done = settings.Stroke(path, m, &rasterizer);
    if (!lvRaiseIf(ctx, !done || rasterizer.TakeOutOfMemory(), VG_OUT_OF_MEMORY_ERROR))
      return true;
    rasterizer.Clear();
    return false;
  }
  void FillGL();
  void StrokeGL();

  VGContext* ctx;
  lvPath* path;
  lvMatrix3 matrix;
  lvMatrix3 affine;
  lvNumber scaleKey;
  lvDrawable* drawable;
  lvImage* target;
  bool cpuGeometry;
  int samples;
  lvRasterizer rasterizer;
};

void PathDraw::ChooseRoute(bool stroking) {
  ctx->useGL = ctx->glEnabled && target->GetEGLSurface() != NULL;
  // A stroke of dashes too fine to draw one by one that covers part of its
  // line is drawn at that part of its coverage, which only memory can do.
  if (ctx->useGL && stroking && ctx->lineWidth > lvNumber::Zero) {
    const lvDashLook look = lvLookOfDashes(ctx->dashPattern, affine, ctx->lineWidth, ctx->capStyle);
    ctx->useGL = look.dashByDash || look.cover == lvNumber::One;
  }
  if (ctx->useGL) {
    cpuGeometry = NeedsCpuGeometry(ctx, target);
    target->SyncStorage(LV_IMAGE_IN_GL, false);
  } else {
    cpuGeometry = false;
    target->SyncStorage(LV_IMAGE_IN_MEMORY, false);
    target->ReleaseTexture();
  }
}

void PathDraw::Prepare() {
  if (ctx->scissoring)
    rasterizer.SetScissor(ctx->scissorRects);
  samples = rasterizer.SetupSamples(ctx->renderingQuality, drawable->GetSamples());
  lvPixelPipe& pipe = ctx->pathPixelPipe;
  pipe.SetDrawable(drawable);
  pipe.SetMasking(ctx->masking != 0);
  pipe.SetBlendMode(ctx->blendMode);
  pipe.SetTileFillColor(ctx->tileFillColor);
  pipe.SetImageQuality(ctx->imageQuality);
  pipe.SetColorTransform(ctx->colorTransformEnabled != 0, ctx->colorTransformValues);
}

void PathDraw::Fill() {
  if (!LoadPaint(ctx->pathPixelPipe, ctx->fillPaint, ctx->fillPaintToUser, affine,
                 UserSpaceGeometry()))
    return;
  if (ctx->useGL) {
    FillGL();
    return;
  }
  path->Fill(affine, &rasterizer);
  if (ShapeLost(ctx, path, &rasterizer))
    return;
  rasterizer.Setup(0, 0, drawable->GetWidth(), drawable->GetHeight(), ctx->fillRule,
                   &ctx->pathPixelPipe, NULL);
  rasterizer.Fill();
}

void PathDraw::FillGL() {
  int32_t* strip = NULL;
  int count = 0;
  int32_t* owned = NULL;
  if (cpuGeometry) {
    path->geometryInSurfaceSpace = 1;
    path->Fill(matrix, &rasterizer);
    if (ShapeLost(ctx, path, &rasterizer))
      return;
    rasterizer.BuildGeometry(&strip, &count, false, ctx->fillRule);
    rasterizer.SetGeometry(strip, count, lvMatrix3());
    if (count != 0)
      owned = strip;
  } else {
    if (path->IsFillCacheValid(ctx->fillRule, scaleKey)) {
      path->GetFillCache(&strip, &count);
    } else {
      path->geometryInSurfaceSpace = 0;
      path->Fill(matrix, &rasterizer);
      if (ShapeLost(ctx, path, &rasterizer))
        return;
      rasterizer.BuildGeometry(&strip, &count, false, ctx->fillRule);
      if (count != 0) {
        path->SetFillCache(strip, count, ctx->fillRule, scaleKey);
        path->ReleaseFlattening();
      }
    }
    rasterizer.SetGeometry(strip, count, matrix);
  }
  rasterizer.Setup(0, 0, drawable->GetWidth(), drawable->GetHeight(), ctx->fillRule,
                   &ctx->pathPixelPipe, NULL);
  rasterizer.Fill();
  if (owned)
    lvDeleteArray(owned);
}

void PathDraw::Stroke() {
  if (!(ctx->lineWidth > lvNumber::Zero))
    return;
  if (!LoadPaint(ctx->pathPixelPipe, ctx->strokePaint, ctx->strokePaintToUser, affine,
                 UserSpaceGeometry()))
    return;
  if (ctx->useGL) {
    StrokeGL();
    return;
  }
  lvDrawStrokeSoftware(ctx, drawable->GetWidth(), drawable->GetHeight(), samples, path, &rasterizer,
                       &ctx->pathPixelPipe, affine);
}

void PathDraw::StrokeGL() {
  const StrokeSettings settings(ctx);
  rasterizer.Clear();
  rasterizer.Setup(0, 0, drawable->GetWidth(), drawable->GetHeight(), VG_EVEN_ODD,
                   &ctx->pathPixelPipe, NULL);
  int32_t* strip = NULL;
  int count = 0;
  int32_t* owned = NULL;
  if (cpuGeometry) {
    path->geometryInSurfaceSpace = 1;
    if (!StrokeCollected(settings, matrix))
      return;
    // The pieces' outlines overlap; the non-zero rule unites them.
    rasterizer.BuildGeometry(&strip, &count, false, VG_NON_ZERO);
    rasterizer.SetGeometry(strip, count, lvMatrix3());
    if (count != 0)
      owned = strip;
  } else {
    if (settings.CacheValid(path, scaleKey)) {
      path->GetStrokeCache(&strip, &count);
    } else {
      path->geometryInSurfaceSpace = 0;
      if (!StrokeCollected(settings, matrix))
        return;
      const bool collected = rasterizer.GetStrokePoints().Size() != 0;
      rasterizer.BuildGeometry(&strip, &count, true, VG_EVEN_ODD);
      // Points without a strip: the strip's memory could not be had.
      if (lvRaiseIf(ctx, collected && count == 0, VG_OUT_OF_MEMORY_ERROR))
        return;
      if (count != 0) {
        settings.SetCache(path, strip, count, scaleKey);
        path->ReleaseFlattening();
      }
    }
    rasterizer.SetGeometry(strip, count, matrix);
  }
  rasterizer.Fill();
  if (owned)
    lvDeleteArray(owned);
}

int CountSamples(uint32_t word, int samples) {
  const uint32_t used = samples >= 32 ? 0xFFFFFFFFu : (1u << samples) - 1u;
  word &= used;
  int n = 0;
  for (; word; word &= word - 1)
    ++n;
  return n;
}

// A pixel of a stroke drawn at a part `cover` of its coverage: the coverage
// scaled, and of its samples the lowest ones in that proportion (at least one
// while any coverage is left). False when nothing is left to draw.
bool ThinPixel(lvNumber cover, int count, lvNumber& coverage, uint32_t& word) {
  coverage = coverage * cover;
  if (coverage <= lvNumber::Zero)
    return false;
  const int keep = lvMax((lvNumber::FromInt(count) * cover + lvNumber::Half).ToInt(), 1);
  uint32_t thinned = 0;
  for (int k = 0; k < keep && word != 0; ++k) {
    const uint32_t lowest = word & (0u - word);
    thinned |= lowest;
    word &= ~lowest;
  }
  word = thinned;
  return true;
}

}  // namespace

bool lvDrawPathInternal(VGContext* ctx, lvPath* path, const lvMatrix3& matrix,
                        VGbitfield paintModes) {
  lvDrawable* drawable = ctx->GetDrawDrawable();
  if (!drawable)
    return false;
  PathDraw draw(ctx, path, matrix, drawable);
  draw.ChooseRoute((paintModes & VG_STROKE_PATH) != 0);
  draw.Prepare();
  if (paintModes & VG_FILL_PATH)
    draw.Fill();
  if (paintModes & VG_STROKE_PATH)
    draw.Stroke();
  return true;
}

bool lvDrawStrokeSoftware(VGContext* ctx, int width, int height, int samples, lvPath* path,
                          lvRasterizer* rasterizer, lvPixelPipe* pipe, const lvMatrix3& matrix) {
  DEBUGCHK(ctx != NULL);
  DEBUGCHK(width >= 1 && height >= 1 && samples >= 1 && samples <= 32);
  if (!ctx || width < 1 || height < 1 || samples < 1 || samples > 32)
    return true;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  uint32_t* mask = lvNewArray<uint32_t>(pixels);
  if (lvRaiseIf(ctx, !mask, VG_OUT_OF_MEMORY_ERROR))
    return false;  // no buffer, no stroke
  for (size_t i = 0; i < pixels; ++i)
    mask[i] = 0;
  rasterizer->Setup(0, 0, width, height, VG_NON_ZERO, NULL, mask);
  // Dashes too fine to draw one by one leave the stroke solid at a part of
  // its coverage; none at all when they cover nothing.
  const lvDashLook look = lvLookOfDashes(ctx->dashPattern, matrix, ctx->lineWidth, ctx->capStyle);
  const lvNumber cover = look.dashByDash ? lvNumber::One : look.cover;
  if (cover == lvNumber::Zero) {
    lvDeleteArray(mask);
    return true;
  }
  const bool done = StrokeSettings(ctx).Stroke(path, matrix, rasterizer);
  // A stroke that lost pieces for want of memory is not drawn at all.
  if (lvRaiseIf(ctx, !done || rasterizer->TakeOutOfMemory(), VG_OUT_OF_MEMORY_ERROR)) {
    lvDeleteArray(mask);
    return false;
  }
  int x0, y0, x1, y1;
  rasterizer->GetDirtyRect(x0, y0, x1, y1);
  DEBUGCHK(0 <= x0 && x0 <= width);
  DEBUGCHK(0 <= y0 && y0 <= height);
  DEBUGCHK(0 <= x1 && x1 <= width);
  DEBUGCHK(0 <= y1 && y1 <= height);
  const lvNumber total = lvNumber::FromInt(samples);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint32_t word = mask[static_cast<size_t>(y) * width + x];
      if (word == 0)
        continue;
      const int count = CountSamples(word, samples);
      lvNumber coverage = lvNumber::FromInt(count) / total;
      if (cover == lvNumber::One || ThinPixel(cover, count, coverage, word))
        pipe->ProcessPixel(x, y, coverage, word);
    }
  }
  lvDeleteArray(mask);
  return true;
}
