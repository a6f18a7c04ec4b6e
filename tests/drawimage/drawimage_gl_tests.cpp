// The draw-image body on the GL route: a configuration-4 pbuffer whose
// surface image is the bound draw drawable, compared with the same drawing on
// the software route into a memory drawable of the same 5-6-5 layout; and
// which operations give GL the quad already in surface coordinates.
#include <VG/openvg.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../glrender/gltestsurface.h"
#include "drawimage_reference.h"
#include "lvcolor.h"
#include "lvdrawable.h"
#include "lvdrawimage.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"

namespace drawimagetest {
namespace {

// Draws the same picture twice through lvDrawImageInternal, into a pbuffer surface by GL and into
// a 5-6-5 memory image by software, and compares the two. The fixture holds one context, and its
// blend and image modes must be set before the comparison because both draws read them. The GL
// draw comes first, since the memory image starts from the grey that GL read back. The independent
// model mostly just marks doubtful pixels. The other tests probe with a corner behind the eye to
// see who transforms the quad, and turn GL off to see the pixels move to memory.
const int kWidth = 16;
const int kHeight = 12;

lvNumber N(double v) {
  return lvNumber::FromDouble(v);
}
lvMatrix3 ToMatrix(const Mat& m) {
  return lvMatrix3(N(m.m[0]), N(m.m[1]), N(m.m[2]), N(m.m[3]), N(m.m[4]), N(m.m[5]), N(m.m[6]),
                   N(m.m[7]), N(m.m[8]));
}
// The divisor is 255, so 0 and 255 become exactly 0 and 1, the only channel values the test images
// use.
lvColor ToColor(const Rgba& c) {
  return lvColor(N(c.r / 255.0), N(c.g / 255.0), N(c.b / 255.0), N(c.a / 255.0),
                 LV_COLOR_NONLINEAR);
}
// 5 + 6 + 5 fills all 16 bits, so this target has no alpha, which decides how VG_BLEND_MULTIPLY is
// drawn.
lvPixelFormat Format565() {
  return lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
}

// Stands for the EGL surface record: the body only asks whether there is one.
struct FakeSurfaceRecord {
  int unused;
} fakeSurface;

class DrawImageGLTest : public gltest::GLSurfaceTest {
 protected:
  void SetUp() override {
    GLSurfaceTest::SetUp();
    MakeSurface(kWidth, kHeight);
    vg->renderingQuality = VG_RENDERING_QUALITY_NONANTIALIASED;
    vg->imageQuality = VG_IMAGE_QUALITY_NONANTIALIASED;
    glTarget = MakeSurfaceTarget(Format565());
    ASSERT_NE(glTarget, nullptr);
    // This reference keeps the GL target alive while a test binds another drawable to the context.
    glTarget->AddRef();
    vg->SetDrawDrawable(glTarget);
    lvPaint* paint = new lvPaint();
    paint->AddRef();
    paint->type = VG_PAINT_TYPE_COLOR;
    paint->color = ToColor(Rgba{255, 0, 255, 255});
    // drawColor is a second, premultiplied copy of color, so both must be set together. With alpha
    // 1 the premultiplied channels equal the plain ones.
    paint->drawColor = paint->color;
    paint->drawColor.Premultiply();
    vg->fillPaint = paint;  // the context's reference
    SetImage(TestImage());
  }
  // A draw leaves the image in the pipe, so the pipe and the context let go of their objects
  // before the references held here are dropped. The base class runs last because vg is still
  // needed until then.
  void TearDown() override {
    vg->imagePixelPipe.SetImage(nullptr, VG_DRAW_IMAGE_NORMAL);
    vg->imagePixelPipe.SetPaint(nullptr);
    vg->SetDrawDrawable(nullptr);
    if (glTarget && glTarget->Release() == 0)
      delete glTarget;
    ReleaseImage();
    GLSurfaceTest::TearDown();
  }

  // A drawable over a surface image of the pbuffer, its pixels in GL.
  static lvDrawable* MakeSurfaceTarget(const lvPixelFormat& format) {
    // The result carries no reference for the caller; SetUp and the alpha test each call AddRef
    // before binding it.
    lvImage* image = lvImage::CreateSurfaceImage(format, kWidth, kHeight, 0, false);
    if (!image || !image->SetStorageState(LV_IMAGE_IN_GL))
      return nullptr;
    // Only the address of the fake record matters here. The memory image of DrawInMemory gets no
    // such record.
    image->SetEGLSurface(nullptr, reinterpret_cast<VGEGLSurface*>(&fakeSurface));
    return lvDrawable::WrapImage(image, 0);
  }

  // Replaces the image and its model together. The doubtful pixels are worked out from the model's
  // size, so the two must not drift apart.
  void SetImage(const Image& model) {
    ReleaseImage();
    reference = model;
    image = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), model.width,
                            model.height, VG_IMAGE_QUALITY_NONANTIALIASED);
    ASSERT_NE(image, nullptr);
    image->AddRef();
    for (int y = 0; y < model.height; ++y)
      for (int x = 0; x < model.width; ++x)
        image->WritePixel(x, y, ToColor(model.At(x, y)));
  }
  // Clearing the pointer makes a second call do nothing, so SetImage and TearDown can both call
  // this, even when no image was made.
  void ReleaseImage() {
    if (image && image->Release() == 0)
      delete image;
    image = nullptr;
  }

  // The pixels after drawing on the GL route over a grey surface.
  std::vector<uint16_t> DrawOnGL(const Mat& m) {
    // The values are 16.16 fixed point: 0x8080 / 0x10000 is about 0.502 and 0x10000 is 1. Mid grey
    // lies between the texel channels 0 and 255, so both darken and lighten leave a visible
    // result.
    glClearColorx(0x8080, 0x8080, 0x8080, 0x10000);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(lvDrawImageInternal(vg, image, ToMatrix(m)));
    // Without this check, a draw that fell back to memory would compare software with software and
    // still pass.
    EXPECT_TRUE(vg->useGL);
    return ReadSurface();
  }

  // The pixels after drawing on the software route into a memory drawable
  // that starts as the grey the GL surface holds.
  std::vector<uint16_t> DrawInMemory(const Mat& m, uint16_t grey) {
    lvImage* memory = lvImage::CreateSurfaceImage(Format565(), kWidth, kHeight, 0, true);
    EXPECT_NE(memory, nullptr);
    // The pixels are read through this pointer after drawing, so it holds a reference apart from
    // the drawable's.
    memory->AddRef();
    // The raw 16-bit value goes straight into the image, so both routes start from identical bits
    // with no colour conversion between them.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        *reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(memory->PixelAddress(x, y))) = grey;
    lvDrawable* target = lvDrawable::WrapImage(memory, 0);
    target->AddRef();
    vg->SetDrawDrawable(target);
    EXPECT_TRUE(lvDrawImageInternal(vg, image, ToMatrix(m)));
    EXPECT_FALSE(vg->useGL);
    std::vector<uint16_t> px;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        px.push_back(*reinterpret_cast<const uint16_t*>(memory->PixelAddress(x, y)));
    // The GL target is bound again before the memory one is released, so the context does not keep
    // a deleted drawable and the next case draws with GL.
    vg->SetDrawDrawable(glTarget);
    if (target->Release() == 0)
      delete target;
    if (memory->Release() == 0)
      delete memory;
    return px;
  }

  // Channels are compared apart because packed values mislead: 0x8410 and 0x7BEF differ by 2081,
  // yet their channels (16, 32, 16) and (15, 31, 15) are one step apart.
  static bool Near565(uint16_t a, uint16_t b) {
    return std::abs((a >> 11) - (b >> 11)) <= 1 &&
           std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= 1 && std::abs((a & 31) - (b & 31)) <= 1;
  }

  void ExpectSameOnBothRoutes(const Mat& m, int mode) {
    const std::vector<uint16_t> gl = DrawOnGL(m);
    // gl[0] is the corner pixel (0, 0), taken as the background. None of the matrices used here
    // reaches it; a new case that covered it would start the memory image from the wrong colour.
    const std::vector<uint16_t> sw = DrawInMemory(m, gl[0]);
    // Pixels whose centres map next to a texel boundary may go either way.
    std::vector<bool> unsure;
    // The returned colours are dropped, so the background and paint passed here have no effect;
    // the marks depend on the matrix and image size alone.
    ExpectedTarget(reference, m, kWidth, kHeight, Rgba{0, 0, 0, 255}, Rgba{255, 0, 255, 255}, mode,
                   &unsure);
    int mismatches = 0;
    // The counter rises for each mismatch, but only the first five are printed.
    for (size_t i = 0; i < gl.size(); ++i)
      if (!unsure[i] && !Near565(gl[i], sw[i]) && ++mismatches <= 5)
        ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << "): GL 0x" << std::hex
                      << gl[i] << ", software 0x" << sw[i];
    EXPECT_EQ(mismatches, 0);
  }

  lvDrawable* glTarget = nullptr;  // one reference held here
  lvImage* image = nullptr;
  Image reference;
};

TEST_F(DrawImageGLTest, GLRouteMatchesTheSoftwareRoute) {
  struct Case {
    const char* name;
    Mat m;
    int blend, mode;
    bool powerOfTwoImage;
  };
  const Case cases[] = {
      {"scale normal", Affine(2.5, 0, 1.25, 0, 1.5, 0.75), VG_BLEND_SRC_OVER, VG_DRAW_IMAGE_NORMAL,
       false},
      {"rotate multiply", Affine(0, -2, 10.25, 2, 0, 1.25), VG_BLEND_SRC_OVER,
       VG_DRAW_IMAGE_MULTIPLY, false},
      {"shear normal src", Affine(2, 1, 0.3, 0, 2, 0.6), VG_BLEND_SRC, VG_DRAW_IMAGE_NORMAL, false},
      {"mirror multiply", Affine(-2, 0, 12.25, 0, -3, 10.25), VG_BLEND_SRC_OVER,
       VG_DRAW_IMAGE_MULTIPLY, false},
      {"projective normal", Mat{{3, 0, 1, 0, 3, 1, 0.04, 0.02, 1}}, VG_BLEND_SRC_OVER,
       VG_DRAW_IMAGE_NORMAL, false},
      // Blended on the CPU: a power-of-two image at a whole-pixel offset puts
      // one composed texel on each pixel.
      {"stencil", Affine(1, 0, 3, 0, 1, 2), VG_BLEND_SRC_OVER, VG_DRAW_IMAGE_STENCIL, true},
      {"darken", Affine(1, 0, 3, 0, 1, 2), VG_BLEND_DARKEN, VG_DRAW_IMAGE_NORMAL, true},
      {"lighten", Affine(1, 0, 5, 0, 1, 7), VG_BLEND_LIGHTEN, VG_DRAW_IMAGE_NORMAL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The image is rebuilt for each case because its size changes between 4 x 3 and 4 x 4.
    SetImage(c.powerOfTwoImage ? TestImage(4, 4) : TestImage());
    vg->blendMode = c.blend;
    vg->imageMode = c.mode;
    ExpectSameOnBothRoutes(c.m, c.mode);
  }
}

// A corner behind the eye stops only the drawings whose quad is transformed
// on the CPU, which are those the GL renderer blends on the CPU.
TEST_F(DrawImageGLTest, SurfaceCoordinatesOnlyWhenTheRendererBlendsOnTheCPU) {
  lvDrawable* alphaTarget = MakeSurfaceTarget(lvPixelFormat::FromImageFormat(VG_sRGBA_8888));
  ASSERT_NE(alphaTarget, nullptr);
  alphaTarget->AddRef();
  struct Case {
    int blend, mode;
    bool alpha;
    // True when the quad is expected to be transformed on the CPU, which makes the draw return
    // false for the matrix below.
    bool cpuGeometry;
  };
  // The two VG_BLEND_MULTIPLY rows with VG_DRAW_IMAGE_NORMAL differ only in the target's alpha,
  // and that alone moves the blend to the CPU. Stencil needs the CPU under SRC_OVER and MULTIPLY
  // but not under SRC or SCREEN.
  const Case cases[] = {
      {VG_BLEND_SRC_OVER, VG_DRAW_IMAGE_NORMAL, false, false},
      {VG_BLEND_SRC_OVER, VG_DRAW_IMAGE_MULTIPLY, false, false},
      {VG_BLEND_SRC_OVER, VG_DRAW_IMAGE_STENCIL, false, true},
      {VG_BLEND_MULTIPLY, VG_DRAW_IMAGE_NORMAL, false, false},
      {VG_BLEND_MULTIPLY, VG_DRAW_IMAGE_NORMAL, true, true},
      {VG_BLEND_MULTIPLY, VG_DRAW_IMAGE_STENCIL, false, true},
      {VG_BLEND_DARKEN, VG_DRAW_IMAGE_NORMAL, false, true},
      {VG_BLEND_LIGHTEN, VG_DRAW_IMAGE_NORMAL, false, true},
      {VG_BLEND_SRC, VG_DRAW_IMAGE_STENCIL, false, false},
      {VG_BLEND_SCREEN, VG_DRAW_IMAGE_STENCIL, true, false},
  };
  // The third coordinate is 1 - 0.5x: 1 at the image's left edge and -1 at x = 4.
  const Mat behind = {{1, 0, 2, 0, 1, 2, -0.5, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend 0x" << std::hex << c.blend << " mode 0x" << c.mode
                                    << (c.alpha ? " alpha" : ""));
    vg->SetDrawDrawable(c.alpha ? alphaTarget : glTarget);
    vg->blendMode = c.blend;
    vg->imageMode = c.mode;
    EXPECT_EQ(lvDrawImageInternal(vg, image, ToMatrix(behind)), !c.cpuGeometry);
    // The route stays GL even when the draw is refused, so a false result comes from the geometry
    // and not from a change of route.
    EXPECT_TRUE(vg->useGL);
  }
  // The last case leaves alphaTarget bound, so it has to be replaced before its reference is
  // dropped.
  vg->SetDrawDrawable(glTarget);
  if (alphaTarget->Release() == 0)
    delete alphaTarget;
}

TEST_F(DrawImageGLTest, WithoutGLTheSurfaceIsDrawnInMemory) {
  // GL is turned off after SetUp has put the surface pixels in GL, so the draw itself has to bring
  // them to memory, black clear included.
  vg->glEnabled = 0;
  glClearColorx(0, 0, 0, 0x10000);
  glClear(GL_COLOR_BUFFER_BIT);
  const Mat m = Affine(2.5, 0, 1.25, 0, 1.5, 0.75);
  EXPECT_TRUE(lvDrawImageInternal(vg, image, ToMatrix(m)));
  EXPECT_FALSE(vg->useGL);
  lvImage* surfaceImage = glTarget->GetColorBuffer()->GetImage();
  EXPECT_EQ(surfaceImage->GetStorageState(), LV_IMAGE_IN_MEMORY);
  // The black background matches the clear above. The paint colour is irrelevant because the model
  // ignores it in normal mode.
  const std::vector<Rgba> want = ExpectedTarget(reference, m, kWidth, kHeight, Rgba{0, 0, 0, 255},
                                                Rgba{0, 0, 0, 255}, VG_DRAW_IMAGE_NORMAL);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgba& c = want[static_cast<size_t>(y) * kWidth + x];
      // Plain shifts are exact for channels of 0 and 255: yellow (255, 255, 0) gives 31, 63, 0,
      // which is 0xFFE0. The comparison can therefore be exact.
      const uint16_t expected =
          static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
      EXPECT_EQ(*reinterpret_cast<const uint16_t*>(surfaceImage->PixelAddress(x, y)), expected)
          << x << ", " << y;
    }
}

}  // namespace
}  // namespace drawimagetest
