// The cost of redrawing one shape on the GL route at the three rendering
// qualities, through EGL and vg calls on a 640 x 480 configuration-4 pbuffer.
// Each iteration draws the shape once at each quality (every draw finished
// with vgFinish, so GL's own work counts) and the counters give the time of
// each quality and its ratio to FASTER ("*_vs_faster", 1 = the same cost).
//   - a translucent stroke 10 wide crossing itself, in a corner of the surface;
//   - a translucent fill of a small rectangle;
//   - a translucent and an opaque fill of most of the surface.
#include <EGL/egl.h>
#include <VG/openvg.h>
#include <VG/vgu.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "lvbenchegl.h"

namespace {

const int kWidth = 640, kHeight = 480;

// A vector-API context current on a pbuffer; released with the object.
class Surface {
 public:
  explicit Surface(float alpha = 0.5f) : pbuffer(EGL_OPENVG_API, kWidth, kHeight) {
    paint = vgCreatePaint();
    const VGfloat color[] = {0.2f, 0.6f, 1.0f, alpha};
    vgSetParameterfv(paint, VG_PAINT_COLOR, 4, color);
    vgSetPaint(paint, VG_FILL_PATH | VG_STROKE_PATH);
    path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                        VG_PATH_CAPABILITY_ALL);
  }
  ~Surface() {
    vgDestroyPath(path);
    vgDestroyPaint(paint);
  }

  VGPath path;

 private:
  lvbench::Pbuffer pbuffer;
  VGPaint paint;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Draws the surface's path with the paint mode at each quality per iteration.
void Redraw(benchmark::State& state, Surface& s, VGbitfield mode) {
  const VGRenderingQuality qualities[] = {VG_RENDERING_QUALITY_NONANTIALIASED,
                                          VG_RENDERING_QUALITY_FASTER, VG_RENDERING_QUALITY_BETTER};
  double seconds[3] = {0, 0, 0};
  // The first draws build and cache the path's strips.
  for (VGRenderingQuality q : qualities) {
    vgSeti(VG_RENDERING_QUALITY, q);
    vgDrawPath(s.path, mode);
  }
  vgFinish();
  for (auto _ : state)
    for (int i = 0; i < 3; ++i) {
      vgSeti(VG_RENDERING_QUALITY, qualities[i]);
      const auto start = std::chrono::steady_clock::now();
      vgDrawPath(s.path, mode);
      vgFinish();
      seconds[i] += Seconds(start);
    }
  const double n = static_cast<double>(state.iterations());
  state.counters["nonaa_us"] = seconds[0] / n * 1e6;
  state.counters["faster_us"] = seconds[1] / n * 1e6;
  state.counters["better_us"] = seconds[2] / n * 1e6;
  state.counters["nonaa_vs_faster"] = seconds[0] / seconds[1];
  state.counters["better_vs_faster"] = seconds[2] / seconds[1];
}

void BM_RedrawCrossingStroke(benchmark::State& state) {
  Surface s;
  const VGubyte segments[] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS};
  const VGfloat coordinates[] = {20, 80, 80, 20, 80, 80, 20, 25};
  vgAppendPathData(s.path, 4, segments, coordinates);
  vgSetf(VG_STROKE_LINE_WIDTH, 10);
  Redraw(state, s, VG_STROKE_PATH);
}
BENCHMARK(BM_RedrawCrossingStroke);

void BM_RedrawSmallFill(benchmark::State& state) {
  Surface s;
  vguRect(s.path, 100, 100, 40, 30);
  Redraw(state, s, VG_FILL_PATH);
}
BENCHMARK(BM_RedrawSmallFill);

void BM_RedrawLargeFill(benchmark::State& state) {
  Surface s;
  vguRect(s.path, 20, 20, 600, 440);
  Redraw(state, s, VG_FILL_PATH);
}
BENCHMARK(BM_RedrawLargeFill);

void BM_RedrawOpaqueLargeFill(benchmark::State& state) {
  Surface s(1.0f);
  vguRect(s.path, 20, 20, 600, 440);
  Redraw(state, s, VG_FILL_PATH);
}
BENCHMARK(BM_RedrawOpaqueLargeFill);

}  // namespace
