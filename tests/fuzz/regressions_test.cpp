// Each fuzz target's seeds and findings, fed through the entry function its fuzzer calls: a fault
// a fuzzer once found that comes back crashes, trips a sanitizer or fails a check here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <vector>

#include "fuzz_targets.hpp"

namespace fb::fuzz {

void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << "fuzz_" << target.name; }

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().filename() != ".gitkeep") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, SeedsAndFindingsGoThroughWithoutAFault) {
  const fs::path root = fs::path(FIXBENCH_SOURCE_DIR) / "tests" / "fuzz";
  const std::vector<fs::path> seeds = inputsIn(root / "corpus" / GetParam().name);
  ASSERT_FALSE(seeds.empty()) << "no seed corpus for fuzz_" << GetParam().name;
  std::vector<fs::path> inputs = seeds;
  for (const fs::path& finding : inputsIn(root / "regressions" / GetParam().name)) inputs.push_back(finding);
  for (const fs::path& input : inputs) {
    // Said before the run, since a fault that returns may end the process.
    std::cerr << "replaying " << input.string() << '\n';
    std::ifstream in(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(GetParam().entry(bytes.data(), bytes.size()), 0) << input;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kFuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& target) { return std::string(target.param.name); });

}  // namespace
}  // namespace fb::fuzz
