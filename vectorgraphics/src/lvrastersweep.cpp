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

namespace {

const int64_t kOne = 0x10000;
const int64_t kHalf = 0x8000;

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

// The integer at or above a raw value.
inline int64_t CeilToInt(int64_t raw) {
  return (raw + (kOne - 1)) >> 16;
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

// The scissor walk of one row: each span is cut at the row's scissor edges
// and the parts inside the scissor region go to the sink. The winding is
// the sum of the directions of the edges at or left of the pixel.
class RowScissorWalk {
 public:
  RowScissorWalk(bool scissoring, const lvArray2<lvScissorEdge>& edges, lvRasterSpanSink& to, int y)
      : rowScissor(edges), sink(to), row(y), winding(scissoring ? 0 : 1), index(0) {}
  void Emit(int64_t x, int64_t spanEnd, lvNumber coverage, uint32_t mask) {
    int64_t px = x;
    while (px < spanEnd) {
      while (index < rowScissor.Size() && rowScissor[index].x <= px) {
        winding += rowScissor[index].direction;
        ++index;
      }
      DEBUGCHK_LINE(winding >= 0, 3121);
      int64_t runEnd = spanEnd;
      if (index < rowScissor.Size() && rowScissor[index].x < runEnd)
        runEnd = rowScissor[index].x;
      if (winding != 0)
        sink.CoverSpan(row, static_cast<int>(px), static_cast<int>(runEnd), coverage, mask);
      px = runEnd;
    }
  }

 private:
  const lvArray2<lvScissorEdge>& rowScissor;
  lvRasterSpanSink& sink;
  int row;
  int winding;
  int index;
};

}  // namespace

int lvCompareActiveEdges(const lvRasterActiveEdge* a, const lvRasterActiveEdge* b) {
  return a->minX > b->minX ? 1 : (a->minX < b->minX ? -1 : 0);
}

bool lvRasterizer::CollectRowScissor(int y, lvArray2<lvScissorEdge>& rowScissor) const {
  rowScissor.Clear();
  for (int i = 0; i < scissorEdges.Size(); ++i) {
    const lvScissorEdge& e = scissorEdges[i];
    if (e.minY <= y && y < e.maxY)
      rowScissor.Append(e);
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
    active.Append(a);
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

    // Until the first edge not yet passed can reach a sample, every pixel
    // has the coverage just computed.
    int64_t spanEnd = viewportRight;
    if (passed < count) {
      const int64_t reach = CeilToInt(active[passed].minX - r - kHalf);
      if (reach < spanEnd)
        spanEnd = reach;
      if (spanEnd < x + 1)
        spanEnd = x + 1;
    }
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
  if (CanSweepBySamples()) {
    SampleSweepScratch scratch;
    if (scratch.Reserve(edges.Size(), x1 - x0)) {
      FillWeightTables(scratch);
      SortEdgesByStart(scratch);
      for (int y = static_cast<int>(y0); y < y1; ++y) {
        if (scissoring && !CollectRowScissor(y, rowScissor))
          continue;
        const int count = CollectActiveEdgesFrom(y, scratch);
        if (count != 0)
          SweepRowBySamples(y, static_cast<int>(x0), static_cast<int>(x1), scratch.active.Data(),
                            count, rowScissor, sink, scratch);
      }
      return;
    }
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
}

// ---------------------------------------------------------------------------
// The sample sweep: the same spans as SweepRow, from the sample rows.
//
// At every pixel SweepRow evaluates, its mask equals the plain geometric
// rule over all active edges (a sample counts an edge's direction when it
// lies in the edge's y range and on or right of it): an edge it has passed
// lies left of every sample of the pixel, and one it has not started lies
// right of them, as long as every sample lies within the sample radius of
// the pixel centre. So per sample row, each edge becomes the first pixel
// from which the sample lies right of it, the inside runs of each sample
// follow from those crossings, and the spans SweepRow would emit are
// emitted with the masks read from the runs. The span boundaries depend
// only on the edges' extents, which are the same.

namespace {

// The first pixel in [x0, x1] at which the sample (x * kOne + offset, sy)
// lies on or right of the edge; x1 when none before it does. `at` is that
// pixel position as a real number, estimated in doubles to far better than a
// millionth of a pixel; the exact test decides when it falls that close to
// a pixel boundary.
int64_t FirstPixelRightOf(const lvRasterActiveEdge& e, double at, int64_t sy, int64_t offset,
                          int64_t x0, int64_t x1) {
  if (at <= static_cast<double>(x0) - 0.5)
    return x0;
  if (at >= static_cast<double>(x1) + 0.5)
    return x1;
  // The ceiling, from the truncation toward zero (without a branch: the
  // comparison goes either way as often).
  int64_t x = static_cast<int64_t>(at);
  x += static_cast<double>(x) < at ? 1 : 0;
  const double gap = static_cast<double>(x) - at;
  x = x < x0 ? x0 : x;
  x = x > x1 ? x1 : x;
  if (gap < 1e-6 || gap > 1.0 - 1e-6) {
    const int64_t along = sy - e.p0.y.Raw();
    auto right = [&](int64_t px) {
      return CompareProducts(px * kOne + offset - e.p0.x.Raw(), e.dy, along, e.dx) >= 0;
    };
    while (x > x0 && right(x - 1))
      --x;
    while (x < x1 && !right(x))
      ++x;
  }
  return x;
}

}  // namespace

bool lvRasterizer::CanSweepBySamples() const {
  // Every sample within the radius of its pixel centre, and pixel centres
  // small enough that the edge tests are exact products.
  const int32_t r = sampleRadius.Raw();
  for (int i = 0; i < sampleCount; ++i) {
    const int32_t sx = samples[i].x.Raw(), sy = samples[i].y.Raw();
    if (sx < -r || sx > r || sy < -r || sy > r)
      return false;
  }
  const int64_t limit = 16383;
  return !perPixelSweep && viewportX >= -limit &&
         static_cast<int64_t>(viewportX) + viewportWidth <= limit && viewportY >= -limit &&
         static_cast<int64_t>(viewportY) + viewportHeight <= limit;
}

void lvRasterizer::SampleMasks(int y, int64_t x0, int64_t x1, const lvRasterActiveEdge* active,
                               int count, SampleSweepScratch& scratch) const {
  const int windingMask = fillRule == VG_EVEN_ODD ? 1 : -1;
  const int64_t width = x1 - x0;
  uint32_t* toggles = scratch.masks.Data();
  for (int64_t i = 0; i <= width; ++i)
    toggles[i] = 0;
  // Per edge, its slope and the pixel position where it meets the row's
  // centre line, less half a pixel: a sample (ox, oy) from the pixel centre
  // is right of the edge from the pixel at centre + oy * slope - ox on.
  double* slopes = scratch.slopes.Data();
  double* centres = scratch.centres.Data();
  const int64_t sampleRow = static_cast<int64_t>(y) * kOne + kHalf;
  const double toPixels = 1.0 / 65536.0;
  for (int k = 0; k < count; ++k) {
    const lvRasterActiveEdge& e = active[k];
    slopes[k] = static_cast<double>(e.dx) / static_cast<double>(e.dy);
    centres[k] = (static_cast<double>(e.p0.x.Raw() - kHalf) +
                  static_cast<double>(sampleRow - e.p0.y.Raw()) * slopes[k]) *
                 toPixels;
  }
  // Crossings as one word each: the pixel above two bits of direction + 1,
  // so that sorting words sorts pixels.
  int64_t* crossings = scratch.crossings.Data();
  for (int i = 0; i < sampleCount; ++i) {
    const int64_t sy = sampleRow + samples[i].y.Raw();
    const int64_t offset = kHalf + samples[i].x.Raw();
    const double dy = samples[i].y.Raw() * toPixels, dx = samples[i].x.Raw() * toPixels;
    const uint32_t bit = 1u << i;
    int n = 0;
    for (int k = 0; k < count; ++k) {
      const lvRasterActiveEdge& e = active[k];
      if (sy < e.p0.y.Raw() || sy >= e.p1.y.Raw())
        continue;
      const double at = centres[k] + dy * slopes[k] - dx;
      const int64_t from = FirstPixelRightOf(e, at, sy, offset, x0, x1);
      if (windingMask == 1) {
        // Even-odd: every crossing flips the sample from its pixel on.
        toggles[from - x0] ^= bit;
        continue;
      }
      // Non-zero: the crossings in x order; the active list is nearly so.
      const int64_t word = ((from - x0) << 2) | (e.direction + 1);
      int j = n++;
      while (j > 0 && crossings[j - 1] > word) {
        crossings[j] = crossings[j - 1];
        --j;
      }
      crossings[j] = word;
    }
    // The sample flips where the winding, summed over the crossings at one
    // pixel, turns inside or outside. Crossings at x1 flip the spare slot
    // past the row, which nothing reads.
    int winding = 0;
    uint32_t inside = 0;
    for (int j = 0; j < n; ++j) {
      winding += static_cast<int>(crossings[j] & 3) - 1;
      const int64_t at = crossings[j] >> 2;
      if (j + 1 < n && (crossings[j + 1] >> 2) == at)
        continue;
      const uint32_t now = winding != 0 ? bit : 0u;
      toggles[at] ^= now ^ inside;
      inside = now;
    }
  }
  uint32_t mask = 0;
  for (int64_t i = 0; i < width; ++i) {
    mask ^= toggles[i];
    toggles[i] = mask;
  }
}

bool lvRasterizer::SampleSweepScratch::Reserve(int edgeCount, int64_t rowWidth) {
  if (rowWidth + 1 > INT32_MAX)
    return false;
  order.resize(edgeCount);
  candidates.resize(edgeCount);
  active.resize(edgeCount);
  slopes.resize(edgeCount);
  centres.resize(edgeCount);
  crossings.resize(edgeCount);
  masks.resize(static_cast<int>(rowWidth + 1));
  candidateCount = 0;
  nextEdge = 0;
  return order.Size() == edgeCount && candidates.Size() == edgeCount &&
         active.Size() == edgeCount && slopes.Size() == edgeCount && centres.Size() == edgeCount &&
         crossings.Size() == edgeCount && masks.Size() == rowWidth + 1;
}

void lvRasterizer::SortEdgesByStart(SampleSweepScratch& scratch) const {
  // Indices in order of the edges' lower ends: a heap sort, no memory.
  int* order = scratch.order.Data();
  const int n = edges.Size();
  const lvRasterEdge* e = edges.Data();
  for (int i = 0; i < n; ++i)
    order[i] = i;
  auto less = [&](int a, int b) { return e[a].p0.y.Raw() < e[b].p0.y.Raw(); };
  auto sift = [&](int root, int end) {
    while (2 * root + 1 < end) {
      int child = 2 * root + 1;
      if (child + 1 < end && less(order[child], order[child + 1]))
        ++child;
      if (!less(order[root], order[child]))
        return;
      const int t = order[root];
      order[root] = order[child];
      order[child] = t;
      root = child;
    }
  };
  for (int i = n / 2 - 1; i >= 0; --i)
    sift(i, n);
  for (int end = n - 1; end > 0; --end) {
    const int t = order[0];
    order[0] = order[end];
    order[end] = t;
    sift(0, end);
  }
}

int lvRasterizer::CollectActiveEdgesFrom(int y, SampleSweepScratch& scratch) const {
  // The edges whose y range meets the row's sample band: those that began
  // below its bottom and have not ended below its top. Edges join as the
  // band rises and leave once they end below it; the list keeps the last
  // row's x order, so sorting it again is short work.
  const int64_t centre = static_cast<int64_t>(y) * kOne + kHalf;
  const int64_t bandTop = centre - sampleRadius.Raw();
  const int64_t bandBottom = centre + sampleRadius.Raw();
  const lvRasterEdge* e = edges.Data();
  const int* order = scratch.order.Data();
  int* candidates = scratch.candidates.Data();
  int n = scratch.candidateCount;
  while (scratch.nextEdge < edges.Size() && e[order[scratch.nextEdge]].p0.y.Raw() <= bandBottom)
    candidates[n++] = order[scratch.nextEdge++];
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (bandTop < e[candidates[i]].p1.y.Raw())
      candidates[kept++] = candidates[i];
  scratch.candidateCount = kept;
  lvRasterActiveEdge* active = scratch.active.Data();
  for (int i = 0; i < kept; ++i) {
    const lvRasterEdge& edge = e[candidates[i]];
    DEBUGCHK_LINE(edge.p0.y != edge.p1.y, 3022);
    lvRasterActiveEdge& a = active[i];
    a.p0 = edge.p0;
    a.p1 = edge.p1;
    a.direction = edge.direction;
    a.dx = edge.p1.x.RawWide() - edge.p0.x.RawWide();
    a.dy = edge.p1.y.RawWide() - edge.p0.y.RawWide();
    const int64_t xTop = EdgeXAt(a, bandTop);
    const int64_t xBottom = EdgeXAt(a, bandBottom);
    a.minX = xTop < xBottom ? xTop : xBottom;
    a.maxX = xTop < xBottom ? xBottom : xTop;
  }
  // Insertion sort by minX, the candidates moving with their edges.
  for (int i = 1; i < kept; ++i) {
    const lvRasterActiveEdge a = active[i];
    const int c = candidates[i];
    int j = i;
    while (j > 0 && active[j - 1].minX > a.minX) {
      active[j] = active[j - 1];
      candidates[j] = candidates[j - 1];
      --j;
    }
    active[j] = a;
    candidates[j] = c;
  }
  return kept;
}

void lvRasterizer::FillWeightTables(SampleSweepScratch& scratch) const {
  // The weight of a mask is the sum of the weights of its bits, byte by
  // byte: integer sums, so the grouping changes nothing.
  for (int b = 0; b < 4; ++b) {
    int32_t* table = scratch.weights[b];
    table[0] = 0;
    for (int v = 1; v < 256; ++v) {
      int low = 0;
      while (!((v >> low) & 1))
        ++low;
      const int sample = 8 * b + low;
      const int32_t w = sample < sampleCount ? samples[sample].weight.Raw() : 0;
      table[v] = table[v & (v - 1)] + w;
    }
  }
}

void lvRasterizer::SweepRowBySamples(int y, int x0, int x1, const lvRasterActiveEdge* active,
                                     int count, const lvArray2<lvScissorEdge>& rowScissor,
                                     lvRasterSpanSink& sink, SampleSweepScratch& scratch) const {
  SampleMasks(y, x0, x1, active, count, scratch);
  const uint32_t* masks = scratch.masks.Data();
  const int64_t r = sampleRadius.Raw();
  const int64_t passMargin = r + lvNumber::Hundredth.Raw();
  const int64_t viewportRight = static_cast<int64_t>(viewportX) + viewportWidth;
  RowScissorWalk emit(scissoring, rowScissor, sink, y);
  // The spans of SweepRow: a span ends where the first edge not yet passed
  // can reach a sample.
  int passed = 0;
  int64_t x = x0;
  while (x < x1) {
    const int64_t cx = x * kOne + kHalf;
    while (passed < count && active[passed].maxX < cx - passMargin)
      ++passed;
    const uint32_t mask = masks[x - x0];
    const lvNumber covered = lvNumber::FromRaw(
        scratch.weights[0][mask & 0xFFu] + scratch.weights[1][(mask >> 8) & 0xFFu] +
        scratch.weights[2][(mask >> 16) & 0xFFu] + scratch.weights[3][mask >> 24]);
    int64_t spanEnd = viewportRight;
    if (passed < count) {
      const int64_t reach = CeilToInt(active[passed].minX - r - kHalf);
      if (reach < spanEnd)
        spanEnd = reach;
      if (spanEnd < x + 1)
        spanEnd = x + 1;
    }
    const lvNumber coverage = covered / weightSum;
    DEBUGCHK_LINE(coverage >= lvNumber::Zero && coverage <= lvNumber::One, 3111);
    if (mask != 0)
      emit.Emit(x, spanEnd, coverage, mask);
    x = spanEnd;
  }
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
  pipe->ProcessSpan(y, x0, x1, coverage, sampleMask);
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
