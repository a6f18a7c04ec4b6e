// Tessellation speed on typical polygon sets, against Debian's GLU
// tessellator doing the same job when it is available: the same contours
// under the same winding rule into triangles (its edge-flag callback keeps
// it to separate triangles, its combine callback makes the crossing
// vertices). The lvcanvas side also joins its triangles into one strip,
// inside the timing. Every lvcanvas run reports "vs_glu": its processor time
// per polygon divided by GLU's (below 1 is faster).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <random>
#include <vector>

#include "lvtessellator.h"

#if LV_BENCH_WITH_GLU
#include <GL/glu.h>
#endif

namespace {

typedef std::vector<std::vector<int>> Contours;

// Both sides are timed by the processor time of this thread, so that time
// the machine gives to other programs counts for neither.
double CpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

Contours Star() {
  Contours c(1);
  for (int i = 0; i < 5; ++i) {
    double a = 3.14159265358979 / 2 + i * 4 * 3.14159265358979 / 5;
    c[0].push_back(int(64 + 60 * std::cos(a)));
    c[0].push_back(int(64 + 60 * std::sin(a)));
  }
  return c;
}

Contours Random(int n, unsigned seed) {
  std::mt19937 rng(seed);
  Contours c(1);
  for (int i = 0; i < 2 * n; ++i)
    c[0].push_back(int(rng() % 129));
  return c;
}

// Ten glyph-like shapes: rings and bars with holes, on the 0..128 grid the
// GL route uses.
Contours TextLike() {
  Contours c;
  for (int g = 0; g < 10; ++g) {
    int ox = (g % 5) * 25, oy = (g / 5) * 60;
    std::vector<int> outer, inner;
    for (int i = 0; i < 24; ++i) {
      double a = 6.283185307179586 * i / 24;
      outer.push_back(ox + 11 + int(10 * std::cos(a)));
      outer.push_back(oy + 20 + int(18 * std::sin(a)));
      inner.push_back(ox + 11 + int(5 * std::cos(-a)));
      inner.push_back(oy + 20 + int(12 * std::sin(-a)));
    }
    c.push_back(outer);
    c.push_back(inner);
    c.push_back({ox, oy + 45, ox + 20, oy + 45, ox + 20, oy + 50, ox, oy + 50});
  }
  return c;
}

int RunLv(lvStripTessellator& t, const Contours& contours, int mode) {
  t.Begin(mode);
  for (const std::vector<int>& c : contours) {
    size_t n = c.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      t.AddEdge(c[2 * i], c[2 * i + 1], c[2 * j], c[2 * j + 1]);
    }
  }
  t.Finish();
  t.StripTriangles();
  return t.GetStripVertexCount();
}

#if LV_BENCH_WITH_GLU
struct GluSink {
  std::vector<GLdouble*> combined;
  int vertices = 0;
};

void GLAPIENTRY GluBegin(GLenum, void*) {}
void GLAPIENTRY GluEnd(void*) {}
void GLAPIENTRY GluEdgeFlag(GLboolean, void*) {}  // forces separate triangles
void GLAPIENTRY GluVertex(void*, void* data) {
  ++static_cast<GluSink*>(data)->vertices;
}
void GLAPIENTRY GluCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
  GLdouble* v = new GLdouble[3]{coords[0], coords[1], coords[2]};
  static_cast<GluSink*>(data)->combined.push_back(v);
  *out = v;
}

int RunGlu(GLUtesselator* tess, const Contours& contours, int mode,
           std::vector<std::vector<GLdouble>>& storage) {
  GluSink sink;
  gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                  mode == 0 ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gluTessBeginPolygon(tess, &sink);
  for (size_t k = 0; k < contours.size(); ++k) {
    gluTessBeginContour(tess);
    std::vector<GLdouble>& xyz = storage[k];
    for (size_t i = 0; i < xyz.size() / 3; ++i)
      gluTessVertex(tess, &xyz[3 * i], &xyz[3 * i]);
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  for (GLdouble* v : sink.combined)
    delete[] v;
  return sink.vertices;
}

double GluSecondsPerPolygon(const Contours& contours, int mode) {
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(GluBegin));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(GluEnd));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(GluVertex));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                  reinterpret_cast<void(GLAPIENTRY*)()>(GluEdgeFlag));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(GluCombine));
  gluTessNormal(tess, 0, 0, 1);
  std::vector<std::vector<GLdouble>> storage;
  for (const std::vector<int>& c : contours) {
    std::vector<GLdouble> xyz;
    for (size_t i = 0; i < c.size() / 2; ++i) {
      xyz.push_back(c[2 * i]);
      xyz.push_back(c[2 * i + 1]);
      xyz.push_back(0);
    }
    storage.push_back(xyz);
  }
  int runs = 0;
  const double start = CpuSeconds();
  double elapsed = 0;
  while (elapsed < 0.2 || runs < 3) {
    benchmark::DoNotOptimize(RunGlu(tess, contours, mode, storage));
    ++runs;
    elapsed = CpuSeconds() - start;
  }
  gluDeleteTess(tess);
  return elapsed / runs;
}
#endif

void Tessellate(benchmark::State& state, Contours (*make)(), int mode) {
  Contours contours = make();
  lvStripTessellator tessellator;
  int strip = 0;
  const double start = CpuSeconds();
  for (auto _ : state)
    benchmark::DoNotOptimize(strip = RunLv(tessellator, contours, mode));
  double lvSeconds = (CpuSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["strip_vertices"] = strip;
#if LV_BENCH_WITH_GLU
  state.counters["vs_glu"] = lvSeconds / GluSecondsPerPolygon(contours, mode);
#else
  (void)lvSeconds;
#endif
}

Contours Random40() {
  return Random(40, 40);
}
Contours Random500() {
  return Random(500, 500);
}

// A comb of n vertices: teeth 1000 long side by side, one raw step apart,
// from the bottom of the 16-bit coordinate range so that 64k vertices fit
// without wrapping onto each other. With `across` the teeth point along x,
// so that the sweep meets all of them at once; otherwise along y, so that it
// meets them one after the other.
Contours Comb(int n, bool across) {
  const int first = -32768;
  Contours c(1);
  for (int k = 0; k + 2 < n; ++k) {
    int along = k % 2 ? 1000 : 0, side = first + k;
    c[0].push_back(across ? along : side);
    c[0].push_back(across ? side : along);
  }
  int last = first + n - 3;
  int back[4] = {across ? -10 : last, across ? last : -10, across ? -10 : first,
                 across ? first : -10};
  c[0].insert(c[0].end(), back, back + 4);
  return c;
}

// The upright comb of n vertices sheared so that each tooth leans 30 units
// across per unit up: every tooth's box overlaps the boxes of thousands of
// others while no two teeth cross.
Contours SlantedComb(int n) {
  Contours c = Comb(n, false);
  for (size_t i = 0; i + 1 < c[0].size(); i += 2)
    c[0][i] += 30 * c[0][i + 1] + 400;
  return c;
}

// The mean time of a polygon over at least 0.2 s of runs, as the benchmark
// loop measures the larger combs (a best-of-few time here would make every
// larger comb look slower than it grows).
double LvSecondsPerPolygon(const Contours& contours, int mode) {
  lvStripTessellator t;
  benchmark::DoNotOptimize(RunLv(t, contours, mode));
  int runs = 0;
  const double start = CpuSeconds();
  double elapsed = 0;
  while (elapsed < 0.2 || runs < 3) {
    benchmark::DoNotOptimize(RunLv(t, contours, mode));
    ++runs;
    elapsed = CpuSeconds() - start;
  }
  return elapsed / runs;
}

Contours UprightComb(int n) {
  return Comb(n, false);
}
Contours AcrossComb(int n) {
  return Comb(n, true);
}

// A comb from 1k to 64k vertices (the slanted one to 16k); "vs_nlogn" is the
// time ratio to the 1k comb divided by the n log n ratio (at most 1: grows
// no faster).
void TessellateComb(benchmark::State& state, Contours (*make)(int)) {
  const int n = static_cast<int>(state.range(0));
  Contours contours = make(n);
  lvStripTessellator tessellator;
  int strip = 0;
  const double start = CpuSeconds();
  for (auto _ : state)
    benchmark::DoNotOptimize(strip = RunLv(tessellator, contours, 1));
  double lvSeconds = (CpuSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["strip_vertices"] = strip;
  const double nlogn = (n * std::log2(n)) / (1024 * 10.0);
  state.counters["vs_nlogn"] = lvSeconds / LvSecondsPerPolygon(make(1024), 1) / nlogn;
#if LV_BENCH_WITH_GLU
  state.counters["vs_glu"] = lvSeconds / GluSecondsPerPolygon(contours, 1);
#endif
}
BENCHMARK_CAPTURE(TessellateComb, upright, UprightComb)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TessellateComb, across, AcrossComb)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TessellateComb, slanted, SlantedComb)
    ->RangeMultiplier(4)
    ->Range(1024, 16384)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Tessellate, star_nonzero, Star, 0);
BENCHMARK_CAPTURE(Tessellate, star_evenodd, Star, 1);
BENCHMARK_CAPTURE(Tessellate, random40_nonzero, Random40, 0);
BENCHMARK_CAPTURE(Tessellate, random40_evenodd, Random40, 1);
BENCHMARK_CAPTURE(Tessellate, random500_nonzero, Random500, 0);
BENCHMARK_CAPTURE(Tessellate, random500_evenodd, Random500, 1);
BENCHMARK_CAPTURE(Tessellate, text_nonzero, TextLike, 0);
BENCHMARK_CAPTURE(Tessellate, text_evenodd, TextLike, 1);

}  // namespace
