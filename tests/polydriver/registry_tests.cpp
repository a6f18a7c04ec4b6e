// The registry of live driver objects and the library's load notification,
// driven by hand: objects register on construction, the registry doubles when
// full, and process detach deletes whatever is left.
#include <gtest/gtest.h>
#include <wincore/runtime.h>
#include <wincore/testhooks.h>

#include <vector>

#include "driverentry.h"
#include "driverobject.h"
#include "sharedheap.h"

namespace {

using polydriver::DllMain;
using polydriver::DriverObject;
using polydriver::TheObjectRegistry;

// A driver object that counts the live instances.
struct Probe : DriverObject {
  // Raised by the constructor and lowered by the destructor, so it also shows which objects the
  // registry deleted on detach.
  static int live;
  Probe() { ++live; }
  ~Probe() override { --live; }
  HRESULT Reserved() override { return E_FAIL; }
};
int Probe::live = 0;

int g_instance = 0;  // stands for the library's instance handle

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is static and outlives the fixture, so a test must not inherit the last one's
    // count.
    Probe::live = 0;
    ASSERT_TRUE(DllMain(&g_instance, DLL_PROCESS_ATTACH, nullptr));
  }
  void TearDown() override {
    wcFailAllocationsAfter(-1);
    // Detach deletes the probes still registered, which is why most tests never delete what Make
    // returns.
    DllMain(&g_instance, DLL_PROCESS_DETACH, nullptr);
  }
  // The returned pointers own nothing: construction registers each probe, and the registry deletes
  // it on detach unless a test does so first.
  std::vector<Probe*> Make(int count) {
    std::vector<Probe*> made;
    for (int i = 0; i < count; ++i)
      made.push_back(new (std::nothrow) Probe);
    return made;
  }
};

TEST_F(RegistryTest, AttachTurnsOffThreadCallsAndMakesThirtySlots) {
  EXPECT_TRUE(wcThreadCallsDisabled(&g_instance));
  EXPECT_EQ(TheObjectRegistry().Capacity(), 30u);
  EXPECT_EQ(TheObjectRegistry().Used(), 0u);
  EXPECT_TRUE(polydriver::TheSharedHeap().IsMapped());
}

TEST_F(RegistryTest, ThirtyFirstObjectDoublesAndKeepsSlots) {
  // One more than the thirty slots made at attach, so the last construction has to double the
  // array to 60.
  std::vector<Probe*> made = Make(31);
  EXPECT_EQ(TheObjectRegistry().Capacity(), 60u);
  EXPECT_EQ(TheObjectRegistry().Used(), 31u);
  for (int i = 0; i < 31; ++i)
    EXPECT_EQ(TheObjectRegistry().Slot(i), made[i]) << i;
}

TEST_F(RegistryTest, EmptiedSlotsAreReusedAndTopRemovalLowersUsed) {
  std::vector<Probe*> made = Make(5);
  delete made[1];
  delete made[2];
  delete made[3];
  // Used is one past the highest occupied slot, not a count of objects: slots 1 to 3 are empty
  // here, yet slot 4 keeps it at 5.
  EXPECT_EQ(TheObjectRegistry().Used(), 5u);
  delete made[4];
  // Removing the top object also steps down over the empty slots 3, 2 and 1, leaving just slot 0
  // in use.
  EXPECT_EQ(TheObjectRegistry().Used(), 1u);
  Probe* again = new (std::nothrow) Probe;
  EXPECT_EQ(TheObjectRegistry().Slot(1), again);
  EXPECT_EQ(TheObjectRegistry().Used(), 2u);
}

TEST_F(RegistryTest, ObjectsOfAFailedGrowthStayUnregisteredButWork) {
  std::vector<Probe*> made = Make(30);
  wcFailAllocationsAfter(1);  // the object itself, not the doubled array
  Probe* extra = new (std::nothrow) Probe;
  wcFailAllocationsAfter(-1);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(TheObjectRegistry().Capacity(), 30u);
  EXPECT_EQ(extra->Reserved(), E_FAIL);
  // Detach deletes the thirty registered probes; the unregistered one survives and must still be
  // deletable once the registry is gone.
  DllMain(&g_instance, DLL_PROCESS_DETACH, nullptr);
  EXPECT_EQ(Probe::live, 1);
  delete extra;
  // Attaches again so that the detach in TearDown has a matching attach.
  ASSERT_TRUE(DllMain(&g_instance, DLL_PROCESS_ATTACH, nullptr));
}

TEST_F(RegistryTest, ARegistryWhoseFirstArrayFailedStartsAtThirty) {
  DllMain(&g_instance, DLL_PROCESS_DETACH, nullptr);
  wcFailAllocationsAfter(0);
  DllMain(&g_instance, DLL_PROCESS_ATTACH, nullptr);
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(TheObjectRegistry().Capacity(), 0u);
  // With no array yet, the first registration allocates the initial thirty slots instead of
  // doubling zero.
  Probe* first = new (std::nothrow) Probe;
  EXPECT_EQ(TheObjectRegistry().Capacity(), 30u);
  EXPECT_EQ(TheObjectRegistry().Slot(0), first);
  EXPECT_EQ(TheObjectRegistry().Used(), 1u);
}

TEST_F(RegistryTest, DetachDeletesEveryRegisteredObjectAndTheHeap) {
  // Counted while the fixture's heap is mapped, hence live - 1 after the detach.
  int live = wcLiveFileMappings();
  std::vector<Probe*> made = Make(45);
  delete made[44];
  delete made[10];
  ASSERT_EQ(Probe::live, 43);
  DllMain(&g_instance, DLL_PROCESS_DETACH, nullptr);
  EXPECT_EQ(Probe::live, 0);
  EXPECT_EQ(wcLiveFileMappings(), live - 1);
  EXPECT_FALSE(polydriver::TheSharedHeap().IsMapped());
  EXPECT_EQ(TheObjectRegistry().Capacity(), 0u);
  ASSERT_TRUE(DllMain(&g_instance, DLL_PROCESS_ATTACH, nullptr));
}

TEST_F(RegistryTest, AttachFailsWhenTheHeapCannotBeMapped) {
  DllMain(&g_instance, DLL_PROCESS_DETACH, nullptr);
  wcFailFileMappings(TRUE);
  EXPECT_FALSE(DllMain(&g_instance, DLL_PROCESS_ATTACH, nullptr));
  wcFailFileMappings(FALSE);
  EXPECT_EQ(TheObjectRegistry().Capacity(), 0u);  // rolled back
  // Thread notifications succeed even though the process attach before them failed.
  EXPECT_TRUE(DllMain(&g_instance, DLL_THREAD_ATTACH, nullptr));
  DllMain(&g_instance, DLL_PROCESS_DETACH, nullptr);
  ASSERT_TRUE(DllMain(&g_instance, DLL_PROCESS_ATTACH, nullptr));
}

TEST_F(RegistryTest, ObjectAllocationFailureGivesNull) {
  wcFailAllocationsAfter(0);
  // The nothrow new returns null without running the constructor, so nothing is counted or
  // registered.
  Probe* none = new (std::nothrow) Probe;
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Probe::live, 0);
  EXPECT_EQ(TheObjectRegistry().Used(), 0u);
}

}  // namespace
