// The software sweep of the rasterizer: active edges per scanline, coverage at
// the weighted sample points, spans of equal coverage, scissoring; and the
// pixel write of the software route (pixel pipe or coverage buffer).
//
// Positions are handled as 64-bit raw 16.16 values and the edge function is
// evaluated exactly, so that coordinates anywhere in the number range (and
// shapes wider than 32768 pixels) are decided correctly.
#include <VG/openvg.h>

#include "lvdebug.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvrasterrow.h"

using lvraster::kHalf;
using lvraster::kOne;
using lvraster::RowScissorWalk;
using lvraster::SpanEnd;

namespace {

// A row's list is emptied and refilled for every row; an element it cannot
// take leaves that row incomplete, which the sweep reports as lost memory.
template <class T>
void AppendToRow(lvArray2<T>& row, const T& element, bool* lost) {
  const int before = row.Size();
  row.Append(element);
  if (row.Size() == before)
    *lost = true;
}

inline uint64_t Magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// The sign of a * b - c * d, exact for |a|, |b|, |c|, |d| below 2^32.
inline int CompareProducts(int64_t a, int64_t b, int64_t c, int64_t d) {
  const uint64_t span = static_cast<uint64_t>(1) << 31;
  if (Magnitude(a) < span && Magnitude(b) < span && Magnitude(c) < span && Magnitude(d) < span) {
    const int64_t diff = a * b - c * d;
    return diff > 0 ? 1 : (diff < 0 ? -1 : 0);
  }
  // Products as sign and magnitude; a magnitude below 2^64 fits unsigned.
  const uint64_t m1 = Magnitude(a) * Magnitude(b);
  const uint64_t m2 = Magnitude(c) * Magnitude(d);
  const bool neg1 = m1 != 0 && ((a < 0) != (b < 0));
  const bool neg2 = m2 != 0 && ((c < 0) != (d < 0));
  if (neg1 != neg2)
    return neg1 ? -1 : 1;
  if (m1 == m2)
    return 0;
  const bool larger = m1 > m2;
  return (larger != neg1) ? 1 : -1;
}

// floor(num * dx / den) for 0 <= num <= den, 0 < den, |dx| below 2^32.
inline int64_t MulDivFloor(int64_t num, int64_t dx, int64_t den) {
  const uint64_t product = static_cast<uint64_t>(num) * Magnitude(dx);
  const uint64_t quotient = product / static_cast<uint64_t>(den);
  if (dx >= 0)
    return static_cast<int64_t>(quotient);
  const bool exact = quotient * static_cast<uint64_t>(den) == product;
  return -static_cast<int64_t>(exact ? quotient : quotient + 1);
}

// The x of the edge at height t, t clamped to the edge's y range.
inline int64_t EdgeXAt(const lvRasterActiveEdge& e, int64_t t) {
  int64_t along = t - e.p0.y.Raw();
  if (along < 0)
    along = 0;
  if (along > e.dy)
    along = e.dy;
  return e.p0.x.Raw() + MulDivFloor(along, e.dx, e.dy);
}

}  // namespace

int lvCompareActiveEdges(const lvRasterActiveEdge* a, const lvRasterActiveEdge* b) {
  return a->minX > b->minX ? 1 : (a->minX < b->minX ? -1 : 0);
}

bool lvRasterizer::CollectRowScissor(int y, lvArray2<lvScissorEdge>& rowScissor) const {
  rowScissor.Clear();
  for (int i = 0; i < scissorEdges.Size(); ++i) {
    const lvScissorEdge& e = scissorEdges[i];
    if (e.minY <= y && y < e.maxY)
      AppendToRow(rowScissor, e, &rowListLost);
  }
  if (rowScissor.Size() == 0)
    return false;
  rowScissor.Sort(lvCompareScissorEdges);
  return true;
}

void lvRasterizer::CollectActiveEdges(int y, lvArray2<lvRasterActiveEdge>& active) const {
  active.Clear();
  const int64_t centre = static_cast<int64_t>(y) * kOne + kHalf;
  const int64_t bandTop = centre - sampleRadius.Raw();
  const int64_t bandBottom = centre + sampleRadius.Raw();
  for (int i = 0; i < edges.Size(); ++i) {
    const lvRasterEdge& edge = edges[i];
    DEBUGCHK_LINE(edge.p0.y != edge.p1.y, 3022);
    if (!(bandBottom >= edge.p0.y.Raw() && bandTop < edge.p1.y.Raw()))
      continue;
    lvRasterActiveEdge a;
    a.p0 = edge.p0;
    a.p1 = edge.p1;
    a.direction = edge.direction;
    a.dx = edge.p1.x.RawWide() - edge.p0.x.RawWide();
    a.dy = edge.p1.y.RawWide() - edge.p0.y.RawWide();
    const int64_t xTop = EdgeXAt(a, bandTop);
    const int64_t xBottom = EdgeXAt(a, bandBottom);
    a.minX = xTop < xBottom ? xTop : xBottom;
    a.maxX = xTop < xBottom ? xBottom : xTop;
    AppendToRow(active, a, &rowListLost);
  }
  active.Sort(lvCompareActiveEdges);
}

void lvRasterizer::SweepRow(int y, int x0, int x1, const lvArray2<lvRasterActiveEdge>& active,
                            const lvArray2<lvScissorEdge>& rowScissor,
                            lvRasterSpanSink& sink) const {
  const int windingMask = fillRule == VG_EVEN_ODD ? 1 : -1;
  const int64_t r = sampleRadius.Raw();
  const int64_t passMargin = r + lvNumber::Hundredth.Raw();
  const int64_t viewportRight = static_cast<int64_t>(viewportX) + viewportWidth;
  const int count = active.Size();
  const int64_t sampleRow = static_cast<int64_t>(y) * kOne + kHalf;
  RowScissorWalk emit(scissoring, rowScissor, sink, y);
  int started = 0;
  int passed = 0;
  // The winding that passed edges give each sample. An edge is passed once
  // it lies wholly left of the pixel's samples, and so of every later
  // pixel's: from then on it adds its direction to each sample within its y
  // range without further tests, and only the edges between passed and
  // started are evaluated per pixel.
  int passedWinding[LV_MAX_RASTER_SAMPLES] = {0};
  int64_t sampleY[LV_MAX_RASTER_SAMPLES];
  for (int i = 0; i < sampleCount; ++i)
    sampleY[i] = sampleRow + samples[i].y.Raw();
  int64_t x = x0;
  while (x < x1) {
    const int64_t cx = x * kOne + kHalf;
    while (started < count && active[started].minX <= cx + r)
      ++started;
    while (passed < count && active[passed].maxX < cx - passMargin) {
      const lvRasterActiveEdge& e = active[passed];
      for (int i = 0; i < sampleCount; ++i)
        if (sampleY[i] >= e.p0.y.Raw() && sampleY[i] < e.p1.y.Raw())
          passedWinding[i] += e.direction;
      ++passed;
    }

    lvNumber covered = lvNumber::Zero;
    uint32_t mask = 0;
    for (int i = 0; i < sampleCount; ++i) {
      const int64_t sx = cx + samples[i].x.Raw();
      const int64_t sy = sampleY[i];
      int winding = passedWinding[i];
      for (int k = passed; k < started; ++k) {
        const lvRasterActiveEdge& e = active[k];
        if (sy < e.p0.y.Raw() || sy >= e.p1.y.Raw())
          continue;
        // On or to the right of the edge: (s - p0) x d has the edge's sense.
        if (CompareProducts(sx - e.p0.x.Raw(), e.dy, sy - e.p0.y.Raw(), e.dx) >= 0)
          winding += e.direction;
      }
      if (winding & windingMask) {
        covered += samples[i].weight;
        mask |= 1u << i;
      }
    }

    const int64_t spanEnd = SpanEnd(active.Data(), passed, count, x, r, viewportRight);
    const lvNumber coverage = covered / weightSum;
    DEBUGCHK_LINE(coverage >= lvNumber::Zero && coverage <= lvNumber::One, 3111);

    if (mask != 0)
      emit.Emit(x, spanEnd, coverage, mask);
    x = spanEnd;
  }
}

void lvRasterizer::CoverSpans(lvRasterSpanSink& sink) {
  if (scissoring && scissorEdges.Size() == 0)
    return;
  const int64_t viewportRight = static_cast<int64_t>(viewportX) + viewportWidth;
  const int64_t viewportTop = static_cast<int64_t>(viewportY) + viewportHeight;
  int64_t x0 = edgeMin.x.ToInt(), x1 = static_cast<int64_t>(edgeMax.x.ToInt()) + 1;
  int64_t y0 = edgeMin.y.ToInt(), y1 = static_cast<int64_t>(edgeMax.y.ToInt()) + 1;
  if (x0 < viewportX)
    x0 = viewportX;
  if (y0 < viewportY)
    y0 = viewportY;
  if (x1 > viewportRight)
    x1 = viewportRight;
  if (y1 > viewportTop)
    y1 = viewportTop;
  // An empty edge list (inverted bounds) or a shape off the viewport
  // visits nothing and leaves the dirty rectangle as it is.
  if (x0 >= x1 || y0 >= y1)
    return;
  if (x0 < dirtyMinX)
    dirtyMinX = static_cast<int>(x0);
  if (y0 < dirtyMinY)
    dirtyMinY = static_cast<int>(y0);
  if (x1 > dirtyMaxX)
    dirtyMaxX = static_cast<int>(x1);
  if (y1 > dirtyMaxY)
    dirtyMaxY = static_cast<int>(y1);

  lvArray2<lvScissorEdge> rowScissor;
  rowListLost = false;
  if (CanSweepBySamples() && !maskWeightsReady) {
    FillWeightTables();
    maskWeightsReady = true;
  }
  if (CanSweepBySamples() &&
      SweepBySamples(static_cast<int>(y0), static_cast<int>(y1), static_cast<int>(x0),
                     static_cast<int>(x1), rowScissor, sink)) {
    outOfMemory = outOfMemory || rowListLost;
    return;
  }
  // Without the sample sweep's memory, or where it does not apply: every
  // sample evaluated at each pixel visited.
  lvArray2<lvRasterActiveEdge> active;
  for (int y = static_cast<int>(y0); y < y1; ++y) {
    if (scissoring && !CollectRowScissor(y, rowScissor))
      continue;
    CollectActiveEdges(y, active);
    if (active.Size() == 0)
      continue;
    SweepRow(y, static_cast<int>(x0), static_cast<int>(x1), active, rowScissor, sink);
  }
  outOfMemory = outOfMemory || rowListLost;
}

namespace {

// Coverage mode: sample masks ORed into the caller's buffer, so overlapping
// pieces count each sample once. The buffer holds the window's rows; a span
// reaching outside the window is recorded and not written.
class CoverageBufferSink : public lvRasterSpanSink {
 public:
  CoverageBufferSink(uint32_t* masks, const lvRect& holds, bool* outside)
      : buffer(masks), window(holds), overflow(outside) {}
  void CoverSpan(int row, int x0, int x1, lvNumber, uint32_t sampleMask) override {
    if (row < window.y || row >= window.y + window.height || x0 < window.x ||
        x1 > window.x + window.width) {
      *overflow = true;
      return;
    }
    uint32_t* line = buffer + static_cast<ptrdiff_t>(row - window.y) * window.width - window.x;
    for (int px = x0; px < x1; ++px)
      line[px] |= sampleMask;
  }

 private:
  uint32_t* buffer;
  lvRect window;
  bool* overflow;
};

}  // namespace

void lvPixelPipeSpanSink::CoverSpan(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask) {
  pipe->ProcessSpan(y, x0, x1, coverage, sampleMask, memo);
}

void lvRasterizer::FillSoftware() {
  if (coverageBuffer) {
    CoverageBufferSink sink(coverageBuffer, coverageWindow, &coverageOverflow);
    CoverSpans(sink);
    return;
  }
  DEBUGCHK(pipe != NULL);
  if (pipe) {
    lvPixelPipeSpanSink sink(pipe);
    CoverSpans(sink);
  }
}
