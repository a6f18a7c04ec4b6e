// The driver heap's block arithmetic, seen through the payload addresses it
// hands out: 8 bytes of list heads, 12-byte block headers, 4-byte rounding,
// whole-block takes for small leftovers and merging of neighbours.
#include <gtest/gtest.h>
#include <stdint.h>
#include <wincore/testhooks.h>

#include "sharedheap.h"

namespace {

using polydriver::SharedHeap;

constexpr uint32_t kHeapBytes = 0x1000000;

class SharedHeapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(heap.Init(kHeapBytes)); }
  void TearDown() override { heap.Release(); }
  uint8_t* At(uint32_t offset) { return heap.View() + offset; }

  SharedHeap heap;
};

TEST_F(SharedHeapTest, PayloadsFollowHeadersAndRoundToFourBytes) {
  EXPECT_EQ(heap.Alloc(0), nullptr);
  void* first = heap.Alloc(1);
  EXPECT_EQ(first, At(20));          // 8 bytes of list heads, then a 12-byte header
  EXPECT_EQ(heap.Alloc(8), At(36));  // the 1-byte request took 4 bytes
  EXPECT_EQ(heap.Alloc(5), At(56));
  EXPECT_EQ(heap.Alloc(4), At(76));
}

TEST_F(SharedHeapTest, ThreeNeighboursFreedOutOfOrderMergeIntoOne) {
  uint8_t* a = static_cast<uint8_t*>(heap.Alloc(100));
  uint8_t* b = static_cast<uint8_t*>(heap.Alloc(200));
  uint8_t* c = static_cast<uint8_t*>(heap.Alloc(300));
  uint8_t* guard = static_cast<uint8_t*>(heap.Alloc(4));
  ASSERT_EQ(b, a + 112);
  ASSERT_EQ(c, b + 212);
  ASSERT_EQ(guard, c + 312);
  heap.Free(a);
  heap.Free(c);
  heap.Free(b);
  // One free block of 100 + 200 + 300 + 24 bytes: a larger request goes
  // past the guard, an exact one takes it whole.
  EXPECT_EQ(heap.Alloc(625), guard + 16);
  EXPECT_EQ(heap.Alloc(624), a);
  EXPECT_EQ(heap.Alloc(4), guard + 16 + 628 + 12);
}

TEST_F(SharedHeapTest, FreeingEverythingLeavesTheWholeHeap) {
  void* blocks[6];
  const size_t sizes[6] = {16, 3, 4000, 12, 1, 77};
  for (int i = 0; i < 6; ++i)
    ASSERT_NE(blocks[i] = heap.Alloc(sizes[i]), nullptr);
  const int order[6] = {3, 0, 5, 1, 4, 2};
  for (int i : order)
    heap.Free(blocks[i]);
  EXPECT_EQ(heap.Alloc(kHeapBytes - 19), nullptr);
  EXPECT_EQ(heap.Alloc(kHeapBytes - 20), At(20));
  EXPECT_EQ(heap.Alloc(1), nullptr);
}

TEST_F(SharedHeapTest, UnknownAndRepeatedFreesAreIgnored) {
  uint8_t* a = static_cast<uint8_t*>(heap.Alloc(32));
  uint8_t* b = static_cast<uint8_t*>(heap.Alloc(32));
  int onStack = 0;
  heap.Free(nullptr);
  heap.Free(&onStack);
  heap.Free(a + 4);
  heap.Free(a);
  heap.Free(a);
  EXPECT_EQ(heap.Alloc(32), a);
  EXPECT_EQ(heap.Alloc(32), b + 44);
}

TEST_F(SharedHeapTest, SizesBeyondTheHeapAreRefusedBeforeRounding) {
  // Rounding these up to a multiple of 4 would wrap to a small size.
  const size_t sizes[] = {SIZE_MAX,    SIZE_MAX - 2,    0xFFFFFFFFu,
                          0xFFFFFFFDu, kHeapBytes + 1u, kHeapBytes - 19u};
  for (size_t bytes : sizes)
    EXPECT_EQ(heap.Alloc(bytes), nullptr) << bytes;
  EXPECT_EQ(heap.Alloc(kHeapBytes - 20), At(20));
}

TEST(SharedHeapSmall, LeftoverOfTwelveBytesOrLessIsTakenWhole) {
  struct Case {
    size_t request;
    bool splits;
  };
  // A 256-byte view has one free block of 236 bytes.
  const Case cases[] = {{224, false}, {221, false}, {220, true}, {236, false}, {1, true}};
  for (const Case& c : cases) {
    SharedHeap heap;
    ASSERT_TRUE(heap.Init(256));
    uint8_t* view = heap.View();
    EXPECT_EQ(heap.Alloc(c.request), view + 20);
    uint32_t rounded = static_cast<uint32_t>((c.request + 3) & ~size_t(3));
    void* next = heap.Alloc(4);
    if (c.splits)
      EXPECT_EQ(next, view + 20 + rounded + 12) << c.request;
    else
      EXPECT_EQ(next, nullptr) << c.request;
    heap.Release();
  }
}

TEST(SharedHeapMapping, InitFailsWithoutAMappingAndReleaseUnmaps) {
  int live = wcLiveFileMappings();
  SharedHeap heap;
  wcFailFileMappings(TRUE);
  EXPECT_FALSE(heap.Init(kHeapBytes));
  wcFailFileMappings(FALSE);
  EXPECT_EQ(heap.Alloc(4), nullptr);
  EXPECT_EQ(wcLiveFileMappings(), live);
  ASSERT_TRUE(heap.Init(kHeapBytes));
  EXPECT_EQ(wcLiveFileMappings(), live + 1);
  heap.Release();
  EXPECT_EQ(wcLiveFileMappings(), live);
  EXPECT_EQ(heap.Alloc(4), nullptr);
}

}  // namespace
