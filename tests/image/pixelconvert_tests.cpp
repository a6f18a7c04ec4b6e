// The bulk pixel conversions against the per-pixel path they stand in for
// (ReadPixel, Convert to the target's colour space, WritePixel):
// - the converter of every pair of formats (the standard ones and the 5-6-5
//   surface layouts in each colour space): from the default surface layout
//   and formats of a byte or less over every pixel value, from the others
//   over every level of every channel with fixed and seeded random other
//   channels, and seeded random words;
// - image copies, buffer writes and one-sample resolves done row by row,
//   against the same pixel by pixel, on random rectangles and overlaps;
// - pixel reads from a GL surface, straight or through a converter.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "imagetestutil.h"
#include "lvcolor.h"
#include "lvegl2vginterfaceprocs.h"
#include "lvimage.h"
#include "lvpixelconvert.h"
#include "lvpixelformat.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace {

struct Named {
  std::string name;
  lvPixelFormat format;
};

const char* const kDefaultSurface = "surface565/1";

// Every standard format and the surface's 5-6-5 layout in its four spaces.
std::vector<Named> Formats() {
  std::vector<Named> out;
  for (const imagetest::NamedFormat& f : imagetest::AllFormats())
    out.push_back({f.name, lvPixelFormat::FromImageFormat(f.value)});
  const lvPixelFormat surface = lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
  for (int space = 0; space < 4; ++space)
    out.push_back({"surface565/" + std::to_string(space),
                   lvMakeSurfacePixelFormat(surface, (space & 1) != 0, (space & 2) != 0)});
  return out;
}

// The per-pixel path on one word.
uint32_t PerPixel(uint32_t bits, const lvPixelFormat& from, const lvPixelFormat& to) {
  lvColor c;
  c.Unpack(bits, from);
  c.Convert(to.flags);
  return c.Pack(to);
}

// The source words a converter is checked on: every word of the default
// surface layout (non-linear, straight) and of formats of a byte or less;
// for the others every level of every channel over fixed and seeded random
// other channels, and seeded random words.
std::vector<uint32_t> SourceWords(const Named& f, std::mt19937& rng) {
  std::vector<uint32_t> words;
  if (f.name == kDefaultSurface || f.format.bitsPerPixel <= 8) {
    for (uint32_t v = 0; v < (1u << f.format.bitsPerPixel); ++v)
      words.push_back(v);
    return words;
  }
  const lvPixelFormat& p = f.format;
  const int bits[5] = {p.rBits, p.gBits, p.bBits, p.aBits, p.lBits};
  const int shifts[5] = {p.rShift, p.gShift, p.bShift, p.aShift, p.lShift};
  const uint32_t pixel = p.bitsPerPixel >= 32 ? ~0u : (1u << p.bitsPerPixel) - 1u;
  for (int c = 0; c < 5; ++c) {
    if (!bits[c])
      continue;
    const uint32_t mask = lvChannelMask(bits[c], shifts[c]);
    for (int background = 0; background < 3; ++background) {
      const uint32_t other = background == 0 ? 0u : (background == 1 ? ~0u : rng());
      for (uint32_t level = 0; level < (1u << bits[c]); ++level)
        words.push_back(((other & ~mask) | (level << shifts[c])) & pixel);
    }
  }
  for (int i = 0; i < 1024; ++i)
    words.push_back(rng() & pixel);
  return words;
}

TEST(PixelConverter, EveryPairMatchesThePerPixelPath) {
  const std::vector<Named> formats = Formats();
  std::mt19937 rng(71);
  int forms[3] = {0, 0, 0};
  for (const Named& from : formats) {
    const std::vector<uint32_t> in = SourceWords(from, rng);
    for (const Named& to : formats) {
      lvPixelConverter converter(from.format, to.format);
      ++forms[converter.GetForm()];
      std::vector<uint32_t> out(in.size());
      converter.Convert(in.data(), out.data(), static_cast<int>(in.size()));
      for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(out[i], PerPixel(in[i], from.format, to.format))
            << from.name << " -> " << to.name << " word " << std::hex << in[i];
      }
    }
  }
  // Every form is exercised.
  EXPECT_GT(forms[lvPixelConverter::kCopy], 0);
  EXPECT_GT(forms[lvPixelConverter::kChannelTables], 0);
  EXPECT_GT(forms[lvPixelConverter::kPerPixel], 0);
}

TEST(PixelConverter, SurfaceLayoutsAndTheirStandardTwinAreCopies) {
  const lvPixelFormat surface = lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
  struct Case {
    lvPixelFormat from, to;
    lvPixelConverter::Form form;
  };
  const Case cases[] = {
      {surface, lvPixelFormat::FromImageFormat(VG_sRGB_565), lvPixelConverter::kCopy},
      {lvPixelFormat::FromImageFormat(VG_sRGB_565), surface, lvPixelConverter::kCopy},
      {surface, lvPixelFormat::FromImageFormat(VG_sRGBA_8888), lvPixelConverter::kChannelTables},
      {lvPixelFormat::FromImageFormat(VG_sRGBA_8888), surface, lvPixelConverter::kChannelTables},
      // Padding bits read back as 0, so an X format is no copy.
      {lvPixelFormat::FromImageFormat(VG_sRGBX_8888), lvPixelFormat::FromImageFormat(VG_sRGBX_8888),
       lvPixelConverter::kChannelTables},
      // Reading clamps colour to alpha.
      {lvPixelFormat::FromImageFormat(VG_sRGBA_8888_PRE),
       lvPixelFormat::FromImageFormat(VG_sRGBA_8888_PRE), lvPixelConverter::kPerPixel},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lvPixelConverter(c.from, c.to).GetForm(), c.form);
}

// A referenced image of random pixels, deleted at scope end.
struct Image {
  Image(const lvPixelFormat& f, int w, int h, std::mt19937& rng)
      : image(lvImage::Create(f, w, h, 0)) {
    image->AddRef();
    std::vector<uint32_t> row(w);
    for (int y = 0; y < h; ++y) {
      for (uint32_t& v : row)
        v = rng();
      image->WriteBitsRow(0, y, w, row.data());
    }
  }
  ~Image() {
    if (image->Release() == 0)
      delete image;
  }
  std::vector<uint32_t> Words() const {
    std::vector<uint32_t> out(static_cast<size_t>(image->GetWidth()) * image->GetHeight());
    for (int y = 0; y < image->GetHeight(); ++y)
      image->ReadBitsRow(0, y, image->GetWidth(), &out[static_cast<size_t>(y) * image->GetWidth()]);
    return out;
  }
  lvImage* image;
};

// The per-pixel copy (clipped as the library clips).
void PerPixelCopy(lvImage* dst, const lvImage* src, int sx, int sy, int dx, int dy, int w, int h) {
  lvClipCopyRect(sx, sy, dx, dy, w, h, src->GetWidth(), src->GetHeight(), dst->GetWidth(),
                 dst->GetHeight());
  lvColor c;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      src->ReadPixel(sx + i, sy + j, c);
      c.Convert(dst->GetFormat().flags);
      dst->WritePixel(dx + i, dy + j, c);
    }
}

TEST(PixelRows, CopiesResolvesAndBufferWritesMatchPixelByPixel) {
  const std::vector<Named> formats = Formats();
  std::mt19937 rng(73);
  for (const Named& from : formats) {
    for (const Named& to : formats) {
      const int sw = 3 + static_cast<int>(rng() % 300), sh = 1 + static_cast<int>(rng() % 4);
      const int dw = 3 + static_cast<int>(rng() % 300), dh = 1 + static_cast<int>(rng() % 4);
      const int sx = static_cast<int>(rng() % 7) - 3, sy = static_cast<int>(rng() % 3) - 1;
      const int dx = static_cast<int>(rng() % 9) - 4, dy = static_cast<int>(rng() % 3) - 1;
      const int w = 1 + static_cast<int>(rng() % 320), h = 1 + static_cast<int>(rng() % 5);
      Image src(from.format, sw, sh, rng);
      const unsigned seed = rng();
      std::mt19937 a(seed), b(seed);
      Image fast(to.format, dw, dh, a), slow(to.format, dw, dh, b);
      const std::string what = from.name + " -> " + to.name;

      lvImage::CopyRegion(fast.image, src.image, sx, sy, dx, dy, w, h, false);
      PerPixelCopy(slow.image, src.image, sx, sy, dx, dy, w, h);
      ASSERT_EQ(fast.Words(), slow.Words()) << "copy " << what;

      // A one-sample buffer over the source, resolved row by row and
      // through its resolved-colour reader.
      lvSampleBuffer* buffer = lvSampleBuffer::WrapImage(src.image);
      buffer->AddRef();
      buffer->ResolveInto(fast.image, sx, sy, dx, dy, w, h);
      lvImage::ResolveRegion(slow.image, buffer->AsResolvedSource(), sx, sy, dx, dy, w, h);
      ASSERT_EQ(fast.Words(), slow.Words()) << "resolve " << what;
      if (buffer->Release() == 0)
        delete buffer;

      // Pixels written into a one-sample buffer through two scissor
      // rectangles, against the same target written pixel by pixel.
      lvSampleBuffer* target = lvSampleBuffer::WrapImage(fast.image);
      target->AddRef();
      lvArray2<lvRect> rects;
      rects.Append(lvRect(0, 0, dw / 2 + 1, dh));
      rects.Append(lvRect(dw / 3, 1, dw, 1));
      target->SetPixelsScissored(src.image, sx, sy, dx, dy, w, h, rects);
      int csx = sx, csy = sy, cdx = dx, cdy = dy, cw = w, ch = h;
      lvClipCopyRect(csx, csy, cdx, cdy, cw, ch, sw, sh, dw, dh);
      lvColor c;
      for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
          const int x = cdx + i, y = cdy + j;
          const bool inside = x <= dw / 2 || (y == 1 && x >= dw / 3);
          if (!inside)
            continue;
          src.image->ReadPixel(csx + i, csy + j, c);
          c.Convert(to.format.flags);
          slow.image->WritePixel(x, y, c);
        }
      ASSERT_EQ(fast.Words(), slow.Words()) << "buffer write " << what;
      if (target->Release() == 0)
        delete target;
    }
  }
}

TEST(PixelRows, CopiesWithinOneStorageActAsThroughATemporary) {
  // A rectangle of an image copied onto the same image, moved every way, in
  // formats of each converter form and a sub-byte one.
  const int formats[] = {VG_sRGBA_8888, VG_sRGB_565, VG_sRGBA_8888_PRE, VG_A_4, VG_sRGBX_8888};
  const int moves[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {300, 0}, {-257, 1}, {3, -2}, {0, 0}};
  std::mt19937 rng(79);
  for (int format : formats) {
    for (const auto& move : moves) {
      const lvPixelFormat f = lvPixelFormat::FromImageFormat(format);
      Image root(f, 700, 9, rng);
      Image copy(f, 700, 9, rng);
      lvImage::CopyRegion(copy.image, root.image, 0, 0, 0, 0, 700, 9, false);
      // The expected result: from the untouched copy, pixel by pixel.
      const int x = 350, y = 4, w = 320, h = 4;
      Image expected(f, 700, 9, rng);
      lvImage::CopyRegion(expected.image, root.image, 0, 0, 0, 0, 700, 9, false);
      PerPixelCopy(expected.image, copy.image, x, y, x + move[0], y + move[1], w, h);
      lvImage::CopyRegion(root.image, root.image, x, y, x + move[0], y + move[1], w, h, false);
      ASSERT_EQ(root.Words(), expected.Words())
          << "format " << format << " move " << move[0] << "," << move[1];
    }
  }
}

class PixelReadGLTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (display != EGL_NO_DISPLAY) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroySurface(display, surface);
      eglDestroyContext(display, glContext);
    }
  }
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext glContext = EGL_NO_CONTEXT;
};

TEST_F(PixelReadGLTest, ReadsMatchTheSurfacePixelsConvertedOneByOne) {
  const int w = 38, h = 11;
  ASSERT_NO_FATAL_FAILURE(lvtest::MakePbufferCurrent(w, h, &display, &surface, &glContext));
  glEnable(GL_SCISSOR_TEST);
  for (int i = 0; i < 12; ++i) {
    glScissor(i * 3, i % 5, 7, 6);
    glClearColor(i / 12.0f, 1.0f - i / 12.0f, (i % 3) / 3.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  std::vector<uint16_t> gl(w * h);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, gl.data());
  const lvPixelFormat surfaceFormat = lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
  lvImage* surfaceImage = lvImage::CreateSurfaceImage(surfaceFormat, w, h, 0, false);
  ASSERT_NE(surfaceImage, nullptr);
  struct Case {
    int format, sx, sy, width, height, stride;
  };
  // Whole rows straight into 5-6-5 memory, an odd width, a stride with
  // room, and conversions.
  const Case cases[] = {
      {VG_sRGB_565, 0, 0, w, h, 2 * w},        {VG_sRGB_565, 3, 2, 30, 7, 60},
      {VG_sRGB_565, 1, 0, 37, 11, 74},         {VG_sRGB_565, 0, 0, w, h, 2 * w + 8},
      {VG_sRGBA_8888, 0, 0, w, h, 4 * w},      {VG_lL_8, 2, 1, 20, 9, 20},
      {VG_sRGBA_8888_PRE, 5, 3, 33, 8, 4 * 33}};
  for (const Case& c : cases) {
    const lvPixelFormat f = lvPixelFormat::FromImageFormat(c.format);
    std::vector<uint8_t> memory(static_cast<size_t>(c.stride) * c.height, 0xA5);
    lvImage* client = lvImage::WrapMemory(f, c.width, c.height, c.stride, memory.data());
    ASSERT_NE(client, nullptr);
    client->AddRef();
    ASSERT_TRUE(lvImage::ReadPixelsGL(surfaceImage, client, c.sx, c.sy, 0, 0, c.width, c.height));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        uint32_t got = 0;
        client->ReadBitsRow(x, y, 1, &got);
        ASSERT_EQ(got, PerPixel(gl[(c.sy + y) * w + c.sx + x], surfaceFormat, f))
            << "format " << c.format << " pixel " << x << "," << y;
      }
    // Bytes past each row's pixels are left alone.
    const int used = c.width * f.bitsPerPixel / 8;
    for (int y = 0; y < c.height; ++y)
      for (int b = used; b < c.stride; ++b)
        ASSERT_EQ(memory[static_cast<size_t>(y) * c.stride + b], 0xA5);
    if (client->Release() == 0)
      delete client;
  }
  delete surfaceImage;
}

}  // namespace
