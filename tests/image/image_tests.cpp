// Images: pixel layout of every format, strides, child chains, overlap,
// allocation failure, filter and mask pixel writes, mip invalidation.
#include <algorithm>
#include <vector>

#include "imagetestutil.h"

using namespace imagetest;

namespace {

// Reads the pixel word at (x, y) of a packed buffer by the documented layout:
// little-endian words, sub-byte pixels from the least significant bit.
uint32_t WordAt(const std::vector<uint8_t>& mem, int stride, int bpp, int x, int y) {
  const uint8_t* row = mem.data() + y * stride;
  if (bpp >= 8) {
    // Built byte by byte, so the expected word does not depend on the byte order of the host.
    uint32_t word = 0;
    for (int i = 0; i < bpp / 8; ++i)
      word |= static_cast<uint32_t>(row[x * (bpp / 8) + i]) << (8 * i);
    return word;
  }
  // With 4 bits per pixel, x = 1 starts at bit 4 of byte 0. One byte is enough, because pixels of
  // 1 or 4 bits never straddle two.
  const int bit = x * bpp;
  return (row[bit / 8] >> (bit % 8)) & ((1u << bpp) - 1);
}

// A repeatable level in 0 to m that varies with position and channel: (1, 0) in channel 2 with m =
// 31 gives 7 + 10 + 1 = 18.
int LevelFor(int x, int y, int channel, int m) {
  return (x * 7 + y * 3 + channel * 5 + 1) % (m + 1);
}

}  // namespace

TEST(ImagePixels, EveryChannelOfEveryFormatRoundTripsAtItsBits) {
  CheckWatcher watch;
  const int w = 5, h = 2;
  // The 40 standard layouts and the 5-6-5 surface layout (no standard value).
  std::vector<NamedFormat> layouts = AllFormats();
  // The value -1 marks the layout that is built from channel bits below.
  layouts.push_back({"sRGB_565", -1});
  for (const NamedFormat& nf : layouts) {
    SCOPED_TRACE(nf.name);
    // The expected layout is taken from the name and not from the pixel format object, so the two
    // can be checked against each other.
    const NameLayout layout = LayoutFromName(nf.name);
    const lvPixelFormat pf = nf.value >= 0 ? lvPixelFormat::FromImageFormat(nf.value)
                                           : lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
    // Rounds the row up to whole bytes and adds a spare one, which must still be 0 at the end. At
    // 1 bit per pixel this gives 2, at 32 bits 21, which also starts the second row at an odd
    // offset.
    const int stride = (w * layout.bitsPerPixel + 7) / 8 + 1;
    std::vector<uint8_t> mem(stride * h, 0);
    Held img(lvImage::WrapMemory(pf, w, h, stride, mem.data()));
    ASSERT_NE(img.get(), nullptr);

    std::vector<lvColor> written;
    std::vector<uint32_t> words;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int level[5];
        lvNumber value[5];
        // Channels 0 to 4 are red, green, blue, alpha and luminance.
        for (int c = 0; c < 5; ++c) {
          const int m = (1 << layout.bits[c]) - 1;
          level[c] = layout.bits[c] ? LevelFor(x, y, c, m) : 0;
        }
        const bool pre = (layout.flags & 2) != 0;
        if (pre) {  // colour at most alpha: keep alpha high, colour below it
          // These are 8-bit alpha levels; a premultiplied layout with fewer alpha bits would need
          // other values here.
          level[3] = 255 - (x + y) % 2;
          for (int c = 0; c < 3; ++c)
            level[c] %= level[3] + 1;
        }
        uint32_t word = 0;
        for (int c = 0; c < 5; ++c) {
          const int m = (1 << layout.bits[c]) - 1;
          // A channel the format lacks is set to One, the value it must have when the pixel is
          // read back and compared.
          value[c] = layout.bits[c] ? lvUnpackChannel(level[c], m) : lvNumber::One;
          if (layout.bits[c])
            word |= static_cast<uint32_t>(level[c]) << layout.shift[c];
        }
        // A luminance format carries its one value in red, green and blue alike, with alpha One.
        lvColor color = layout.bits[4]
                            ? lvColor(value[4], value[4], value[4], lvNumber::One, pf.flags)
                            : lvColor(value[0], value[1], value[2], value[3], pf.flags);
        img->WritePixel(x, y, color);
        written.push_back(color);
        words.push_back(word);
      }
    }
    // Checked after all writes, so a write that spilled into a neighbour shows.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int i = y * w + x;
        // The raw bits are checked apart from ReadPixel, since a writer and reader sharing the
        // same wrong layout would still agree with each other.
        EXPECT_EQ(WordAt(mem, stride, layout.bitsPerPixel, x, y), words[i]) << x << "," << y;
        lvColor back;
        img->ReadPixel(x, y, back);
        // Exact equality is possible because each written value was unpacked from a level at the
        // channel's own depth.
        EXPECT_FALSE(back != written[i]) << x << "," << y;
      }
      EXPECT_EQ(mem[y * stride + stride - 1], 0) << "row padding written";
    }
  }
}

TEST(ImagePixels, SubBytePixelsFillBytesFromTheLowBit) {
  CheckWatcher watch;
  const lvPixelFormat bw = lvPixelFormat::FromImageFormat(12);
  // Starting from all ones makes each cleared bit visible.
  std::vector<uint8_t> mem(2, 0xFF);
  Held wrapped(lvImage::WrapMemory(bw, 10, 1, 2, mem.data()));
  const lvColor black = Rgba(0, 0, 0, 1, LV_COLOR_LUMINANCE);
  // Pixel 9 is bit 9 - 8 = 1, so 0xFF loses 0x02 and becomes 0xFD.
  wrapped->WritePixel(9, 0, black);  // bit 1 of the second byte
  EXPECT_EQ(mem[0], 0xFF);
  EXPECT_EQ(mem[1], 0xFD);
  wrapped->WritePixel(0, 0, black);  // bit 0 of the first byte
  EXPECT_EQ(mem[0], 0xFE);

  std::vector<uint8_t> nibbles(2, 0);
  Held a4(lvImage::WrapMemory(lvPixelFormat::FromImageFormat(14), 3, 1, 2, nibbles.data()));
  a4->WritePixel(1, 0,
                 lvColor(lvNumber::One, lvNumber::One, lvNumber::One, lvUnpackChannel(0xA, 15), 0));
  EXPECT_EQ(nibbles[0], 0xA0);  // odd x: the high nibble
  // Pixel 2 starts at bit 8, which is the low nibble of the second byte.
  a4->WritePixel(2, 0,
                 lvColor(lvNumber::One, lvNumber::One, lvNumber::One, lvUnpackChannel(0x5, 15), 0));
  EXPECT_EQ(nibbles[1], 0x05);
}

TEST(ImagePixels, StrideRoundsRowsToWholeBytes) {
  // Rows are rounded up to whole bytes and no further: 9 pixels of 1 bit need 2 bytes, 3 of 4 bits
  // are 12 bits and also need 2, and 17 of 1 bit need 3. Seven 8-bit pixels stay at 7.
  struct Case {
    int format, width, stride;
  } cases[] = {{12, 9, 2}, {14, 3, 2}, {13, 17, 3}, {3, 3, 6}, {0, 5, 20}, {11, 7, 7}};
  for (const Case& c : cases) {
    Held img(MakeImage(c.format, c.width, 2));
    ASSERT_NE(img.get(), nullptr);
    EXPECT_EQ(img->GetStride(), c.stride) << c.format << " " << c.width;
  }
}

TEST(ImageCreate, RefusesInvalidSizesAndFailedStorage) {
  EXPECT_EQ(lvImage::Create(lvPixelFormat::FromImageFormat(1), 0, 4, 7), nullptr);
  EXPECT_EQ(lvImage::Create(lvPixelFormat::FromImageFormat(1), 4, -1, 7), nullptr);
  // Spoils just the format field and keeps a valid size, so the refusal can be put down to the
  // format.
  lvPixelFormat bad = lvPixelFormat::FromImageFormat(1);
  bad.format = 65;
  EXPECT_EQ(lvImage::Create(bad, 4, 4, 7), nullptr);
  EXPECT_EQ(lvImage::WrapMemory(lvPixelFormat::FromImageFormat(1), 4, 4, 16, NULL), nullptr);

  // The object (first allocation) or its storage (second) cannot be had.
  for (long successes : {0L, 1L}) {
    wcFailAllocationsAfter(successes);
    lvImage* img = MakeImage(1, 64, 64);
    // Ends the failures before the result is checked.
    wcFailAllocationsAfter(-1);
    EXPECT_EQ(img, nullptr) << successes;
  }
#ifdef LV_TEST_HAS_LSAN
  // When the storage fails, the image object has already been allocated; it must be freed as well.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(ImageChildren, OffsetsAddUpAndShareTheRootStorage) {
  CheckWatcher watch;
  Held root(MakeImage(8, 6, 6));
  // Offsets are relative to the direct parent. The grandchild at (1, 1) in a child at (1, 2)
  // starts at (2, 3) in the root.
  Held child(lvImage::CreateChild(root.get(), 1, 2, 4, 4));
  Held grandchild(lvImage::CreateChild(child.get(), 1, 1, 2, 2));
  ASSERT_NE(grandchild.get(), nullptr);
  EXPECT_EQ(grandchild->GetStorageState(), LV_IMAGE_CHILD);
  EXPECT_EQ(grandchild->GetParent(), child.get());
  EXPECT_TRUE(root->HasChildren());
  // The grandchild counts as a use of the child, not of the root.
  EXPECT_EQ(root->GetUseCount(), 1);
  EXPECT_EQ(child->GetUseCount(), 2);  // its own use and its child's
  // One reference belongs to the Held handle and one to the child.
  EXPECT_EQ(root->GetRefCount(), 2);

  const lvColor red = Levels8(255, 0, 0, 255, 0);
  grandchild->WritePixel(1, 0, red);
  lvColor back;
  // The grandchild's pixel (1, 0) is (2 + 1, 3 + 0) in the root and (1 + 1, 1 + 0) in the child.
  root->ReadPixel(3, 3, back);
  EXPECT_FALSE(back != red);
  child->ReadPixel(2, 1, back);
  EXPECT_FALSE(back != red);
  // Out-of-range parameters are refused.
  EXPECT_EQ(lvImage::CreateChild(root.get(), 5, 0, 2, 1), nullptr);
  // The largest int as a width must be refused as well.
  EXPECT_EQ(lvImage::CreateChild(root.get(), 0, 0, 0x7FFFFFFF, 1), nullptr);
  watch.Reset();
}

TEST(ImageChildren, ChainIsFreedOnceInEveryDestroyOrder) {
  // Sorted to begin with, so next_permutation runs through all six orders before it returns false.
  int order[3] = {0, 1, 2};
  do {
    CheckWatcher watch;
    lvImage* images[3];
    images[0] = MakeImage(1, 8, 8);
    images[0]->AddRef();
    images[1] = lvImage::CreateChild(images[0], 1, 1, 6, 6);
    images[1]->AddRef();
    images[2] = lvImage::CreateChild(images[1], 1, 1, 4, 4);
    images[2]->AddRef();
    bool alive[3] = {true, true, true};
    for (int step = 0; step < 3; ++step) {
      // In the order 0, 1, 2 just the last Release reaches 0, so deleting the grandchild has to
      // free its ancestors too. An image must not be used after its handle has gone, since it may
      // have been freed already.
      const int which = order[step];
      // The handle's reference goes; the image dies only when nothing else
      // (a child) holds one.
      if (images[which]->Release() == 0)
        delete images[which];
      alive[which] = false;
      if (step == 0 && which == 1) {
        // The parent of a destroyed child keeps only its handle's reference
        // plus the surviving grandchild's hold on the child.
        EXPECT_EQ(images[0]->GetRefCount(), 2);
      }
    }
    (void)alive;
#ifdef LV_TEST_HAS_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << order[0] << order[1] << order[2];
#endif
  } while (std::next_permutation(order, order + 3));
}

TEST(ImageChildren, DestroyingAChildDropsOneUseAndOneReference) {
  CheckWatcher watch;
  Held root(MakeImage(1, 4, 4));
  lvImage* child = lvImage::CreateChild(root.get(), 0, 0, 2, 2);
  // Held as a raw pointer with its own reference, so that the result of Release can be checked
  // before the delete.
  child->AddRef();
  EXPECT_EQ(root->GetRefCount(), 2);
  EXPECT_EQ(root->GetUseCount(), 1);
  ASSERT_EQ(child->Release(), 0);
  delete child;
  // What remains is the reference of the root's own handle.
  EXPECT_EQ(root->GetRefCount(), 1);
  EXPECT_EQ(root->GetUseCount(), 0);
}

TEST(ImageChildren, OverlapTellsTouchingFromIntersecting) {
  CheckWatcher watch;
  Held root(MakeImage(1, 8, 8));
  Held other(MakeImage(1, 8, 8));
  // Columns 0 to 3 and 4 to 7 touch without sharing a pixel. The middle child covers columns 3 and
  // 4 and meets both, and the top one crosses the left in rows 4 to 7.
  Held left(lvImage::CreateChild(root.get(), 0, 0, 4, 8));
  Held right(lvImage::CreateChild(root.get(), 4, 0, 4, 8));
  Held middle(lvImage::CreateChild(root.get(), 3, 3, 2, 2));
  Held top(lvImage::CreateChild(root.get(), 0, 4, 8, 4));
  // Starts at (4, 0) in the root. Comparing its offset in the parent, (0, 0), would wrongly place
  // it inside the left child.
  Held inRight(lvImage::CreateChild(right.get(), 0, 0, 1, 1));
  EXPECT_FALSE(left->Overlaps(right.get()));
  EXPECT_TRUE(left->Overlaps(middle.get()));
  EXPECT_TRUE(right->Overlaps(middle.get()));
  EXPECT_TRUE(root->Overlaps(left.get()));
  EXPECT_TRUE(left->Overlaps(top.get()));
  EXPECT_FALSE(inRight->Overlaps(left.get()));
  EXPECT_TRUE(inRight->Overlaps(right.get()));
  // Equal coordinates mean nothing when the images have separate storage.
  EXPECT_FALSE(root->Overlaps(other.get()));
}

TEST(ImageRect, Intersect) {
  lvRect r(0, 0, 10, 10);
  // A negative size counts as empty, and an empty result clears the origin along with the size.
  r.Intersect(lvRect(5, 5, -1, 3));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  lvRect s(-5, -5, 10, 10);
  s.Intersect(lvRect(0, 0, 4, 4));
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.width, 4);
  EXPECT_EQ(s.height, 4);
  // The right edge is held at 0x7FFFFFFF, so the width left is 0x7FFFFFFF - 0x7FFFFFF0 = 0xF.
  lvRect far(0x7FFFFFF0, 0, 0x7FFFFFFF, 1);  // the sum saturates
  far.Intersect(lvRect(0, 0, 0x7FFFFFFF, 1));
  EXPECT_EQ(far.x, 0x7FFFFFF0);
  EXPECT_EQ(far.width, 0xF);
}

TEST(ImagePixels, FilterWriteReplacesOnlyMaskedChannels) {
  CheckWatcher watch;
  Held pre(MakeImage(2, 1, 1));  // sRGBA_8888_PRE
  // Level 64 under alpha 128 is a straight value of 0.5.
  pre->WritePixel(0, 0, Levels8(64, 64, 64, 128, 3));
  // Mask 8 selects red alone, so the incoming alpha of 1 is ignored and the stored 128 scales the
  // result.
  pre->WriteFilterPixel(0, 0, Rgba(1, 0, 0, 1, LV_COLOR_NONLINEAR), 8);
  lvColor back;
  pre->ReadPixel(0, 0, back);
  // Straight red becomes 1, the others keep 0.5, then all times alpha 128/255.
  EXPECT_EQ(lvQuantizeChannel(back.r, 255), 128);
  EXPECT_EQ(lvQuantizeChannel(back.g, 255), 64);
  EXPECT_EQ(lvQuantizeChannel(back.b, 255), 64);
  EXPECT_EQ(lvQuantizeChannel(back.a, 255), 128);

  Held lum(MakeImage(10, 1, 1));  // lL_8: the whole result, whatever the mask
  lum->WriteFilterPixel(0, 0, Rgba(1, 1, 1, 1, 0), 1);
  lum->ReadPixel(0, 0, back);
  EXPECT_EQ(back.r.Raw(), 65536);
}

TEST(ImagePixels, MaskValuesComeFromLuminanceAlphaOrRed) {
  CheckWatcher watch;
  // Pairs a format and a pixel with the level its mask value must have. The channels differ
  // wherever the format allows, which shows the one that was read.
  struct Case {
    int format;
    lvColor color;
    int expectedLevel;
  } cases[] = {
      {10, Levels8(51, 51, 51, 255, 4), 51},   // luminance
      {8, Levels8(10, 20, 30, 200, 0), 200},   // alpha
      {7, Levels8(90, 20, 30, 255, 0), 90},    // no alpha: red
      {11, Levels8(255, 255, 255, 77, 0), 77}  // alpha only
  };
  for (const Case& c : cases) {
    Held img(MakeImage(c.format, 2, 1));
    img->WritePixel(1, 0, c.color);
    lvNumber v;
    img->ReadMaskValue(v, 1, 0);
    EXPECT_EQ(lvQuantizeChannel(v, 255), c.expectedLevel) << c.format;
    // Goes to the neighbouring pixel and must read back unchanged, whichever channel the format
    // uses for masks.
    img->WriteMaskValue(0, 0, lvUnpackChannel(33, 255));
    img->ReadMaskValue(v, 0, 0);
    EXPECT_EQ(lvQuantizeChannel(v, 255), 33) << c.format;
  }
}

TEST(ImageMipmaps, AWriteAnywhereInTheStorageInvalidatesEveryChain) {
  CheckWatcher watch;
  Held root(MakeImage(1, 8, 8));
  Held child(lvImage::CreateChild(root.get(), 2, 2, 4, 4));
  Held grandchild(lvImage::CreateChild(child.get(), 0, 0, 2, 2));
  Held unrelated(MakeImage(1, 8, 8));
  lvImage* all[4] = {root.get(), child.get(), grandchild.get(), unrelated.get()};
  const lvColor blue = Levels8(0, 0, 255, 255, 1);
  for (int writer = 0; writer < 3; ++writer) {
    // Rebuilt on each round, because the previous write invalidated the related chains.
    for (lvImage* img : all)
      ASSERT_TRUE(lvImage::BuildMipmaps(img));
    // A separate loop, so that it also shows that building one chain leaves those of its relatives
    // valid.
    for (lvImage* img : all)
      ASSERT_TRUE(img->MipmapsValid());
    // The root's pixel (0, 0) lies outside the child, which starts at (2, 2), yet the child's
    // chain must go too: validity follows the storage, not the area written.
    all[writer]->WritePixel(0, 0, blue);
    EXPECT_FALSE(root->MipmapsValid()) << writer;
    EXPECT_FALSE(child->MipmapsValid()) << writer;
    EXPECT_FALSE(grandchild->MipmapsValid()) << writer;
    EXPECT_TRUE(unrelated->MipmapsValid()) << writer;
  }
  // A rebuilt chain shows the new pixel: the child's 4x4 top-left texel.
  ASSERT_TRUE(lvImage::BuildMipmaps(child.get()));
  lvColor level1;
  // Level 1 is half the size, so its first texel draws on the child's top-left pixels, where the
  // child and the grandchild wrote blue.
  lvImage::FetchTexel(child.get(), level1, 0, 0, 1, 0x1D01, blue);
  EXPECT_GT(level1.b.Raw(), 0);
}
