// Speed of building the GL route's strips: a fill through the grid and the
// tessellator (circles of growing vertex count in surface-sized coordinates),
// and the stroke form, which only copies the stroker's points.
#include <benchmark/benchmark.h>

#include <cmath>

#include "lvglgeometry.h"
#include "lvmemory.h"
#include "lvtessellator.h"

namespace {

struct Edge {
  lvVector2 p0;
  lvVector2 p1;
};

lvArray2<Edge> Circle(int n) {
  lvArray2<Edge> edges;
  for (int i = 0; i < n; ++i) {
    const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
    Edge e;
    e.p0 = lvVector2(lvNumber::FromDouble(160 + 150 * cos(a0)),
                     lvNumber::FromDouble(120 + 110 * sin(a0)));
    e.p1 = lvVector2(lvNumber::FromDouble(160 + 150 * cos(a1)),
                     lvNumber::FromDouble(120 + 110 * sin(a1)));
    edges.Append(e);
  }
  return edges;
}

void BM_FillStrip(benchmark::State& state) {
  lvStripTessellator* tessellator = new lvStripTessellator();
  const lvArray2<Edge> edges = Circle(int(state.range(0)));
  for (auto _ : state) {
    int32_t* data = NULL;
    int count = 0;
    lvStripFromEdges(tessellator, edges, VG_NON_ZERO, data, count);
    benchmark::DoNotOptimize(data);
    if (count > 0)
      lvDeleteArray(data);
  }
  delete tessellator;
}
BENCHMARK(BM_FillStrip)->Arg(8)->Arg(64)->Arg(512);

void BM_StrokeStrip(benchmark::State& state) {
  const int n = int(state.range(0));
  lvArray2<lvVector2> points;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i)
      points.Append(lvVector2(lvNumber::FromInt(i), lvNumber::FromInt(i & 7)));
    state.ResumeTiming();
    int32_t* data = NULL;
    int count = 0;
    lvStripFromPoints(points, data, count);
    benchmark::DoNotOptimize(data);
    if (count > 0)
      lvDeleteArray(data);
  }
}
BENCHMARK(BM_StrokeStrip)->Arg(64)->Arg(4096);

}  // namespace
