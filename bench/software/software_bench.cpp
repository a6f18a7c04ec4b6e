// The software route against its peers, in one run.
//
// Scenes: random self-intersecting polygons (non-zero rule, antialiased) on a
// 512 x 600 surface, rendered into the mask (vgRenderToMask), filled and
// stroked into a 5-6-5 memory target (vgDrawPath); the same polygons drawn by
// Debian's AGG and cairo when they are installed. Pixel transfer of a whole
// 640 x 480 configuration-4 pbuffer (vgReadPixels, vgWritePixels) beside the
// bare GL calls that move the same pixels.
//
// Every lvcanvas run reports its time divided by each peer's time on the same
// scene, measured in the same process: vs_agg, vs_cairo, vs_gl (below 1 is
// faster than the peer).
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <VG/openvg.h>
#include <benchmark/benchmark.h>
#include <stdint.h>

#include <chrono>
#include <random>
#include <vector>

#include "lvapiframe.h"
#include "lvbenchcontext.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvegl2vginterfaceprocs.h"
#include "lvimage.h"
#include "lvpixelformat.h"

#if LV_BENCH_WITH_AGG
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#endif
#if LV_BENCH_WITH_CAIRO
#include <cairo.h>
#endif

namespace {

const int kSurfaceWidth = 512;
const int kSurfaceHeight = 600;
const int kTransferWidth = 640;
const int kTransferHeight = 480;

// Mean seconds per call of f over at least 0.2 s and 3 calls.
template <class F>
double SecondsPerCall(F&& f) {
  f();  // warm caches and lazily built state
  int runs = 0;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (elapsed < 0.2 || runs < 3) {
    f();
    ++runs;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return elapsed / runs;
}

// Times the benchmark loop itself, for the ratios.
class LoopClock {
 public:
  LoopClock() : start(std::chrono::steady_clock::now()) {}
  double SecondsPer(const benchmark::State& state) const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(state.iterations());
  }

 private:
  std::chrono::steady_clock::time_point start;
};

// A closed polygon of n random vertices inside a size x size box placed well
// inside the surface: edges cross each other freely.
std::vector<float> RandomPolygon(int n, float size, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, size);
  std::vector<float> xy;
  for (int i = 0; i < n; ++i) {
    xy.push_back(131.3f + u(rng));
    xy.push_back(207.7f + u(rng));
  }
  return xy;
}

// An open zig-zag polyline of n segments across a w-wide band.
std::vector<float> Polyline(int n, float w) {
  std::vector<float> xy;
  for (int i = 0; i <= n; ++i) {
    xy.push_back(40.5f + w * i / n);
    xy.push_back(i % 2 ? 300.25f : 260.75f);
  }
  return xy;
}

// ---------------------------------------------------------------------------
// lvcanvas: a context current on a memory drawable of the surface size.

class SoftwareTarget {
 public:
  explicit SoftwareTarget(int maskBits) {
    vg = VGContext::Create(nullptr);
    lvMakeContextCurrent(vg);
    lvDrawable* d = lvDrawable::Create(lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16),
                                       kSurfaceWidth, kSurfaceHeight, 1, maskBits);
    vg->SetDrawDrawable(d);
    vgSeti(VG_FILL_RULE, VG_NON_ZERO);
  }
  ~SoftwareTarget() {
    for (VGPath p : paths)
      vgDestroyPath(p);
    vg->SetDrawDrawable(nullptr);
    lvMakeContextCurrent(nullptr);
    delete vg;
  }
  VGPath Path(const std::vector<float>& xy, bool closed) {
    VGPath p = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0, 0,
                            VG_PATH_CAPABILITY_ALL);
    std::vector<VGubyte> segments(xy.size() / 2, VG_LINE_TO_ABS);
    segments[0] = VG_MOVE_TO_ABS;
    if (closed)
      segments.push_back(VG_CLOSE_PATH);
    vgAppendPathData(p, static_cast<VGint>(segments.size()), segments.data(), xy.data());
    paths.push_back(p);
    return p;
  }
  VGContext* vg;

 private:
  std::vector<VGPath> paths;
};

// ---------------------------------------------------------------------------
// The peers.

#if LV_BENCH_WITH_AGG
void AggAddPolygon(agg::rasterizer_scanline_aa<>& ras, const std::vector<float>& xy, bool closed) {
  agg::path_storage path;
  path.move_to(xy[0], xy[1]);
  for (size_t i = 2; i < xy.size(); i += 2)
    path.line_to(xy[i], xy[i + 1]);
  if (closed)
    path.close_polygon();
  ras.add_path(path);
}

// AGG's antialiased fill into an 8-bit coverage buffer (the mask's peer).
double AggMaskFill(const std::vector<float>& xy) {
  std::vector<uint8_t> pixels(kSurfaceWidth * kSurfaceHeight);
  agg::rendering_buffer buffer(pixels.data(), kSurfaceWidth, kSurfaceHeight, kSurfaceWidth);
  agg::pixfmt_gray8 format(buffer);
  agg::renderer_base<agg::pixfmt_gray8> renderer(format);
  agg::rasterizer_scanline_aa<> ras;
  agg::scanline_u8 scanline;
  return SecondsPerCall([&] {
    ras.reset();
    ras.filling_rule(agg::fill_non_zero);
    AggAddPolygon(ras, xy, true);
    agg::render_scanlines_aa_solid(ras, scanline, renderer, agg::gray8(255));
  });
}

// AGG's antialiased fill or stroke in a solid colour into a 5-6-5 buffer.
double AggColorDraw(const std::vector<float>& xy, bool stroke, double width) {
  std::vector<uint8_t> pixels(kSurfaceWidth * kSurfaceHeight * 2);
  agg::rendering_buffer buffer(pixels.data(), kSurfaceWidth, kSurfaceHeight, kSurfaceWidth * 2);
  agg::pixfmt_rgb565 format(buffer);
  agg::renderer_base<agg::pixfmt_rgb565> renderer(format);
  agg::rasterizer_scanline_aa<> ras;
  agg::scanline_u8 scanline;
  agg::path_storage path;
  path.move_to(xy[0], xy[1]);
  for (size_t i = 2; i < xy.size(); i += 2)
    path.line_to(xy[i], xy[i + 1]);
  if (!stroke)
    path.close_polygon();
  agg::conv_stroke<agg::path_storage> outline(path);
  outline.width(width);
  outline.line_join(agg::round_join);
  outline.line_cap(agg::round_cap);
  return SecondsPerCall([&] {
    ras.reset();
    ras.filling_rule(agg::fill_non_zero);
    if (stroke)
      ras.add_path(outline);
    else
      ras.add_path(path);
    agg::render_scanlines_aa_solid(ras, scanline, renderer, agg::rgba8(204, 77, 26, 255));
  });
}
#endif

#if LV_BENCH_WITH_CAIRO
void CairoAddPath(cairo_t* cr, const std::vector<float>& xy, bool closed) {
  cairo_new_path(cr);
  cairo_move_to(cr, xy[0], xy[1]);
  for (size_t i = 2; i < xy.size(); i += 2)
    cairo_line_to(cr, xy[i], xy[i + 1]);
  if (closed)
    cairo_close_path(cr);
}

// cairo's antialiased fill or stroke into an image surface of the format.
double CairoDraw(const std::vector<float>& xy, cairo_format_t surfaceFormat, bool stroke,
                 double width) {
  cairo_surface_t* surface =
      cairo_image_surface_create(surfaceFormat, kSurfaceWidth, kSurfaceHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgba(cr, 0.8, 0.3, 0.1, 1.0);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double seconds = SecondsPerCall([&] {
    CairoAddPath(cr, xy, !stroke);
    if (stroke)
      cairo_stroke(cr);
    else
      cairo_fill(cr);
  });
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return seconds;
}
#endif

// ---------------------------------------------------------------------------
// Drawing scenes.

// vgRenderToMask of one polygon's fill at a rendering quality, with SET or
// UNION, against AGG's and cairo's antialiased fill of the same polygon into
// an 8-bit coverage buffer.
void RenderToMask(benchmark::State& state, int vertices, float size, VGRenderingQuality quality,
                  VGMaskOperation operation) {
  const std::vector<float> xy = RandomPolygon(vertices, size, 19);
  SoftwareTarget target(8);
  VGPath path = target.Path(xy, true);
  vgSeti(VG_RENDERING_QUALITY, quality);
  vgRenderToMask(path, VG_FILL_PATH, operation);
  LoopClock clock;
  for (auto _ : state)
    vgRenderToMask(path, VG_FILL_PATH, operation);
  const double seconds = clock.SecondsPer(state);
  state.counters["ms"] = seconds * 1e3;
#if LV_BENCH_WITH_AGG
  state.counters["vs_agg"] = seconds / AggMaskFill(xy);
#endif
#if LV_BENCH_WITH_CAIRO
  state.counters["vs_cairo"] = seconds / CairoDraw(xy, CAIRO_FORMAT_A8, false, 0);
#endif
}

BENCHMARK_CAPTURE(RenderToMask, v40_px64_faster_set, 40, 64.0f, VG_RENDERING_QUALITY_FASTER,
                  VG_SET_MASK);
BENCHMARK_CAPTURE(RenderToMask, v40_px64_better_set, 40, 64.0f, VG_RENDERING_QUALITY_BETTER,
                  VG_SET_MASK);
BENCHMARK_CAPTURE(RenderToMask, v10_px16_faster_set, 10, 16.0f, VG_RENDERING_QUALITY_FASTER,
                  VG_SET_MASK);
BENCHMARK_CAPTURE(RenderToMask, v10_px16_better_set, 10, 16.0f, VG_RENDERING_QUALITY_BETTER,
                  VG_SET_MASK);
BENCHMARK_CAPTURE(RenderToMask, v40_px64_faster_union, 40, 64.0f, VG_RENDERING_QUALITY_FASTER,
                  VG_UNION_MASK);
BENCHMARK_CAPTURE(RenderToMask, v40_px256_faster_set, 40, 256.0f, VG_RENDERING_QUALITY_FASTER,
                  VG_SET_MASK);

// vgDrawPath of a polygon's fill or a polyline's stroke in a flat colour on
// the software route, against AGG and cairo drawing into a 5-6-5 buffer.
void DrawPath(benchmark::State& state, bool stroke, int vertices, float size,
              VGRenderingQuality quality) {
  const std::vector<float> xy =
      stroke ? Polyline(vertices, size) : RandomPolygon(vertices, size, 23);
  const float width = 4.0f;
  SoftwareTarget target(0);
  VGPath path = target.Path(xy, !stroke);
  VGPaint paint = vgCreatePaint();
  const VGfloat color[4] = {0.8f, 0.3f, 0.1f, 1.0f};
  vgSetParameterfv(paint, VG_PAINT_COLOR, 4, color);
  vgSetPaint(paint, VG_FILL_PATH | VG_STROKE_PATH);
  vgSeti(VG_RENDERING_QUALITY, quality);
  vgSetf(VG_STROKE_LINE_WIDTH, width);
  vgSeti(VG_STROKE_JOIN_STYLE, VG_JOIN_ROUND);
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_ROUND);
  const VGbitfield mode = stroke ? VG_STROKE_PATH : VG_FILL_PATH;
  vgDrawPath(path, mode);
  LoopClock clock;
  for (auto _ : state)
    vgDrawPath(path, mode);
  const double seconds = clock.SecondsPer(state);
  vgDestroyPaint(paint);
  state.counters["ms"] = seconds * 1e3;
#if LV_BENCH_WITH_AGG
  state.counters["vs_agg"] = seconds / AggColorDraw(xy, stroke, width);
#endif
#if LV_BENCH_WITH_CAIRO
  state.counters["vs_cairo"] = seconds / CairoDraw(xy, CAIRO_FORMAT_RGB16_565, stroke, width);
#endif
}

BENCHMARK_CAPTURE(DrawPath, fill_v40_px64_faster, false, 40, 64.0f, VG_RENDERING_QUALITY_FASTER);
BENCHMARK_CAPTURE(DrawPath, fill_v40_px64_better, false, 40, 64.0f, VG_RENDERING_QUALITY_BETTER);
BENCHMARK_CAPTURE(DrawPath, stroke_v16_px256_faster, true, 16, 256.0f, VG_RENDERING_QUALITY_FASTER);

// ---------------------------------------------------------------------------
// Pixel transfer: a context whose draw drawable is the surface image of a
// 640 x 480 pbuffer on configuration 4, its pixels current in GL.

class GLTarget {
 public:
  GLTarget() : gl(kTransferWidth, kTransferHeight), vg(gl.vg) {
    image = lvbench::NewSurfaceImage(kTransferWidth, kTransferHeight, false);
    image->SetStorageState(LV_IMAGE_IN_GL);
    record.width = kTransferWidth;
    record.height = kTransferHeight;
    image->SetEGLSurface(nullptr, &record);
    vg->SetDrawDrawable(lvDrawable::WrapImage(image, 0));
    // Something other than one colour on the surface.
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < 16; ++i) {
      glScissor(i * 37 % kTransferWidth, i * 23 % kTransferHeight, 200, 150);
      glClearColor(i / 16.0f, 1.0f - i / 16.0f, (i % 4) / 4.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glFinish();
  }
  ~GLTarget() { vg->SetDrawDrawable(nullptr); }

  lvbench::DrawingContext gl;
  VGContext* vg;
  lvImage* image;

 private:
  VGEGLSurface record = {};
};

int BytesPerPixel(VGImageFormat format) {
  return lvPixelFormat::FromImageFormat(format).bitsPerPixel / 8;
}

// The bare read: glReadPixels of the whole surface in 5-6-5 (the surface's
// own layout) or in 8-bit RGBA.
double BareGLRead(VGImageFormat format, std::vector<uint8_t>& pixels) {
  const bool own = BytesPerPixel(format) == 2;
  return SecondsPerCall([&] {
    glReadPixels(0, 0, kTransferWidth, kTransferHeight, own ? GL_RGB : GL_RGBA,
                 own ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, pixels.data());
  });
}

// The bare write: the pixels as a power-of-two texture drawn as one quad over
// the surface, finished.
double BareGLWrite(VGImageFormat format) {
  const bool own = BytesPerPixel(format) == 2;
  const int tw = 1024, th = 512;
  std::vector<uint8_t> texels(static_cast<size_t>(tw) * th * (own ? 2 : 4), 0x5A);
  glViewport(0, 0, kTransferWidth, kTransferHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, kTransferWidth, 0, kTransferHeight, -1, 1);
  const GLfloat quad[8] = {0, th, 0, 0, tw, th, tw, 0};
  const GLfloat tex[8] = {0, 1, 0, 0, 1, 1, 1, 0};
  const double seconds = SecondsPerCall([&] {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, own ? GL_RGB : GL_RGBA, tw, th, 0, own ? GL_RGB : GL_RGBA,
                 own ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, texels.data());
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glTexCoordPointer(2, GL_FLOAT, 0, tex);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &name);
    glFinish();
  });
  return seconds;
}

// vgReadPixels of the whole surface (current in GL) into client memory of the
// format, against glReadPixels.
void ReadPixels(benchmark::State& state, VGImageFormat format) {
  GLTarget target;
  const int stride = kTransferWidth * BytesPerPixel(format);
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kTransferHeight);
  LoopClock clock;
  for (auto _ : state) {
    vgReadPixels(pixels.data(), stride, format, 0, 0, kTransferWidth, kTransferHeight);
    benchmark::ClobberMemory();
  }
  const double seconds = clock.SecondsPer(state);
  state.counters["ms"] = seconds * 1e3;
  state.counters["vs_gl"] = seconds / BareGLRead(format, pixels);
}

BENCHMARK_CAPTURE(ReadPixels, own_format, VG_sRGB_565)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPixels, srgba_8888, VG_sRGBA_8888)->Unit(benchmark::kMillisecond);

// vgWritePixels of the whole surface from client memory of the format; with
// `present` the written pixels are also made current in GL (the upload that
// the next GL drawing or swap would make), which is what the bare
// texture-and-quad write does.
void WritePixels(benchmark::State& state, VGImageFormat format, bool present) {
  GLTarget target;
  const int stride = kTransferWidth * BytesPerPixel(format);
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kTransferHeight);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  LoopClock clock;
  for (auto _ : state) {
    vgWritePixels(pixels.data(), stride, format, 0, 0, kTransferWidth, kTransferHeight);
    if (present) {
      target.image->SyncStorage(LV_IMAGE_IN_GL, false);
      glFinish();
    }
  }
  const double seconds = clock.SecondsPer(state);
  state.counters["ms"] = seconds * 1e3;
  state.counters["vs_gl"] = seconds / BareGLWrite(format);
}

BENCHMARK_CAPTURE(WritePixels, own_format, VG_sRGB_565, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WritePixels, srgba_8888, VG_sRGBA_8888, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WritePixels, own_format_presented, VG_sRGB_565, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WritePixels, srgba_8888_presented, VG_sRGBA_8888, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
