// Memory routines: they pass through to the runtime allocator, fail with NULL
// (never a throw), and leave blocks intact on a failed resize.
#include <gtest/gtest.h>
#include <string.h>
#include <wincore/testhooks.h>

#include "lvmemory.h"

namespace {

// Restores the state these tests share, the runtime's switch for failing allocations. A test may
// stop early at an ASSERT or end with failures still on, as the last one does; TearDown runs all
// the same, so the next test starts with working allocations.
class Memory : public ::testing::Test {
 protected:
  void TearDown() override { wcFailAllocationsAfter(-1); }
};

// The counter rises on construction and falls on destruction, so zero means that nothing is alive
// or that no constructor ran.
struct Tracked : lvHeapObject {
  static int constructed;
  int payload[8];
  Tracked() { ++constructed; }
  ~Tracked() { --constructed; }
};
int Tracked::constructed = 0;

TEST_F(Memory, AllocationsGoThroughTheRuntime) {
  const unsigned long before = wcAllocationCount();
  void* a = lvMalloc(16);
  void* b = lvMemAlloc(0);  // a request of 0 bytes goes to the runtime unchanged
  Tracked* t = new Tracked;
  unsigned char* pixels = new (lvHeap) unsigned char[64];
  // Four requests precede this: two plain ones, the class's own new and the tagged new. b is only
  // counted here and never tested for null.
  EXPECT_EQ(wcAllocationCount() - before, 4u);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(pixels, nullptr);
  lvMemSet(pixels, 0, 64);
  delete t;
  lvDeleteArray(pixels);
  lvFree(a);
  lvMemFree(b);
  EXPECT_EQ(Tracked::constructed, 0);
}

TEST_F(Memory, FailuresYieldNullAndRunNoConstructor) {
  wcFailAllocationsAfter(0);
  EXPECT_EQ(lvMalloc(16), nullptr);
  EXPECT_EQ(lvMemAlloc(16), nullptr);
  // A new expression skips the constructor on null only if its operator new is non-throwing; the
  // counter below would show a constructor that ran.
  EXPECT_EQ(new Tracked, nullptr);
  EXPECT_EQ(new Tracked[3], nullptr);
  EXPECT_EQ(new (lvHeap) int[10], nullptr);
  EXPECT_EQ(lvNewArray<int>(10), nullptr);
  EXPECT_EQ(Tracked::constructed, 0);
  wcFailAllocationsAfter(-1);
  // A count whose byte size overflows fails as well.
  EXPECT_EQ(lvNewArray<int>(SIZE_MAX / 2), nullptr);
  // (SIZE_MAX / 2 + 2) * 2 wraps to 2, so an unchecked product would yield a tiny block instead of
  // null.
  EXPECT_EQ(lvNewArray<short>(SIZE_MAX / 2 + 2), nullptr);
  short* ok = lvNewArray<short>(3);
  ASSERT_NE(ok, nullptr);
  lvDeleteArray(ok);
}

TEST_F(Memory, FailedReallocKeepsTheOldBlock) {
  unsigned char* block = static_cast<unsigned char*>(lvMalloc(8));
  ASSERT_NE(block, nullptr);
  for (int k = 0; k < 8; ++k)
    block[k] = static_cast<unsigned char>(k + 1);
  wcFailAllocationsAfter(0);
  EXPECT_EQ(lvRealloc(block, 4096), nullptr);
  EXPECT_EQ(lvMemRealloc(block, 4096), nullptr);
  wcFailAllocationsAfter(-1);
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(block[k], k + 1);
  // The resize may move the block, so only grown is used and freed from here on.
  unsigned char* grown = static_cast<unsigned char*>(lvRealloc(block, 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[7], 8);
  lvFree(grown);
}

TEST_F(Memory, ReleasingNullDoesNothing) {
  const unsigned long before = wcAllocationCount();
  lvFree(NULL);
  Tracked* none = NULL;
  delete none;
  lvDelete(none);
  lvDeleteArray(static_cast<int*>(NULL));
  EXPECT_EQ(wcAllocationCount(), before);
}

TEST_F(Memory, MoveHandlesOverlapCopyAndSetDoTheirBytes) {
  int tail[6] = {0, 1, 2, 3, 4, 5};
  // Source elements 2 to 5 overlap targets 1 to 4; element 5 is not written and keeps its 5.
  lvMemMove(tail + 1, tail + 2, 4 * sizeof(int));  // the shift of an array tail
  const int shifted[6] = {0, 2, 3, 4, 5, 5};
  EXPECT_EQ(memcmp(tail, shifted, sizeof tail), 0);
  int copy[6];
  lvMemCopy(copy, shifted, sizeof copy);
  EXPECT_EQ(memcmp(copy, shifted, sizeof copy), 0);
  lvMemSet(copy, 0, sizeof copy);
  EXPECT_EQ(copy[5], 0);
  lvMemCopy(NULL, NULL, 0);
  lvMemMove(NULL, NULL, 0);
  lvMemSet(NULL, 0, 0);
}

TEST_F(Memory, ObjectsWithoutTheBaseUseTheTaggedForm) {
  struct Plain {
    int a = 3;
  };
  Plain* p = new (lvHeap) Plain;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->a, 3);
  lvDelete(p);
  wcFailAllocationsAfter(0);
  // Plain's initialiser would write 3 through the null pointer if construction were not skipped.
  EXPECT_EQ(new (lvHeap) Plain, nullptr);
}

}  // namespace
