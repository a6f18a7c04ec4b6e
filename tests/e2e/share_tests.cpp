// Contexts made with a share context: every path, paint, image, font and mask layer of
// one is an object of the others (textures the GL route cached included), whichever
// context made it, uses it or destroys it, and whichever context goes first.
#include "scene.h"

namespace e2e {
namespace {

const int kSize = 8;

// One object of every kind that a context shares.
struct Objects {
  VGPath path;        // the rectangle (0, 0, 4, 8)
  VGPaint paint;      // a flat colour
  VGImage image;      // 2 x 2 of the colour
  VGFont font;        // glyph 1: the image, origin (0, 0)
  VGMaskLayer layer;  // kSize x kSize
};

class ShareTest : public SceneTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTest::SetUp());
    shared_ = eglCreateContext(display_, config_, context_, nullptr);
    ASSERT_NE(shared_, EGL_NO_CONTEXT);
    window_ = MakeWindowSurface(kSize, kSize);
    pbuffer_ = MakePbuffer(kSize, kSize);
    ASSERT_NE(window_, EGL_NO_SURFACE);
    ASSERT_NE(pbuffer_, EGL_NO_SURFACE);
    width_ = height_ = kSize;
  }
  void TearDown() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (EGLContext c : {shared_, extra_[0], extra_[1]})
      if (c != EGL_NO_CONTEXT)
        eglDestroyContext(display_, c);
    SceneTest::TearDown();
  }

  void Bind(EGLSurface surface, EGLContext context) {
    ASSERT_TRUE(eglMakeCurrent(display_, surface, surface, context));
  }

  Objects MakeObjects(const Rgb& c) {
    Objects o;
    o.path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                          VG_PATH_CAPABILITY_ALL);
    EXPECT_EQ(vguRect(o.path, 0, 0, 4, 8), VGU_NO_ERROR);
    const VGfloat color[] = {static_cast<VGfloat>(c.r), static_cast<VGfloat>(c.g),
                             static_cast<VGfloat>(c.b), 1};
    // A gradient of one colour: the GL route draws it through a texture that the paint
    // keeps, which is what a sharing context must be able to reuse.
    o.paint = vgCreatePaint();
    vgSetParameteri(o.paint, VG_PAINT_TYPE, VG_PAINT_TYPE_LINEAR_GRADIENT);
    const VGfloat line[4] = {0, 0, kSize, 0};
    vgSetParameterfv(o.paint, VG_PAINT_LINEAR_GRADIENT, 4, line);
    const VGfloat stops[10] = {0, color[0], color[1], color[2], 1,
                               1, color[0], color[1], color[2], 1};
    vgSetParameterfv(o.paint, VG_PAINT_COLOR_RAMP_STOPS, 10, stops);
    o.image = vgCreateImage(VG_sRGBA_8888, 2, 2, VG_IMAGE_QUALITY_NONANTIALIASED);
    vgSetfv(VG_CLEAR_COLOR, 4, color);
    vgClearImage(o.image, 0, 0, 2, 2);
    o.font = vgCreateFont(1);
    const VGfloat zero[2] = {0, 0};
    vgSetGlyphToImage(o.font, 1, o.image, zero, zero);
    o.layer = vgCreateMaskLayer(kSize, kSize);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    return o;
  }
  void DestroyObjects(const Objects& o) {
    vgDestroyPath(o.path);
    vgDestroyPaint(o.paint);
    vgDestroyImage(o.image);
    vgDestroyFont(o.font);
    vgDestroyMaskLayer(o.layer);
  }

  // Uses every object once in the current context: the error each use records, in the
  // order path, paint, image, font, mask layer.
  std::vector<VGErrorCode> UseEach(const Objects& o) {
    std::vector<VGErrorCode> errors;
    vgGetError();
    vgGetParameteri(o.path, VG_PATH_NUM_SEGMENTS);
    errors.push_back(vgGetError());
    vgGetParameteri(o.paint, VG_PAINT_TYPE);
    errors.push_back(vgGetError());
    vgGetParameteri(o.image, VG_IMAGE_WIDTH);
    errors.push_back(vgGetError());
    vgGetParameteri(o.font, VG_FONT_NUM_GLYPHS);
    errors.push_back(vgGetError());
    vgFillMaskLayer(o.layer, 0, 0, 1, 1, 1.0f);
    errors.push_back(vgGetError());
    return errors;
  }
  static std::vector<VGErrorCode> All(VGErrorCode e) { return std::vector<VGErrorCode>(5, e); }

  // Draws the objects: the path filled with the paint (left half), then the glyph at
  // (4, 4) and the image at (6, 0). What that leaves on a white surface is ExpectDrawn.
  void DrawObjects(const Objects& o) {
    ClearTo(kWhite);
    vgSetPaint(o.paint, VG_FILL_PATH);
    vgDrawPath(o.path, VG_FILL_PATH);
    const VGfloat at[2] = {4, 4};
    vgSetfv(VG_GLYPH_ORIGIN, 2, at);
    vgDrawGlyph(o.font, 1, VG_FILL_PATH, VG_FALSE);
    vgSeti(VG_MATRIX_MODE, VG_MATRIX_IMAGE_USER_TO_SURFACE);
    vgLoadIdentity();
    vgTranslate(6, 0);
    vgDrawImage(o.image);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
  void ExpectDrawn(const Rgb& c) {
    ExpectPixelSet(
        [](int x, int y) {
          return x < 4 || (x >= 4 && x < 6 && y >= 4 && y < 6) || (x >= 6 && y < 2);
        },
        c, kWhite);
  }

  EGLContext shared_ = EGL_NO_CONTEXT;
  EGLContext extra_[2] = {EGL_NO_CONTEXT, EGL_NO_CONTEXT};
  EGLSurface window_ = EGL_NO_SURFACE;
  EGLSurface pbuffer_ = EGL_NO_SURFACE;
};

TEST_F(ShareTest, EveryObjectKindIsSharedBothWaysAndOnwards) {
  Bind(window_, context_);
  const Objects first = MakeObjects(kRed);
  DrawObjects(first);
  ExpectDrawn(kRed);

  Bind(pbuffer_, shared_);
  EXPECT_EQ(UseEach(first), All(VG_NO_ERROR));
  const Objects second = MakeObjects(kGreen);
  // The first context's objects, and the textures the GL route made of them there.
  DrawObjects(first);
  ExpectDrawn(kRed);
  DrawObjects(second);
  ExpectDrawn(kGreen);

  Bind(window_, context_);
  EXPECT_EQ(UseEach(second), All(VG_NO_ERROR));
  DrawObjects(second);
  ExpectDrawn(kGreen);

  // A context made with the second as its share context shares with both.
  extra_[0] = eglCreateContext(display_, config_, shared_, nullptr);
  ASSERT_NE(extra_[0], EGL_NO_CONTEXT);
  Bind(pbuffer_, extra_[0]);
  EXPECT_EQ(UseEach(first), All(VG_NO_ERROR));
  EXPECT_EQ(UseEach(second), All(VG_NO_ERROR));
  // A context made without one shares nothing.
  extra_[1] = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(extra_[1], EGL_NO_CONTEXT);
  Bind(pbuffer_, extra_[1]);
  EXPECT_EQ(UseEach(first), All(VG_BAD_HANDLE_ERROR));
  EXPECT_EQ(UseEach(second), All(VG_BAD_HANDLE_ERROR));

  Bind(pbuffer_, extra_[0]);
  DestroyObjects(first);
  DestroyObjects(second);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(ShareTest, ObjectsMadeInOneContextAreDestroyedInTheOther) {
  Bind(window_, context_);
  const Objects made = MakeObjects(kBlue);
  DrawObjects(made);
  Bind(pbuffer_, shared_);
  DestroyObjects(made);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(UseEach(made), All(VG_BAD_HANDLE_ERROR));
  Bind(window_, context_);
  EXPECT_EQ(UseEach(made), All(VG_BAD_HANDLE_ERROR));
  DestroyObjects(made);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
}

// Destroying one of two sharing contexts takes the objects it made with it; what the
// other still holds (its bound paint, a glyph's image) keeps drawing, through textures
// made while the first was current.
TEST_F(ShareTest, EitherContextMayGoFirst) {
  struct Case {
    const char* name;
    bool firstGoes;     // the context given as share context goes, else the sharer
    bool whileCurrent;  // destroyed while current: it goes when it is released
  } cases[] = {
      {"share context first", true, false},
      {"sharer first", false, false},
      {"share context while current", true, true},
      {"sharer while current", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pair for each case.
    ASSERT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    for (EGLContext* old : {&shared_, &context_}) {
      if (*old != EGL_NO_CONTEXT)
        eglDestroyContext(display_, *old);
      *old = EGL_NO_CONTEXT;
    }
    context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(context_, EGL_NO_CONTEXT);
    shared_ = eglCreateContext(display_, config_, context_, nullptr);
    ASSERT_NE(shared_, EGL_NO_CONTEXT);
    EGLContext& going = c.firstGoes ? context_ : shared_;
    EGLContext& staying = c.firstGoes ? shared_ : context_;

    Bind(window_, going);
    const Objects doomed = MakeObjects(kRed);
    DrawObjects(doomed);
    Bind(pbuffer_, staying);
    const Objects kept = MakeObjects(kGreen);
    // The staying context's font shows the doomed context's image, and its fill paint
    // is the doomed context's.
    const VGfloat zero[2] = {0, 0};
    vgSetGlyphToImage(kept.font, 2, doomed.image, zero, zero);
    DrawObjects(doomed);
    ExpectDrawn(kRed);

    if (c.whileCurrent) {
      Bind(window_, going);
      ASSERT_TRUE(eglDestroyContext(display_, going));
      Bind(pbuffer_, staying);
    } else {
      ASSERT_TRUE(eglDestroyContext(display_, going));
    }
    going = EGL_NO_CONTEXT;

    EXPECT_EQ(UseEach(doomed), All(VG_BAD_HANDLE_ERROR));
    EXPECT_EQ(UseEach(kept), All(VG_NO_ERROR));
    // The doomed paint is still bound: the kept path fills red with it.
    ClearTo(kWhite);
    vgDrawPath(kept.path, VG_FILL_PATH);
    const VGfloat at[2] = {4, 4};
    vgSetfv(VG_GLYPH_ORIGIN, 2, at);
    vgDrawGlyph(kept.font, 2, VG_FILL_PATH, VG_FALSE);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    ExpectPixelSet([](int x, int y) { return x < 4 || (x >= 4 && x < 6 && y >= 4 && y < 6); }, kRed,
                   kWhite);
    DrawObjects(kept);
    ExpectDrawn(kGreen);
    DestroyObjects(kept);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
}

}  // namespace
}  // namespace e2e
