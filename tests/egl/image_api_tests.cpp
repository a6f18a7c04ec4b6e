// The image entry points through a context made with EGL: the order of their checks,
// allocation failures, children and parents, and client pixel data.
#include <limits.h>
#include <string.h>
#include <wincore/testhooks.h>

#include "vgfixture.h"

namespace egltest {
namespace {

// Gives each test a current context on a small 8x8 pbuffer, since the image calls need a context
// to report anything but VG_NO_CONTEXT_ERROR. The tests work on images, so the pbuffer's own
// pixels do not matter here.
class ImageApiTest : public VgEglTest {
 protected:
  void SetUp() override {
    VgEglTest::SetUp();
    // The helper's ASSERT failures return only from the helper itself; this wrapper makes them end
    // SetUp as well.
    ASSERT_NO_FATAL_FAILURE(MakeCurrentOnPbuffer(8, 8));
  }
};

// The first row is wrong in every argument and still expects the format error, which fixes the
// order of the checks. Later failing rows break one thing at a time.
TEST_F(ImageApiTest, CreateImageChecksFormatThenSizesAndQuality) {
  const VGbitfield faster = VG_IMAGE_QUALITY_FASTER;
  struct Case {
    // An int, so that rows can hold values such as -1 that are not enumerators; it is cast at the
    // call.
    int format;
    // The limit is tested on both sides and in both directions: 16384 is accepted, 16385 is not.
    // INT_MAX by INT_MAX must be refused before a byte count computed from it could overflow.
    VGint width, height;
    // A mask of quality bits: 0 (no bit) and 8 (outside the mask) are refused, while 7 sets the
    // three defined bits together and is valid.
    VGbitfield quality;
    VGErrorCode error;
  } cases[] = {
      {15, 0, 0, 0, VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},  // the format comes first
      {-1, 4, 4, faster, VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {VG_sRGBA_8888, 0, 4, faster, VG_ILLEGAL_ARGUMENT_ERROR},
      {VG_sRGBA_8888, 4, -1, faster, VG_ILLEGAL_ARGUMENT_ERROR},
      {VG_sRGBA_8888, 4, 4, 0, VG_ILLEGAL_ARGUMENT_ERROR},
      {VG_sRGBA_8888, 4, 4, 8, VG_ILLEGAL_ARGUMENT_ERROR},
      {VG_sRGBA_8888, 16385, 1, faster, VG_ILLEGAL_ARGUMENT_ERROR},
      {VG_A_1, 1, 16385, faster, VG_ILLEGAL_ARGUMENT_ERROR},
      {VG_sRGBA_8888, INT_MAX, INT_MAX, faster, VG_ILLEGAL_ARGUMENT_ERROR},
      {VG_sRGBA_8888, 4, 4, 7, VG_NO_ERROR},
      {VG_lABGR_8888_PRE, 3, 5, VG_IMAGE_QUALITY_BETTER, VG_NO_ERROR},
      {VG_BW_1, 16384, 1, faster, VG_NO_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.format << " " << c.width << "x" << c.height << " q" << c.quality);
    VGImage image =
        vgCreateImage(static_cast<VGImageFormat>(c.format), c.width, c.height, c.quality);
    // Reading the error also resets it, so neither the destroy below nor the next row inherits
    // this one.
    EXPECT_EQ(vgGetError(), c.error);
    // Handle and error must agree: the handle is invalid exactly when an error is expected.
    EXPECT_EQ(image == VG_INVALID_HANDLE, c.error != VG_NO_ERROR);
    if (image != VG_INVALID_HANDLE) {
      vgDestroyImage(image);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    }
  }
}

TEST_F(ImageApiTest, FailedAllocationsEnterNothingAndReportOutOfMemory) {
  VGImage parent = vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER);
  ASSERT_NE(parent, VG_INVALID_HANDLE);
  // Nonzero, so that a write which got through despite the failure would show against the zeroed
  // parent.
  const uint32_t pixel = 0xFF0000FFu;

  // Armed once for the three calls below: with 0, no allocation succeeds until the hook is
  // switched off with -1.
  wcFailAllocationsAfter(0);
  EXPECT_EQ(vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER), VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
  EXPECT_EQ(vgChildImage(parent, 0, 0, 2, 2), VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
  vgImageSubData(parent, &pixel, 4, VG_sRGBA_8888, 0, 0, 1, 1);
  EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
  wcFailAllocationsAfter(-1);

  // The parent was left as it was: zero, and it still has no child.
  uint32_t read = 0x12345678u;
  // The variable starts nonzero, so a read that did nothing would not pass for a zero pixel.
  vgGetImageSubData(parent, &read, 4, VG_sRGBA_8888, 0, 0, 1, 1);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(vgGetParent(parent), parent);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  // Failing each allocation of a creation in turn never leaves a handle behind.
  for (long n = 0; n < 8; ++n) {
    // The image and the child draw on one shared count, so as n grows the failure moves from the
    // first creation towards the second, and then past both.
    wcFailAllocationsAfter(n);
    VGImage image = vgCreateImage(VG_sRGB_565, 3, 3, VG_IMAGE_QUALITY_FASTER);
    VGImage child = vgChildImage(parent, 1, 1, 2, 2);
    wcFailAllocationsAfter(-1);
    // One read covers both creations, because the first error is kept and a later one does not
    // replace it. Which of the two failed is seen from the handles below.
    const VGErrorCode error = vgGetError();
    EXPECT_TRUE(error == VG_NO_ERROR || error == VG_OUT_OF_MEMORY_ERROR);
    if (image != VG_INVALID_HANDLE) {
      // An image made by vgCreateImage has no ancestor, and vgGetParent then returns the image
      // itself.
      EXPECT_EQ(vgGetParent(image), image);
      vgDestroyImage(image);
    }
    if (child != VG_INVALID_HANDLE) {
      EXPECT_EQ(vgGetParent(child), parent);
      vgDestroyImage(child);
    }
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
  vgDestroyImage(parent);
}

TEST_F(ImageApiTest, ChildRectanglesMustLieInsideTheParent) {
  VGImage parent = vgCreateImage(VG_sRGBA_8888, 10, 10, VG_IMAGE_QUALITY_FASTER);
  ASSERT_NE(parent, VG_INVALID_HANDLE);
  // The parent is 10 wide and high. An x of 9 with width 1 ends at 10 and fits; 5 with width 6
  // ends at 11 and does not. With 5 and INT_MAX the sum would overflow an int, so a check that
  // simply adds the two could wrongly accept it.
  struct Case {
    VGint x, y, width, height;
    bool valid;
  } cases[] = {
      {9, 0, 1, 1, true},        {0, 0, 10, 10, true}, {10, 0, 1, 1, false},
      {5, 0, 6, 1, false},       {-1, 0, 1, 1, false}, {0, 10, 1, 1, false},
      {0, 0, 0, 1, false},       {0, 0, 1, 0, false},  {5, 5, INT_MAX, 1, false},
      {5, 5, 1, INT_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    VGImage child = vgChildImage(parent, c.x, c.y, c.width, c.height);
    EXPECT_EQ(vgGetError(), c.valid ? VG_NO_ERROR : VG_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(child != VG_INVALID_HANDLE, c.valid);
    if (child != VG_INVALID_HANDLE)
      vgDestroyImage(child);
  }
  // The children made above are destroyed by now; the test counts on parent + 1 not being a live
  // handle.
  EXPECT_EQ(vgChildImage(parent + 1, 0, 0, 1, 1), VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgDestroyImage(parent);
}

TEST_F(ImageApiTest, ParentSkipsDestroyedAncestors) {
  VGImage root = vgCreateImage(VG_sRGBA_8888, 8, 8, VG_IMAGE_QUALITY_FASTER);
  VGImage middle = vgChildImage(root, 1, 1, 6, 6);
  // The offset is relative to middle, so the leaf starts at (2, 2) in the root.
  VGImage leaf = vgChildImage(middle, 1, 1, 2, 2);
  ASSERT_NE(leaf, VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetParent(leaf), middle);
  EXPECT_EQ(vgGetParent(root), root);
  // Destroying an image ends its handle, but the pixels must live on while the leaf uses them.
  vgDestroyImage(middle);
  EXPECT_EQ(vgGetParent(leaf), root);
  vgDestroyImage(root);
  // With no live ancestor left, the leaf counts as its own parent.
  EXPECT_EQ(vgGetParent(leaf), leaf);
  // The leaf still sees the root's pixels through its rectangle.
  const uint32_t red = 0xFF0000FFu;
  vgImageSubData(leaf, &red, 4, VG_sRGBA_8888, 1, 1, 1, 1);
  uint32_t read = 0;
  vgGetImageSubData(leaf, &read, 4, VG_sRGBA_8888, 1, 1, 1, 1);
  EXPECT_EQ(read, red);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyImage(leaf);
  // Once destroyed, the leaf is a bad handle for vgGetParent too.
  EXPECT_EQ(vgGetParent(leaf), VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
}

TEST_F(ImageApiTest, SubDataChecksHandleFormatThenDataAndSize) {
  VGImage image = vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  // The alignment makes the offsets below mean what the case names say: buffer + 1 is odd, and
  // buffer + 2 is a multiple of two but not of four.
  alignas(4) unsigned char buffer[64] = {};
  struct Case {
    const char* name;
    VGImage image;
    const void* data;
    int format;
    VGint width, height;
    VGErrorCode error;
  } cases[] = {
      {"bad handle first", image + 4, nullptr, 99, 0, 0, VG_BAD_HANDLE_ERROR},
      {"then the format", image, nullptr, 99, 0, 0, VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {"NULL data", image, nullptr, VG_sRGBA_8888, 1, 1, VG_ILLEGAL_ARGUMENT_ERROR},
      {"odd address, 32 bits", image, buffer + 1, VG_sRGBA_8888, 1, 1, VG_ILLEGAL_ARGUMENT_ERROR},
      {"odd address, 16 bits", image, buffer + 1, VG_sRGB_565, 1, 1, VG_ILLEGAL_ARGUMENT_ERROR},
      {"two-byte address, 32 bits", image, buffer + 2, VG_sARGB_8888, 1, 1,
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"odd address, 8 bits", image, buffer + 1, VG_A_8, 1, 1, VG_NO_ERROR},
      {"odd address, 1 bit", image, buffer + 1, VG_BW_1, 1, 1, VG_NO_ERROR},
      {"width 0", image, buffer, VG_sRGBA_8888, 0, 1, VG_ILLEGAL_ARGUMENT_ERROR},
      {"height -1", image, buffer, VG_sRGBA_8888, 1, -1, VG_ILLEGAL_ARGUMENT_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row goes through the write and then the read, which must make the same checks in the
    // same order.
    vgImageSubData(c.image, c.data, 4, static_cast<VGImageFormat>(c.format), 0, 0, c.width,
                   c.height);
    EXPECT_EQ(vgGetError(), c.error);
    // Casting const away is sound because buffer itself is not const; the valid rows do write a
    // pixel into it.
    vgGetImageSubData(c.image, const_cast<void*>(c.data), 4, static_cast<VGImageFormat>(c.format),
                      0, 0, c.width, c.height);
    EXPECT_EQ(vgGetError(), c.error);
  }
  vgDestroyImage(image);
}

TEST_F(ImageApiTest, SubDataConvertsBetweenFormatsAndClips) {
  VGImage image = vgCreateImage(VG_sRGBA_8888, 3, 2, VG_IMAGE_QUALITY_FASTER);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  // ARGB words in, RGBA words out: the same colours with the channels moved.
  const uint32_t argb[2][3] = {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu},
                               {0x80FFFFFFu, 0x00000000u, 0xFF102030u}};
  // The stride is in bytes: three 4-byte pixels make 12.
  vgImageSubData(image, argb, 12, VG_sARGB_8888, 0, 0, 3, 2);
  uint32_t rgba[2][3] = {};
  vgGetImageSubData(image, rgba, 12, VG_sRGBA_8888, 0, 0, 3, 2);
  // For example, ARGB 0x80FFFFFF becomes RGBA 0xFFFFFF80. Neither format is premultiplied, so the
  // half alpha leaves the colour channels alone.
  const uint32_t expected[2][3] = {{0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu},
                                   {0xFFFFFF80u, 0x00000000u, 0x102030FFu}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(rgba[y][x], expected[y][x]) << x << "," << y;

  // A negative stride walks the client rows downwards in memory.
  uint32_t flipped[2][3] = {};
  // Image row 0 goes to flipped[1], and the stride of -12 then takes row 1 to flipped[0].
  vgGetImageSubData(image, &flipped[1][0], -12, VG_sRGBA_8888, 0, 0, 3, 2);
  EXPECT_EQ(flipped[1][0], expected[0][0]);
  EXPECT_EQ(flipped[0][2], expected[1][2]);

  // A rectangle hanging over the image's corner writes only the part inside.
  const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // The 2x2 rectangle starts at (2, 1) in a 3x2 image, so just its first pixel lies inside. The
  // neighbours to the left and below must keep their values.
  vgImageSubData(image, white, 8, VG_sRGBA_8888, 2, 1, 2, 2);
  vgGetImageSubData(image, rgba, 12, VG_sRGBA_8888, 0, 0, 3, 2);
  EXPECT_EQ(rgba[1][2], 0xFFFFFFFFu);
  EXPECT_EQ(rgba[1][1], expected[1][1]);
  EXPECT_EQ(rgba[0][2], expected[0][2]);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyImage(image);
}

TEST_F(ImageApiTest, ClearImageAndCopyImage) {
  VGImage a = vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER);
  VGImage b = vgCreateImage(VG_sRGB_565, 4, 4, VG_IMAGE_QUALITY_FASTER);
  ASSERT_NE(b, VG_INVALID_HANDLE);
  const VGfloat red[] = {1, 0, 0, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, red);
  // Sets x and y from 1 to 2; the rest of the image keeps the zeros it was created with.
  vgClearImage(a, 1, 1, 2, 2);
  vgClearImage(a, 0, 0, 0, 2);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgClearImage(b + 1, 0, 0, 1, 1);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);

  // The copy also converts: opaque red becomes full 5-bit red, and the untouched transparent black
  // becomes 0.
  vgCopyImage(b, 0, 0, a, 0, 0, 4, 4, VG_FALSE);
  uint16_t read[4][4] = {};
  vgGetImageSubData(b, read, 8, VG_sRGB_565, 0, 0, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(read[y][x], inside ? Rgb565(31, 0, 0) : 0) << x << "," << y;
    }
  vgCopyImage(b, 0, 0, a + 1, 0, 0, 4, 4, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgCopyImage(b, 0, 0, a, 0, 0, 4, 0, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgDestroyImage(a);
  vgDestroyImage(b);
}

TEST_F(ImageApiTest, WithoutAContextNothingIsRecorded) {
  // Releases the context that SetUp made current.
  ASSERT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  EXPECT_EQ(vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER), VG_INVALID_HANDLE);
  vgClear(0, 0, 0, 0);
  vgWritePixels(nullptr, 0, VG_sRGBA_8888, 0, 0, 1, 1);
  // With a context, the zero-sized vgClear would have left VG_ILLEGAL_ARGUMENT_ERROR. Here the
  // answer is the missing context instead.
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
}

}  // namespace
}  // namespace egltest
