// The fill-edge feed of a path and its two render caches.
//
// A cache holds one triangle strip in the path's user coordinates, built on
// the GL route, with the keys it was built under. The scale key (the absolute
// determinant of the matrix's upper-left 2x2) lets a strip built at one scale
// serve any smaller scale and larger ones below 8 times it: GL applies the
// matrix, and the flattening's tolerance only degrades when the scale grows.
// A stroke strip's round pieces are built fine enough for lengths stretched
// by the square root of that (lvGLStrokeStepToBuild); the strip also keeps
// their step, so that a matrix stretching one direction further without
// growing areas as much does not reuse pieces too coarse for it.
#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvmemory.h"
#include "lvpath.h"
#include "lvrasterizer.h"

namespace {

// The ratio of the keys below lvCacheScaleRatio, compared in 64 bits. A strip cached under
// a key of 0 (a singular matrix) or of the largest number (a scale too
// large to tell apart from larger ones) is never reused.
bool ScaleStillFits(lvNumber scaleKey, lvNumber cachedScale) {
  if (cachedScale <= lvNumber::Zero || cachedScale == lvNumber::Max)
    return false;
  return scaleKey.RawWide() < lvCacheScaleRatio * cachedScale.RawWide();
}

bool SameDashPattern(const lvArray2<lvNumber>& a, const lvArray2<lvNumber>& b) {
  if (a.Size() != b.Size())
    return false;
  for (int i = 0; i < a.Size(); ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

}  // namespace

void lvPath::Fill(const lvMatrix3& matrix, lvRasterizer* rasterizer) {
  DEBUGCHK(refCount >= 1);
  DEBUGCHK(matrix.IsAffine());
  Flatten(matrix, lvNumber::Zero);
  const VGContext* ctx = lvGetCurrentContext();
  const bool userSpace = ctx && ctx->useGL && !geometryInSurfaceSpace;
  // Edges join consecutive vertices within a segment only. Surface points
  // are kept in 64 bits and clamped into the rasterizer's edge box, so that
  // a matrix carrying a far part of the path beyond the number range does
  // not wrap it back across the surface.
  lvVector2 previous;
  int64_t previousWide[2] = {0, 0};
  for (int i = 0; i < vertices.Size(); ++i) {
    const lvPathVertex& v = vertices[i];
    const bool joins = !(v.flags & LV_VERTEX_SEGMENT_START);
    if (userSpace) {
      if (joins)
        rasterizer->AddEdge(previous, v.point);
      previous = v.point;
    } else {
      int64_t current[2];
      lvTransformPointWide(matrix, v.point, current);
      if (joins)
        rasterizer->AddEdgeWide(previousWide, current);
      previousWide[0] = current[0];
      previousWide[1] = current[1];
    }
  }
}

void lvPath::SetFillCache(int32_t* data, int count, int fillRule, lvNumber scaleKey) {
  if (fillCacheData)
    FreeFillCache();
  fillCacheData = data;
  fillCacheCount = count;
  fillCacheFillRule = fillRule;
  fillCacheScale = scaleKey;
  fillCacheValid = 1;
}

bool lvPath::IsFillCacheValid(int fillRule, lvNumber scaleKey) const {
  return fillCacheValid && fillCacheFillRule == fillRule &&
         ScaleStillFits(scaleKey, fillCacheScale);
}

void lvPath::GetFillCache(int32_t** data, int* count) const {
  *data = fillCacheData;
  *count = fillCacheCount;
}

void lvPath::SetStrokeCache(int32_t* data, int count, lvNumber lineWidth, int capStyle,
                            int joinStyle, lvNumber miterLimit,
                            const lvArray2<lvNumber>& dashPattern, lvNumber dashPhase,
                            int dashPhaseReset, lvNumber scaleKey, lvNumber roundStep) {
  if (strokeCacheData)
    FreeStrokeCache();
  strokeCacheData = data;
  strokeCacheCount = count;
  strokeCacheLineWidth = lineWidth;
  strokeCacheCapStyle = capStyle;
  strokeCacheJoinStyle = joinStyle;
  strokeCacheMiterLimit = miterLimit;
  strokeCacheDashPattern.Clear();
  for (int i = 0; i < dashPattern.Size(); ++i)
    strokeCacheDashPattern.Append(dashPattern[i]);
  strokeCacheDashPhase = dashPhase;
  strokeCacheDashPhaseReset = dashPhaseReset;
  strokeCacheScale = scaleKey;
  strokeCacheRoundStep = roundStep;
  strokeCacheValid = 1;
}

bool lvPath::IsStrokeCacheValid(lvNumber lineWidth, int capStyle, int joinStyle,
                                lvNumber miterLimit, const lvArray2<lvNumber>& dashPattern,
                                lvNumber dashPhase, int dashPhaseReset, lvNumber scaleKey,
                                lvNumber roundStep) const {
  return strokeCacheValid && strokeCacheLineWidth == lineWidth && strokeCacheCapStyle == capStyle &&
         strokeCacheJoinStyle == joinStyle && strokeCacheMiterLimit == miterLimit &&
         SameDashPattern(strokeCacheDashPattern, dashPattern) &&
         strokeCacheDashPhase == dashPhase && strokeCacheDashPhaseReset == dashPhaseReset &&
         ScaleStillFits(scaleKey, strokeCacheScale) && strokeCacheRoundStep <= roundStep;
}

void lvPath::GetStrokeCache(int32_t** data, int* count) const {
  *data = strokeCacheData;
  *count = strokeCacheCount;
}
