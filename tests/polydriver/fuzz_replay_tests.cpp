// Replays a fuzzer's corpus (its seeds and the inputs that once made the driver fail)
// through the fuzzer's entry, with a few seeded mutations of each, so that every build
// runs them under its sanitizers even without libFuzzer. Linked with the command-stream
// fuzzer and with the entry-table fuzzer, each with its own corpus directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(POLYDRIVER_FUZZ_CORPUS))
    if (entry.is_regular_file() && entry.path().filename().string().rfind("README", 0) != 0)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzReplay, CorpusAndItsMutationsRunClean) {
  const std::vector<std::filesystem::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  std::mt19937 rng(17);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> input = Read(file);
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    for (int mutation = 0; mutation < 20 && !input.empty(); ++mutation) {
      std::vector<uint8_t> changed = input;
      for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
        changed[rng() % changed.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      if (rng() % 3 == 0)
        changed.resize(rng() % changed.size());
      EXPECT_EQ(LLVMFuzzerTestOneInput(changed.data(), changed.size()), 0);
    }
  }
}

}  // namespace
