// Software sweep speed: a filled disc and a star of crossing edges over a
// 256 x 256 target at each rendering quality, sample masks written into a
// coverage buffer (no shading), and a set of thin slivers that defeat the
// span shortcut.
#include <VG/openvg.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvrasterizer.h"

namespace {

// Times lvRasterizer turning closed outlines into coverage. A shape function builds its edge list
// once, before timing starts; each iteration then feeds those edges to a new rasterizer, sets it
// up over the whole target and fills the same buffer again. A VGContext is current from before the
// shape is built until the loop has ended.
const int kSize = 256;

struct Edge {
  lvVector2 a, b;
};

lvVector2 At(double x, double y) {
  return lvVector2(lvNumber::FromDouble(x), lvNumber::FromDouble(y));
}

// The modulo joins the last point to the first: three points give edges 0-1, 1-2 and 2-0. An empty
// list gives no edges.
std::vector<Edge> Closed(const std::vector<lvVector2>& points) {
  std::vector<Edge> edges;
  for (size_t i = 0; i < points.size(); ++i)
    edges.push_back({points[i], points[(i + 1) % points.size()]});
  return edges;
}

std::vector<Edge> Disc() {
  std::vector<lvVector2> p;
  for (int i = 0; i < 128; ++i) {
    const double a = i * 2 * M_PI / 128;
    p.push_back(At(128 + 120 * std::cos(a), 128 + 120 * std::sin(a)));
  }
  return Closed(p);
}

std::vector<Edge> Star() {
  std::vector<lvVector2> p;
  for (int i = 0; i < 11; ++i) {
    // Steps of 5/11 turn visit all 11 points once, as 5 and 11 share no factor, and wind five
    // times around the centre.
    const double a = i * 2 * M_PI * 5 / 11;
    p.push_back(At(128 + 125 * std::cos(a), 128 + 125 * std::sin(a)));
  }
  return Closed(p);
}

std::vector<Edge> Slivers() {
  std::vector<Edge> edges;
  for (int i = 0; i < 64; ++i) {
    const double x = 2 + i * 4;
    // Closed one by one so that no edge links neighbours. The last starts at x = 254 and leans to
    // 256.1, just past the right edge.
    std::vector<Edge> s = Closed({At(x, 4), At(x + 1.3, 4), At(x + 2.1, 250), At(x + 0.8, 250)});
    edges.insert(edges.end(), s.begin(), s.end());
  }
  return edges;
}

void Sweep(benchmark::State& state, std::vector<Edge> (*shape)(), int quality) {
  VGContext* context = VGContext::Create(nullptr);
  lvMakeContextCurrent(context);
  const std::vector<Edge> edges = shape();
  std::vector<uint32_t> buffer(kSize * kSize);
  for (auto _ : state) {
    lvRasterizer r;
    r.SetupSamples(quality, 1);
    for (const Edge& e : edges)
      r.AddEdge(e.a, e.b);
    r.Setup(0, 0, kSize, kSize, VG_NON_ZERO, nullptr, buffer.data());
    r.Fill();
    benchmark::DoNotOptimize(buffer.data());
  }
  // Items are target pixels, 65536 per iteration, covered or not.
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
  lvMakeContextCurrent(nullptr);
  delete context;
}

}  // namespace

BENCHMARK_CAPTURE(Sweep, disc_nonaa, Disc, VG_RENDERING_QUALITY_NONANTIALIASED);
BENCHMARK_CAPTURE(Sweep, disc_faster, Disc, VG_RENDERING_QUALITY_FASTER);
BENCHMARK_CAPTURE(Sweep, disc_better, Disc, VG_RENDERING_QUALITY_BETTER);
BENCHMARK_CAPTURE(Sweep, star_faster, Star, VG_RENDERING_QUALITY_FASTER);
BENCHMARK_CAPTURE(Sweep, star_better, Star, VG_RENDERING_QUALITY_BETTER);
BENCHMARK_CAPTURE(Sweep, slivers_faster, Slivers, VG_RENDERING_QUALITY_FASTER);
