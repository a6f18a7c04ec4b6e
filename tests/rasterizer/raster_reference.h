// Helpers of the rasterizer tests: a sink that records every covered pixel,
// and a point-sampled reference written apart from the sweep.
//
// The reference decides every sample of every pixel of a rectangle against
// every edge, with no bands, spans or sorting: a sample is inside when the
// winding number of the edges whose y range [low, high) holds it, each edge
// counting when the sample lies on it or to its right, passes the fill rule.
// Its arithmetic is exact for coordinates within +-2^14 pixels.
#pragma once

#include <VG/openvg.h>
#include <stdint.h>

#include <map>
#include <utility>
#include <vector>

#include "lvrasterizer.h"

namespace rastertest {

struct Pixel {
  int count = 0;  // how many spans reached it
  int32_t coverage = 0;
  uint32_t mask = 0;
};

using PixelMap = std::map<std::pair<int, int>, Pixel>;  // keyed (x, y)

class RecordingSink : public lvRasterSpanSink {
 public:
  void CoverSpan(int y, int x0, int x1, lvNumber coverage, uint32_t mask) override {
    for (int x = x0; x < x1; ++x) {
      Pixel& p = pixels[{x, y}];
      ++p.count;
      p.coverage = coverage.Raw();
      p.mask = mask;
    }
  }
  PixelMap pixels;
};

// An edge in raw 16.16 units, from a to b as given.
struct RefEdge {
  int64_t ax, ay, bx, by;
};

struct RefSample {
  int64_t x, y, weight;  // raw
};

struct RefRect {
  int x, y, w, h;
};

inline bool InRect(int x, int y, const RefRect& r) {
  return x >= r.x && x < static_cast<int64_t>(r.x) + r.w && y >= r.y &&
         y < static_cast<int64_t>(r.y) + r.h;
}

// Coverage of the pixels of `area` (pixels whose samples are inside the
// shape, inside the scissor union when `scissor` is given).
inline PixelMap ReferenceCoverage(const std::vector<RefEdge>& edges,
                                  const std::vector<RefSample>& samples, int fillRule,
                                  const RefRect& area, const std::vector<RefRect>* scissor) {
  PixelMap out;
  int64_t weightSum = 0;
  for (const RefSample& s : samples)
    weightSum += s.weight;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      if (scissor) {
        bool in = false;
        for (const RefRect& r : *scissor)
          in = in || (r.w > 0 && r.h > 0 && InRect(x, y, r));
        if (!in)
          continue;
      }
      int64_t covered = 0;
      uint32_t mask = 0;
      for (size_t i = 0; i < samples.size(); ++i) {
        const int64_t sx = static_cast<int64_t>(x) * 65536 + 32768 + samples[i].x;
        const int64_t sy = static_cast<int64_t>(y) * 65536 + 32768 + samples[i].y;
        int winding = 0;
        for (const RefEdge& e : edges) {
          if (e.ay == e.by)
            continue;
          const bool up = e.ay < e.by;
          const int64_t lx = up ? e.ax : e.bx, ly = up ? e.ay : e.by;
          const int64_t hx = up ? e.bx : e.ax, hy = up ? e.by : e.ay;
          if (sy < ly || sy >= hy)
            continue;
          // Cross product of (high - low) and (sample - low) in raw units
          // squared: exact in 64 bits while the differences stay below 2^31.
          const int64_t cross = (sx - lx) * (hy - ly) - (sy - ly) * (hx - lx);
          if (cross >= 0)
            winding += up ? 1 : -1;
        }
        const bool inside = fillRule == VG_EVEN_ODD ? (winding & 1) != 0 : winding != 0;
        if (inside) {
          covered += samples[i].weight;
          mask |= 1u << i;
        }
      }
      if (mask) {
        Pixel& p = out[{x, y}];
        p.count = 1;
        p.coverage = static_cast<int32_t>(covered * 65536 / weightSum);
        p.mask = mask;
      }
    }
  }
  return out;
}

}  // namespace rastertest
