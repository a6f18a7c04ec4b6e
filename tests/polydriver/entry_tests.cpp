// The driver as the runtime sees it: the library is loaded (its process
// attach has run), D3DM_Initialize fills the table, and each entry answers
// through its data block.
#include <gtest/gtest.h>
#include <polydriver/d3dm.h>
#include <string.h>
#include <wincore/dllentry.h>

#include <set>

namespace {

TEST(DriverEntry, LoadAttachedAndInitializeFillsElevenEntries) {
  EXPECT_TRUE(wcModuleAttachResult("polydriver"));
  DriverFunctionTable table;
  memset(&table, 0, sizeof table);
  ASSERT_EQ(D3DM_Initialize(&table, 0, 0), 1);
  void* entries[11];
  memcpy(entries, &table, sizeof entries);
  std::set<void*> distinct;
  for (void* entry : entries) {
    EXPECT_NE(entry, nullptr);
    distinct.insert(entry);
  }
  EXPECT_EQ(distinct.size(), 11u);
  EXPECT_EQ(D3DM_Initialize(nullptr, 0, 0), 0);
}

TEST(DriverEntry, UnsupportedEntryWritesOnlyItsResultWord) {
  DriverFunctionTable table;
  ASSERT_EQ(D3DM_Initialize(&table, 0, 0), 1);
  unsigned char bytes[sizeof(PdUnsupportedBlock) + 16];
  memset(bytes, 0xA5, sizeof bytes);
  PdUnsupportedBlock* block = reinterpret_cast<PdUnsupportedBlock*>(bytes);
  EXPECT_EQ(table.unsupported(block), 1u);
  const size_t at = PD_WORD_OFFSET(4);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(at, 16u);
  }
  HRESULT result;
  memcpy(&result, bytes + at, sizeof result);
  EXPECT_EQ(result, RESULT_UNSUPPORTED);
  for (size_t i = 0; i < sizeof bytes; ++i) {
    if (i < at || i >= at + sizeof(HRESULT)) {
      EXPECT_EQ(bytes[i], 0xA5) << i;
    }
  }
}

}  // namespace
