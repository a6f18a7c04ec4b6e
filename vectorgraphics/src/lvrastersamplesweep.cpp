// The sample sweep of the rasterizer: the spans of the per-pixel sweep
// (SweepRow in lvrastersweep.cpp), found from the rows of sample points.
//
// At every pixel SweepRow evaluates, its mask equals the plain geometric
// rule over all active edges (a sample counts an edge's direction when it
// lies in the edge's y range and on or right of it): an edge it has passed
// lies left of every sample of the pixel, and one it has not started lies
// right of them, as long as every sample lies within the sample radius of
// the pixel centre. So per sample row, each edge becomes the first pixel
// from which the sample lies right of it (the sample's crossing), the inside
// runs of each sample follow from those crossings, and the spans SweepRow
// would emit are emitted with the masks read from the runs. The span
// boundaries depend only on the edges' extents, which are the same.
//
// Terminology (raw 16.16 integers; an edge from p0 to p1, dx = p1.x - p0.x,
// dy = p1.y - p0.y > 0):
//   D    kOne * dy.
//   N    the sample at offset (ox, oy) from the centre of pixel px of row y
//        lies on or right of the edge when
//          (px * kOne + kHalf + ox - p0.x) * dy >= (y * kOne + kHalf + oy - p0.y) * dx,
//        that is when px * D >= N with
//          N = (p0.x - kHalf - ox) * dy + (y * kOne + kHalf + oy - p0.y) * dx,
//        so the sample's crossing is ceil(N / D).
//   Nc   N of the pixel centre (ox = oy = 0); it grows by kOne * dx per row.
//   C    N - Nc = oy * dx - ox * dy, fixed per edge and sample.
// With Nc = c * D - rc (0 <= rc < D), stepped from row to row, and
// C = a * D + b (0 <= b < D), found once per edge, N = (c + a) * D + (b - rc)
// with -D < b - rc < D, so the crossing is c + a + (b > rc ? 1 : 0): exact,
// and no division per row. The band extents (the edge's x at the top and the
// bottom of the row's sample band) are stepped the same way.
//
// For coordinates far outside the viewport the products behind N reach
// 2^65. Each quotient is therefore estimated in doubles, through the
// divisor's reciprocal (to within a few units), and its remainder then found
// exactly modulo 2^64, which is exact because the true remainder is small;
// the estimate is then stepped to the exact quotient.
#include <VG/openvg.h>
#include <string.h>

#include "lvdebug.h"
#include "lvmemory.h"
#include "lvrasterizer.h"
#include "lvrasterrow.h"

using lvraster::CoverageScale;
using lvraster::kHalf;
using lvraster::kOne;
using lvraster::RowScissorWalk;
using lvraster::SpanEnd;

namespace {

struct Quotient {
  int64_t q;
  int64_t r;  // in [0, d)
};

inline int64_t ToSigned(uint64_t v) {
  return (v >> 63) ? -static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

// A divisor d > 0 with its reciprocal, for the quotients of several
// numerators by one d: each is estimated by a multiplication and then made
// exact.
class Divisor {
 public:
  explicit Divisor(int64_t divisor) : d(divisor), inverse(1.0 / static_cast<double>(divisor)) {}

  // floor((a * b + c * e) / d) and its remainder. The products may exceed
  // 64 bits; (|a * b| + |c * e|) / d stays below 2^50 for every caller, so
  // the double estimate is within a few units of the quotient and the
  // remainder of the estimate is far inside the 64-bit range.
  inline Quotient Of(int64_t a, int64_t b, int64_t c = 0, int64_t e = 0) const {
    const double estimate = (static_cast<double>(a) * static_cast<double>(b) +
                             static_cast<double>(c) * static_cast<double>(e)) *
                            inverse;
    int64_t q = static_cast<int64_t>(estimate);
    const uint64_t n = static_cast<uint64_t>(a) * static_cast<uint64_t>(b) +
                       static_cast<uint64_t>(c) * static_cast<uint64_t>(e);
    int64_t r = ToSigned(n - static_cast<uint64_t>(q) * static_cast<uint64_t>(d));
    while (r < 0) {
      --q;
      r += d;
    }
    while (r >= d) {
      ++q;
      r -= d;
    }
    return Quotient{q, r};
  }

 private:
  int64_t d;
  double inverse;
};

// Winding counts of eight samples, one byte each, added modulo 256 per byte.
const uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
const uint64_t kHigh1 = 0x8080808080808080ull;

inline uint64_t LoadBytes(const uint8_t* p) {
  return static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8 |
         static_cast<uint64_t>(p[2]) << 16 | static_cast<uint64_t>(p[3]) << 24 |
         static_cast<uint64_t>(p[4]) << 32 | static_cast<uint64_t>(p[5]) << 40 |
         static_cast<uint64_t>(p[6]) << 48 | static_cast<uint64_t>(p[7]) << 56;
}

inline uint64_t AddBytes(uint64_t a, uint64_t b) {
  return ((a & kLow7) + (b & kLow7)) ^ ((a ^ b) & kHigh1);
}

// Bit i set where byte i is not 0.
inline uint32_t NonZeroBytes(uint64_t v) {
  const uint64_t high = (((v & kLow7) + kLow7) | v) & kHigh1;
  return static_cast<uint32_t>(((high >> 7) * 0x0102040810204080ull) >> 56);
}

// Sample masks of a row from its winding changes, kWords words of eight
// samples per pixel; the changes are cleared again. Most pixels change
// nothing and keep the mask before them.
template <int kWords>
void MasksFromWindings(uint8_t* windings, int64_t width, uint32_t* masks) {
  uint64_t run[kWords] = {};
  uint32_t mask = 0;
  for (int64_t p = 0; p < width; ++p, windings += 8 * kWords) {
    uint64_t change[kWords];
    uint64_t any = 0;
    for (int w = 0; w < kWords; ++w) {
      change[w] = LoadBytes(windings + 8 * w);
      any |= change[w];
    }
    if (any != 0) {
      mask = 0;
      for (int w = 0; w < kWords; ++w) {
        run[w] = AddBytes(run[w], change[w]);
        mask |= NonZeroBytes(run[w]) << (8 * w);
      }
      memset(windings, 0, static_cast<size_t>(8 * kWords));
    }
    masks[p] = mask;
  }
  // The spare slot past the row.
  memset(windings, 0, static_cast<size_t>(8 * kWords));
}

}  // namespace

bool lvRasterizer::CanSweepBySamples() const {
  // Every sample within the radius of its pixel centre (what the sweep
  // rests on), and a viewport inside +-16383 pixels, which bounds the row
  // arrays; wider ones are swept per pixel.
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

bool lvRasterizer::SampleSweepScratch::Reserve(int edgeCount, int64_t rowWidth,
                                               int samplesPerPixel) {
  windingStride = (samplesPerPixel + 7) & ~7;
  if ((rowWidth + 1) * windingStride > INT32_MAX)
    return false;
  const int pixels = static_cast<int>(rowWidth + 1);
  order.resize(edgeCount);
  ends.resize(edgeCount);
  candidates.resize(edgeCount);
  active.resize(edgeCount);
  crossings.resize(edgeCount);
  masks.resize(pixels);
  windings.resize(pixels * windingStride);
  candidateCount = 0;
  freeCount = 0;
  nextEdge = 0;
  if (order.Size() != edgeCount || ends.Size() != edgeCount || candidates.Size() != edgeCount ||
      active.Size() != edgeCount || crossings.Size() != edgeCount || masks.Size() != pixels ||
      windings.Size() != pixels * windingStride)
    return false;
  lvMemSet(windings.Data(), 0, static_cast<size_t>(windings.Size()));
  return true;
}

bool lvRasterizer::SampleSweepScratch::ReserveWalkers(int count, int samplesPerPixel) {
  walkers.resize(count);
  freeWalkers.resize(count);
  shifts.resize(count * samplesPerPixel);
  if (walkers.Size() != count || freeWalkers.Size() != count ||
      shifts.Size() != count * samplesPerPixel)
    return false;
  for (int i = 0; i < count; ++i)
    freeWalkers[i] = count - 1 - i;
  freeCount = count;
  return true;
}

void lvRasterizer::SortEdgesByEnd(int* order, bool upperEnd) const {
  // Indices in order of the edges' lower (or upper) ends: a heap sort, no memory.
  const int n = edges.Size();
  const lvRasterEdge* e = edges.Data();
  for (int i = 0; i < n; ++i)
    order[i] = i;
  auto key = [&](int a) { return upperEnd ? e[a].p1.y.Raw() : e[a].p0.y.Raw(); };
  auto less = [&](int a, int b) { return key(a) < key(b); };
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

int lvRasterizer::MostCandidates(int y0, int y1, const SampleSweepScratch& scratch) const {
  // The candidates of row y are the edges that begin at or below the band's
  // bottom less those that end at or below its top (which all began below
  // it): both counts only grow with y.
  const lvRasterEdge* e = edges.Data();
  const int* starts = scratch.order.Data();
  const int* ends = scratch.ends.Data();
  const int n = edges.Size();
  const int64_t r = sampleRadius.Raw();
  int begun = 0, ended = 0, most = 0;
  for (int y = y0; y < y1 && ended < n; ++y) {
    const int64_t centre = static_cast<int64_t>(y) * kOne + kHalf;
    while (begun < n && e[starts[begun]].p0.y.Raw() <= centre + r)
      ++begun;
    while (ended < n && e[ends[ended]].p1.y.Raw() <= centre - r)
      ++ended;
    if (begun - ended > most)
      most = begun - ended;
  }
  return most;
}

void lvRasterizer::StartWalker(EdgeWalker& w, lvRasterSampleShift* shifts, int edge, int y) const {
  const lvRasterEdge& e = edges[edge];
  const int64_t dx = e.p1.x.RawWide() - e.p0.x.RawWide();
  const int64_t dy = e.p1.y.RawWide() - e.p0.y.RawWide();
  const Divisor byDy(dy), byD(kOne * dy);
  w.edge = edge;
  const Quotient band = byDy.Of(kOne, dx);
  w.bandStep = band.q;
  w.bandStepRem = band.r;
  const Quotient centre = byD.Of(kOne, dx);
  w.centreStep = centre.q;
  w.centreStepRem = centre.r;
  w.leastWhole = INT64_MAX;
  w.mostWhole = INT64_MIN;
  for (int i = 0; i < sampleCount; ++i) {
    const Quotient c = byD.Of(samples[i].y.Raw(), dx, -samples[i].x.RawWide(), dy);
    shifts[i].whole = c.q;
    shifts[i].part = c.r;
    w.leastWhole = c.q < w.leastWhole ? c.q : w.leastWhole;
    w.mostWhole = c.q > w.mostWhole ? c.q : w.mostWhole;
  }
  PlaceWalker(w, y);
}

void lvRasterizer::PlaceWalker(EdgeWalker& w, int y) const {
  // Only for a row whose band the edge may meet: bandTop - p0.y lies in
  // [-2r, dy), which bounds every quotient below.
  const lvRasterEdge& e = edges[w.edge];
  const int64_t dx = e.p1.x.RawWide() - e.p0.x.RawWide();
  const int64_t dy = e.p1.y.RawWide() - e.p0.y.RawWide();
  const int64_t d = kOne * dy;
  const int64_t r = sampleRadius.Raw();
  const int64_t centre = static_cast<int64_t>(y) * kOne + kHalf;
  const int64_t alongTop = centre - r - e.p0.y.RawWide();
  const Divisor byDy(dy), byD(d);
  const Quotient top = byDy.Of(alongTop, dx);
  const Quotient bottom = byDy.Of(alongTop + 2 * r, dx);
  w.topX = top.q;
  w.topRem = top.r;
  w.bottomX = bottom.q;
  w.bottomRem = bottom.r;
  // Nc = q * D + rem, so ceil(Nc / D) = q + (rem != 0).
  const Quotient n = byD.Of(e.p0.x.RawWide() - kHalf, dy, centre - e.p0.y.RawWide(), dx);
  w.centre = n.q + (n.r != 0 ? 1 : 0);
  w.centreRem = n.r != 0 ? d - n.r : 0;
  w.row = y;
}

inline void lvRasterizer::StepWalker(EdgeWalker& w) const {
  const lvRasterEdge& e = edges[w.edge];
  const int64_t dy = e.p1.y.RawWide() - e.p0.y.RawWide();
  w.topX += w.bandStep;
  w.topRem += w.bandStepRem;
  if (w.topRem >= dy) {
    w.topRem -= dy;
    ++w.topX;
  }
  w.bottomX += w.bandStep;
  w.bottomRem += w.bandStepRem;
  if (w.bottomRem >= dy) {
    w.bottomRem -= dy;
    ++w.bottomX;
  }
  w.centre += w.centreStep;
  w.centreRem -= w.centreStepRem;
  if (w.centreRem < 0) {
    w.centreRem += kOne * dy;
    ++w.centre;
  }
  ++w.row;
}

int lvRasterizer::CollectActiveEdgesFrom(int y, SampleSweepScratch& scratch) const {
  // The edges whose y range meets the row's sample band: those that began
  // at or below its bottom and have not ended at or below its top. Edges
  // leave once they end below the band, giving their walkers back, and join
  // as the band rises; the list keeps the last row's x order, so sorting it
  // again is short work.
  const int64_t r = sampleRadius.Raw();
  const int64_t centre = static_cast<int64_t>(y) * kOne + kHalf;
  const int64_t bandTop = centre - r;
  const int64_t bandBottom = centre + r;
  const lvRasterEdge* e = edges.Data();
  const int* order = scratch.order.Data();
  int* candidates = scratch.candidates.Data();
  EdgeWalker* walkers = scratch.walkers.Data();
  int kept = 0;
  for (int i = 0; i < scratch.candidateCount; ++i) {
    const int walker = candidates[i];
    if (bandTop < e[walkers[walker].edge].p1.y.Raw())
      candidates[kept++] = walker;
    else
      scratch.freeWalkers[scratch.freeCount++] = walker;
  }
  while (scratch.nextEdge < edges.Size() && e[order[scratch.nextEdge]].p0.y.Raw() <= bandBottom) {
    const int edge = order[scratch.nextEdge++];
    if (!(bandTop < e[edge].p1.y.Raw()))
      continue;
    // MostCandidates counted the walkers every row needs.
    DEBUGCHK_LINE(scratch.freeCount > 0, 3140);
    if (scratch.freeCount <= 0)
      continue;
    const int walker = scratch.freeWalkers[--scratch.freeCount];
    StartWalker(walkers[walker], &scratch.shifts[walker * sampleCount], edge, y);
    candidates[kept++] = walker;
  }
  scratch.candidateCount = kept;
  lvRasterActiveEdge* active = scratch.active.Data();
  for (int i = 0; i < kept; ++i) {
    EdgeWalker& w = walkers[candidates[i]];
    if (w.row + 1 == y)
      StepWalker(w);
    else if (w.row != y)
      PlaceWalker(w, y);
    const lvRasterEdge& edge = e[w.edge];
    DEBUGCHK_LINE(edge.p0.y != edge.p1.y, 3022);
    lvRasterActiveEdge& a = active[i];
    a.p0 = edge.p0;
    a.p1 = edge.p1;
    a.direction = edge.direction;
    a.dx = edge.p1.x.RawWide() - edge.p0.x.RawWide();
    a.dy = edge.p1.y.RawWide() - edge.p0.y.RawWide();
    // The x at the band's top and bottom, held to the edge's own y range.
    const int64_t alongTop = bandTop - edge.p0.y.RawWide();
    const int64_t alongBottom = bandBottom - edge.p0.y.RawWide();
    auto heldX = [&](int64_t along, int64_t stepped) {
      if (along < 0)
        return edge.p0.x.RawWide();
      return along > a.dy ? edge.p1.x.RawWide() : edge.p0.x.RawWide() + stepped;
    };
    const int64_t xTop = heldX(alongTop, w.topX);
    const int64_t xBottom = heldX(alongBottom, w.bottomX);
    a.minX = xTop < xBottom ? xTop : xBottom;
    a.maxX = xTop < xBottom ? xBottom : xTop;
  }
  // Insertion sort by minX, the walkers moving with their edges.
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

void lvRasterizer::FillWeightTables() {
  // The weight of a mask is the sum of the weights of its bits, byte by
  // byte: integer sums, so the grouping changes nothing. A byte value with
  // top bit k is the value without it plus sample 8b + k.
  for (int b = 0; b < 4; ++b) {
    int32_t* table = maskWeights[b];
    table[0] = 0;
    for (int k = 0; k < 8; ++k) {
      const int sample = 8 * b + k;
      const int32_t w = sample < sampleCount ? samples[sample].weight.Raw() : 0;
      const int half = 1 << k;
      for (int v = 0; v < half; ++v)
        table[half + v] = table[v] + w;
    }
  }
}

namespace {

// The crossings of one active edge in one sample row: for every sample in
// the edge's y range, at(pixel - x0, sample) with the crossing held to
// [x0, x1].
struct EdgeCrossings {
  int64_t centre;
  int64_t centreRem;
  const lvRasterSampleShift* shifts;
  int64_t leastWhole;  // of the shifts
  int64_t mostWhole;
  int64_t low;  // samples with low <= y offset < high are in the edge's y range
  int64_t high;
  int64_t Unheld(int i) const {
    return centre + shifts[i].whole + (shifts[i].part > centreRem ? 1 : 0);
  }
  int64_t At(int i, int64_t x0, int64_t x1) const {
    const int64_t px = Unheld(i);
    return px < x0 ? x0 : (px > x1 ? x1 : px);
  }
  template <class Visit>
  void ForEach(const int32_t* sampleY, int sampleCount, int64_t radius, int64_t x0, int64_t x1,
               Visit&& at) const {
    if (low <= -radius && high > radius) {
      // Every sample lies within the radius of the row centre. Most edges
      // cross every sample inside [x0, x1], with nothing to hold.
      if (centre + leastWhole >= x0 && centre + mostWhole + 1 <= x1) {
        for (int i = 0; i < sampleCount; ++i)
          at(Unheld(i) - x0, i);
        return;
      }
      for (int i = 0; i < sampleCount; ++i)
        at(At(i, x0, x1) - x0, i);
      return;
    }
    for (int i = 0; i < sampleCount; ++i)
      if (sampleY[i] >= low && sampleY[i] < high)
        at(At(i, x0, x1) - x0, i);
  }
};

// Non-zero sample masks of a row, kWords words of eight samples per pixel:
// each edge's winding change added at every sample's crossing, then summed
// along the row.
template <int kWords, class CrossingsOf>
void NonZeroMasks(int count, const lvRasterActiveEdge* active, CrossingsOf&& crossingsOf,
                  const int32_t* sampleY, int sampleCount, int64_t radius, int64_t x0, int64_t x1,
                  uint8_t* windings, uint32_t* masks) {
  for (int k = 0; k < count; ++k) {
    const uint8_t change = active[k].direction > 0 ? 1 : 0xFF;
    crossingsOf(k).ForEach(sampleY, sampleCount, radius, x0, x1, [&](int64_t at, int i) {
      uint8_t& w = windings[at * (8 * kWords) + i];
      w = static_cast<uint8_t>(w + change);
    });
  }
  MasksFromWindings<kWords>(windings, x1 - x0, masks);
}

}  // namespace

void lvRasterizer::SampleMasks(int y, int64_t x0, int64_t x1, int count,
                               SampleSweepScratch& scratch) const {
  const int64_t width = x1 - x0;
  const int64_t sampleRow = static_cast<int64_t>(y) * kOne + kHalf;
  const int64_t radius = sampleRadius.Raw();
  const lvRasterActiveEdge* active = scratch.active.Data();
  const int* candidates = scratch.candidates.Data();
  const EdgeWalker* walkers = scratch.walkers.Data();
  const lvRasterSampleShift* shifts = scratch.shifts.Data();
  auto crossingsOf = [&](int k) {
    const int walker = candidates[k];
    const EdgeWalker& w = walkers[walker];
    return EdgeCrossings{w.centre,
                         w.centreRem,
                         shifts + walker * sampleCount,
                         w.leastWhole,
                         w.mostWhole,
                         active[k].p0.y.RawWide() - sampleRow,
                         active[k].p1.y.RawWide() - sampleRow};
  };
  const int32_t* sampleY = scratch.sampleY;
  uint32_t* masks = scratch.masks.Data();

  if (fillRule != VG_EVEN_ODD && count < 256) {
    // Non-zero: each sample's winding changes, summed along the row byte by
    // byte. With fewer than 256 edges no winding reaches 256 in magnitude,
    // so a winding is 0 exactly when its byte is.
    uint8_t* windings = scratch.windings.Data();
    const int stride = scratch.windingStride;
    if (stride == 8)
      NonZeroMasks<1>(count, active, crossingsOf, sampleY, sampleCount, radius, x0, x1, windings,
                      masks);
    else if (stride == 16)
      NonZeroMasks<2>(count, active, crossingsOf, sampleY, sampleCount, radius, x0, x1, windings,
                      masks);
    else if (stride == 24)
      NonZeroMasks<3>(count, active, crossingsOf, sampleY, sampleCount, radius, x0, x1, windings,
                      masks);
    else
      NonZeroMasks<4>(count, active, crossingsOf, sampleY, sampleCount, radius, x0, x1, windings,
                      masks);
    return;
  }
  for (int64_t i = 0; i <= width; ++i)
    masks[i] = 0;
  if (fillRule == VG_EVEN_ODD) {
    // Every crossing flips the sample from its pixel on; crossings at x1
    // flip the spare slot past the row, which nothing reads.
    for (int k = 0; k < count; ++k)
      crossingsOf(k).ForEach(sampleY, sampleCount, radius, x0, x1,
                             [&](int64_t at, int i) { masks[at] ^= 1u << i; });
  } else {
    // Non-zero with many edges: per sample, its crossings in x order as one
    // word each, the pixel above two bits of direction + 1, so that sorting
    // words sorts pixels. The sample flips where the winding, summed over
    // the crossings at one pixel, turns inside or outside.
    int64_t* crossings = scratch.crossings.Data();
    for (int i = 0; i < sampleCount; ++i) {
      int n = 0;
      for (int k = 0; k < count; ++k) {
        const EdgeCrossings c = crossingsOf(k);
        if (sampleY[i] < c.low || sampleY[i] >= c.high)
          continue;
        const int64_t word = ((c.At(i, x0, x1) - x0) << 2) | (active[k].direction + 1);
        int j = n++;
        while (j > 0 && crossings[j - 1] > word) {
          crossings[j] = crossings[j - 1];
          --j;
        }
        crossings[j] = word;
      }
      int winding = 0;
      uint32_t inside = 0;
      const uint32_t bit = 1u << i;
      for (int j = 0; j < n; ++j) {
        winding += static_cast<int>(crossings[j] & 3) - 1;
        const int64_t at = crossings[j] >> 2;
        if (j + 1 < n && (crossings[j + 1] >> 2) == at)
          continue;
        const uint32_t now = winding != 0 ? bit : 0u;
        masks[at] ^= now ^ inside;
        inside = now;
      }
    }
  }
  uint32_t mask = 0;
  for (int64_t i = 0; i < width; ++i) {
    mask ^= masks[i];
    masks[i] = mask;
  }
}

void lvRasterizer::SweepRowBySamples(int y, int x0, int x1, int count,
                                     const lvArray2<lvScissorEdge>& rowScissor,
                                     lvRasterSpanSink& sink, SampleSweepScratch& scratch) const {
  SampleMasks(y, x0, x1, count, scratch);
  const lvRasterActiveEdge* active = scratch.active.Data();
  const uint32_t* masks = scratch.masks.Data();
  const int64_t r = sampleRadius.Raw();
  const int64_t passMargin = r + lvNumber::Hundredth.Raw();
  const int64_t viewportRight = static_cast<int64_t>(viewportX) + viewportWidth;
  RowScissorWalk emit(scissoring, rowScissor, sink, y);
  const CoverageScale scale(weightSum);
  // The spans of SweepRow: a span ends where the first edge not yet passed
  // can reach a sample.
  int passed = 0;
  int64_t x = x0;
  while (x < x1) {
    const int64_t cx = x * kOne + kHalf;
    while (passed < count && active[passed].maxX < cx - passMargin)
      ++passed;
    const uint32_t mask = masks[x - x0];
    const int32_t covered = maskWeights[0][mask & 0xFFu] + maskWeights[1][(mask >> 8) & 0xFFu] +
                            maskWeights[2][(mask >> 16) & 0xFFu] + maskWeights[3][mask >> 24];
    const int64_t spanEnd = SpanEnd(active, passed, count, x, r, viewportRight);
    if (mask != 0) {
      const lvNumber coverage = scale.Of(covered);
      DEBUGCHK_LINE(coverage >= lvNumber::Zero && coverage <= lvNumber::One, 3111);
      emit.Emit(x, spanEnd, coverage, mask);
    }
    x = spanEnd;
  }
}

bool lvRasterizer::SweepBySamples(int y0, int y1, int x0, int x1,
                                  lvArray2<lvScissorEdge>& rowScissor,
                                  lvRasterSpanSink& sink) const {
  SampleSweepScratch scratch;
  if (!scratch.Reserve(edges.Size(), static_cast<int64_t>(x1) - x0, sampleCount))
    return false;
  SortEdgesByEnd(scratch.order.Data(), false);
  SortEdgesByEnd(scratch.ends.Data(), true);
  if (!scratch.ReserveWalkers(MostCandidates(y0, y1, scratch), sampleCount))
    return false;
  for (int i = 0; i < sampleCount; ++i)
    scratch.sampleY[i] = samples[i].y.Raw();
  for (int y = y0; y < y1; ++y) {
    if (scissoring && !CollectRowScissor(y, rowScissor))
      continue;
    const int count = CollectActiveEdgesFrom(y, scratch);
    if (count != 0)
      SweepRowBySamples(y, x0, x1, count, rowScissor, sink, scratch);
  }
  return true;
}
