// The Windows CE stand-in: heap, failure injection, debug output, mappings,
// metrics and the loader plumbing.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <tracehub.h>
#include <wincore/dllentry.h>
#include <wincore/runtime.h>
#include <wincore/testhooks.h>

namespace {

// Calls the Windows CE functions and the wc and th test hooks directly and checks results,
// contents and counters. Failure injection, debug capture, screen size and the attach result are
// settings that outlast a single call, so a test that changes one puts it back before it ends.
// Counters that other tests may have advanced are read first and compared as differences. The heap
// tests pair each block they obtain with a release, and a failed reallocation leaves the old block
// to its caller.
TEST(LocalHeap, SizesZeroFillAndReallocKeepContents) {
  HLOCAL block = LocalAlloc(LPTR, 10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LocalSize(block), 10u);
  const char zeros[10] = {};
  EXPECT_EQ(memcmp(block, zeros, 10), 0);
  memcpy(block, "abcdefghij", 10);
  // The zero fill applies to the ten added bytes; the first ten keep their text.
  block = LocalReAlloc(block, 20, LMEM_ZEROINIT);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LocalSize(block), 20u);
  EXPECT_EQ(memcmp(block, "abcdefghij", 10), 0);
  EXPECT_EQ(memcmp(static_cast<char*>(block) + 10, zeros, 10), 0);
  // LocalFree reports success by returning null.
  EXPECT_EQ(LocalFree(block), nullptr);
}

bool Is16Aligned(const void* block) {
  return reinterpret_cast<uintptr_t>(block) % 16 == 0;
}

// Blocks start 16-aligned whatever the C library's malloc promises (8 on 32-bit ARM),
// when allocated and when grown or shrunk, and keep their contents when moved.
TEST(LocalHeap, BlocksAre16AlignedThroughAllocAndReAlloc) {
  const SIZE_T sizes[] = {1, 10, 24, 100, 4096, 1 << 20, 3};
  // The blocks stay allocated together, so the allocator cannot pass by handing out one
  // well-aligned address again and again.
  HLOCAL live[sizeof(sizes) / sizeof(sizes[0])] = {};
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
    live[i] = LocalAlloc(LMEM_FIXED, sizes[i]);
    ASSERT_NE(live[i], nullptr);
    EXPECT_TRUE(Is16Aligned(live[i])) << "size " << sizes[i];
  }
  HLOCAL block = LocalAlloc(LMEM_FIXED, 1);
  ASSERT_NE(block, nullptr);
  // Byte 0 is the marker because the smallest size is 1, so it survives each shrink.
  memset(block, 0x5A, 1);
  // The list climbs from 1 byte to 1 MiB and then drops to 3, so both directions are covered; the
  // first step keeps the size unchanged.
  for (SIZE_T bytes : sizes) {
    SIZE_T before = LocalSize(block);
    block = LocalReAlloc(block, bytes, LMEM_ZEROINIT);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(Is16Aligned(block)) << "reallocated to " << bytes;
    EXPECT_EQ(LocalSize(block), bytes);
    EXPECT_EQ(static_cast<unsigned char*>(block)[0], 0x5A);
    // After a shrink the last byte is old content, so the zero check makes sense for growth alone.
    if (bytes > before) {
      EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0) << "grown to " << bytes;
    }
  }
  LocalFree(block);
  for (HLOCAL b : live)
    LocalFree(b);
}

TEST(LocalHeap, FailedReAllocKeepsTheBlock) {
  HLOCAL block = LocalAlloc(LMEM_FIXED, 8);
  ASSERT_NE(block, nullptr);
  // Eight bytes include the terminating zero, which the string comparison below relies on.
  memcpy(block, "keepme!", 8);
  // A count of 0 fails the very next allocation; -1 switches the injection off again.
  wcFailAllocationsAfter(0);
  // The result is not stored in block, since a null there would lose the block that is still
  // owned.
  EXPECT_EQ(LocalReAlloc(block, 64, LMEM_ZEROINIT), nullptr);
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(LocalSize(block), 8u);
  EXPECT_STREQ(static_cast<char*>(block), "keepme!");
  LocalFree(block);
}

TEST(LocalHeap, FailureInjectionFailsTheNthAllocation) {
  // Two allocations pass and the next fails. wcMalloc and LocalAlloc draw on the same count, so
  // the LocalAlloc in between uses up the second one.
  wcFailAllocationsAfter(2);
  void* first = wcMalloc(4);
  HLOCAL second = LocalAlloc(LMEM_FIXED, 4);
  void* third = wcMalloc(4);
  wcFailAllocationsAfter(-1);
  void* fourth = wcMalloc(4);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  wcFree(first);
  LocalFree(second);
  wcFree(fourth);
  // With injection off, a size this large must still be refused and not wrap into a small one when
  // anything is added to it.
  EXPECT_EQ(LocalAlloc(LMEM_FIXED, SIZE_MAX), nullptr);
}

TEST(DebugOutput, CapturesNarrowAndWideTextAndCountsBreaks) {
  wcDebugCapture(TRUE);
  wcDebugClear();
  OutputDebugStringA("one ");
  OutputDebugStringW(L"two");
  // Wide text is captured as narrow text, in call order with the rest.
  EXPECT_STREQ(wcDebugCaptured(), "one two");
  wcDebugCapture(FALSE);
  unsigned long before = wcDebugBreakCount();
  DebugBreak();  // no debugger attached: carries on
  EXPECT_EQ(wcDebugBreakCount(), before + 1);
}

TEST(FileMapping, AnonymousViewIsWritableAndReleased) {
  int live = wcLiveFileMappings();
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1 << 20, NULL);
  ASSERT_NE(mapping, nullptr);
  // A length of 0 maps the whole object, so the writes below can touch its first and last byte.
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[0] = 1;
  view[(1 << 20) - 1] = 2;
  // The mapping and its view together count as one.
  EXPECT_EQ(wcLiveFileMappings(), live + 1);
  EXPECT_TRUE(UnmapViewOfFile(view));
  // Releasing a second time is reported as failure, for the view as for the handle.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_FALSE(CloseHandle(mapping));
  EXPECT_EQ(wcLiveFileMappings(), live);
}

TEST(FileMapping, RefusesBadArgumentsAndInjectedFailure) {
  // Without a file behind it a mapping needs a size, and the next line shows that a null file
  // handle does not mean anonymous memory.
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 0, NULL), nullptr);
  EXPECT_EQ(CreateFileMappingW(NULL, NULL, PAGE_READWRITE, 0, 4096, NULL), nullptr);
  wcFailFileMappings(TRUE);
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 4096, NULL), nullptr);
  // Left on, this would make later mappings fail too.
  wcFailFileMappings(FALSE);
  // A handle that CreateFileMappingW did not return is refused.
  EXPECT_EQ(MapViewOfFile(reinterpret_cast<HANDLE>(0x1234), FILE_MAP_READ, 0, 0, 0), nullptr);
}

TEST(SystemMetrics, DefaultScreenAndTestSetting) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  wcSetScreenSize(480, 640);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
  // Puts back the default that the first two checks depend on.
  wcSetScreenSize(240, 320);
  // Its address alone serves as a module handle; the value is not read.
  int marker;
  EXPECT_FALSE(wcThreadCallsDisabled(&marker));
  EXPECT_TRUE(DisableThreadLibraryCalls(&marker));
  EXPECT_TRUE(wcThreadCallsDisabled(&marker));
}

// The start value matches no loader reason, so the test can tell that the entry ran.
DWORD g_lastReason = 0xFFFF;
// Refuses process attach and accepts the rest, which lets the test see a FALSE travel through the
// loader plumbing.
BOOL RecordingEntry(HINSTANCE, DWORD reason, LPVOID) {
  g_lastReason = reason;
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}

TEST(Loader, NotificationsAreDeliveredAndRecorded) {
  // The count doubles as the index of the next event, which is how the record is fetched below.
  int before = wcLoaderEventCount();
  EXPECT_FALSE(wcNotifyLoader("probe", RecordingEntry, NULL, DLL_PROCESS_ATTACH));
  EXPECT_EQ(g_lastReason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
  ASSERT_EQ(wcLoaderEventCount(), before + 1);
  const char* module = nullptr;
  DWORD reason = 0;
  // Preset to the opposite of the expected result, so the check proves it was written.
  BOOL result = TRUE;
  ASSERT_TRUE(wcLoaderEvent(before, &module, &reason, &result));
  EXPECT_STREQ(module, "probe");
  EXPECT_EQ(reason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
  EXPECT_FALSE(result);
  EXPECT_FALSE(wcModuleAttachResult("probe"));
}

TEST(TraceHub, KeepsDecodedMessagesAndNotifications) {
  thClearMessages();
  static const TraceDescriptor descriptor = {184, 0, 8, "hello", "unit.cpp"};
  msg_send_3(&descriptor, 0, 0, 0);
  // A null descriptor is dropped, which is why one message is expected after two sends.
  msg_send_3(nullptr, 0, 0, 0);
  ASSERT_EQ(thMessageCount(), 1);
  TraceMessage message;
  ASSERT_TRUE(thMessage(0, &message));
  EXPECT_EQ(message.line, 184u);
  EXPECT_EQ(message.mask, 8u);
  EXPECT_STREQ(message.message, "hello");
  EXPECT_STREQ(message.sourcePath, "unit.cpp");
  int before = thNotificationCount();
  // The entry point returns the configured attach result, and both calls count as notifications,
  // the refused one included.
  EXPECT_TRUE(DllMain(NULL, DLL_PROCESS_ATTACH, NULL));
  thSetAttachResult(FALSE);
  EXPECT_FALSE(DllMain(NULL, DLL_PROCESS_ATTACH, NULL));
  thSetAttachResult(TRUE);
  EXPECT_EQ(thNotificationCount(), before + 2);
}

}  // namespace
