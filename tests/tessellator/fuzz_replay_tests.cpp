// Runs the fuzzer entry on seeded random edge lists, so that every build
// exercises it under the sanitizers even without libFuzzer.
#include <gtest/gtest.h>

#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(TessellatorFuzzReplay, SeededEdgeListsRunClean) {
  std::mt19937 rng(2024);
  for (int run = 0; run < 3000; ++run) {
    std::vector<uint8_t> input(1 + 8 * (rng() % 40));
    int range = 1 << (1 + rng() % 16);
    input[0] = static_cast<uint8_t>(rng());
    for (size_t i = 1; i + 1 < input.size(); i += 2) {
      // Either a fresh coordinate or the previous edge's end, so that both
      // joined contours and loose edges occur.
      int v = static_cast<int>(rng() % range) - range / 2;
      if (i >= 9 && (i - 1) % 8 < 4 && rng() % 4 != 0) {
        input[i] = input[i - 4];
        input[i + 1] = input[i - 3];
        continue;
      }
      input[i] = static_cast<uint8_t>(v & 0xFF);
      input[i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
}

}  // namespace
