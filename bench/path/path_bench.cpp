// Speed of path building, flattening on both routes and the queries that
// re-flatten, on a shape with lines, curves and arcs.
#include <VG/openvg.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvpath.h"

namespace {

// A context current for the whole benchmark.
class CurrentContext {
 public:
  // The vg calls in the benchmarks act on the current context, so this object has to be created
  // before any path.
  CurrentContext() : context_(VGContext::Create(nullptr)) { lvMakeContextCurrent(context_); }
  ~CurrentContext() {
    // Cleared before the delete, so that no deleted context stays current.
    lvMakeContextCurrent(nullptr);
    delete context_;
  }
  VGContext* get() const { return context_; }

 private:
  VGContext* context_;
};

// A rounded shape: lines, a quadratic, a cubic and two arcs per repeat.
void AppendShape(VGPath path, int repeats) {
  std::vector<VGubyte> segments;
  std::vector<float> data;
  for (int i = 0; i < repeats; ++i) {
    // Shapes are laid out 16 to a row in cells of 40 units; i = 17 starts at (40, 40).
    const float x = static_cast<float>(i % 16) * 40, y = static_cast<float>(i / 16) * 40;
    segments.insert(segments.end(),
                    {VG_MOVE_TO_ABS, VG_LINE_TO_REL, VG_QUAD_TO_REL, VG_CUBIC_TO_REL,
                     VG_SCCWARC_TO_REL, VG_LCWARC_TO_ABS, VG_CLOSE_PATH});
    // The seven commands take 2 + 2 + 4 + 6 + 5 + 5 + 0 = 24 coordinates, which must stay in step
    // with the segment list. The last arc is absolute, so its end point carries the cell offset x,
    // y itself.
    data.insert(data.end(), {x,   y,  20, 0, 10, 5,   10, 10, 0, 5,  -5,    10,
                             -10, 10, 5,  5, 0,  -10, 0,  4,  3, 30, x + 2, y + 5});
  }
  vgAppendPathData(path, static_cast<VGint>(segments.size()), segments.data(), data.data());
}

void BM_AppendPathData(benchmark::State& state) {
  CurrentContext ctx;
  for (auto _ : state) {
    // The path is created and destroyed inside the loop, since appending to one path would make it
    // grow with every iteration. Both calls are therefore part of the time.
    VGPath path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                               VG_PATH_CAPABILITY_ALL);
    AppendShape(path, static_cast<int>(state.range(0)));
    vgDestroyPath(path);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendPathData)->Arg(1)->Arg(64);

// Building a path one segment per call, as the utility builders do.
void BM_AppendSegmentBySegment(benchmark::State& state) {
  CurrentContext ctx;
  const VGubyte segments[2] = {VG_MOVE_TO_ABS, VG_LINE_TO_REL};
  const float data[2] = {1, 2};
  for (auto _ : state) {
    VGPath path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                               VG_PATH_CAPABILITY_ALL);
    vgAppendPathData(path, 1, segments, data);
    // Starts at 1 because the move above is the first segment, so the path ends with exactly
    // range(0) segments. The address segments + 1 selects the relative line, which reuses the same
    // two coordinates.
    for (int64_t i = 1; i < state.range(0); ++i)
      vgAppendPathData(path, 1, segments + 1, data);
    vgDestroyPath(path);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendSegmentBySegment)->Arg(64)->Arg(4096);

void BM_Flatten(benchmark::State& state) {
  CurrentContext ctx;
  // Selects the flattening route, so it has to be set before Flatten runs.
  ctx.get()->useGL = state.range(0) != 0;
  VGPath path =
      vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0, VG_PATH_CAPABILITY_ALL);
  AppendShape(path, 16);
  // The handle is the object's address, which lets the benchmark call Flatten directly with a
  // matrix of its choice.
  lvPath* p = reinterpret_cast<lvPath*>(path);
  lvMatrix3 m;
  m[0][0] = m[1][1] = lvNumber::Four;
  for (auto _ : state) {
    p->Flatten(m, lvNumber::Zero);
    benchmark::DoNotOptimize(p->vertices.Data());
  }
  // Reads the array left by the last Flatten, so it must come before the path is destroyed.
  state.counters["vertices"] = p->vertices.Size();
  state.SetItemsProcessed(state.iterations() * 16);
  vgDestroyPath(path);
}
BENCHMARK(BM_Flatten)->ArgName("gl")->Arg(0)->Arg(1);

void BM_PointAlongPath(benchmark::State& state) {
  CurrentContext ctx;
  VGPath path =
      vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0, VG_PATH_CAPABILITY_ALL);
  AppendShape(path, 16);
  const VGint segments = reinterpret_cast<lvPath*>(path)->GetNumSegments();
  float d = 0, x, y, tx, ty;
  for (auto _ : state) {
    vgPointAlongPath(path, 0, segments, d, &x, &y, &tx, &ty);
    // The distance moves on so that successive queries differ. It runs from 0 to 1500 in steps of
    // 7.5, which gives 201 distances before 1507.5 resets it.
    d += 7.5f;
    if (d > 1500)
      d = 0;
    benchmark::DoNotOptimize(x);
  }
  vgDestroyPath(path);
}
BENCHMARK(BM_PointAlongPath);

void BM_TransformPath(benchmark::State& state) {
  CurrentContext ctx;
  VGPath src =
      vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0, VG_PATH_CAPABILITY_ALL);
  AppendShape(src, 16);
  // Applies to the path user-to-surface matrix, the default matrix mode and the one
  // vgTransformPath uses.
  vgRotate(30);
  for (auto _ : state) {
    // vgTransformPath appends to its destination, so each pass needs an empty path. Coordinates
    // are stored as 16-bit integers divided by the scale: 10 becomes 10 / 0.25 = 40.
    VGPath dst = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_S_16, 0.25f, 0, 0, 0,
                              VG_PATH_CAPABILITY_ALL);
    vgTransformPath(dst, src);
    vgDestroyPath(dst);
  }
  vgDestroyPath(src);
}
BENCHMARK(BM_TransformPath);

}  // namespace

BENCHMARK_MAIN();
