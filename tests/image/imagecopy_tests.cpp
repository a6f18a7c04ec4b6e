// Clears, copy-rectangle clipping and copies between and within images.
#include <vector>

#include "imagetestutil.h"

using namespace imagetest;

namespace {

// A linear 8-bit luminance image whose pixel (x, y) holds level base + 10 y + x.
lvImage* Numbered(int w, int h, int base = 1) {
  // Format 10 is lL_8 in the shared format table, so a level written here comes back from LevelAt
  // as the same number. Levels have to stay within 0 to 255, and a width above 10 would give two
  // pixels the same level. With base 100, pixel (3, 2) holds 123.
  lvImage* img = MakeImage(10, w, h);
  // This reference belongs to the caller, who gives it back through Drop.
  img->AddRef();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const lvNumber v = lvUnpackChannel(base + 10 * y + x, 255);
      img->WritePixel(x, y, lvColor(v, v, v, lvNumber::One, LV_COLOR_LUMINANCE));
    }
  return img;
}

// Undoes the lvUnpackChannel step of Numbered. Red alone is enough because the grey pixels have
// equal channels.
int LevelAt(const lvImage* img, int x, int y) {
  lvColor c;
  img->ReadPixel(x, y, c);
  return lvQuantizeChannel(c.r, 255);
}

// Release only reports the remaining count; deleting the image at zero is left to the holder.
void Drop(lvImage* img) {
  if (img->Release() == 0)
    delete img;
}

}  // namespace

TEST(ImageClear, SoftwareClearTouchesExactlyTheClippedRegion) {
  CheckWatcher watch;
  // The third case starts just past the right edge, and the fourth and sixth end exactly at x = 0
  // (-3 + 3, -0x7FFFFFFF + 0x7FFFFFFF), so all three must leave the image untouched.
  struct Case {
    int x, y, w, h;
  } cases[] = {{-5, -5, 10, 10},
               {1, 1, 2, 10},
               {4, 0, 3, 3},
               {-3, 2, 3, 1},
               {0, 0, 0x7FFFFFFF, 0x7FFFFFFF},
               {-0x7FFFFFFF, -3, 0x7FFFFFFF, 5},
               {2, 2, 1, 1}};
  // White becomes level 255, which no numbered pixel of the 4x4 image has (the highest is 33), so
  // a cleared pixel can't pass for an old one.
  const lvColor white = Rgba(1, 1, 1, 1, 0);
  for (const Case& c : cases) {
    lvImage* img = Numbered(4, 4, 0);
    img->ClearSoftware(white, c.x, c.y, c.w, c.h);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // Widened to 64 bits so that the far edge can't overflow, whatever rectangle is listed.
        const bool inside = int64_t{x} >= c.x && int64_t{x} < int64_t{c.x} + c.w &&
                            int64_t{y} >= c.y && int64_t{y} < int64_t{c.y} + c.h;
        EXPECT_EQ(LevelAt(img, x, y), inside ? 255 : 10 * y + x)
            << c.x << "," << c.y << "," << c.w << "," << c.h << " at " << x << "," << y;
      }
    Drop(img);
  }
}

TEST(ImageClear, ClearConvertsTheColourIntoTheImageSpace) {
  // Declared before the held image, so its destructor runs last and also sees checks reported
  // while the image is released.
  CheckWatcher watch;
  Held img(MakeImage(3, 2, 2));                           // sRGB_565
  img->ClearSoftware(Rgba(1, 0.5, 0, 1, 0), 0, 0, 2, 2);  // linear orange
  lvColor back;
  img->ReadPixel(1, 1, back);
  // Raw 65536 is 1.0. Full and zero channels are equal in both colour spaces, so only green shows
  // the conversion; it is compared as a 6-bit level because the image stores no more than that.
  EXPECT_EQ(back.r.Raw(), 65536);
  // Linear 0.5 is sRGB 0.7354 (the table at 128): 6-bit level 46.
  EXPECT_EQ(lvQuantizeChannel(back.g, 63),
            lvQuantizeChannel(lvNumber::FromRaw(lvLinearToSRGBTable[128]), 63));
  EXPECT_EQ(back.b.Raw(), 0);
}

TEST(ImageCopy, ClipCopyRect) {
  // First case: the source start -3 cuts three columns (sx 0, dx -2, w 7), then the target start
  // cuts two more (sx 2, dx 0, w 5).
  struct Case {
    int sx, sy, dx, dy, w, h;        // in
    int sw, sh, dw, dh;              // sizes
    int osx, osy, odx, ody, ow, oh;  // out (ow or oh < 1: nothing to copy)
  } cases[] = {
      {-3, 0, -5, 0, 10, 1, 10, 1, 10, 1, 2, 0, 0, 0, 5, 1},
      {0, 0, 0, 0, 100, 100, 10, 8, 6, 20, 0, 0, 0, 0, 6, 8},
      {5, 2, 1, 1, 10, 10, 8, 8, 8, 8, 5, 2, 1, 1, 3, 6},
      {0, 0, -4, -4, 4, 4, 8, 8, 8, 8, 4, 4, 0, 0, 0, 0},
      {-0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF, 1, 8, 1, 8, 1, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // lvClipCopyRect changes its first six arguments in place, so it works on copies and the case
    // stays intact for the messages.
    int sx = c.sx, sy = c.sy, dx = c.dx, dy = c.dy, w = c.w, h = c.h;
    lvClipCopyRect(sx, sy, dx, dy, w, h, c.sw, c.sh, c.dw, c.dh);
    // An empty result only has to be recognisable by its size; the positions listed for such a
    // case are not compared.
    if (c.ow < 1 || c.oh < 1) {
      EXPECT_TRUE(w < 1 || h < 1) << c.sx << " " << c.dx;
      continue;
    }
    EXPECT_EQ(sx, c.osx);
    EXPECT_EQ(sy, c.osy);
    EXPECT_EQ(dx, c.odx);
    EXPECT_EQ(dy, c.ody);
    EXPECT_EQ(w, c.ow);
    EXPECT_EQ(h, c.oh);
  }
}

TEST(ImageCopy, ClippedCopiesTouchExactlyTheOverlap) {
  CheckWatcher watch;
  struct Case {
    int sx, sy, dx, dy, w, h;
  } cases[] = {{0, 0, 0, 0, 4, 4},     {-2, -1, 0, 0, 4, 4}, {1, 1, -1, 2, 10, 10},
               {3, 0, 0, 3, 100, 100}, {0, 0, 5, 5, 2, 2},   {-0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF, 4}};
  for (const Case& c : cases) {
    // The source holds levels 100 to 134 and the target 1 to 44, so each level shows which image a
    // pixel came from.
    lvImage* src = Numbered(5, 4, 100);
    lvImage* dst = Numbered(4, 5, 1);
    lvImage::CopyRegion(dst, src, c.sx, c.sy, c.dx, c.dy, c.w, c.h, false);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 4; ++x) {
        // Independent reference: the source pixel mapped to (x, y), if any.
        const int64_t fx = int64_t{x} - c.dx + c.sx, fy = int64_t{y} - c.dy + c.sy;
        const bool inRect = int64_t{x} >= c.dx && int64_t{x} < int64_t{c.dx} + c.w &&
                            int64_t{y} >= c.dy && int64_t{y} < int64_t{c.dy} + c.h;
        const bool fromSource = inRect && fx >= 0 && fx < 5 && fy >= 0 && fy < 4;
        const int expected =
            fromSource ? 100 + 10 * static_cast<int>(fy) + static_cast<int>(fx) : 1 + 10 * y + x;
        EXPECT_EQ(LevelAt(dst, x, y), expected) << c.sx << "," << c.dx << " at " << x << "," << y;
      }
    Drop(src);
    Drop(dst);
  }
}

TEST(ImageCopy, CopyWithinOneStorageActsThroughATemporary) {
  CheckWatcher watch;
  // [A, B, C, D] shifted right by one keeps B and C: [A, A, B, C]; left: [B, C, D, D].
  lvImage* row = Numbered(4, 1, 1);
  // A plain left-to-right copy in place would spread A over the whole row, leaving 1 instead of 3
  // at the end.
  lvImage::CopyRegion(row, row, 0, 0, 1, 0, 3, 1, false);
  EXPECT_EQ(LevelAt(row, 0, 0), 1);
  EXPECT_EQ(LevelAt(row, 1, 0), 1);
  EXPECT_EQ(LevelAt(row, 2, 0), 2);
  EXPECT_EQ(LevelAt(row, 3, 0), 3);
  Drop(row);
  row = Numbered(4, 1, 1);
  // Here the opposite order would fail: copying from the right end would spread D, leaving 4
  // instead of 2 at x = 0.
  lvImage::CopyRegion(row, row, 1, 0, 0, 0, 3, 1, false);
  EXPECT_EQ(LevelAt(row, 0, 0), 2);
  EXPECT_EQ(LevelAt(row, 2, 0), 4);
  EXPECT_EQ(LevelAt(row, 3, 0), 4);
  Drop(row);

  // Diagonal moves, in both directions, between a parent and its child.
  for (int dir : {1, -1}) {
    lvImage* img = Numbered(6, 6, 0);
    lvImage* view = lvImage::CreateChild(img, 1, 1, 5, 5);
    view->AddRef();
    // Move the parent's 4x4 block at (1,1) by (dir, dir) through the child.
    const int from = dir > 0 ? 0 : 1;  // child coordinates of the block
    const int to = from + dir;
    lvImage::CopyRegion(view, view, from, from, to, to, 4, 4, dir > 0);
    // The child starts at (1, 1) of the parent, hence the added 1. For dir 1, child (1, 1) must
    // now hold the parent's old level 11; for dir -1, child (0, 0) must hold 22.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(LevelAt(view, to + x, to + y), 10 * (1 + from + y) + (1 + from + x))
            << dir << " " << x << "," << y;
    Drop(view);
    Drop(img);
  }
}

TEST(ImageCopy, DitherPatternFollowsTheCopiedRectangle) {
  CheckWatcher watch;
  Held grey(MakeImage(1, 6, 6));  // sRGBA_8888
  grey->ClearSoftware(Levels8(128, 128, 128, 255, 1), 0, 0, 6, 6);
  // Thresholds 0 to 15, each once, indexed by row and then column.
  const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // Origin 1 shows that the pattern starts at the rectangle's corner. Pixel (1, 4) then uses
  // m[3][0] = 15 and rounds down, whereas counting from the image corner would give m[0][1] = 8
  // and round up.
  for (int origin : {0, 1}) {
    // The wrapped image writes straight into this buffer, so the buffer is declared first and
    // outlives it.
    std::vector<uint8_t> mem(2 * 6 * 6, 0);
    Held dst(lvImage::WrapMemory(lvPixelFormat::FromImageFormat(3), 6, 6, 12, mem.data()));
    lvImage::CopyRegion(dst.get(), grey.get(), 0, 0, origin, origin, 6, 6, true);
    for (int y = origin; y < 6; ++y)
      for (int x = origin; x < 6; ++x) {
        const uint16_t word =
            static_cast<uint16_t>(mem[y * 12 + 2 * x] | mem[y * 12 + 2 * x + 1] << 8);
        const int t = m[(y - origin) & 3][(x - origin) & 3];
        // Independent: 128/255 at 5 bits is 15.56, at 6 bits 31.62; the
        // threshold t/16 rounds the fractions .56 and .62 up below it.
        const int r = 15 + (0.56 > t / 16.0 ? 1 : 0);
        const int g = 31 + (0.62 > t / 16.0 ? 1 : 0);
        // Blue repeats red, since both have 5 bits of the same grey. Threshold 9 (0.5625) is the
        // one that separates the channels: red stays 15, green becomes 32, and the word is 0x7C0F.
        EXPECT_EQ(word, (r << 11) | (g << 5) | r) << origin << " " << x << "," << y;
      }
    if (origin == 0) {
      EXPECT_EQ(mem[0] | mem[1] << 8, 0x8410);                // M = 0
      EXPECT_EQ(mem[3 * 12] | mem[3 * 12 + 1] << 8, 0x7BEF);  // M = 15 at (0, 3)
    }
  }
}

TEST(ImageCopy, WholeImageBlockCopyOfSubBytePixels) {
  CheckWatcher watch;
  Held src(MakeImage(12, 4, 2));
  Held dst(MakeImage(12, 4, 2));
  const lvColor on = Rgba(1, 1, 1, 1, LV_COLOR_LUMINANCE);
  // The two set pixels differ in row and column, so swapped rows or reversed bits would show. The
  // others rely on a new image reading as 0.
  src->WritePixel(1, 0, on);
  src->WritePixel(3, 1, on);
  lvImage::CopyRegion(dst.get(), src.get(), 0, 0, 0, 0, 4, 2, false);
  lvColor c;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      dst->ReadPixel(x, y, c);
      EXPECT_EQ(c.r.Raw(), ((x == 1 && y == 0) || (x == 3 && y == 1)) ? 65536 : 0) << x << y;
    }
}

TEST(ImageCopy, ConvertsBetweenColourSpaces) {
  CheckWatcher watch;
  Held src(MakeImage(8, 1, 1));  // lRGBA_8888
  src->WritePixel(0, 0, Levels8(255, 0, 0, 255, 0));
  Held dst(MakeImage(6, 1, 1));  // sL_8
  lvImage::CopyRegion(dst.get(), src.get(), 0, 0, 0, 0, 1, 1, false);
  lvColor c;
  dst->ReadPixel(0, 0, c);
  // Red weighs about 0.2126 in linear luminance, and 0.2126 * 255 = 54.2, hence entry 54.
  // Luminance has to be taken before the sRGB encoding.
  EXPECT_EQ(lvQuantizeChannel(c.r, 255),
            lvQuantizeChannel(lvNumber::FromRaw(lvLinearToSRGBTable[54]), 255));
}

TEST(ImageCopy, ResolveRegionConvertsResolvedColours) {
  CheckWatcher watch;
  struct Source {
    // Levels grow by 40 per step, so a resolved colour reveals the source position it came from.
    // Alpha is one, so premultiplied and straight values are equal.
    static void Read(const void*, int x, int y, lvColor& out) {
      out = lvColor(lvUnpackChannel(x * 40, 255), lvUnpackChannel(y * 40, 255), lvNumber::Zero,
                    lvNumber::One, LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED);
    }
  };
  Held dst(MakeImage(1, 3, 3));
  lvResolvedSource source = {NULL, NULL, 4, 4, &Source::Read};
  // From (2, 1) the 4x4 source has only 2 columns and 3 rows left, so the 5x5 request must shrink
  // to 2x3.
  lvImage::ResolveRegion(dst.get(), source, 2, 1, 0, 0, 5, 5);
  lvColor c;
  dst->ReadPixel(1, 2, c);  // source (3, 3)
  EXPECT_EQ(lvQuantizeChannel(c.r, 255), 120);
  EXPECT_EQ(lvQuantizeChannel(c.g, 255), 120);
  dst->ReadPixel(2, 0, c);  // outside the 4x4 source: untouched
  EXPECT_EQ(c.r.Raw(), 0);
}
