// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures built to break the decoder, beyond the header errors that
// bmp_decoder_errors_test.cpp lists: palette indices past the palette in every indexed
// layout, run-length codes that run, jump or copy past the edges of the
// picture, and, for every hostile header, a loaded picture that must survive
// the failed load pixel for pixel. Writes outside the picture's buffer are
// caught by the sanitizer build; writes into the wrong row show here.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"
#include "support/bitmap_checks.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::BmpLayout;
using testing::Bytes;
using testing::LoadOutcome;
using testing::Patched16;
using testing::Patched32;
using testing::PixelsOf;
namespace field = testing::bmp_field;

constexpr std::uint32_t z = 0xFF000000;  // black: unset, or an index past the palette
constexpr std::uint32_t r = 0xFFFF0000;
constexpr std::uint32_t g = 0xFF00FF00;
constexpr std::uint32_t b = 0xFF0000FF;
constexpr std::uint32_t k = 0xFF101010;

struct PictureCase {
  std::string name;
  std::string file;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // rows top-down
};

std::ostream& operator<<(std::ostream& out, const PictureCase& c) {
  return out << c.name;
}

// ---------------------------------------------------------------------------
// Palette indices past the palette: black, never a read beyond the entries

std::vector<PictureCase> PaletteCases() {
  std::vector<PictureCase> cases;
  {
    // One entry only: every set bit is past it.
    BmpLayout layout;
    layout.bits = 1;
    layout.width = 10;
    layout.height = 1;
    layout.palette = {0xFF0000};
    const auto bits = [](int x, int) { return std::uint32_t(x % 3 == 0); };
    cases.push_back(
        {"Mono1EntryPalette", MakeBmp(layout, bits), 10, 1, {z, r, r, z, r, r, z, r, r, z}});
    layout.headerSize = 12;  // three-byte entries
    cases.push_back(
        {"CoreMono1EntryPalette", MakeBmp(layout, bits), 10, 1, {z, r, r, z, r, r, z, r, r, z}});
  }
  {
    BmpLayout layout;
    layout.headerSize = 12;
    layout.bits = 4;
    layout.width = 5;
    layout.height = 1;
    layout.palette = {0x00FF00, 0x0000FF};
    cases.push_back({"Core4TwoEntryPalette",
                     MakeBmp(layout, [](int x, int) { return std::uint32_t(x * 7 % 16); }),
                     5,
                     1,
                     {g, z, z, z, z}});
  }
  {
    // Wide enough for the converters that take eight or more pixels a step.
    BmpLayout layout;
    layout.bits = 8;
    layout.width = 67;
    layout.height = 2;
    layout.palette = {0xFF0000, 0x00FF00};
    const auto index = [](int x, int y) { return std::uint32_t((x * 37 + y * 101) % 256); };
    std::vector<std::uint32_t> expected;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 67; ++x) {
        const std::uint32_t i = index(x, y);
        expected.push_back(i == 0 ? r : i == 1 ? g : z);
      }
    }
    cases.push_back({"Indexed8WideTwoEntryPalette", MakeBmp(layout, index), 67, 2, expected});
    // A colour count far beyond 256 means a full palette, not four billion entries.
    layout.colorsUsed = 0xFFFFFFFF;
    cases.push_back({"Indexed8ColourCountMaxUint32", MakeBmp(layout, index), 67, 2, expected});
    // No palette at all: the pixels start right after the header.
    layout.palette.clear();
    layout.colorsUsed = 0;
    cases.push_back({"Indexed8NoPalette", MakeBmp(layout, index), 67, 2,
                     std::vector<std::uint32_t>(67 * 2, z)});
  }
  {
    BmpLayout layout;
    layout.bits = 8;
    layout.compression = testing::kBiRle8;
    layout.width = 5;
    layout.height = 2;
    layout.palette = {0x101010, 0xFF0000};
    // Bottom: a run of 1, a run past the palette; top: an absolute run mixing both.
    layout.pixelData = Bytes({2, 1, 3, 200, 0, 0, 0, 3, 250, 1, 0, 0, 0, 1});
    cases.push_back({"Rle8IndexPastPalette",
                     testing::BuildBmp(layout),
                     5,
                     2,
                     {z, r, k, z, z,  //
                      r, r, z, z, z}});
    layout.bits = 4;
    layout.compression = testing::kBiRle4;
    // Nibbles 1 and 15 by turns, then an absolute run of 0, 15, 1.
    layout.pixelData = Bytes({4, 0x1F, 0, 0, 0, 3, 0x0F, 0x10, 0, 1});
    cases.push_back({"Rle4IndexPastPalette",
                     testing::BuildBmp(layout),
                     5,
                     2,
                     {k, z, r, z, z,  //
                      r, z, r, z, z}});
  }
  return cases;
}

// ---------------------------------------------------------------------------
// Run-length codes that leave the picture: clipped at the row's end, and a
// jump past the last row ends the picture. The bottom row is the last in the
// buffer, so its overruns would leave the buffer; the top row's would land in
// the next row.

std::vector<PictureCase> RleCases() {
  std::vector<PictureCase> cases;
  BmpLayout rle8;
  rle8.bits = 8;
  rle8.compression = testing::kBiRle8;
  rle8.width = 5;
  rle8.height = 2;
  rle8.palette = {0x101010, 0xFF0000, 0x00FF00, 0x0000FF};
  BmpLayout rle4 = rle8;
  rle4.bits = 4;
  rle4.compression = testing::kBiRle4;
  const auto add = [&](std::string name, BmpLayout layout, std::string codes,
                       std::vector<std::uint32_t> pixels) {
    layout.pixelData = std::move(codes);
    const int width = layout.width;
    const int height = layout.height;
    cases.push_back({std::move(name), testing::BuildBmp(layout), width, height, std::move(pixels)});
  };

  add("Rle8RunOf255OnTheBottomRow", rle8, Bytes({255, 1, 0, 0, 1, 2, 0, 1}),
      {g, z, z, z, z,  //
       r, r, r, r, r});
  add("Rle8RunOf255OnTheTopRow", rle8, Bytes({0, 0, 255, 1, 0, 1}),
      {r, r, r, r, r,  //
       z, z, z, z, z});
  // Seven pixels in an absolute run, with its pad byte; the last two are cut.
  add("Rle8AbsoluteRunPastTheEndOfEachRow", rle8,
      Bytes({2, 3, 0, 7, 1, 2, 3, 1, 2, 3, 1, 0, 0, 0, 0, 7, 3, 3, 3, 3, 3, 2, 2, 0, 0, 1}),
      {b, b, b, b, b,  //
       b, b, r, g, b});
  add("Rle8DeltaOffTheRightEdgeThenARun", rle8, Bytes({0, 0, 2, 1, 0, 2, 255, 0, 3, 2, 0, 1}),
      {r, r, z, z, z,  //
       z, z, z, z, z});
  add("Rle8DeltaFarPastBothEdgesEndsThePicture", rle8, Bytes({1, 3, 0, 2, 255, 255, 5, 2, 0, 1}),
      {z, z, z, z, z,  //
       b, z, z, z, z});
  add("Rle8EndsOfLinePastTheTopEndThePicture", rle8, Bytes({3, 1, 0, 0, 0, 0, 0, 0, 5, 2}),
      {z, z, z, z, z,  //
       r, r, r, z, z});
  {
    BmpLayout narrow = rle8;
    narrow.width = 1;
    // Bottom: a run of 255; top: an absolute run of nine, padded to ten bytes.
    add("Rle8OnePixelWide", narrow, Bytes({255, 2, 0, 0, 0, 9, 1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 0, 1}),
        {r, g});
  }
  add("Rle4RunOf255OnTheBottomRow", rle4, Bytes({255, 0x12, 0, 0, 0, 1}),
      {z, z, z, z, z,  //
       r, g, r, g, r});
  add("Rle4RunOf255OnTheTopRow", rle4, Bytes({0, 0, 255, 0x31, 0, 1}),
      {b, r, b, r, b,  //
       z, z, z, z, z});
  // Nine nibbles in five bytes, padded to six; four are cut.
  add("Rle4AbsoluteRunPastTheEnd", rle4, Bytes({0, 9, 0x12, 0x31, 0x23, 0x12, 0x30, 0, 0, 1}),
      {z, z, z, z, z,  //
       r, g, b, r, g});
  add("Rle4DeltaThenARunPastTheEnd", rle4, Bytes({0, 0, 3, 0x33, 0, 2, 1, 0, 4, 0x11, 0, 1}),
      {b, b, b, z, r,  //
       z, z, z, z, z});
  return cases;
}

class HostilePicture : public ::testing::TestWithParam<PictureCase> {
 protected:
  testing::TempDir dir_;
};

TEST_P(HostilePicture, LoadsWithEveryPixelWhereTheRulesPutIt) {
  const PictureCase& c = GetParam();
  const std::string path = (dir_ / "image.bmp").string();
  testing::WriteBmp(path, c.file);
  // Every row kernel this processor runs must agree with the portable one.
  const std::pair<BmpDecoder::Kernels, const char*> kernels[] = {
      {BmpDecoder::Kernels::Portable, "portable kernels"},
      {BmpDecoder::Kernels::UpToSse, "kernels up to SSE"},
      {BmpDecoder::Kernels::Fastest, "fastest kernels"}};
  for (const auto& [kernel, what] : kernels) {
    SCOPED_TRACE(what);
    BmpDecoder::UseKernels(kernel);
    TBitmap bitmap;
    const std::string outcome = LoadOutcome(bitmap, path);
    BmpDecoder::UseKernels(BmpDecoder::Kernels::Fastest);
    ASSERT_EQ(outcome, "loaded");
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    EXPECT_EQ(PixelsOf(bitmap), c.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(PalettePast, HostilePicture, ::testing::ValuesIn(PaletteCases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(RunLengthPast, HostilePicture, ::testing::ValuesIn(RleCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// A failed load changes nothing: the picture on screen, its drawing and the
// pen stay exactly as they were, even when the refused file has the same size
// and the buffer would be reused.

struct RefusedCase {
  std::string name;
  std::string file;
  std::string outcome;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << c.name;
}

// The picture the tests load first: 4 by 3, every pixel different.
std::string Loaded() {
  return testing::MakeBmp24(
      4, 3, [](int x, int y) { return std::uint32_t(x * 0x402010 + y * 0x0A0B0C); });
}

std::vector<RefusedCase> RefusedCases() {
  const std::string same = testing::MakeBmp24(4, 3, [](int, int) { return 0x123456u; });
  std::string claim = Patched32(Patched32(same, field::kWidth, 100000), field::kHeight, 100000);
  claim.resize(100);
  BmpLayout rle;
  rle.bits = 8;
  rle.compression = testing::kBiRle8;
  rle.width = 4;
  rle.height = 3;
  rle.palette = {0x00FF00};
  rle.pixelData = Bytes({4, 0, 0, 0, 255, 0});  // a row, then a run that never ends
  std::vector<RefusedCase> cases = {
      {"HundredByteFileClaiming100000By100000", claim, "invalid"},
      {"OverThePixelLimit", Patched32(Patched32(same, field::kWidth, 16384), field::kHeight, 16385),
       "invalid"},
      {"WidthMinusOne", Patched32(same, field::kWidth, 0xFFFFFFFF), "invalid"},
      {"WidthMinInt", Patched32(same, field::kWidth, 0x80000000), "invalid"},
      {"WidthZero", Patched32(same, field::kWidth, 0), "invalid"},
      {"HeightMinInt", Patched32(same, field::kHeight, 0x80000000), "invalid"},
      {"Bits0", Patched16(same, field::kBitCount, 0), "invalid"},
      {"Bits2", Patched16(same, field::kBitCount, 2), "invalid"},
      {"Bits64", Patched16(same, field::kBitCount, 64), "invalid"},
      {"Compression4", Patched32(same, field::kCompression, 4), "invalid"},
      {"Compression0xFFFFFFFF", Patched32(same, field::kCompression, 0xFFFFFFFF), "invalid"},
      {"DataOffsetBeyondTheFile", Patched32(same, field::kDataOffset, 0xFFFFFFF0), "read error"},
      {"PixelsCutShort", same.substr(0, same.size() - 5), "read error"},
      {"RunLengthDataCutShort", testing::BuildBmp(rle), "read error"},
  };
  // Cut inside the file header, the info header and the first pixel row.
  for (std::size_t length : {std::size_t{2}, std::size_t{13}, std::size_t{14}, std::size_t{30},
                             std::size_t{53}, std::size_t{54}, std::size_t{60}}) {
    cases.push_back(
        {"CutTo" + std::to_string(length) + "Bytes", same.substr(0, length), "read error"});
  }
  return cases;
}

class RefusedPicture : public ::testing::TestWithParam<RefusedCase> {
 protected:
  testing::TempDir dir_;
};

TEST_P(RefusedPicture, RaisesItsErrorAndLeavesThePictureItsDrawingAndThePen) {
  const std::string loadedPath = (dir_ / "loaded.bmp").string();
  const std::string path = (dir_ / "image.bmp").string();
  testing::WriteBmp(loadedPath, Loaded());
  testing::WriteBmp(path, GetParam().file);
  TBitmap bitmap;
  ASSERT_EQ(LoadOutcome(bitmap, loadedPath), "loaded");
  bitmap.Canvas().SetPenColor(clLime);
  bitmap.Canvas().MoveTo(0, 2);
  bitmap.Canvas().LineTo(3, 2);
  const std::vector<std::uint32_t> before = PixelsOf(bitmap);
  ASSERT_EQ(bitmap.Pixel(1, 2), 0xFF00FF00u);

  EXPECT_EQ(LoadOutcome(bitmap, path), GetParam().outcome);

  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(PixelsOf(bitmap), before);
  EXPECT_EQ(bitmap.Canvas().PenColor(), clLime);
  EXPECT_EQ(bitmap.Canvas().PenX(), 3);
  EXPECT_EQ(bitmap.Canvas().PenY(), 2);
}

INSTANTIATE_TEST_SUITE_P(Headers, RefusedPicture, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel
