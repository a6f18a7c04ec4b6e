// lvArray2: growth and shrink rules, removal, sorting, misuse messages and
// consistency checks, and survival of failed allocations.
#include <gtest/gtest.h>
#include <wincore/testhooks.h>

#include <string>
#include <vector>

#include "lvarray2.h"

namespace {

// Points at the running fixture's messages_, so that the plain function Collect, which carries no
// state of its own, can store into it. It is null between tests, and Collect then drops the text.
std::vector<std::string>* g_messages = nullptr;
void Collect(int level, const char* text) {
  if (g_messages)
    g_messages->push_back(std::to_string(level) + ":" + text);
}

// Records messages, debug output and breaks; turns failure injection off after.
class ArrayTest : public ::testing::Test {
 protected:
  // The break count is only read here, not reset, so Breaks() reports the difference from this
  // starting value. Clearing the captured text keeps a search in one test from matching output of
  // an earlier one.
  void SetUp() override {
    g_messages = &messages_;
    lvSetDebugMessageObserver(Collect);
    wcDebugCapture(TRUE);
    wcDebugClear();
    breaks_ = wcDebugBreakCount();
  }
  // g_messages must be null before the fixture goes, because messages_ is destroyed with it.
  void TearDown() override {
    wcFailAllocationsAfter(-1);
    lvSetDebugMessageObserver(NULL);
    g_messages = nullptr;
    wcDebugCapture(FALSE);
  }
  std::string Captured() const { return wcDebugCaptured(); }
  unsigned long Breaks() const { return wcDebugBreakCount() - breaks_; }

  std::vector<std::string> messages_;
  unsigned long breaks_ = 0;
};

// An element that counts its live instances.
struct Counted {
  static int live;
  int value;
  Counted() : value(0) { ++live; }
  Counted(int v) : value(v) { ++live; }
  Counted(const Counted& o) : value(o.value) { ++live; }
  Counted& operator=(const Counted& o) = default;
  ~Counted() { --live; }
  bool operator!=(const Counted& o) const { return value != o.value; }
};
int Counted::live = 0;

// Element k holds k. Storage comes from single appends, so Filled(3) grows to 2 and then to 4 and
// has one free place.
lvArray2<int> Filled(int n) {
  lvArray2<int> a;
  for (int k = 0; k < n; ++k)
    a.Append(k);
  return a;
}

TEST_F(ArrayTest, AppendGrowsByAQuarterPlusTwo) {
  lvArray2<int> a;
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Data(), nullptr);
  std::vector<int> capacities;
  for (int k = 0; k < 89; ++k) {
    int* slot = a.Append(k * 3);
    EXPECT_EQ(*slot, k * 3);
    if (capacities.empty() || capacities.back() != a.Capacity())
      capacities.push_back(a.Capacity());
  }
  // Each step is old + old/4 + 2 in integer division: 0 gives 2, 7 gives 7 + 1 + 2 = 10, and 70
  // gives 70 + 17 + 2 = 89, which the last append fills exactly.
  EXPECT_EQ(capacities, (std::vector<int>{2, 4, 7, 10, 14, 19, 25, 33, 43, 55, 70, 89}));
  for (int k = 0; k < 89; ++k)
    EXPECT_EQ(a[k], k * 3);
}

TEST_F(ArrayTest, SizeChangesPickTheDocumentedStorage) {
  lvArray2<int> a;
  a.resize(10);
  EXPECT_EQ(a.Capacity(), 14);
  EXPECT_EQ(a.Size(), 10);

  lvArray2<Counted> c;
  c.Resize(10);
  EXPECT_EQ(c.Capacity(), 14);
  EXPECT_EQ(Counted::live, 10);

  // Shrinking 100 to 10 moves to 10 + 2 + 2 = 14, but shrinking to 40 keeps the block. Growing
  // from 5 to 10 inside a capacity of 100 keeps it too. Asking again for the current size 7 in a
  // full block still picks 7 + 1 + 2 = 10, and size 0 frees the storage.
  struct Case {
    int capacity, size, n, capacityAfter;
  } cases[] = {
      {100, 100, 10, 14}, {100, 100, 40, 100}, {100, 5, 10, 100}, {7, 7, 7, 10}, {10, 10, 0, 0}};
  for (const Case& k : cases) {
    lvArray2<int> b;
    b.Reallocate(k.capacity, false);
    b.resize(k.size);
    ASSERT_EQ(b.Capacity(), k.capacity);
    b.resize(k.n);
    EXPECT_EQ(b.Capacity(), k.capacityAfter) << k.capacity << "/" << k.size << " -> " << k.n;
    EXPECT_EQ(b.Size(), k.n);
  }
  c.Clear();
  EXPECT_EQ(Counted::live, 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArrayTest, ShrinkKeepsTheLiveElements) {
  lvArray2<int> a = Filled(100);
  a.resize(10);
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(a[k], k);
}

TEST_F(ArrayTest, RemoveTakesOneElementOut) {
  lvArray2<Counted> a;
  for (int k = 0; k < 5; ++k)
    a.Append(Counted(k));
  EXPECT_EQ(a.Remove(1).value, 1);
  EXPECT_EQ(a.RemoveFirst().value, 0);
  ASSERT_EQ(a.Size(), 3);
  EXPECT_EQ(a[0].value, 2);
  EXPECT_EQ(a[2].value, 4);
  EXPECT_EQ(Counted::live, 3);
  // A bad index yields a default element and a warning; unlike a bad operator[] index, it causes
  // no debug break.
  EXPECT_EQ(a.Remove(3).value, 0);
  EXPECT_EQ(a.Remove(-1).value, 0);
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "1:WARNING: lvArray2<T>::Remove(3) - invalid index, nothing removed",
                           "1:WARNING: lvArray2<T>::Remove(-1) - invalid index, nothing removed"}));
  EXPECT_EQ(a.Size(), 3);
  EXPECT_EQ(Breaks(), 0u);
}

TEST_F(ArrayTest, RemovingTheOnlyElementReleasesLargeStorage) {
  // The two capacities sit on either side of the limit: 16 is kept for reuse, 17 is released.
  for (int capacity : {16, 17}) {
    lvArray2<int> a;
    a.Reallocate(capacity, false);
    a.Append(7);
    EXPECT_EQ(a.Remove(0), 7);
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.Capacity(), capacity == 17 ? 0 : 16);
  }
}

TEST_F(ArrayTest, RemoveRange) {
  lvArray2<int> a = Filled(6);
  // A count of zero is accepted silently, even with an index that would otherwise be invalid.
  a.remove(-5, 0);
  a.remove(1, 2);
  ASSERT_EQ(a.Size(), 4);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 3);
  EXPECT_EQ(a[3], 5);
  EXPECT_TRUE(messages_.empty());
  // Here 1 + 4 = 5 runs past the 4 elements, so nothing is removed, not even the part that exists.
  a.remove(1, a.Size());
  a.remove(-1, 1);
  a.remove(1, -1);
  a.remove(2, INT32_MAX);  // the range test must not overflow
  EXPECT_EQ(a.Size(), 4);
  ASSERT_EQ(messages_.size(), 4u);
  EXPECT_EQ(messages_[0],
            "1:WARNING: lvArray2<T>::remove( 1, 4 ) - invalid deleteCount (buffer overrun), "
            "nothing removed");
  a.remove(0, a.Size());
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Data(), nullptr);
}

// The values sorted here lie between -20 and 46, so the difference cannot overflow.
int Ascending(const int* a, const int* b) {
  return *a - *b;
}

TEST_F(ArrayTest, ShellSortGaps) {
  std::vector<int> gaps;
  for (int gap = 67 / 2; gap > 0; gap = lvArray2<int>::NextGap(gap))
    gaps.push_back(gap);
  EXPECT_EQ(gaps, (std::vector<int>{33, 14, 6, 2, 1}));
  // A gap of 1 must be reached, since that pass completes the order, and the 0 after it ends the
  // loop.
  const int pairs[][2] = {{50, 22}, {33, 14}, {22, 10}, {10, 4}, {4, 1}, {3, 1}, {2, 1}, {1, 0}};
  for (const auto& p : pairs)
    EXPECT_EQ(lvArray2<int>::NextGap(p[0]), p[1]) << p[0];

  // 37 and 67 share no factor, so k * 37 % 67 takes each value from 0 to 66 once; k = 2 gives 74 %
  // 67 - 20 = -13.
  lvArray2<int> a;
  for (int k = 0; k < 67; ++k)
    a.Append((k * 37) % 67 - 20);
  a.Sort(Ascending);
  for (int k = 0; k < 67; ++k)
    EXPECT_EQ(a[k], k - 20);
}

TEST_F(ArrayTest, CopyCompareAndSwap) {
  lvArray2<int> a = Filled(5);
  lvArray2<int> b(a);
  EXPECT_TRUE(a == b);
  b[4] = 9;
  EXPECT_FALSE(a == b);
  b.Resize(3);
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  // Self-assignment keeps the elements; through a reference so compilers see it is meant.
  const lvArray2<int>& self = a;
  a = self;
  EXPECT_EQ(a.Size(), 5);
  EXPECT_EQ(a[4], 4);

  lvArray2<int> c = Filled(2);
  a.Swap(c);
  EXPECT_EQ(a.Size(), 2);
  EXPECT_EQ(c.Size(), 5);

  lvArray2<lvArray2<int>> nested;
  nested.Append(c);
  nested.Append(c);
  nested[0][0] = 42;
  EXPECT_EQ(nested[1][0], 0);  // deep copies, never a shared block
  nested.Remove(0);
  EXPECT_EQ(nested.Size(), 1);
}

TEST_F(ArrayTest, AppendRunAndOwnElements) {
  lvArray2<int> a = Filled(2);  // full: the next append grows and moves the block
  // The argument refers into the block being replaced, so its value has to outlive the move. The
  // array becomes 0, 1, 1, 0, and appending that run to itself puts 1 at index 6.
  a.Append(a[1]);
  a.Append(a[0]);
  EXPECT_EQ(a.Size(), 4);
  EXPECT_EQ(a[2], 1);
  EXPECT_EQ(a[3], 0);
  a.Append(a.Data(), a.Size());
  ASSERT_EQ(a.Size(), 8);
  EXPECT_EQ(a[6], 1);
  a.Append(a);
  EXPECT_EQ(a.Size(), 16);
  a.Append(a.Data(), 0);
  a.Append(a.Data(), -3);
  EXPECT_EQ(a.Size(), 16);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArrayTest, MisuseIsReportedAndSurvived) {
  lvArray2<int> a = Filled(3);
  // A bad index on a non-empty array falls back to the first element, which is why the const read
  // of index 5 gives 0.
  EXPECT_EQ(&a[-1], a.Data());
  EXPECT_EQ(&a[3], a.Data());
  const lvArray2<int>& constA = a;
  EXPECT_EQ(constA[5], 0);
  a.Resize(-1);
  EXPECT_EQ(a.Size(), 3);
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "1:ERROR: lvArray2<T>::operator[] - index -1 out of range (0 to 2)",
                           "1:ERROR: lvArray2<T>::operator[] - index 3 out of range (0 to 2)",
                           "1:ERROR: lvArray2<T>::operator[] - index 5 out of range (0 to 2)",
                           "1:ERROR: lvArray2<T>::Resize(-1) - negative size invalid"}));
  const std::string text = Captured();
  // These are line positions inside the array's own source, so adding or removing lines above
  // those checks means updating the numbers here and in the other tests that search for them.
  for (const char* line : {"line 427 \r\n", "line 405 \r\n", "line 756 \r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  EXPECT_NE(text.find("Unknown: DEBUGCHK failed in file "), std::string::npos);
  EXPECT_EQ(Breaks(), 4u);
}

TEST_F(ArrayTest, EmptyArraysNeverHandOutNull) {
  lvArray2<int> a;
  int* tail = a.Tail();
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(*tail, 0);
  EXPECT_EQ(a[0], 0);
  a[0] = 5;  // a misused write lands outside any array
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(messages_.front(), "1:ERROR: lvArray2<T>::Tail() - Array empty. Nothing to return");
  EXPECT_NE(Captured().find("line 202 \r\n"), std::string::npos);
  lvArray2<int> b;
  b.Reallocate(4, false);
  EXPECT_EQ(b.Tail(), b.Data());
}

TEST_F(ArrayTest, UncheckedArraysReportWithoutBreaking) {
  // With false as second argument the messages still arrive, but there is neither a break nor
  // debug output.
  lvArray2<int, false> a;
  a.Tail();
  (void)a[1];
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_EQ(Breaks(), 0u);
  EXPECT_EQ(Captured(), "");
}

// Every allocation the array makes is made to fail in turn: the array stays
// consistent, reports what failed and never writes outside its block.
TEST_F(ArrayTest, FailedGrowthChangesNothing) {
  // Forty elements need nine growth steps, up to capacity 43, so a limit of 0 to 7 allocations
  // stops the growth partway.
  for (int failAfter = 0; failAfter < 8; ++failAfter) {
    lvArray2<Counted> a;
    wcFailAllocationsAfter(failAfter);
    for (int k = 0; k < 40; ++k) {
      const int before = a.Size();
      Counted* slot = a.Append(Counted(k));
      ASSERT_NE(slot, nullptr);
      ASSERT_LE(a.Size(), a.Capacity());
      if (a.Size() == before) {
        EXPECT_EQ(slot->value, 0) << "scratch element";
      }
    }
    wcFailAllocationsAfter(-1);
    // Holds only because failures persist once they begin: a later append that succeeded would put
    // a larger k at this index.
    for (int k = 0; k < a.Size(); ++k)
      EXPECT_EQ(a[k].value, k);
    // The scratch element must not be counted as live.
    EXPECT_EQ(Counted::live, a.Size());
  }
  EXPECT_NE(Captured().find("line 830 \r\n"), std::string::npos);
}

TEST_F(ArrayTest, FailedResizeKeepsSizeWithinStorage) {
  lvArray2<int> a = Filled(3);
  wcFailAllocationsAfter(0);
  a.Resize(1000);
  EXPECT_EQ(a.Size(), 3);
  EXPECT_EQ(a[2], 2);
  // Six elements do not fit the capacity of 4, so this append has to allocate and fails as well.
  a.Append(a.Data(), 3);
  EXPECT_EQ(a.Size(), 3);
  wcFailAllocationsAfter(-1);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0], "1:ERROR: lvArray2<T>::resize(1000) - resize failed");
  EXPECT_NE(Captured().find("line 988 \r\n"), std::string::npos);

  // Neither a fresh block nor a resized one: the old block stays as it was.
  lvArray2<int> b;
  b.Reallocate(4, false);
  b.resize(4);
  for (int k = 0; k < 4; ++k)
    b[k] = k;
  wcFailAllocationsAfter(0);
  b.Reallocate(9, true);
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(b.Capacity(), 4);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(b[k], k);
}

// The size is chosen per pointer width so that the byte count in the test below exceeds size_t on
// both.
struct Huge {
  char bytes[sizeof(void*) == 8 ? (uint64_t(1) << 36) : (1u << 20)];
};

TEST_F(ArrayTest, CallerCountsDoNotOverflow) {
  lvArray2<int> a = Filled(3);
  // Adding a quarter plus two to this size exceeds a 32-bit int, so the request must be refused
  // before that sum is used.
  a.Resize(INT32_MAX);
  EXPECT_EQ(a.Size(), 3);
  a.resize(INT32_MAX - 1);
  EXPECT_EQ(a.Size(), 3);
  // The source holds just 3 elements, so the count has to be rejected before anything is read; 3 +
  // INT32_MAX would wrap negative.
  a.Append(a.Data(), INT32_MAX);
  EXPECT_EQ(a.Size(), 3);
  // n + n/4 + 2 fits, the byte count does not.
  lvArray2<Huge> big;
  // The capacity would be 5 * 2^28 + 2 elements. With 2^36 bytes each, the product wraps in 64
  // bits to 2^37; with 2^20 bytes each, it wraps in 32 bits to 2^21, a block small enough to be
  // granted.
  big.Resize(1 << 30);
  EXPECT_EQ(big.Size(), 0);
  EXPECT_EQ(big.Capacity(), 0);
  EXPECT_EQ(a[2], 2);
}

}  // namespace
