// How the library scales, measured from outside (EGL on rastercore, then vg
// calls):
//   - a handle check with many live objects against one with 10 ("vs_10");
//   - tearing down a context that holds many paths, per path, against a
//     context with a third of them ("per_path_vs_third", 1 = linear);
//   - the memory of many paths whose fill (and stroke) strips are cached on
//     the GL route: growth of the peak resident size per path;
//   - first draws (fill tessellated) of shapes that stress the tessellator: a
//     comb polygon at growing sizes against n log n ("vs_nlogn", time ratio
//     to the 1k comb divided by the n log n ratio), a path of curves spanning
//     the number range and many copies of one small triangle on 64 x 64,
//     on the surface and around it.
#include <EGL/egl.h>
#include <VG/openvg.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "lvbenchegl.h"

namespace {

// A VG context current on a pbuffer; destroyed with the object.
class Surface : public lvbench::Pbuffer {
 public:
  Surface(int width, int height) : Pbuffer(EGL_OPENVG_API, width, height) {}
};

VGPath NewPath() {
  return vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                      VG_PATH_CAPABILITY_ALL);
}

// A closed polygon of the given points.
void AppendPolygon(VGPath path, const std::vector<float>& xy) {
  const int n = static_cast<int>(xy.size() / 2);
  std::vector<VGubyte> segments(static_cast<size_t>(n) + 1, VG_LINE_TO_ABS);
  segments[0] = VG_MOVE_TO_ABS;
  segments[static_cast<size_t>(n)] = VG_CLOSE_PATH;
  vgAppendPathData(path, n + 1, segments.data(), xy.data());
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds per handle check with `live` paths alive (each check one API call
// on a different live handle). The call reads a path parameter, or, with
// `checkOnly`, asks for a parameter's vector size, which validates the handle
// without reading the path: what is left there is the check itself.
double SecondsPerCheck(int live, int checks, bool checkOnly = false) {
  std::vector<VGPath> paths;
  for (int i = 0; i < live; ++i)
    paths.push_back(NewPath());
  // Visit the handles in a scattered order, as an application touching
  // objects all over the set would.
  std::vector<VGPath> order;
  for (int i = 0; i < checks; ++i)
    order.push_back(paths[static_cast<size_t>((i * 7919LL) % live)]);
  auto start = std::chrono::steady_clock::now();
  VGint sum = 0;
  if (checkOnly) {
    for (VGPath p : order)
      sum += vgGetParameterVectorSize(p, VG_PATH_NUM_SEGMENTS);
  } else {
    for (VGPath p : order)
      sum += vgGetParameteri(p, VG_PATH_NUM_SEGMENTS);
  }
  const double seconds = Seconds(start) / checks;
  benchmark::DoNotOptimize(sum);
  for (VGPath p : paths)
    vgDestroyPath(p);
  return seconds;
}

// Times the checks with state.range(0) paths alive, against 10 alive.
void TimeHandleChecks(benchmark::State& state, bool checkOnly) {
  Surface s(16, 16);
  const int live = static_cast<int>(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    seconds = SecondsPerCheck(live, 20000, checkOnly);
    state.SetIterationTime(seconds);
  }
  state.counters["ns_per_check"] = seconds * 1e9;
  state.counters["vs_10"] = seconds / SecondsPerCheck(10, 20000, checkOnly);
}

void BM_HandleCheck(benchmark::State& state) {
  TimeHandleChecks(state, false);
}
BENCHMARK(BM_HandleCheck)->Arg(10)->Arg(10000)->Arg(30000)->UseManualTime()->Iterations(3);

// The handle check alone, without the read of the scattered path behind it.
void BM_HandleCheckAlone(benchmark::State& state) {
  TimeHandleChecks(state, true);
}
BENCHMARK(BM_HandleCheckAlone)->Arg(10)->Arg(10000)->Arg(30000)->UseManualTime()->Iterations(3);

// Seconds to destroy a context holding `paths` paths.
double TeardownSeconds(int paths) {
  Surface s(16, 16);
  for (int i = 0; i < paths; ++i)
    NewPath();
  auto start = std::chrono::steady_clock::now();
  s.DestroyContext();
  return Seconds(start);
}

void BM_ContextTeardown(benchmark::State& state) {
  const int paths = static_cast<int>(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    seconds = TeardownSeconds(paths);
    state.SetIterationTime(seconds);
  }
  state.counters["ns_per_path"] = seconds * 1e9 / paths;
  const double third = TeardownSeconds(paths / 3) / (paths / 3);
  state.counters["per_path_vs_third"] = (seconds / paths) / third;
}
BENCHMARK(BM_ContextTeardown)->Arg(3000)->Arg(30000)->UseManualTime()->Iterations(3);

double HeapBytesInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

long PeakResidentKb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 10,000 paths of 40 vertices, each drawn once on the GL route so that its
// strips are cached; the peak resident size grows by about their memory.
// The round case strokes stars (every other vertex pulled in, so that every
// corner turns sharply) 6 units wide with round joins.
struct CachedLook {
  VGbitfield modes;
  float lineWidth;
  bool roundStars;
};

void CachedPaths(benchmark::State& state, CachedLook look) {
  const int count = 10000;
  double bytes = 0, heap = 0;
  for (auto _ : state) {
    Surface s(64, 64);
    VGPaint paint = vgCreatePaint();
    vgSetPaint(paint, VG_FILL_PATH | VG_STROKE_PATH);
    vgSetf(VG_STROKE_LINE_WIDTH, look.lineWidth);
    if (look.roundStars)
      vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_ROUND);
    std::mt19937 rng(40);
    std::vector<VGPath> paths;
    const long before = PeakResidentKb();
    const double heapBefore = HeapBytesInUse();
    for (int i = 0; i < count; ++i) {
      std::vector<float> xy;
      for (int k = 0; k < 40; ++k) {
        const double a = 6.283185307179586 * k / 40;
        double r = 10 + static_cast<double>(rng() % 1000) / 200.0;
        if (look.roundStars && k % 2)
          r *= 0.5;
        xy.push_back(static_cast<float>(32 + r * std::cos(a)));
        xy.push_back(static_cast<float>(32 + r * std::sin(a)));
      }
      VGPath p = NewPath();
      AppendPolygon(p, xy);
      vgDrawPath(p, look.modes);
      // As frames would: GL's queue of drawing commands is not the paths'.
      if (i % 64 == 63)
        vgFinish();
      paths.push_back(p);
    }
    bytes = 1024.0 * static_cast<double>(PeakResidentKb() - before) / count;
    heap = (HeapBytesInUse() - heapBefore) / count;
    for (VGPath p : paths)
      vgDestroyPath(p);
    vgDestroyPaint(paint);
  }
  // The peak resident size is the process's: run each case on its own
  // (--benchmark_filter) for its figure; the heap figure holds either way.
  state.counters["peak_rss_bytes_per_path"] = bytes;
  state.counters["heap_bytes_per_path"] = heap;
}
BENCHMARK_CAPTURE(CachedPaths, fill, CachedLook{VG_FILL_PATH, 1.5f, false})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CachedPaths, fill_and_stroke,
                  CachedLook{VG_FILL_PATH | VG_STROKE_PATH, 1.5f, false})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CachedPaths, fill_and_round_stroke,
                  CachedLook{VG_FILL_PATH | VG_STROKE_PATH, 6.0f, true})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A comb: a base from (0, 0) to (2t, 0) and t teeth of height 1000.
std::vector<float> Comb(int vertices) {
  const int teeth = vertices / 2 - 1;
  std::vector<float> xy = {0, 0, static_cast<float>(2 * teeth), 0};
  for (int i = teeth; i > 0; --i) {
    xy.push_back(static_cast<float>(2 * i - 1));
    xy.push_back(1000);
    xy.push_back(static_cast<float>(2 * i - 2));
    xy.push_back(1);
  }
  return xy;
}

// Seconds of one first draw of the polygon (path made fresh, so that the
// fill is tessellated) scaled onto a 64 x 64 surface.
double FirstFillSeconds(const std::vector<float>& xy, float scale) {
  VGPath p = NewPath();
  AppendPolygon(p, xy);
  vgSeti(VG_MATRIX_MODE, VG_MATRIX_PATH_USER_TO_SURFACE);
  vgLoadIdentity();
  vgScale(scale, scale);
  auto start = std::chrono::steady_clock::now();
  vgDrawPath(p, VG_FILL_PATH);
  vgFinish();
  const double seconds = Seconds(start);
  vgDestroyPath(p);
  return seconds;
}

void BM_CombFirstFill(benchmark::State& state) {
  Surface s(64, 64);
  VGPaint paint = vgCreatePaint();
  vgSetPaint(paint, VG_FILL_PATH);
  const int n = static_cast<int>(state.range(0));
  const float scale = 64.0f / static_cast<float>(n);
  double seconds = 0;
  for (auto _ : state) {
    seconds = FirstFillSeconds(Comb(n), scale);
    state.SetIterationTime(seconds);
  }
  double small = 1e30;
  for (int k = 0; k < 5; ++k)
    small = std::min(small, FirstFillSeconds(Comb(1024), 64.0f / 1024));
  const double nlogn = (n * std::log2(n)) / (1024 * 10.0);
  state.counters["vs_nlogn"] = (seconds / small) / nlogn;
  vgDestroyPaint(paint);
}
BENCHMARK(BM_CombFirstFill)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Times first fills, under the fill rule of the benchmark's argument, of
// paths that `build` appends to a fresh path.
template <class Build>
void TimeFirstFills(benchmark::State& state, Build build) {
  Surface s(64, 64);
  VGPaint paint = vgCreatePaint();
  vgSetPaint(paint, VG_FILL_PATH);
  vgSeti(VG_FILL_RULE, static_cast<VGint>(state.range(0)));
  for (auto _ : state) {
    VGPath p = NewPath();
    build(p);
    auto start = std::chrono::steady_clock::now();
    vgDrawPath(p, VG_FILL_PATH);
    vgFinish();
    state.SetIterationTime(Seconds(start));
    vgDestroyPath(p);
  }
  vgDestroyPaint(paint);
}

// 256 cubic segments whose points are spread over the whole number range,
// filled on 64 x 64 (almost all of it outside the surface).
void BM_RangeSpanningCurves(benchmark::State& state) {
  std::mt19937 rng(256);
  std::vector<VGubyte> segments(1, VG_MOVE_TO_ABS);
  std::vector<float> xy;
  auto coordinate = [&rng]() {
    return static_cast<float>(static_cast<int>(rng() % 64001) - 32000);
  };
  xy.push_back(coordinate());
  xy.push_back(coordinate());
  for (int i = 0; i < 255; ++i) {
    segments.push_back(VG_CUBIC_TO_ABS);
    for (int k = 0; k < 6; ++k)
      xy.push_back(coordinate());
  }
  segments.push_back(VG_CLOSE_PATH);
  TimeFirstFills(state, [&](VGPath p) {
    vgAppendPathData(p, static_cast<VGint>(segments.size()), segments.data(), xy.data());
  });
}
BENCHMARK(BM_RangeSpanningCurves)
    ->ArgName("rule")
    ->Arg(VG_EVEN_ODD)
    ->Arg(VG_NON_ZERO)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One path holding 1088 copies of one small triangle.
void BM_RepeatedTriangles(benchmark::State& state) {
  const std::vector<float> triangle = {10, 10, 30, 12, 18, 40};
  TimeFirstFills(state, [&](VGPath p) {
    for (int i = 0; i < 1088; ++i)
      AppendPolygon(p, triangle);
  });
}
BENCHMARK(BM_RepeatedTriangles)
    ->ArgName("rule")
    ->Arg(VG_EVEN_ODD)
    ->Arg(VG_NON_ZERO)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The 1088 triangles copied around the 64 x 64 surface, 30000 units away on
// every side and in the corners, beside one triangle on it: all but that one
// are pressed onto the sides of the surface and enclose nothing there.
void BM_TrianglesBesideTheSurface(benchmark::State& state) {
  const std::vector<float> triangle = {10, 10, 30, 12, 18, 40};
  TimeFirstFills(state, [&](VGPath p) {
    AppendPolygon(p, triangle);
    for (int i = 0; i < 1088; ++i) {
      // Eight places around the surface, each copy moved a little further.
      const int place = i % 8 < 4 ? i % 8 : i % 8 + 1;
      const float dx = static_cast<float>((place % 3 - 1) * 30000 + (i % 17) * 40);
      const float dy = static_cast<float>((place / 3 - 1) * 30000 + (i % 13) * 40);
      std::vector<float> moved = triangle;
      for (size_t k = 0; k < moved.size(); k += 2) {
        moved[k] += dx;
        moved[k + 1] += dy;
      }
      AppendPolygon(p, moved);
    }
  });
}
BENCHMARK(BM_TrianglesBesideTheSurface)
    ->ArgName("rule")
    ->Arg(VG_EVEN_ODD)
    ->Arg(VG_NON_ZERO)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
