// The draw-image body on the software route: a memory drawable bound to a
// current context, images of known texels, and the target compared with the
// independent model of drawimage_reference.h.
#include <VG/openvg.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "drawimage_reference.h"
#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvdrawimage.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace drawimagetest {
namespace {

// Draws small images through lvDrawImageInternal into a 16 x 12 memory drawable, reads the pixels
// back and compares them with the independent model. The fixture starts each test with a grey
// target and an image filled from the model's texels, so a test only sets the context state it is
// about. Where the model does not cover a feature, such as scissoring, masking or the colour
// transform, the test edits the expected pixels before comparing. The return value is checked too:
// a singular matrix succeeds without drawing, while a corner behind the eye or a missing drawable
// returns false.
const int kWidth = 16;
const int kHeight = 12;
// No test image has a channel of 64, so an untouched pixel cannot be mistaken for a drawn one. The
// colour transform test depends on this.
const Rgba kBackground = {64, 64, 64, 255};
// Three different channels, so a swapped or dropped channel shows up in the multiply and stencil
// results.
const Rgba kPaint = {200, 100, 50, 255};

lvNumber N(double v) {
  return lvNumber::FromDouble(v);
}
lvNumber Channel(int c) {
  return lvNumber::FromDouble(c / 255.0);
}
// Adding 0.5 before the cast rounds values that are not negative. 64 / 255 in 16.16 is 16448 /
// 65536, which scales back to 63.999; a bare cast would give 63.
int ToByte(lvNumber n) {
  return static_cast<int>(n.ToFloat() * 255.0f + 0.5f);
}
lvMatrix3 ToMatrix(const Mat& m) {
  return lvMatrix3(N(m.m[0]), N(m.m[1]), N(m.m[2]), N(m.m[3]), N(m.m[4]), N(m.m[5]), N(m.m[6]),
                   N(m.m[7]), N(m.m[8]));
}

// Holds the target, the drawn image and its model for each test. Tests change the context directly
// and then call the draw body, with no API entry point in between.
class DrawImageSoftwareTest : public lvtest::SoftwareContextTest {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp only returns from that function; the wrapper stops this
    // one as well, before it uses the context.
    ASSERT_NO_FATAL_FAILURE(SoftwareContextTest::SetUp());
    context->renderingQuality = VG_RENDERING_QUALITY_NONANTIALIASED;
    context->imageQuality = VG_IMAGE_QUALITY_NONANTIALIASED;
    const lvPixelFormat format = lvPixelFormat::FromImageFormat(VG_sRGBA_8888);
    lvDrawable* drawable = lvDrawable::Create(format, kWidth, kHeight, 1, 8);
    ASSERT_NE(drawable, nullptr);
    // No reference is taken here, so the drawable lives by the context's binding, and a test that
    // unbinds it must hold its own.
    context->SetDrawDrawable(drawable);
    target = drawable->GetColorBuffer()->GetImage();
    // The pixels are placed in memory before the background is written and before the draw looks
    // at the target.
    ASSERT_TRUE(target->SetStorageState(LV_IMAGE_IN_MEMORY));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        target->WritePixel(x, y, ToColor(kBackground));
    reference = TestImage();
    image =
        lvImage::Create(format, reference.width, reference.height, VG_IMAGE_QUALITY_NONANTIALIASED);
    ASSERT_NE(image, nullptr);
    image->AddRef();
    for (int y = 0; y < reference.height; ++y)
      for (int x = 0; x < reference.width; ++x)
        image->WritePixel(x, y, ToColor(reference.At(x, y)));
  }
  // A draw leaves the image in the context's pipe, so the pipe is emptied before the image can be
  // deleted, and both happen while the context still exists.
  void TearDown() override {
    context->imagePixelPipe.SetImage(nullptr, VG_DRAW_IMAGE_NORMAL);
    if (image && image->Release() == 0)
      delete image;
    SoftwareContextTest::TearDown();
  }

  static lvColor ToColor(const Rgba& c) {
    return lvColor(Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), LV_COLOR_NONLINEAR);
  }

  // Must run before the draw in tests whose result depends on the paint. drawColor is the
  // premultiplied copy of color, so a change to one needs the same change to the other.
  void UseColorPaint(const Rgba& c) {
    lvPaint* paint = new lvPaint();
    paint->AddRef();
    paint->type = VG_PAINT_TYPE_COLOR;
    paint->color = ToColor(c);
    paint->drawColor = paint->color;
    paint->drawColor.Premultiply();
    context->fillPaint = paint;  // the context's reference, released by its destructor
  }

  Rgba TargetAt(int x, int y) const {
    lvColor c;
    target->ReadPixel(x, y, c);
    return Rgba{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  }

  // Compares the target with the expected pixels (channels within one step),
  // skipping those marked unsure.
  void ExpectTarget(const std::vector<Rgba>& expected, const std::vector<bool>& unsure) {
    // Each mismatch is counted, but only the first five are printed, so a wholly wrong picture
    // does not flood the log.
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * kWidth + x;
        // An empty list means that no pixel is doubtful and all of them are compared.
        if (!unsure.empty() && unsure[i])
          continue;
        const Rgba got = TargetAt(x, y);
        const Rgba& want = expected[i];
        const bool near = std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 &&
                          std::abs(got.b - want.b) <= 1 && std::abs(got.a - want.a) <= 1;
        if (!near && ++mismatches <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got.r << " " << got.g << " "
                        << got.b << " " << got.a << ", expected " << want.r << " " << want.g << " "
                        << want.b << " " << want.a;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  // Relies on the background written by SetUp, so it suits only tests in which no draw has
  // succeeded in changing the target.
  void ExpectUntouched() {
    ExpectTarget(std::vector<Rgba>(static_cast<size_t>(kWidth) * kHeight, kBackground), {});
  }

  // Borrowed from the drawable's colour buffer and not released here, unlike image, which holds a
  // reference.
  lvImage* target = nullptr;
  lvImage* image = nullptr;
  Image reference;
};

struct MatrixCase {
  const char* name;
  Mat m;
};

// Edges and texel boundaries of these avoid pixel centres, apart from the
// projective case, whose doubtful pixels the model marks.
const MatrixCase kMatrices[] = {
    {"translate", Affine(1, 0, 2.25, 0, 1, 3.25)},
    {"scale", Affine(2.5, 0, 1.25, 0, 1.5, 0.75)},
    {"rotate90", Affine(0, -2, 10.25, 2, 0, 1.25)},
    {"shear", Affine(2, 1, 0.3, 0, 2, 0.6)},
    {"mirror", Affine(-2, 0, 12.25, 0, -3, 10.25)},
    {"projective", Mat{{3, 0, 1, 0, 3, 1, 0.04, 0.02, 1}}},
};

TEST_F(DrawImageSoftwareTest, ImageModesThroughEveryMatrixMatchTheModel) {
  UseColorPaint(kPaint);
  // Over a red texel (255, 0, 0) the paint gives (200, 0, 0) in multiply mode. In stencil mode the
  // red channel takes the paint's 200 and the other two keep the background, giving (200, 64, 64).
  const int modes[] = {VG_DRAW_IMAGE_NORMAL, VG_DRAW_IMAGE_MULTIPLY, VG_DRAW_IMAGE_STENCIL};
  for (const MatrixCase& c : kMatrices) {
    for (int mode : modes) {
      SCOPED_TRACE(testing::Message() << c.name << " mode 0x" << std::hex << mode);
      // All cases share one target, so it is repainted each time; otherwise the previous image
      // would remain around the new one and stencil would blend with it.
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          target->WritePixel(x, y, ToColor(kBackground));
      context->imageMode = mode;
      EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(c.m)));
      EXPECT_FALSE(context->useGL);
      // Through a projective matrix the paint matrix is projective too, and
      // the image is drawn on its own.
      const bool projective = c.m.m[6] != 0 || c.m.m[7] != 0;
      const int drawnMode = projective ? VG_DRAW_IMAGE_NORMAL : mode;
      std::vector<bool> unsure;
      const std::vector<Rgba> want =
          ExpectedTarget(reference, c.m, kWidth, kHeight, kBackground, kPaint, drawnMode, &unsure);
      ExpectTarget(want, unsure);
    }
  }
}

TEST_F(DrawImageSoftwareTest, ProjectivePaintMatrixDrawsMultiplyAsNormal) {
  UseColorPaint(kPaint);
  context->imageMode = VG_DRAW_IMAGE_MULTIPLY;
  // Only the paint matrix is projective here, through the 0.01 in its last row. The image matrix
  // below is affine, so the change to normal mode can come only from the paint.
  context->fillPaintToUser = lvMatrix3(N(1), N(0), N(0), N(0), N(1), N(0), N(0.01), N(0), N(1));
  const Mat m = Affine(2.5, 0, 1.25, 0, 1.5, 0.75);
  EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(m)));
  ExpectTarget(
      ExpectedTarget(reference, m, kWidth, kHeight, kBackground, kPaint, VG_DRAW_IMAGE_NORMAL), {});
}

TEST_F(DrawImageSoftwareTest, CornerBehindTheEyeDrawsNothing) {
  // The corner (4, 0) maps to a third coordinate of 1 - 4 x 0.25 = 0, and
  // (4, 3) below it.
  const Mat zero = {{1, 0, 2, 0, 1, 2, -0.25, 0, 1}};
  // With -0.5 the third coordinate at x = 4 is 1 - 2 = -1, clearly negative, while the matrix
  // above tests the exact limit of 0.
  const Mat negative = {{1, 0, 2, 0, 1, 2, -0.5, 0, 1}};
  EXPECT_FALSE(lvDrawImageInternal(context, image, ToMatrix(zero)));
  EXPECT_FALSE(lvDrawImageInternal(context, image, ToMatrix(negative)));
  ExpectUntouched();
  EXPECT_EQ(context->error, VG_NO_ERROR);
}

TEST_F(DrawImageSoftwareTest, SingularMatricesDrawNothingAndSucceed) {
  // The first row is (0, 0, 3), so every image point lands on x = 3 and the determinant is 0.
  // Unlike a corner behind the eye, this counts as success.
  EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(Affine(0, 0, 3, 0, 1, 2))));
  ExpectUntouched();
  // The image matrix is fine but the paint matrix is singular.
  context->fillPaintToUser = lvMatrix3(N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(1));
  EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(Affine(1, 0, 2.25, 0, 1, 3.25))));
  ExpectUntouched();
  EXPECT_EQ(context->error, VG_NO_ERROR);
}

TEST_F(DrawImageSoftwareTest, ScissorRectanglesClipTheImage) {
  context->scissoring = 1;
  lvRect r;
  r.x = 0;
  r.y = 0;
  // The image spans x from 1.25 to 11.25, so a clip at x = 5 cuts through it and leaves both drawn
  // and clipped columns to check.
  r.width = 5;
  r.height = kHeight;
  context->scissorRects.Append(r);
  const Mat m = Affine(2.5, 0, 1.25, 0, 1.5, 0.75);
  EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(m)));
  std::vector<Rgba> want =
      ExpectedTarget(reference, m, kWidth, kHeight, kBackground, kPaint, VG_DRAW_IMAGE_NORMAL);
  // The model knows no scissor, so the columns outside the rectangle are put back to the
  // background.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 5; x < kWidth; ++x)
      want[static_cast<size_t>(y) * kWidth + x] = kBackground;
  ExpectTarget(want, {});
}

TEST_F(DrawImageSoftwareTest, MaskingKeepsTheMaskedOutHalf) {
  lvSampleBuffer* mask = context->GetDrawDrawable()->GetMaskBuffer();
  ASSERT_NE(mask, nullptr);
  // Clears the mask over columns 0 to 7 only. The right half keeps the drawable's initial mask,
  // which the test expects to let the image through.
  mask->MaskFromLayer(nullptr, VG_CLEAR_MASK, 0, 0, kWidth / 2, kHeight);
  // Clearing the mask has no effect on the draw until masking is turned on.
  context->masking = 1;
  const Mat m = Affine(2.5, 0, 1.25, 0, 1.5, 0.75);
  EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(m)));
  std::vector<Rgba> want =
      ExpectedTarget(reference, m, kWidth, kHeight, kBackground, kPaint, VG_DRAW_IMAGE_NORMAL);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth / 2; ++x)
      want[static_cast<size_t>(y) * kWidth + x] = kBackground;
  ExpectTarget(want, {});
}

TEST_F(DrawImageSoftwareTest, ColorTransformAppliesToTheImage) {
  // Red becomes 1 - red, the other channels stay.
  context->colorTransformEnabled = 1;
  // Four scales come first, then four biases, in red, green, blue, alpha order. Red becomes -1 x
  // red + 1, so 255 turns into 0 and 0 into 255.
  const double values[8] = {-1, 1, 1, 1, 1, 0, 0, 0};
  for (int i = 0; i < 8; ++i)
    context->colorTransformValues[i] = N(values[i]);
  const Mat m = Affine(2.5, 0, 1.25, 0, 1.5, 0.75);
  EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(m)));
  std::vector<Rgba> want =
      ExpectedTarget(reference, m, kWidth, kHeight, kBackground, kPaint, VG_DRAW_IMAGE_NORMAL);
  // An all-zero matrix cannot be inverted, so the model returns the plain background, used below
  // to tell which pixels the image covers.
  const std::vector<Rgba> untouched =
      ExpectedTarget(reference, Affine(0, 0, 0, 0, 0, 0), kWidth, kHeight, kBackground, kPaint,
                     VG_DRAW_IMAGE_NORMAL);
  // Only covered pixels get the inverted red: yellow (255, 255, 0) becomes green (0, 255, 0),
  // while the grey background must stay 64.
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i].r != untouched[i].r || want[i].g != untouched[i].g || want[i].b != untouched[i].b)
      want[i].r = 255 - want[i].r;
  ExpectTarget(want, {});
}

TEST_F(DrawImageSoftwareTest, LeavesPixelsInMemoryAndThePipeOnTheImage) {
  EXPECT_TRUE(lvDrawImageInternal(context, image, ToMatrix(Affine(1, 0, 2.25, 0, 1, 3.25))));
  EXPECT_EQ(target->GetStorageState(), LV_IMAGE_IN_MEMORY);
  EXPECT_EQ(image->GetStorageState(), LV_IMAGE_IN_MEMORY);
  // The pipe still points at the image after the draw, which is why TearDown empties it first.
  EXPECT_EQ(context->imagePixelPipe.GetImage(), image);
  EXPECT_EQ(context->imagePixelPipe.GetDrawable(), context->GetDrawDrawable());
}

TEST_F(DrawImageSoftwareTest, NoDrawDrawableDrawsNothing) {
  lvDrawable* bound = context->GetDrawDrawable();
  // Keeps the drawable, and the target image inside it, alive while the context has none bound.
  bound->AddRef();
  context->SetDrawDrawable(nullptr);
  EXPECT_FALSE(lvDrawImageInternal(context, image, lvMatrix3()));
  context->SetDrawDrawable(bound);
  // The context holds the drawable again by now, so the result of Release needs no check for zero.
  bound->Release();
  ExpectUntouched();
}

}  // namespace
}  // namespace drawimagetest
