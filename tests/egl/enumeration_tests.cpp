// Every parameter of an enumeration type takes any 32-bit value a C caller
// may pass: a value outside the enumeration is answered with the error of the
// call, and nothing is undefined on the way there.
#include <VG/vgu.h>
#include <limits.h>

#include <functional>
#include <vector>

#include "vgfixture.h"

namespace egltest {
namespace {

// Values no enumeration of the interface defines.
const VGint kOutside[] = {-1, INT_MIN, INT_MAX, INT_MAX - 1, 0x10000};

// Holds one valid object of each kind that the calls need, so that the enumeration or boolean
// under test is the one argument that can go wrong. Each test starts with fresh objects, because
// googletest builds the fixture anew and runs SetUp for it.
class EnumerationTest : public VgEglTest {
 protected:
  void SetUp() override {
    VgEglTest::SetUp();
    // A fatal failure in a helper returns from the helper alone. The macro passes it on, so that
    // nothing below runs without a current context.
    ASSERT_NO_FATAL_FAILURE(MakeCurrentOnPbuffer(4, 4));
    image_ = vgCreateImage(VG_sRGBA_8888, 2, 2, VG_IMAGE_QUALITY_FASTER);
    other_ = vgCreateImage(VG_sRGBA_8888, 2, 2, VG_IMAGE_QUALITY_FASTER);
    layer_ = vgCreateMaskLayer(4, 4);
    path_ = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                         VG_PATH_CAPABILITY_ALL);
    font_ = vgCreateFont(1);
    ASSERT_NE(font_, VG_INVALID_HANDLE);
    // Creation errors must surface here: left pending, one would be read as the result of the
    // first call a test makes.
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
  }
  // Runs even when SetUp stopped early; a handle not created by then is still VG_INVALID_HANDLE.
  void TearDown() override {
    vgDestroyImage(image_);
    vgDestroyImage(other_);
    vgDestroyMaskLayer(layer_);
    vgDestroyPath(path_);
    vgDestroyFont(font_);
    VgEglTest::TearDown();
  }

  VGImage image_ = VG_INVALID_HANDLE;
  // The filters write here and read image_. One image for both would overlap and give
  // VG_ILLEGAL_ARGUMENT_ERROR, the same error as a bad tiling mode, and so hide what is tested.
  VGImage other_ = VG_INVALID_HANDLE;
  VGMaskLayer layer_ = VG_INVALID_HANDLE;
  VGPath path_ = VG_INVALID_HANDLE;
  VGFont font_ = VG_INVALID_HANDLE;
};

// One row of a test table. The call takes the raw integer and casts it itself, and some calls
// check the return value too; error is what vgGetError must give right afterwards.
struct Case {
  const char* name;
  // std::function lets lambdas with different captures stand in one array.
  std::function<void(VGint)> call;
  VGErrorCode error;
};

// Tries each call of the table with each value of kOutside. Image formats have an error of their
// own, and vgGetString is the exception that answers null and records no error.
TEST_F(EnumerationTest, ValuesOutsideAnEnumerationAreTheCallsError) {
  // Aligned for 32-bit pixels, so that the pointer gives no ground for an error of its own.
  alignas(4) unsigned char pixels[16] = {};
  const VGshort one = 1;
  // Static, so that the vgLookupSingle lambda can use it while capturing only this.
  static const VGuint lut[256] = {};
  const Case cases[] = {
      {"vgSeti", [](VGint v) { vgSeti(static_cast<VGParamType>(v), 0); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgSetfv",
       [](VGint v) {
         const VGfloat value = 0;
         vgSetfv(static_cast<VGParamType>(v), 1, &value);
       },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgGetf", [](VGint v) { EXPECT_EQ(vgGetf(static_cast<VGParamType>(v)), 0.0f); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgGetiv",
       [](VGint v) {
         VGint value = 0;
         vgGetiv(static_cast<VGParamType>(v), 1, &value);
       },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgGetVectorSize",
       [](VGint v) { EXPECT_EQ(vgGetVectorSize(static_cast<VGParamType>(v)), 0); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgMask", [this](VGint v) { vgMask(layer_, static_cast<VGMaskOperation>(v), 0, 0, 1, 1); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgRenderToMask",
       [this](VGint v) { vgRenderToMask(path_, VG_FILL_PATH, static_cast<VGMaskOperation>(v)); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgCreatePath",
       [](VGint v) {
         EXPECT_EQ(vgCreatePath(VG_PATH_FORMAT_STANDARD, static_cast<VGPathDatatype>(v), 1, 0, 0, 0,
                                VG_PATH_CAPABILITY_ALL),
                   VG_INVALID_HANDLE);
       },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgGetPaint",
       [](VGint v) { EXPECT_EQ(vgGetPaint(static_cast<VGPaintMode>(v)), VG_INVALID_HANDLE); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgCreateImage",
       [](VGint v) {
         EXPECT_EQ(vgCreateImage(static_cast<VGImageFormat>(v), 1, 1, VG_IMAGE_QUALITY_FASTER),
                   VG_INVALID_HANDLE);
       },
       VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {"vgImageSubData",
       [&](VGint v) {
         vgImageSubData(image_, pixels, 8, static_cast<VGImageFormat>(v), 0, 0, 1, 1);
       },
       VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {"vgGetImageSubData",
       [&](VGint v) {
         vgGetImageSubData(image_, pixels, 8, static_cast<VGImageFormat>(v), 0, 0, 1, 1);
       },
       VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {"vgWritePixels",
       [&](VGint v) { vgWritePixels(pixels, 8, static_cast<VGImageFormat>(v), 0, 0, 1, 1); },
       VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {"vgReadPixels",
       [&](VGint v) { vgReadPixels(pixels, 8, static_cast<VGImageFormat>(v), 0, 0, 1, 1); },
       VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {"vgConvolve",
       [&](VGint v) {
         // The 1 x 1 kernel, its scale and its bias are valid, which leaves the tiling mode as the
         // sole reason for an error.
         vgConvolve(other_, image_, 1, 1, 0, 0, &one, 1, 0, static_cast<VGTilingMode>(v));
       },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgSeparableConvolve",
       [&](VGint v) {
         vgSeparableConvolve(other_, image_, 1, 1, 0, 0, &one, &one, 1, 0,
                             static_cast<VGTilingMode>(v));
       },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgGaussianBlur",
       [this](VGint v) { vgGaussianBlur(other_, image_, 1, 1, static_cast<VGTilingMode>(v)); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgLookupSingle",
       [this](VGint v) {
         // image_ has several channels, so the channel argument counts; with a luminance source
         // any value would pass.
         vgLookupSingle(other_, image_, lut, static_cast<VGImageChannel>(v), VG_FALSE, VG_FALSE);
       },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgHardwareQuery",
       [](VGint v) {
         EXPECT_EQ(vgHardwareQuery(static_cast<VGHardwareQueryType>(v), 0),
                   VG_HARDWARE_UNACCELERATED);
       },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"vgGetString", [](VGint v) { EXPECT_EQ(vgGetString(static_cast<VGStringID>(v)), nullptr); },
       VG_NO_ERROR},
  };
  for (const Case& c : cases) {
    for (VGint v : kOutside) {
      SCOPED_TRACE(testing::Message() << c.name << "(" << v << ")");
      c.call(v);
      // Reading the error also clears it, so the next value starts with none pending.
      EXPECT_EQ(vgGetError(), c.error);
    }
  }
  // The arc type of vguArc is checked in the same way.
  for (VGint v : kOutside) {
    // vguArc returns its error as a VGUErrorCode, so it does not fit the table, which compares
    // vgGetError.
    EXPECT_EQ(vguArc(path_, 0, 0, 2, 2, 0, 90, static_cast<VGUArcType>(v)),
              VGU_ILLEGAL_ARGUMENT_ERROR)
        << v;
    // A refused arc appends nothing: path_ is empty from SetUp and must still be so after each
    // value.
    EXPECT_EQ(vgGetParameteri(path_, VG_PATH_NUM_SEGMENTS), 0);
  }
}

// A boolean argument is true for any value but VG_FALSE.
TEST_F(EnumerationTest, AnyBooleanValueButFalseIsTrue) {
  static const VGubyte lut[256] = {};
  const VGfloat origin[2] = {0, 0};
  const VGfloat points[4] = {0, 0, 1, 1};
  const VGuint glyph = 1;
  // The order of the rows matters: vgSetGlyphToPath defines glyph 1, which the two drawing rows
  // after it need, as drawing a glyph that the font lacks is an error.
  const Case cases[] = {
      {"vgCopyImage dither",
       [this](VGint v) {
         vgCopyImage(other_, 0, 0, image_, 0, 0, 2, 2, static_cast<VGboolean>(v));
       },
       VG_NO_ERROR},
      {"vgLookup outputLinear",
       [this](VGint v) {
         vgLookup(other_, image_, lut, lut, lut, lut, static_cast<VGboolean>(v), VG_FALSE);
       },
       VG_NO_ERROR},
      {"vgSetGlyphToPath isHinted",
       [&](VGint v) {
         vgSetGlyphToPath(font_, 1, path_, static_cast<VGboolean>(v), origin, origin);
       },
       VG_NO_ERROR},
      {"vgDrawGlyph allowAutoHinting",
       [this](VGint v) { vgDrawGlyph(font_, 1, VG_FILL_PATH, static_cast<VGboolean>(v)); },
       VG_NO_ERROR},
      {"vgDrawGlyphs allowAutoHinting",
       [&](VGint v) {
         vgDrawGlyphs(font_, 1, &glyph, nullptr, nullptr, VG_FILL_PATH, static_cast<VGboolean>(v));
       },
       VG_NO_ERROR},
  };
  for (const Case& c : cases) {
    for (VGint v : kOutside) {
      SCOPED_TRACE(testing::Message() << c.name << " " << v);
      c.call(v);
      EXPECT_EQ(vgGetError(), c.error);
    }
  }
  // Here the effect of the flag is checked, not just that no error comes. 0x10000 is the telling
  // value: cut to 8 or 16 bits it would be 0, which is VG_FALSE.
  for (VGint v : kOutside) {
    // vguPolygon appends to the path, so each value needs an empty one. A flag taken as false
    // would leave 2 segments, the move and the line.
    VGPath polygon = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                                  VG_PATH_CAPABILITY_ALL);
    EXPECT_EQ(vguPolygon(polygon, points, 2, static_cast<VGboolean>(v)), VGU_NO_ERROR) << v;
    // Closed: the two points and the close.
    EXPECT_EQ(vgGetParameteri(polygon, VG_PATH_NUM_SEGMENTS), 3) << v;
    vgDestroyPath(polygon);
  }
}

}  // namespace
}  // namespace egltest
