// The fuzz entries as plain functions, over the inputs kept in
// fuzz/regressions/NAME/ (crashes found once, and a sample each) and over the
// generated seeds, so the ordinary build and the sanitizer build rerun them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/seeds.h"
#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"

namespace vantrel::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
  std::vector<Seed> (*seeds)();
};

// Names the target in gtest's messages instead of dumping its bytes.
void PrintTo(const Target& target, std::ostream* out) {
  *out << target.name;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A broken rule or any escaping exception fails the test and names the input.
void RunInput(const Target& target, const std::string& label, const std::string& bytes) {
  try {
    target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  } catch (const std::exception& error) {
    ADD_FAILURE() << target.name << " on " << label << ": " << error.what();
  }
}

class FuzzTarget : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzTarget, KeptInputsPass) {
  const fs::path folder = fs::path(VANTREL_FUZZ_REGRESSIONS) / GetParam().name;
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with("README")) {
      inputs.push_back(entry.path());
    }
  }
  // An empty or missing folder would pass without running anything.
  ASSERT_FALSE(inputs.empty()) << "no inputs in " << folder;
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& input : inputs) {
    RunInput(GetParam(), input.filename().string(), ReadBytes(input));
  }
}

TEST_P(FuzzTarget, GeneratedSeedsPass) {
  const std::vector<Seed> seeds = GetParam().seeds();
  ASSERT_FALSE(seeds.empty());
  for (const Seed& seed : seeds) {
    RunInput(GetParam(), seed.name, seed.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FuzzTarget,
    ::testing::Values(Target{"fuzz_number_text", FuzzNumberText, NumberTextSeeds},
                      Target{"fuzz_table_file", FuzzTableFile, TableFileSeeds},
                      Target{"fuzz_bmp_decoder", FuzzBmpDecoder, BmpDecoderSeeds}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// A seed the decoder refuses at its header never reaches the pixel code, so
// each picture seed must really be the layout it is named after.
TEST(BmpSeeds, PicturesLoadAndDamagedOnesAreRefused) {
  for (const Seed& seed : BmpDecoderSeeds()) {
    TBitmap bitmap;
    const bool damaged = seed.name.starts_with("bad-");
    try {
      BmpDecoder::LoadMemory(bitmap, seed.bytes.data(), seed.bytes.size());
      EXPECT_FALSE(damaged) << seed.name << " loaded";
    } catch (const Exception& error) {
      EXPECT_TRUE(damaged) << seed.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace vantrel::fuzz
