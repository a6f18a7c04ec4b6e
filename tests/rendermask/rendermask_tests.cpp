// vgRenderToMask on real drawables: the mask read back after rendering filled
// and stroked paths with every mask operation, compared with a coverage that
// the test computes itself by testing the sample points of each pixel
// against the shape's exact region, and the mask operations' formulas in
// double precision.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <wincore/testhooks.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvegl2vginterfaceprocs.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace {

const int kW = 16;
const int kH = 12;
// One 8-bit step per write of a mask value, with a little room.
const double kStep = 1.0 / 255.0 + 1e-6;

// A region of the surface plane: whether a point lies inside it.
typedef std::function<bool(double x, double y)> Region;

bool InBox(double x, double y, double x0, double y0, double x1, double y1) {
  return x > x0 && x < x1 && y > y0 && y < y1;
}

// Sample offsets from the pixel centre: one at the centre without
// antialiasing, the 8-point pattern of the faster quality.
std::vector<std::pair<double, double>> SampleOffsets(VGRenderingQuality quality) {
  if (quality == VG_RENDERING_QUALITY_NONANTIALIASED)
    return {{0.0, 0.0}};
  const int slots[8] = {3, 7, 0, 2, 5, 1, 6, 4};
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < 8; ++i)
    out.push_back({(slots[i] + 0.5) / 8 - 0.5, (i + 0.5) / 8 - 0.5});
  return out;
}

// Fraction of the pixel's sample points inside the region, for every pixel.
std::vector<double> Coverage(const Region& region, VGRenderingQuality quality) {
  const auto offsets = SampleOffsets(quality);
  std::vector<double> out(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      int inside = 0;
      for (const auto& o : offsets)
        inside += region(x + 0.5 + o.first, y + 0.5 + o.second) ? 1 : 0;
      out[y * kW + x] = static_cast<double>(inside) / offsets.size();
    }
  }
  return out;
}

// The mask operations on values in [0, 1].
double Combine(VGMaskOperation op, double mask, double coverage) {
  switch (op) {
    case VG_CLEAR_MASK:
      return 0.0;
    case VG_FILL_MASK:
      return 1.0;
    case VG_SET_MASK:
      return coverage;
    case VG_UNION_MASK:
      return 1.0 - (1.0 - mask) * (1.0 - coverage);
    case VG_INTERSECT_MASK:
      return mask * coverage;
    case VG_SUBTRACT_MASK:
      return mask * (1.0 - coverage);
    default:
      return -1.0;
  }
}

// Two overlapping squares, drawn in the same direction: the non-zero rule
// fills their union, the even-odd rule leaves the overlap out.
bool InSquareA(double x, double y) {
  return InBox(x, y, 1.3, 1.3, 8.7, 8.7);
}
bool InSquareB(double x, double y) {
  return InBox(x, y, 5.2, 4.2, 13.8, 10.8);
}
bool InSquaresNonZero(double x, double y) {
  return InSquareA(x, y) || InSquareB(x, y);
}
bool InSquaresEvenOdd(double x, double y) {
  return InSquareA(x, y) != InSquareB(x, y);
}

// The outline of the rectangle (3.3, 2.2)-(12.7, 9.6) stroked 2 wide with
// mitred corners: the outer box less the inner one.
bool InFrame(double x, double y) {
  return InBox(x, y, 2.3, 1.2, 13.7, 10.6) && !InBox(x, y, 4.3, 3.2, 11.7, 8.6);
}

const unsigned char M = VG_MOVE_TO_ABS, L = VG_LINE_TO_ABS, Z = VG_CLOSE_PATH;

// A context made current with a 16 x 12 draw drawable with a mask, and the
// helpers to build paths, seed the mask and read it back.
class RenderMaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
    vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED);
    // The overlap of the two squares shows which rule is in force.
    vgSeti(VG_FILL_RULE, VG_NON_ZERO);
  }
  void TearDown() override {
    context->SetDrawDrawable(nullptr);
    lvMakeContextCurrent(nullptr);
    delete context;
    if (display != EGL_NO_DISPLAY) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroySurface(display, surface);
      eglDestroyContext(display, glContext);
    }
  }

  void BindMemoryTarget(int samples = 1, int maskBits = 8) {
    lvDrawable* d = lvDrawable::Create(lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16), kW, kH,
                                       samples, maskBits);
    ASSERT_NE(d, nullptr);
    context->SetDrawDrawable(d);
  }

  // A target on a GL ES pbuffer that the target image records as its EGL
  // surface, so that drawing into it takes the GL route.
  void BindGLTarget() {
    ASSERT_NO_FATAL_FAILURE(lvtest::MakePbufferCurrent(kW, kH, &display, &surface, &glContext));
    lvImage* image = lvImage::CreateSurfaceImage(lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16),
                                                 kW, kH, 0, false);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->SetStorageState(LV_IMAGE_IN_GL));
    record.width = kW;
    record.height = kH;
    image->SetEGLSurface(nullptr, &record);
    lvDrawable* d = lvDrawable::WrapImage(image, 8);
    ASSERT_NE(d, nullptr);
    context->SetDrawDrawable(d);
  }

  VGPath Path(std::initializer_list<unsigned char> segments, std::initializer_list<float> coords) {
    VGPath p = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0, 0,
                            VG_PATH_CAPABILITY_ALL);
    EXPECT_NE(p, VG_INVALID_HANDLE);
    if (segments.size() == 0)
      return p;
    std::vector<unsigned char> s(segments);
    std::vector<float> c(coords);
    c.push_back(0.0f);
    vgAppendPathData(p, static_cast<VGint>(s.size()), s.data(), c.data());
    return p;
  }
  VGPath Squares() {
    return Path({M, L, L, L, Z, M, L, L, L, Z},
                {1.3f, 1.3f, 8.7f, 1.3f, 8.7f, 8.7f, 1.3f, 8.7f, 5.2f, 4.2f, 13.8f, 4.2f, 13.8f,
                 10.8f, 5.2f, 10.8f});
  }
  VGPath Frame() {
    return Path({M, L, L, L, Z}, {3.3f, 2.2f, 12.7f, 2.2f, 12.7f, 9.6f, 3.3f, 9.6f});
  }

  // Sets the mask to a pattern of varied values through vgMask (and returns
  // them); an all-0 or all-1 mask would hide most of the operations.
  std::vector<double> SeedMask() {
    seed.resize(kW * kH);
    std::vector<double> values(kW * kH);
    for (int i = 0; i < kW * kH; ++i) {
      seed[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
      values[i] = seed[i] / 255.0;
    }
    lvImage* image =
        lvImage::WrapMemory(lvPixelFormat::FromImageFormat(VG_A_8), kW, kH, kW, seed.data());
    EXPECT_NE(image, nullptr);
    EXPECT_TRUE(context->imageSet->Add(image, context));
    vgMask(reinterpret_cast<VGHandle>(image), VG_SET_MASK, 0, 0, kW, kH);
    vgDestroyImage(reinterpret_cast<VGImage>(image));
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    return values;
  }

  lvSampleBuffer* MaskBuffer() { return context->GetDrawDrawable()->GetMaskBuffer(); }
  std::vector<double> ReadMask() {
    std::vector<double> out(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        out[y * kW + x] = MaskBuffer()->ReadCoverage(x, y).ToFloat();
    return out;
  }

  static void ExpectNear(const std::vector<double>& got, const std::vector<double>& want,
                         double tolerance) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        EXPECT_NEAR(got[y * kW + x], want[y * kW + x], tolerance) << "pixel " << x << "," << y;
  }

  VGContext* context = nullptr;
  std::vector<uint8_t> seed;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext glContext = EGL_NO_CONTEXT;
  VGEGLSurface record = {};
};

const VGMaskOperation kAllOps[] = {VG_CLEAR_MASK, VG_FILL_MASK,      VG_SET_MASK,
                                   VG_UNION_MASK, VG_INTERSECT_MASK, VG_SUBTRACT_MASK};

TEST(RenderMaskNoContext, ReturnsAtOnce) {
  lvMakeContextCurrent(nullptr);
  vgRenderToMask(VG_INVALID_HANDLE, VG_FILL_PATH, VG_SET_MASK);
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
}

TEST_F(RenderMaskTest, ArgumentErrorsLeaveTheMask) {
  BindMemoryTarget();
  const std::vector<double> old = SeedMask();
  VGPath path = Squares();
  VGPath bogus = static_cast<VGPath>(0x1234);
  struct Case {
    const char* what;
    VGPath path;
    VGbitfield modes;
    int op;
    VGErrorCode error;
  };
  const Case cases[] = {
      {"unknown path", bogus, VG_FILL_PATH, VG_SET_MASK, VG_BAD_HANDLE_ERROR},
      {"clear with an unknown path: the path is checked first", bogus, VG_FILL_PATH, VG_CLEAR_MASK,
       VG_BAD_HANDLE_ERROR},
      {"unknown path and bad operation", VG_INVALID_HANDLE, VG_FILL_PATH, 0x1506,
       VG_BAD_HANDLE_ERROR},
      {"no paint mode", path, 0, VG_SET_MASK, VG_ILLEGAL_ARGUMENT_ERROR},
      {"unknown paint mode bit", path, VG_FILL_PATH | 4, VG_SET_MASK, VG_ILLEGAL_ARGUMENT_ERROR},
      {"operation above the range", path, VG_FILL_PATH, 0x1506, VG_ILLEGAL_ARGUMENT_ERROR},
      {"operation below the range", path, VG_FILL_PATH, 0x14FF, VG_ILLEGAL_ARGUMENT_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vgRenderToMask(c.path, c.modes, static_cast<VGMaskOperation>(c.op));
    EXPECT_EQ(vgGetError(), c.error);
    ExpectNear(ReadMask(), old, kStep);
  }
}

TEST_F(RenderMaskTest, ClearAndFillIgnoreTheGeometry) {
  BindMemoryTarget();
  // A path with no segments still clears and fills the whole mask.
  VGPath empty = Path({}, {});
  SeedMask();
  vgRenderToMask(empty, VG_FILL_PATH, VG_CLEAR_MASK);
  ExpectNear(ReadMask(), std::vector<double>(kW * kH, 0.0), kStep);
  vgRenderToMask(empty, VG_STROKE_PATH, VG_FILL_MASK);
  ExpectNear(ReadMask(), std::vector<double>(kW * kH, 1.0), kStep);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(RenderMaskTest, NoMaskOrNoDrawableIsNoError) {
  VGPath path = Squares();
  vgRenderToMask(path, VG_FILL_PATH, VG_SET_MASK);  // no drawable bound
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  BindMemoryTarget(1, 0);
  vgRenderToMask(path, VG_FILL_PATH | VG_STROKE_PATH, VG_UNION_MASK);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(MaskBuffer(), nullptr);
}

// Every operation, for a fill alone, a stroke alone and both: the stroke is
// combined after the fill with the same operation.
TEST_F(RenderMaskTest, FillAndStrokeWithEveryOperation) {
  BindMemoryTarget();
  VGPath squares = Squares();
  VGPath frame = Frame();
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  const std::vector<double> squaresCov =
      Coverage(InSquaresNonZero, VG_RENDERING_QUALITY_NONANTIALIASED);
  const std::vector<double> frameCov = Coverage(InFrame, VG_RENDERING_QUALITY_NONANTIALIASED);
  // The filled frame path is the box inside the stroke's centre line.
  const std::vector<double> frameFillCov =
      Coverage([](double x, double y) { return InBox(x, y, 3.3, 2.2, 12.7, 9.6); },
               VG_RENDERING_QUALITY_NONANTIALIASED);
  for (VGMaskOperation op : kAllOps) {
    SCOPED_TRACE(op);
    struct Run {
      const char* what;
      VGPath path;
      VGbitfield modes;
      const std::vector<double>* first;
      const std::vector<double>* second;
    };
    const Run runs[] = {
        {"fill", squares, VG_FILL_PATH, &squaresCov, nullptr},
        {"stroke", frame, VG_STROKE_PATH, &frameCov, nullptr},
        {"fill then stroke", frame, VG_FILL_PATH | VG_STROKE_PATH, &frameFillCov, &frameCov},
    };
    for (const Run& run : runs) {
      SCOPED_TRACE(run.what);
      std::vector<double> want = SeedMask();
      for (int i = 0; i < kW * kH; ++i) {
        want[i] = Combine(op, want[i], (*run.first)[i]);
        if (run.second)
          want[i] = Combine(op, want[i], (*run.second)[i]);
      }
      vgRenderToMask(run.path, run.modes, op);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
      ExpectNear(ReadMask(), want, 2 * kStep);
    }
  }
}

TEST_F(RenderMaskTest, FollowsTheFillRuleAndThePathMatrix) {
  BindMemoryTarget();
  // The squares given at half size, scaled by 2 and moved back into place.
  VGPath half =
      Path({M, L, L, L, Z, M, L, L, L, Z}, {0.15f, 0.4f, 3.85f, 0.4f, 3.85f, 4.1f, 0.15f, 4.1f,
                                            2.1f, 1.85f, 6.4f, 1.85f, 6.4f, 5.15f, 2.1f, 5.15f});
  vgSeti(VG_MATRIX_MODE, VG_MATRIX_PATH_USER_TO_SURFACE);
  const VGfloat m[9] = {2, 0, 0, 0, 2, 0, 1, 0.5f, 1};
  vgLoadMatrix(m);
  const struct {
    VGFillRule rule;
    Region region;
  } cases[] = {{VG_NON_ZERO, InSquaresNonZero}, {VG_EVEN_ODD, InSquaresEvenOdd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    vgSeti(VG_FILL_RULE, c.rule);
    SeedMask();
    vgRenderToMask(half, VG_FILL_PATH, VG_SET_MASK);
    ExpectNear(ReadMask(), Coverage(c.region, VG_RENDERING_QUALITY_NONANTIALIASED), kStep);
  }
}

TEST_F(RenderMaskTest, AntialiasedCoverageFollowsTheRenderingQuality) {
  BindMemoryTarget();
  vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_FASTER);
  vgSetf(VG_STROKE_LINE_WIDTH, 2.0f);
  VGPath squares = Squares();
  VGPath frame = Frame();
  SeedMask();
  vgRenderToMask(squares, VG_FILL_PATH, VG_SET_MASK);
  const std::vector<double> fill = Coverage(InSquaresNonZero, VG_RENDERING_QUALITY_FASTER);
  ExpectNear(ReadMask(), fill, kStep);
  // Partly covered edge pixels take fractions: the union lifts them further.
  vgRenderToMask(frame, VG_STROKE_PATH, VG_UNION_MASK);
  const std::vector<double> stroke = Coverage(InFrame, VG_RENDERING_QUALITY_FASTER);
  std::vector<double> want(kW * kH);
  for (int i = 0; i < kW * kH; ++i)
    want[i] = Combine(VG_UNION_MASK, fill[i], stroke[i]);
  ExpectNear(ReadMask(), want, 2 * kStep);
}

TEST_F(RenderMaskTest, ScissoringLimitsTheCoverage) {
  BindMemoryTarget();
  const VGint rect[4] = {4, 3, 6, 5};  // x, y, width, height
  vgSetiv(VG_SCISSOR_RECTS, 4, rect);
  vgSeti(VG_SCISSORING, VG_TRUE);
  SeedMask();
  vgRenderToMask(Squares(), VG_FILL_PATH, VG_SET_MASK);
  // Outside the scissor box the coverage image stays empty, and SET writes
  // that emptiness into the mask too.
  const std::vector<double> want = Coverage(
      [](double x, double y) { return InSquaresNonZero(x, y) && InBox(x, y, 4, 3, 10, 8); },
      VG_RENDERING_QUALITY_NONANTIALIASED);
  ExpectNear(ReadMask(), want, kStep);
}

TEST_F(RenderMaskTest, ZeroLineWidthStrokeChangesNothing) {
  BindMemoryTarget();
  vgSetf(VG_STROKE_LINE_WIDTH, 0.0f);
  const std::vector<double> old = SeedMask();
  vgRenderToMask(Frame(), VG_STROKE_PATH, VG_SET_MASK);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ExpectNear(ReadMask(), old, kStep);
}

// A drawable with 4 samples a pixel: every sample of the mask takes the
// coverage of its own point of the 4-sample pattern.
TEST_F(RenderMaskTest, MultisampledMaskTakesEverySample) {
  BindMemoryTarget(4, 8);
  vgRenderToMask(Squares(), VG_FILL_PATH, VG_SET_MASK);
  const int slots[4] = {1, 3, 0, 2};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      unsigned int want = 0;
      for (int i = 0; i < 4; ++i)
        if (InSquaresNonZero(x + 0.5 + (slots[i] + 0.5) / 4 - 0.5, y + 0.5 + (i + 0.5) / 4 - 0.5))
          want |= 1u << i;
      EXPECT_EQ(MaskBuffer()->ReadCoverageBits(x, y), want) << "pixel " << x << "," << y;
    }
  }
}

// A surface drawn through GL: the mask still renders in memory, and the
// operation leaves the route at software.
TEST_F(RenderMaskTest, GLSurfaceRendersInMemory) {
  BindGLTarget();
  VGPath squares = Squares();
  vgDrawPath(squares, VG_FILL_PATH);
  EXPECT_TRUE(context->useGL);
  SeedMask();
  vgRenderToMask(squares, VG_FILL_PATH, VG_INTERSECT_MASK);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_FALSE(context->useGL);
  std::vector<double> want(kW * kH);
  const std::vector<double> cov = Coverage(InSquaresNonZero, VG_RENDERING_QUALITY_NONANTIALIASED);
  for (int i = 0; i < kW * kH; ++i)
    want[i] = Combine(VG_INTERSECT_MASK, seed[i] / 255.0, cov[i]);
  ExpectNear(ReadMask(), want, 2 * kStep);
}

// When memory runs out at any point of the operation nothing breaks; when the
// coverage image itself cannot be had the mask is left as it was and the
// failure is reported.
TEST_F(RenderMaskTest, OutOfMemoryLeavesTheMask) {
  BindMemoryTarget();
  VGPath squares = Squares();
  const std::vector<double> old = SeedMask();
  wcFailAllocationsAfter(0);
  vgRenderToMask(squares, VG_FILL_PATH, VG_UNION_MASK);
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
  ExpectNear(ReadMask(), old, kStep);
  for (long n = 1; n < 40; ++n) {
    SeedMask();
    wcFailAllocationsAfter(n);
    vgRenderToMask(squares, VG_FILL_PATH | VG_STROKE_PATH, VG_UNION_MASK);
    wcFailAllocationsAfter(-1);
    if (vgGetError() == VG_OUT_OF_MEMORY_ERROR)
      ExpectNear(ReadMask(), old, kStep);
  }
}

}  // namespace
