// Speed of stroking a polyline of growing vertex count: as strip points on
// the GL route (user space), as outline edges kept for read-back, and
// rasterized piece by piece into a coverage buffer on the software route;
// round and miter joins, solid and dashed. Then round caps and joins of
// growing width on the GL route, with the strip's size (what the path's
// stroke cache keeps: 8 bytes a point) per stroke.
#include <VG/openvg.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvpath.h"
#include "lvrasterizer.h"

namespace {

enum Form { kStrip, kOutline, kSoftware };

// A zig-zag of n segments across a 320 x 240 surface.
lvPath* ZigZag(int n) {
  lvPath* path = new lvPath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, lvNumber::One,
                            lvNumber::Zero, 0, 0, VG_PATH_CAPABILITY_ALL);
  path->AddRef();
  std::vector<unsigned char> segments;
  std::vector<float> coords;
  for (int i = 0; i <= n; ++i) {
    segments.push_back(i == 0 ? VG_MOVE_TO_ABS : VG_LINE_TO_ABS);
    coords.push_back(10.0f + 300.0f * i / n);
    coords.push_back(i % 2 ? 200.0f : 40.0f + 100.0f * std::sin(i * 0.1f));
  }
  path->AppendData(segments.data(), static_cast<int>(segments.size()), coords.data());
  return path;
}

void BM_Stroke(benchmark::State& state, Form form, int join, bool dashed) {
  VGContext* ctx = VGContext::Create(nullptr);
  lvMakeContextCurrent(ctx);
  ctx->useGL = form != kSoftware;
  lvPath* path = ZigZag(static_cast<int>(state.range(0)));
  path->geometryInSurfaceSpace = form == kOutline ? 1 : 0;
  lvArray2<lvNumber> dash;
  if (dashed) {
    dash.Append(lvNumber::FromInt(7));
    dash.Append(lvNumber::FromInt(3));
  }
  std::vector<uint32_t> mask(320 * 240);
  int points = 0;
  for (auto _ : state) {
    lvRasterizer r;
    if (form == kSoftware) {
      r.SetupSamples(VG_RENDERING_QUALITY_BETTER, 1);
      r.Setup(0, 0, 320, 240, VG_NON_ZERO, nullptr, mask.data());
    }
    path->Stroke(lvMatrix3(), &r, dash, lvNumber::Zero, false, lvNumber::FromInt(6), VG_CAP_ROUND,
                 join, lvNumber::Four);
    points = r.GetStrokePoints().Size();
    benchmark::DoNotOptimize(points + r.GetRawEdges().Size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  if (form == kStrip)
    state.counters["strip_bytes"] = 8.0 * points;
  if (path->Release() == 0)
    delete path;
  lvMakeContextCurrent(nullptr);
  delete ctx;
}

// A 64-segment zig-zag with round caps and joins, of the width given,
// stroked into strip points under the scale `scale`.
void BM_WideRoundStrip(benchmark::State& state, double scale) {
  VGContext* ctx = VGContext::Create(nullptr);
  lvMakeContextCurrent(ctx);
  ctx->useGL = true;
  lvPath* path = ZigZag(64);
  path->geometryInSurfaceSpace = 0;
  const lvArray2<lvNumber> solid;
  const lvNumber s = lvNumber::FromDouble(scale);
  const lvMatrix3 m(s, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, s, lvNumber::Zero,
                    lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  int points = 0;
  for (auto _ : state) {
    lvRasterizer r;
    path->Stroke(m, &r, solid, lvNumber::Zero, false, lvNumber::FromInt(int(state.range(0))),
                 VG_CAP_ROUND, VG_JOIN_ROUND, lvNumber::Four);
    points = r.GetStrokePoints().Size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["strip_bytes"] = 8.0 * points;
  if (path->Release() == 0)
    delete path;
  lvMakeContextCurrent(nullptr);
  delete ctx;
}

BENCHMARK_CAPTURE(BM_Stroke, strip_round, kStrip, VG_JOIN_ROUND, false)->Range(16, 1024);
BENCHMARK_CAPTURE(BM_Stroke, strip_miter_dashed, kStrip, VG_JOIN_MITER, true)->Range(16, 1024);
BENCHMARK_CAPTURE(BM_Stroke, outline_round, kOutline, VG_JOIN_ROUND, false)->Range(16, 1024);
BENCHMARK_CAPTURE(BM_Stroke, software_round, kSoftware, VG_JOIN_ROUND, false)->Range(16, 256);
BENCHMARK_CAPTURE(BM_Stroke, software_miter_dashed, kSoftware, VG_JOIN_MITER, true)->Range(16, 256);
BENCHMARK_CAPTURE(BM_WideRoundStrip, scale_1, 1.0)
    ->ArgName("width")
    ->Arg(2)
    ->Arg(6)
    ->Arg(24)
    ->Arg(96);
BENCHMARK_CAPTURE(BM_WideRoundStrip, scale_8, 8.0)->ArgName("width")->Arg(2)->Arg(6)->Arg(24);

}  // namespace
