// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz entries as plain functions, over the inputs kept in
// fuzz/regressions/NAME/ (crashes found once, and a sample each) and over the
// generated seeds, so the ordinary build and the sanitizer build rerun them.
// The entries read from memory; here the same inputs are also read from a
// file, which must end the same way.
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
#include "model/journal.h"
#include "model/table_file.h"
#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"
#include "support/temp_dir.h"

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

// The inputs kept for a target, by file name.
std::vector<Seed> KeptInputs(const std::string& target) {
  const fs::path folder = fs::path(VANTREL_FUZZ_REGRESSIONS) / target;
  std::vector<fs::path> paths;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with("README")) {
      paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Seed> inputs;
  for (const fs::path& path : paths) {
    inputs.push_back({path.filename().string(), ReadBytes(path)});
  }
  return inputs;
}

std::vector<Seed> KeptInputsAndSeeds(const std::string& target, std::vector<Seed> (*seeds)()) {
  std::vector<Seed> inputs = KeptInputs(target);
  for (Seed& seed : seeds()) {
    inputs.push_back(std::move(seed));
  }
  return inputs;
}

TEST_P(FuzzTarget, KeptInputsPass) {
  const std::vector<Seed> inputs = KeptInputs(GetParam().name);
  // An empty or missing folder would pass without running anything.
  ASSERT_FALSE(inputs.empty()) << "no inputs for " << GetParam().name;
  for (const Seed& input : inputs) {
    RunInput(GetParam(), input.name, input.bytes);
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
                      Target{"fuzz_bmp_decoder", FuzzBmpDecoder, BmpDecoderSeeds},
                      Target{"fuzz_picture_containers", FuzzPictureContainers,
                             PictureContainerSeeds},
                      Target{"fuzz_journal", FuzzJournal, JournalSeeds},
                      Target{"fuzz_axes_file", FuzzAxesFile, AxesFileSeeds}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// How a load ended, with a digest of the picture it left, so that a large
// picture need not be held twice.
struct Picture {
  std::string outcome;
  int width = 0;
  int height = 0;
  std::uint64_t digest = 14695981039346656037u;  // FNV-1a

  template <typename Load>
  Picture(TBitmap& bitmap, Load load) {
    try {
      load();
      outcome = "loaded";
    } catch (const EFOpenError&) {
      outcome = "open error";
    } catch (const EInvalidGraphic&) {
      outcome = "invalid";
    } catch (const EReadError&) {
      outcome = "read error";
    }
    width = bitmap.Width();
    height = bitmap.Height();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < count; ++i) {
      digest = (digest ^ bitmap.Pixels()[i]) * 1099511628211u;
    }
  }
};

constexpr std::int64_t kCompareUpToPixels = std::int64_t{1} << 22;

// At the real pixel limit: a kept input may claim the largest picture.
TEST(FileAndMemory, PicturesLoadAlike) {
  testing::TempDir dir;
  const std::string path = (dir / "image.bmp").string();
  TBitmap bitmap;
  for (const Seed& input : KeptInputsAndSeeds("fuzz_bmp_decoder", BmpDecoderSeeds)) {
    SCOPED_TRACE(input.name);
    testing::WriteFile(path, input.bytes);
    bitmap.SetSize(3, 2);
    const Picture fromFile(bitmap, [&] { bitmap.LoadFromFile(path); });
    // File and memory differ only in how the bytes arrive, which small
    // pictures show as well; the largest ones would only double the time.
    if (std::int64_t{fromFile.width} * fromFile.height > kCompareUpToPixels) {
      continue;
    }
    bitmap.SetSize(3, 2);  // one picture at a time
    const Picture fromMemory(
        bitmap, [&] { BmpDecoder::LoadMemory(bitmap, input.bytes.data(), input.bytes.size()); });
    EXPECT_EQ(fromMemory.outcome, fromFile.outcome);
    EXPECT_EQ(fromMemory.width, fromFile.width);
    EXPECT_EQ(fromMemory.height, fromFile.height);
    EXPECT_EQ(fromMemory.digest, fromFile.digest);
  }
}

// The first byte is the field count, as in the entry.
TEST(FileAndMemory, TablesLoadAlike) {
  testing::TempDir dir;
  const std::string path = (dir / "image.csv").string();
  GridCells fromFile;
  GridCells fromMemory;
  for (const Seed& input : KeptInputsAndSeeds("fuzz_table_file", TableFileSeeds)) {
    SCOPED_TRACE(input.name);
    if (input.bytes.empty()) {
      continue;
    }
    const int fieldCount = static_cast<unsigned char>(input.bytes[0]) % 64;
    const std::string_view text = std::string_view(input.bytes).substr(1);
    testing::WriteFile(path, std::string(text));
    EXPECT_EQ(LoadTable(fromFile, path, fieldCount), LoadTableText(fromMemory, text, fieldCount));
    ASSERT_EQ(fromMemory.RowCount(), fromFile.RowCount());
    for (int row = 0; row < fromFile.RowCount(); ++row) {
      for (int col = 0; col < std::max(fieldCount, 5); ++col) {
        EXPECT_EQ(fromMemory.Cell(col, row), fromFile.Cell(col, row)) << col << ", " << row;
      }
    }
  }
}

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

// A seed whose checksums or header fail never reaches the records' contents:
// the whole journals must read to their steps.
TEST(JournalSeeds, WholeOnesReadToTheirSteps) {
  for (const Seed& seed : JournalSeeds()) {
    if (seed.name.starts_with("whole") || seed.name == "version-1") {
      const JournalContents read = ReadJournal(std::string_view(seed.bytes).substr(1), "image.csv");
      EXPECT_FALSE(read.damaged) << seed.name;
      EXPECT_EQ(read.steps.size(), seed.name == "version-1" ? 1u : 3u) << seed.name;
    }
  }
}

}  // namespace
}  // namespace vantrel::fuzz
