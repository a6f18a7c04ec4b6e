// Pixel transfer and vgClear on window and pbuffer surfaces: what reaches GL, the
// pixels read back and the frames presented.
#include <string.h>
#include <wincore/testhooks.h>

#include <functional>
#include <string>
#include <vector>

#include "vgfixture.h"

namespace egltest {
namespace {

// Tests loop over both kinds where the behaviour must match. A window's frames can also be
// inspected after a swap, while a pbuffer is checked by reading it back.
enum SurfaceKind { WINDOW, PBUFFER };
const SurfaceKind kKinds[] = {WINDOW, PBUFFER};

const char* NameOf(SurfaceKind kind) {
  return kind == WINDOW ? "window" : "pbuffer";
}

// A test may call Open many times: the surfaces pile up until TearDown, and the newest is current.
// They share one context, so settings such as the clear colour and scissoring carry over from one
// surface to the next and must be set again where they matter.
class PixelApiTest : public VgEglTest {
 protected:
  // Makes a new surface current and records its size, which ReadSurface relies on. If creation
  // fails, the assertion returns before the size is changed.
  void Open(SurfaceKind kind, int width, int height) {
    surface_ = kind == WINDOW ? MakeWindowSurface(width, height) : MakePbuffer(width, height);
    ASSERT_NE(surface_, EGL_NO_SURFACE);
    MakeCurrent(surface_);
    width_ = width;
    height_ = height;
  }
  void SetClearColor(VGfloat r, VGfloat g, VGfloat b, VGfloat a) {
    const VGfloat c[] = {r, g, b, a};
    vgSetfv(VG_CLEAR_COLOR, 4, c);
  }
  // The whole surface as RGB 5-6-5, rows from the bottom.
  std::vector<uint16_t> ReadSurface() {
    std::vector<uint16_t> pixels(static_cast<size_t>(width_) * height_);
    // Rows are packed without padding, so pixel (x, y) is at y * width_ + x in the result.
    vgReadPixels(pixels.data(), width_ * 2, VG_sRGB_565, 0, 0, width_, height_);
    return pixels;
  }
  // Names beginning with "egl" do not match, because the prefix is compared from the first
  // character.
  std::vector<std::string> GlCalls() const { return LoggedWithPrefix("gl"); }

  EGLSurface surface_ = EGL_NO_SURFACE;
  int width_ = 0, height_ = 0;
};

const uint16_t kRed = Rgb565(31, 0, 0);
const uint16_t kGreen = Rgb565(0, 63, 0);

TEST_F(PixelApiTest, WholeUnscissoredClearOfAWindowIsOneGlClear) {
  Open(WINDOW, 6, 4);
  SetClearColor(1, 0, 0, 1);
  StartLog();
  vgClear(0, 0, 6, 4);
  // Logging stops before the swap, so the list holds just what vgClear issued.
  rcCallLogEnable(0);
  const std::vector<std::string> expected = {"glClearColorx", "glClear"};
  // An exact list: a scissor call, a draw or a read back would fail the comparison.
  EXPECT_EQ(GlCalls(), expected);
  const int clear = FirstLogged("glClear");
  // FirstLogged gives -1 when the call is absent, and that must not be used as an index below.
  ASSERT_GE(clear, 0);
  EXPECT_EQ(rcCallLogArg(clear, 0), 0x4000);
  const int color = FirstLogged("glClearColorx");
  // glClearColorx takes 16.16 fixed point, so a red of 1.0 arrives as 0x10000.
  EXPECT_EQ(rcCallLogArg(color, 0), 0x10000);
  EXPECT_EQ(rcCallLogArg(color, 1), 0);
  // PresentedPixel looks at the window's own pixels, which show the clear after the swap.
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(PresentedPixel(Window(), x, y), kRed) << x << "," << y;
}

TEST_F(PixelApiTest, PartialAndScissoredClearsWriteOnlyTheirPixels) {
  for (SurfaceKind kind : kKinds) {
    for (bool scissored : {false, true}) {
      SCOPED_TRACE(testing::Message() << NameOf(kind) << (scissored ? " scissored" : ""));
      Open(kind, 6, 5);
      // The previous pass may have left scissoring on in the shared context, and the red
      // background must cover the whole surface.
      vgSeti(VG_SCISSORING, VG_FALSE);
      SetClearColor(1, 0, 0, 1);
      vgClear(0, 0, 6, 5);
      SetClearColor(0, 1, 0, 1);
      // Starts after the background clear, so the counts below concern the partial clear alone.
      StartLog();
      if (scissored) {
        // Two overlapping rectangles: their union, right and top sides exclusive.
        const VGint rects[] = {1, 1, 2, 2, 2, 2, 2, 2};
        // Two rectangles as x, y, width, height. They cover 1 to 2 and 2 to 3 in both directions
        // and share pixel (2, 2). Pixels (3, 1) and (1, 3) lie in their bounding box but in
        // neither rectangle, so they must stay red.
        vgSetiv(VG_SCISSOR_RECTS, 8, rects);
        vgSeti(VG_SCISSORING, VG_TRUE);
        // Asks for the whole surface, so the scissor rectangles alone decide what turns green.
        vgClear(0, 0, 6, 5);
      } else {
        vgClear(1, 1, 3, 3);
      }
      rcCallLogEnable(0);
      if (kind == WINDOW) {
        // Cleared through GL where the pixels are: nothing was read back.
        EXPECT_EQ(CountLogged("glReadPixels"), 0);
        EXPECT_GE(CountLogged("glDrawArrays"), 1);
      }
      vgSeti(VG_SCISSORING, VG_FALSE);
      const std::vector<uint16_t> pixels = ReadSurface();
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
          // The plain clear starts at 1 with size 3, so it reaches 1, 2 and 3 but not 4.
          bool inside = x >= 1 && x < 4 && y >= 1 && y < 4;
          if (scissored)
            inside = (x >= 1 && x < 3 && y >= 1 && y < 3) || (x >= 2 && x < 4 && y >= 2 && y < 4);
          EXPECT_EQ(pixels[y * 6 + x], inside ? kGreen : kRed) << x << "," << y;
        }
      }
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    }
  }
}

// A client pixel format and one row of three pixels in it whose colours a 5-6-5 surface
// holds exactly (every channel 0 or full), with the 5-6-5 value each presents as.
struct FormatCase {
  VGImageFormat format;
  // How many low bytes of each entry in pixels make up the client pixel; Pack and ExpectReadBack
  // step by it.
  int bytesPerPixel;
  uint32_t pixels[3];
  uint16_t presented[3];
  uint32_t compared;  // the bits of a pixel that read back as written (not the X byte)
};

// In BGRA, 0x0000FFFF has no blue or green, full red and full alpha, and so presents as 0xF800.
// The linear format can share the table because 0 and full intensity are unchanged by conversion
// to and from sRGB.
const FormatCase kFormats[] = {
    {VG_sRGB_565, 2, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0, 0x001F}, 0xFFFF},
    {VG_sRGBA_8888, 4, {0xFF0000FFu, 0x00FF00FFu, 0xFFFF00FFu}, {0xF800, 0x07E0, 0xFFE0}, ~0u},
    {VG_sARGB_8888, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF00FFFFu}, {0xF800, 0x07E0, 0x07FF}, ~0u},
    {VG_sBGRA_8888, 4, {0x0000FFFFu, 0xFF0000FFu, 0xFFFFFFFFu}, {0xF800, 0x001F, 0xFFFF}, ~0u},
    {VG_sXBGR_8888,
     4,
     {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u},
     {0xF800, 0x07E0, 0x001F},
     0x00FFFFFFu},
    {VG_lRGBX_8888,
     4,
     {0xFF0000FFu, 0x000000FFu, 0xFFFFFFFFu},
     {0xF800, 0x0000, 0xFFFF},
     0xFFFFFF00u},
    {VG_sL_8, 1, {0xFF, 0x00, 0xFF}, {0xFFFF, 0x0000, 0xFFFF}, 0xFF},
};

// Copies the leading bytes of each 32-bit value, which are its low bytes on a little-endian
// machine: 0xF800 in a 2-byte format is stored as 00 F8. The output needs room for three pixels,
// at most 12 bytes.
void Pack(const FormatCase& f, unsigned char* out) {
  for (int i = 0; i < 3; ++i)
    memcpy(out + i * f.bytesPerPixel, &f.pixels[i], f.bytesPerPixel);
}

void ExpectReadBack(const FormatCase& f, const unsigned char* back) {
  for (int i = 0; i < 3; ++i) {
    // Starts at zero because narrow formats fill only part of it.
    uint32_t pixel = 0;
    memcpy(&pixel, back + i * f.bytesPerPixel, f.bytesPerPixel);
    // Both sides are masked, so the padding byte of an X format may read back as anything.
    EXPECT_EQ(pixel & f.compared, f.pixels[i] & f.compared) << i;
  }
}

TEST_F(PixelApiTest, WriteAndReadPixelsRoundTripInSeveralFormats) {
  for (SurfaceKind kind : kKinds) {
    for (const FormatCase& f : kFormats) {
      SCOPED_TRACE(testing::Message() << NameOf(kind) << " format " << f.format);
      Open(kind, 5, 3);
      SetClearColor(0, 0, 0, 1);
      vgClear(0, 0, 5, 3);
      // Room for three pixels of the widest format. Narrower ones use the front, and with a single
      // row the stride of 12 is never stepped over.
      alignas(4) unsigned char row[12] = {};
      Pack(f, row);
      vgWritePixels(row, 12, f.format, 1, 1, 3, 1);
      // First from memory, where the write left the pixels.
      alignas(4) unsigned char back[12] = {};
      vgReadPixels(back, 12, f.format, 1, 1, 3, 1);
      ExpectReadBack(f, back);
      const std::vector<uint16_t> pixels = ReadSurface();
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pixels[1 * 5 + 1 + i], f.presented[i]) << i;
      // The corner lies outside the written rectangle and must keep the black of the clear.
      EXPECT_EQ(pixels[0], 0);
      // Runs for a pbuffer too, where the swap must succeed and leave the pixels readable.
      ASSERT_TRUE(eglSwapBuffers(display_, surface_));
      if (kind == WINDOW) {
        // Presented, and read again from GL, where the swap left them.
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(PresentedPixel(windows_.back(), 1 + i, 1), f.presented[i]) << i;
      }
      // Wiped so that the second read cannot pass on bytes left by the first.
      memset(back, 0, sizeof back);
      vgReadPixels(back, 12, f.format, 1, 1, 3, 1);
      ExpectReadBack(f, back);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    }
  }
}

TEST_F(PixelApiTest, CopyPixelsOntoAnOverlappingRectangleShiftsTheSource) {
  for (SurfaceKind kind : kKinds) {
    SCOPED_TRACE(NameOf(kind));
    Open(kind, 6, 2);
    // Six different reds, so that a pixel landing in the wrong column shows.
    const uint16_t row[6] = {Rgb565(1, 0, 0), Rgb565(2, 0, 0), Rgb565(3, 0, 0),
                             Rgb565(4, 0, 0), Rgb565(5, 0, 0), Rgb565(6, 0, 0)};
    vgWritePixels(row, 12, VG_sRGB_565, 0, 0, 6, 1);
    if (kind == WINDOW) {
      ASSERT_TRUE(eglSwapBuffers(display_, surface_));  // the pixels now live in GL
    }
    // Source and destination share four pixels. Copying left to right in place would overwrite
    // each source pixel before it was read and spread row[0] across the row; the result must be as
    // if the source had been copied aside first.
    vgCopyPixels(1, 0, 0, 0, 5, 1);
    std::vector<uint16_t> pixels = ReadSurface();
    const uint16_t expected[6] = {row[0], row[0], row[1], row[2], row[3], row[4]};
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(pixels[x], expected[x]) << x;
    // And back the other way, onto the row above as well.
    vgCopyPixels(0, 1, 1, 0, 5, 1);
    pixels = ReadSurface();
    // Index 6 + x is the upper row. It receives the lower row from x = 1 on, hence expected[x +
    // 1].
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(pixels[6 + x], expected[x + 1]) << x;
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
}

TEST_F(PixelApiTest, SetAndGetPixelsMoveImagesToAndFromTheSurface) {
  for (SurfaceKind kind : kKinds) {
    SCOPED_TRACE(NameOf(kind));
    Open(kind, 4, 4);
    VGImage image = vgCreateImage(VG_sRGBA_8888, 2, 2, VG_IMAGE_QUALITY_FASTER);
    ASSERT_NE(image, VG_INVALID_HANDLE);
    const uint32_t colours[4] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu};
    // Rows run from the bottom: red and green form the lower row, blue and white the upper one.
    vgImageSubData(image, colours, 8, VG_sRGBA_8888, 0, 0, 2, 2);
    SetClearColor(0, 0, 0, 1);
    vgClear(0, 0, 4, 4);
    // Puts the image in the upper right quarter, so its pixel (0, 0) lands on surface pixel (2,
    // 2).
    vgSetPixels(2, 2, image, 0, 0, 2, 2);
    std::vector<uint16_t> pixels = ReadSurface();
    EXPECT_EQ(pixels[2 * 4 + 2], kRed);
    EXPECT_EQ(pixels[2 * 4 + 3], kGreen);
    EXPECT_EQ(pixels[3 * 4 + 2], Rgb565(0, 0, 31));
    EXPECT_EQ(pixels[3 * 4 + 3], 0xFFFF);
    EXPECT_EQ(pixels[0], 0);

    if (kind == WINDOW) {
      // After the swap, vgGetPixels has to fetch the window's pixels from where presenting left
      // them.
      ASSERT_TRUE(eglSwapBuffers(display_, surface_));
    }
    VGImage back = vgCreateImage(VG_sRGBA_8888, 3, 3, VG_IMAGE_QUALITY_FASTER);
    // Reads from surface (1, 1), so surface (2, 2), the red pixel, arrives at (1, 1) in the new
    // image and the white one at (2, 2).
    vgGetPixels(back, 0, 0, 1, 1, 3, 3);
    uint32_t read[3][3] = {};
    vgGetImageSubData(back, read, 12, VG_sRGBA_8888, 0, 0, 3, 3);
    // A pixel that was only cleared: black, with full alpha.
    EXPECT_EQ(read[0][0], 0x000000FFu);
    EXPECT_EQ(read[1][1], colours[0]);
    EXPECT_EQ(read[2][2], colours[3]);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    vgDestroyImage(image);
    vgDestroyImage(back);
  }
}

// A clear followed by a single-pixel write must reach the window together, in one frame.
TEST_F(PixelApiTest, SwapPresentsPixelsWrittenInMemory) {
  Open(WINDOW, 3, 2);
  SetClearColor(0, 0, 1, 1);
  vgClear(0, 0, 3, 2);
  const uint16_t red = kRed;
  vgWritePixels(&red, 2, VG_sRGB_565, 2, 1, 1, 1);
  // Taken just before the swap, so the difference counts the frames of that swap alone.
  const unsigned frames = rcNativeWindowFrameCount(Window());
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  EXPECT_EQ(rcNativeWindowFrameCount(Window()), frames + 1);
  EXPECT_EQ(PresentedPixel(Window(), 2, 1), kRed);
  EXPECT_EQ(PresentedPixel(Window(), 0, 0), Rgb565(0, 0, 31));
  EXPECT_EQ(PresentedPixel(Window(), 1, 1), Rgb565(0, 0, 31));
}

// The first row of the table is wrong in format, data and size at once and expects the format
// error. Image handles are likewise checked before sizes: a bad handle with a zero size reports
// the handle.
TEST_F(PixelApiTest, TransferChecksComeInTheirOrder) {
  Open(PBUFFER, 4, 4);
  alignas(4) unsigned char buffer[64] = {};
  struct Case {
    const char* name;
    const void* data;
    int format;
    VGint width, height;
    VGErrorCode error;
  } cases[] = {
      {"format first", nullptr, 0x7F, 0, 0, VG_UNSUPPORTED_IMAGE_FORMAT_ERROR},
      {"NULL data", nullptr, VG_sRGB_565, 1, 1, VG_ILLEGAL_ARGUMENT_ERROR},
      {"unaligned", buffer + 1, VG_sRGB_565, 1, 1, VG_ILLEGAL_ARGUMENT_ERROR},
      {"width 0", buffer, VG_sRGB_565, 0, 1, VG_ILLEGAL_ARGUMENT_ERROR},
      {"height 0", buffer, VG_sRGB_565, 1, 0, VG_ILLEGAL_ARGUMENT_ERROR},
      {"valid", buffer, VG_sRGB_565, 1, 1, VG_NO_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Write and read must give the same answer for a row, and reading the error in between keeps
    // the two apart.
    vgWritePixels(c.data, 2, static_cast<VGImageFormat>(c.format), 0, 0, c.width, c.height);
    EXPECT_EQ(vgGetError(), c.error);
    vgReadPixels(const_cast<void*>(c.data), 2, static_cast<VGImageFormat>(c.format), 0, 0, c.width,
                 c.height);
    EXPECT_EQ(vgGetError(), c.error);
  }
  VGImage image = vgCreateImage(VG_sRGBA_8888, 2, 2, VG_IMAGE_QUALITY_FASTER);
  vgSetPixels(0, 0, image + 1, 0, 0, 0, 0);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgGetPixels(image + 1, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  vgSetPixels(0, 0, image, 0, 0, 1, 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgGetPixels(image, 0, 0, 0, 0, -1, 1);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgCopyPixels(0, 0, 0, 0, 0, 1);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgClear(0, 0, 1, -1);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // The first error stays until it is read.
  vgClear(0, 0, 0, 0);
  vgSetPixels(0, 0, image + 1, 0, 0, 1, 1);
  // The clear's error is reported and the later bad handle is dropped, so the next read finds
  // nothing.
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyImage(image);
}

// A transfer whose working memory fails writes nothing and says so: failing
// each allocation in turn, every call either writes its pixels without an
// error or leaves the surface as it was with VG_OUT_OF_MEMORY_ERROR.
TEST_F(PixelApiTest, TransfersThatCannotGetMemoryReportIt) {
  Open(PBUFFER, 4, 2);
  const uint16_t kBlue = Rgb565(0, 0, 31);
  VGImage image = vgCreateImage(VG_sRGB_565, 2, 1, VG_IMAGE_QUALITY_FASTER);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  const uint16_t pair[2] = {kRed, kRed};
  vgImageSubData(image, pair, 4, VG_sRGB_565, 0, 0, 2, 1);
  const uint16_t green = kGreen;
  struct Case {
    const char* name;
    // The lambdas capture green and image by reference, so both must outlive the loop; the image
    // is destroyed after it.
    std::function<void()> transfer;
    int x;  // the first pixel of row 0 it writes, with the one beside it
    uint16_t written;
  } cases[] = {
      {"vgWritePixels", [&] { vgWritePixels(&green, 2, VG_sRGB_565, 0, 0, 1, 1); }, 0, kGreen},
      {"vgSetPixels", [&] { vgSetPixels(1, 0, image, 0, 0, 2, 1); }, 1, kRed},
      {"vgCopyPixels", [&] { vgCopyPixels(2, 0, 0, 1, 2, 1); }, 2, kBlue},
  };
  for (bool scissoring : {false, true}) {
    vgSeti(VG_SCISSORING, scissoring ? VG_TRUE : VG_FALSE);
    // One rectangle over the whole surface: scissoring may change how a transfer works, but not
    // which pixels it writes.
    const VGint whole[4] = {0, 0, 4, 2};
    vgSetiv(VG_SCISSOR_RECTS, 4, whole);
    for (const Case& c : cases) {
      int failures = 0;
      // n is the number of allocations allowed before they start failing, so each pass moves the
      // failure one allocation later.
      for (long n = 0; n < 6; ++n) {
        SCOPED_TRACE(testing::Message()
                     << c.name << (scissoring ? " scissored" : "") << ", " << n << " allocations");
        // Black below, blue above.
        SetClearColor(0, 0, 0, 1);
        // Row 0 starts black, which differs from the green, red and blue the transfers write
        // there. The blue row above is the source for vgCopyPixels.
        vgClear(0, 0, 4, 1);
        SetClearColor(0, 0, 1, 1);
        vgClear(0, 1, 4, 1);
        std::vector<uint16_t> before = ReadSurface();
        // A leftover error would otherwise be taken for the transfer's own.
        ASSERT_EQ(vgGetError(), VG_NO_ERROR);
        wcFailAllocationsAfter(n);
        c.transfer();
        // Switched off before the surface is read again, since ReadSurface allocates.
        wcFailAllocationsAfter(-1);
        const VGErrorCode error = vgGetError();
        const std::vector<uint16_t> after = ReadSurface();
        if (error == VG_OUT_OF_MEMORY_ERROR) {
          ++failures;
          // Compares the whole surface, so a transfer that wrote some pixels before failing is
          // caught.
          EXPECT_EQ(after, before);
        } else {
          EXPECT_EQ(error, VG_NO_ERROR);
          EXPECT_EQ(after[c.x], c.written);
        }
      }
      // Without a single failure the loop would have tested nothing but successful transfers.
      EXPECT_GT(failures, 0) << c.name;
    }
  }
  vgDestroyImage(image);
}

}  // namespace
}  // namespace egltest
