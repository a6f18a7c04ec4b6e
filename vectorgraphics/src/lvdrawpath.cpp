// The draw-path body and the software stroke.
#include "lvdrawpath.h"

#include <algorithm>
#include <cmath>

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

// The absolute determinant of the matrix's upper-left 2x2: how much it scales
// areas. The products are those of the numbers (truncated to 16 fraction
// bits), their difference formed in 64 bits and saturated, so that large
// scales give the largest number instead of wrapping.
lvNumber ScaleKey(const lvMatrix3& m) {
  const int64_t det = (lvMulWide(m[0][0], m[1][1]) >> 16) - (lvMulWide(m[0][1], m[1][0]) >> 16);
  return lvSatFromWide(det < 0 ? -det : det);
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
  bool StrokeFlattened(lvPath* path, const lvMatrix3& m, lvRasterizer* r) const {
    return path->StrokeFlattened(m, r, dash, phase, reset, width, cap, join, miter);
  }
  // The cached strip serves a draw under the matrix m (scale key `key`)
  // when its round pieces are as fine as m needs.
  bool CacheValid(const lvPath* path, const lvMatrix3& m, lvNumber key) const {
    return path->IsStrokeCacheValid(width, cap, join, miter, dash, phase, storedReset, key,
                                    lvGLStrokeStepNeeded(m, width));
  }
  // The strip just stroked under m: its round pieces were built at the step
  // for m and the scales the cache may reuse it at.
  void SetCache(lvPath* path, int32_t* strip, int count, const lvMatrix3& m, lvNumber key) const {
    path->SetStrokeCache(strip, count, width, cap, join, miter, dash, phase, storedReset, key,
                         lvGLStrokeStepToBuild(m, width));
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
  bool FillInSurfaceSpace(int32_t** strip, int* count, int32_t** owned);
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
  rasterizer.SetEdgeBox(drawable->GetWidth(), drawable->GetHeight());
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
  ShapeLost(ctx, path, &rasterizer);
}

void PathDraw::FillGL() {
  int32_t* strip = NULL;
  int count = 0;
  int32_t* owned = NULL;
  if (cpuGeometry) {
    if (!FillInSurfaceSpace(&strip, &count, &owned))
      return;
  } else if (path->IsFillCacheValid(ctx->fillRule, scaleKey)) {
    path->GetFillCache(&strip, &count);
    rasterizer.SetGeometry(strip, count, matrix);
  } else {
    path->geometryInSurfaceSpace = 0;
    path->Fill(matrix, &rasterizer);
    if (ShapeLost(ctx, path, &rasterizer))
      return;
    if (rasterizer.FillGridHoldsDetail(matrix)) {
      rasterizer.BuildGeometry(&strip, &count, false, ctx->fillRule);
      if (ShapeLost(ctx, path, &rasterizer))
        return;
      if (count != 0) {
        path->SetFillCache(strip, count, ctx->fillRule, scaleKey);
        path->ReleaseFlattening();
      }
      rasterizer.SetGeometry(strip, count, matrix);
    } else {
      // A path so wide in user space that the tessellator's grid over it
      // would move vertices visibly at this scale: this draw tessellates the
      // part on the surface, in surface coordinates, and caches nothing.
      rasterizer.Clear();
      if (!FillInSurfaceSpace(&strip, &count, &owned))
        return;
    }
  }
  rasterizer.Setup(0, 0, drawable->GetWidth(), drawable->GetHeight(), ctx->fillRule,
                   &ctx->pathPixelPipe, NULL);
  rasterizer.Fill();
  if (owned)
    lvDeleteArray(owned);
}

// The fill's strip in surface coordinates (edges clamped to the surface),
// drawn with an identity matrix; a strip of vertices is this draw's to
// release (owned). False, nothing to draw, when the shape lost memory.
bool PathDraw::FillInSurfaceSpace(int32_t** strip, int* count, int32_t** owned) {
  path->geometryInSurfaceSpace = 1;
  path->Fill(matrix, &rasterizer);
  if (ShapeLost(ctx, path, &rasterizer))
    return false;
  rasterizer.BuildGeometry(strip, count, false, ctx->fillRule, true);
  if (ShapeLost(ctx, path, &rasterizer))
    return false;
  rasterizer.SetGeometry(*strip, *count, lvMatrix3());
  *owned = *count != 0 ? *strip : NULL;
  return true;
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
    if (ShapeLost(ctx, path, &rasterizer))
      return;
    rasterizer.SetGeometry(strip, count, lvMatrix3());
    if (count != 0)
      owned = strip;
  } else {
    if (settings.CacheValid(path, matrix, scaleKey)) {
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
        settings.SetCache(path, strip, count, matrix, scaleKey);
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

namespace {

// The pixels the pieces of a stroke can reach, from the box of the path's
// flattened vertices: every piece point lies within half the width of a
// vertex or of a point between two, times the square root of two at a
// square cap and at most the miter limit plus one at a mitred join. The box
// grown by that, mapped through the matrix, widened by two pixels for the
// rounding of the pieces' points and clipped to the surface.
lvRect StrokeReach(const lvPath* path, const lvMatrix3& m, const StrokeSettings& settings,
                   int width, int height) {
  lvNumber x0, y0, x1, y1;
  path->FlattenedBounds(&x0, &y0, &x1, &y1);
  if (x0 > x1 || y0 > y1)
    return lvRect();
  // An estimate only: doubles are exact enough, and a piece beyond it is
  // caught by the caller.
  auto real = [](lvNumber n) { return static_cast<double>(n.Raw()) / 65536.0; };
  const double factor =
      settings.join == VG_JOIN_MITER ? std::max(1.5, real(settings.miter) + 1.0) : 1.5;
  const double reach = real(settings.width) * 0.5 * factor;
  const double xs[2] = {real(x0) - reach, real(x1) + reach};
  const double ys[2] = {real(y0) - reach, real(y1) + reach};
  double left = 0, right = 0, bottom = 0, top = 0;
  for (int i = 0; i < 4; ++i) {
    const double x = xs[i & 1], y = ys[i >> 1];
    const double sx = real(m[0][0]) * x + real(m[0][1]) * y + real(m[0][2]);
    const double sy = real(m[1][0]) * x + real(m[1][1]) * y + real(m[1][2]);
    left = i == 0 ? sx : std::min(left, sx);
    right = i == 0 ? sx : std::max(right, sx);
    bottom = i == 0 ? sy : std::min(bottom, sy);
    top = i == 0 ? sy : std::max(top, sy);
  }
  auto pixel = [](double v, int limit) {
    return static_cast<int>(std::min(std::max(std::floor(v), 0.0), static_cast<double>(limit)));
  };
  const int px0 = pixel(left - 2.0, width), px1 = pixel(right + 3.0, width);
  const int py0 = pixel(bottom - 2.0, height), py1 = pixel(top + 3.0, height);
  return lvRect(px0, py0, px1 - px0, py1 - py0);
}

}  // namespace

bool lvDrawStrokeSoftware(VGContext* ctx, int width, int height, int samples, lvPath* path,
                          lvRasterizer* rasterizer, lvPixelPipe* pipe, const lvMatrix3& matrix) {
  lvPixelPipeSpanSink shade(pipe);
  return lvDrawStrokeSoftware(ctx, width, height, samples, path, rasterizer, shade, matrix);
}

bool lvDrawStrokeSoftware(VGContext* ctx, int width, int height, int samples, lvPath* path,
                          lvRasterizer* rasterizer, lvRasterSpanSink& shade,
                          const lvMatrix3& matrix) {
  DEBUGCHK(ctx != NULL);
  DEBUGCHK(width >= 1 && height >= 1 && samples >= 1 && samples <= 32);
  if (!ctx || width < 1 || height < 1 || samples < 1 || samples > 32)
    return true;
  const StrokeSettings settings(ctx);
  // Dashes too fine to draw one by one leave the stroke solid at a part of
  // its coverage; none at all when they cover nothing.
  const lvDashLook look = lvLookOfDashes(settings.dash, matrix, settings.width, settings.cap);
  const lvNumber cover = look.dashByDash ? lvNumber::One : look.cover;
  if (cover == lvNumber::Zero)
    return true;
  path->Flatten(matrix, settings.width);
  // The sample masks of the pixels the stroke can reach; a piece that
  // reaches further (the points' fixed-point arithmetic wrapped) is drawn
  // again with the whole surface.
  lvRect window = StrokeReach(path, matrix, settings, width, height);
  uint32_t* mask = NULL;
  uint32_t none = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const size_t words = static_cast<size_t>(window.width) * static_cast<size_t>(window.height);
    mask = words != 0 ? lvNewArray<uint32_t>(words) : &none;
    if (lvRaiseIf(ctx, !mask, VG_OUT_OF_MEMORY_ERROR))
      return false;  // no buffer, no stroke
    for (size_t i = 0; i < words; ++i)
      mask[i] = 0;
    rasterizer->Setup(0, 0, width, height, VG_NON_ZERO, NULL, mask);
    rasterizer->SetCoverageWindow(window.x, window.y, window.width, window.height);
    const bool done = settings.StrokeFlattened(path, matrix, rasterizer);
    // A stroke that lost pieces for want of memory is not drawn at all.
    if (lvRaiseIf(ctx, !done || rasterizer->TakeOutOfMemory(), VG_OUT_OF_MEMORY_ERROR)) {
      if (mask != &none)
        lvDeleteArray(mask);
      return false;
    }
    if (!rasterizer->CoverageWindowOverflowed())
      break;
    if (mask != &none)
      lvDeleteArray(mask);
    mask = NULL;
    window = lvRect(0, 0, width, height);
  }
  int x0, y0, x1, y1;
  rasterizer->GetDirtyRect(x0, y0, x1, y1);
  DEBUGCHK(0 <= x0 && x0 <= width);
  DEBUGCHK(0 <= y0 && y0 <= height);
  DEBUGCHK(0 <= x1 && x1 <= width);
  DEBUGCHK(0 <= y1 && y1 <= height);
  // Words outside the window stayed 0: only the window's part is visited.
  x0 = lvMax(x0, window.x);
  y0 = lvMax(y0, window.y);
  x1 = lvMin(x1, window.x + window.width);
  y1 = lvMin(y1, window.y + window.height);
  const lvNumber total = lvNumber::FromInt(samples);
  for (int y = y0; y < y1; ++y) {
    const uint32_t* row = mask + static_cast<size_t>(y - window.y) * window.width - window.x;
    for (int x = x0; x < x1; ++x) {
      uint32_t word = row[x];
      if (word == 0)
        continue;
      const int count = CountSamples(word, samples);
      lvNumber coverage = lvNumber::FromInt(count) / total;
      if (cover == lvNumber::One || ThinPixel(cover, count, coverage, word))
        shade.CoverSpan(y, x, x + 1, coverage, word);
    }
  }
  if (mask != &none)
    lvDeleteArray(mask);
  return true;
}
