// What the two software sweeps of the rasterizer share (lvrastersweep.cpp,
// lvrastersamplesweep.cpp): the raw 16.16 constants and the scissor walk
// that hands one row's spans to the sink.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvdebug.h"
#include "lvnumber.h"
#include "lvrasterizer.h"
#include "lvscissor.h"

namespace lvraster {

const int64_t kOne = 0x10000;
const int64_t kHalf = 0x8000;

// The integer at or above a raw value.
inline int64_t CeilToInt(int64_t raw) {
  return (raw + (kOne - 1)) >> 16;
}

// The end of the span of equal coverage that starts at pixel x: until the
// first edge not yet passed (active[passed], in minX order) can reach a
// sample, every pixel has the coverage of x. At least one pixel, and
// nothing past the viewport's right.
inline int64_t SpanEnd(const lvRasterActiveEdge* active, int passed, int count, int64_t x,
                       int64_t radius, int64_t viewportRight) {
  if (passed >= count)
    return viewportRight;
  const int64_t reach = CeilToInt(active[passed].minX - radius - kHalf);
  const int64_t end = reach < viewportRight ? reach : viewportRight;
  return end < x + 1 ? x + 1 : end;
}

// A pixel's coverage from the weight of its covered samples: exactly
// covered / weightSum (the raw quotient floor(covered * 65536 / weightSum))
// for 0 <= covered <= weightSum < 2^22, by one multiplication instead of a
// division. The product q' of the numerator n < 2^38 and the rounded
// reciprocal is within 2^-36 of the true quotient q <= 2^16. A q that is not
// a whole number lies at least 1 / weightSum > 2^-22 below the next whole
// number, so q' + 2^-30 has the floor of q; a whole q stays itself.
class CoverageScale {
 public:
  explicit CoverageScale(lvNumber weightSum)
      : reciprocal(65536.0 / static_cast<double>(weightSum.Raw())) {}
  lvNumber Of(int32_t covered) const {
    return lvNumber::FromRaw(
        static_cast<int32_t>(static_cast<double>(covered) * reciprocal + kNudge));
  }

 private:
  static constexpr double kNudge = 1.0 / (1 << 30);
  double reciprocal;
};

// The scissor walk of one row: each span is cut at the row's scissor edges
// and the parts inside the scissor region go to the sink. The winding is
// the sum of the directions of the edges at or left of the pixel.
class RowScissorWalk {
 public:
  RowScissorWalk(bool scissoring, const lvArray2<lvScissorEdge>& edges, lvRasterSpanSink& to, int y)
      : rowScissor(edges),
        sink(to),
        row(y),
        clipped(scissoring),
        winding(scissoring ? 0 : 1),
        index(0) {}
  void Emit(int64_t x, int64_t spanEnd, lvNumber coverage, uint32_t mask) {
    if (!clipped) {
      if (x < spanEnd)
        sink.CoverSpan(row, static_cast<int>(x), static_cast<int>(spanEnd), coverage, mask);
      return;
    }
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
  bool clipped;
  int winding;
  int index;
};

}  // namespace lvraster
