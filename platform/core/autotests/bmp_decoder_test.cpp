// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder reads every layout it accepts to the stored pixels, from a file
// and from memory, also when a picture spans several read chunks.
#include "platform/core/bmp_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "support/bitmap_checks.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// The BMP writer and the picture checks.
using namespace testing;
namespace field = testing::bmp_field;

constexpr std::uint32_t kBlack = 0xFF000000;

// A picture value table (rows top-down) as a pixel function.
testing::PixelFunction Values(std::vector<std::vector<std::uint32_t>> rows) {
  return [rows](int x, int y) { return rows[std::size_t(y)][std::size_t(x)]; };
}

std::vector<std::uint32_t> Palette256() {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < 256; ++i) {
    palette.push_back(i << 16 | (255 - i) << 8 | (i ^ 0x55));
  }
  return palette;
}

// ---------------------------------------------------------------------------
// Reading every layout

struct ReadCase {
  std::string name;
  std::string file;
  int width;
  int height;
  std::vector<std::uint32_t> expected;  // rows top-down
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
  return out << c.name;
}

std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> cases;
  const auto add = [&](std::string name, std::string file, int width, int height,
                       std::vector<std::uint32_t> expected) {
    cases.push_back({std::move(name), std::move(file), width, height, std::move(expected)});
  };

  // 24 bits: widths around the four-pixel groups and the row padding.
  for (int width : {1, 3, 4, 5, 7, 9}) {
    add("Rgb24Width" + std::to_string(width), MakeBmp24(width, 3, Scene), width, 3,
        ScenePixels(width, 3));
  }
  {
    BmpLayout layout;
    layout.width = 7;
    layout.height = -3;
    add("Rgb24TopDown", MakeBmp(layout, Scene), 7, 3, ScenePixels(7, 3));
    layout.headerSize = 124;
    add("Rgb24V5TopDown", MakeBmp(layout, Scene), 7, 3, ScenePixels(7, 3));
    layout.headerSize = 108;
    layout.height = 3;
    add("Rgb24V4", MakeBmp(layout, Scene), 7, 3, ScenePixels(7, 3));
  }
  {
    BmpLayout layout;
    layout.headerSize = 12;
    layout.width = 5;
    layout.height = 2;
    add("Core24", MakeBmp(layout, Scene), 5, 2, ScenePixels(5, 2));
  }
  {
    // OS/2 2.x: the 64-byte header, and its shortened forms whose missing
    // fields are zero (no compression, a palette as long as the data offset
    // leaves room for).
    BmpLayout layout;
    layout.headerSize = 64;
    layout.width = 5;
    layout.height = 2;
    add("Os2V2Rgb24", MakeBmp(layout, Scene), 5, 2, ScenePixels(5, 2));
    const std::vector<std::uint32_t> palette = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto indices = Values({{0, 1, 2}, {3, 2, 1}});
    const std::vector<std::uint32_t> expected = {0xFF102030, 0xFFFF0000, 0xFF00FF00,
                                                 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    for (std::uint32_t size : {64u, 16u, 20u, 36u, 60u}) {
      BmpLayout indexed;
      indexed.headerSize = size;
      indexed.bits = 8;
      indexed.width = 3;
      indexed.height = 2;
      indexed.palette = palette;
      add("Os2V2Indexed8Header" + std::to_string(size), MakeBmp(indexed, indices), 3, 2, expected);
    }
    BmpLayout rle = Rle8Layout(4, 1, {0x123456, 0xABCDEF}, Bytes({3, 1, 1, 0, 0, 1}));
    rle.headerSize = 64;
    add("Os2V2Rle8", testing::BuildBmp(rle), 4, 1,
        {0xFFABCDEF, 0xFFABCDEF, 0xFFABCDEF, 0xFF123456});
  }
  {
    // The padding of the last row may be missing.
    std::string file = MakeBmp24(5, 2, Scene);
    file.resize(file.size() - 1);
    add("Rgb24LastPaddingMissing", file, 5, 2, ScenePixels(5, 2));
  }
  {
    // Pixel data placed after a gap, as files with colour profiles have it.
    BmpLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.dataOffset = 200;
    add("Rgb24DataAfterGap", MakeBmp(layout, Scene), 3, 2, ScenePixels(3, 2));
    // An offset of 0 points inside the headers: the pixels follow them.
    layout.dataOffset = 0;
    add("Rgb24DataOffsetZero", MakeBmp(layout, Scene), 3, 2, ScenePixels(3, 2));
  }

  // 32 bits: the fourth byte is ignored; bit fields rearrange the channels.
  {
    BmpLayout layout;
    layout.bits = 32;
    layout.width = 3;
    layout.height = 2;
    const auto values = Values({{0x7F123456, 0xFFFFFFFF, 0x00000000}, {0x01ABCDEF, 0, 0x80FF00FF}});
    const std::vector<std::uint32_t> plain = {0xFF123456, 0xFFFFFFFF, 0xFF000000,
                                              0xFFABCDEF, 0xFF000000, 0xFFFF00FF};
    add("Rgb32", MakeBmp(layout, values), 3, 2, plain);
    layout.headerSize = 124;
    add("Rgb32V5IgnoresMasksWithoutBitFields", MakeBmp(layout, values), 3, 2, plain);

    layout.compression = testing::kBiBitFields;
    layout.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    const std::vector<std::uint32_t> swapped = {0xFF563412, 0xFFFFFFFF, 0xFF000000,
                                                0xFFEFCDAB, 0xFF000000, 0xFFFF00FF};
    add("BitFields32InV5", MakeBmp(layout, values), 3, 2, swapped);
    layout.headerSize = 108;
    add("BitFields32InV4", MakeBmp(layout, values), 3, 2, swapped);
    layout.headerSize = 40;
    add("BitFields32AfterInfo", MakeBmp(layout, values), 3, 2, swapped);
    layout.headerSize = 56;
    add("BitFields32In56ByteHeader", MakeBmp(layout, values), 3, 2, swapped);

    // Ten-bit fields keep their top eight bits.
    layout.headerSize = 40;
    layout.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
    add("BitFields32TenBits",
        MakeBmp(layout,
                Values({{0x3FF00000, 0x000FFC00, 0x000003FF}, {0x20080200, 0, 0xFFFFFFFF}})),
        3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, 0xFF000000, 0xFFFFFFFF});
  }

  // 16 bits: 5-5-5 unless bit fields say otherwise; narrow fields are
  // stretched so that a full field gives 255.
  {
    BmpLayout layout;
    layout.bits = 16;
    layout.width = 3;
    layout.height = 2;
    const auto values = Values({{0x7C00, 0x03E0, 0x001F}, {0x4210, 0x8000, 0x7FFF}});
    const std::vector<std::uint32_t> rgb555 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                               0xFF848484, 0xFF000000, 0xFFFFFFFF};
    add("Rgb16Default555", MakeBmp(layout, values), 3, 2, rgb555);
    layout.height = -2;
    add("Rgb16TopDown", MakeBmp(layout, values), 3, 2, rgb555);
    layout.height = 2;
    layout.headerSize = 108;
    layout.masks = {0xF800, 0x07E0, 0x001F};
    add("Rgb16V4IgnoresMasksWithoutBitFields", MakeBmp(layout, values), 3, 2, rgb555);

    layout.compression = testing::kBiBitFields;
    const auto values565 = Values({{0xF800, 0x07E0, 0x001F}, {0x8410, 0x0000, 0xFFFF}});
    const std::vector<std::uint32_t> rgb565 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                               0xFF848284, 0xFF000000, 0xFFFFFFFF};
    for (std::uint32_t headerSize : {40u, 52u, 56u, 108u, 124u}) {
      layout.headerSize = headerSize;
      add("BitFields565Header" + std::to_string(headerSize), MakeBmp(layout, values565), 3, 2,
          rgb565);
    }
  }

  // Palettes: full and short; an index past a short palette is black.
  {
    BmpLayout layout;
    layout.bits = 8;
    layout.width = 3;
    layout.height = 2;
    layout.palette = Palette256();
    layout.colorsUsed = 0;
    const auto full = Palette256();
    add("Palette8Full", MakeBmp(layout, Values({{0, 1, 2}, {128, 255, 7}})), 3, 2,
        {Opaque(full[0]), Opaque(full[1]), Opaque(full[2]), Opaque(full[128]), Opaque(full[255]),
         Opaque(full[7])});
    layout.height = -2;
    add("Palette8TopDown", MakeBmp(layout, Values({{0, 1, 2}, {128, 255, 7}})), 3, 2,
        {Opaque(full[0]), Opaque(full[1]), Opaque(full[2]), Opaque(full[128]), Opaque(full[255]),
         Opaque(full[7])});

    layout.height = 2;
    layout.palette = {0x112233, 0x445566, 0x778899};
    layout.colorsUsed.reset();
    add("Palette8Short", MakeBmp(layout, Values({{0, 1, 2}, {3, 255, 1}})), 3, 2,
        {0xFF112233, 0xFF445566, 0xFF778899, kBlack, kBlack, 0xFF445566});

    // No colour count, but the pixel offset leaves room for two entries only.
    layout.colorsUsed = 0;
    layout.palette = {0x112233, 0x445566};
    layout.dataOffset = 14 + 40 + 8;
    add("Palette8CutByDataOffset", MakeBmp(layout, Values({{0, 1, 2}, {3, 255, 1}})), 3, 2,
        {0xFF112233, 0xFF445566, kBlack, kBlack, kBlack, 0xFF445566});
  }
  {
    BmpLayout layout;
    layout.bits = 4;
    layout.width = 5;
    layout.height = 2;
    layout.palette = Palette16();
    const auto p = Palette16();
    add("Palette4OddWidth", MakeBmp(layout, Values({{0, 1, 2, 3, 15}, {9, 8, 7, 6, 5}})), 5, 2,
        {Opaque(p[0]), Opaque(p[1]), Opaque(p[2]), Opaque(p[3]), Opaque(p[15]), Opaque(p[9]),
         Opaque(p[8]), Opaque(p[7]), Opaque(p[6]), Opaque(p[5])});
    layout.palette = {0xABCDEF, 0x123456};
    add("Palette4Short", MakeBmp(layout, Values({{0, 1, 2, 3, 15}, {1, 0, 1, 0, 1}})), 5, 2,
        {0xFFABCDEF, 0xFF123456, kBlack, kBlack, kBlack, 0xFF123456, 0xFFABCDEF, 0xFF123456,
         0xFFABCDEF, 0xFF123456});
    layout.headerSize = 12;
    layout.palette = Palette16();
    add("Core4", MakeBmp(layout, Values({{0, 1, 2, 3, 15}, {9, 8, 7, 6, 5}})), 5, 2,
        {Opaque(p[0]), Opaque(p[1]), Opaque(p[2]), Opaque(p[3]), Opaque(p[15]), Opaque(p[9]),
         Opaque(p[8]), Opaque(p[7]), Opaque(p[6]), Opaque(p[5])});
  }
  {
    // Eleven pixels a row cross a byte; the bits run from the high end.
    const auto bits =
        Values({{1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0}});
    std::vector<std::uint32_t> expected;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 11; ++x) {
        expected.push_back(bits(x, y) ? 0xFFA0B0C0 : 0xFF102030);
      }
    }
    BmpLayout layout;
    layout.bits = 1;
    layout.width = 11;
    layout.height = 2;
    layout.palette = {0x102030, 0xA0B0C0};
    add("Mono", MakeBmp(layout, bits), 11, 2, expected);
    layout.headerSize = 12;
    add("CoreMono", MakeBmp(layout, bits), 11, 2, expected);
  }
  {
    BmpLayout layout;
    layout.headerSize = 12;
    layout.bits = 8;
    layout.width = 3;
    layout.height = 1;
    layout.palette = Palette256();
    const auto p = Palette256();
    add("Core8ThreeByteEntries", MakeBmp(layout, Values({{3, 200, 255}})), 3, 1,
        {Opaque(p[3]), Opaque(p[200]), Opaque(p[255])});
  }

  // Run-length data. Rows are listed from the bottom; pixels no code sets are black.
  const std::vector<std::uint32_t> rlePalette = {0x101010, 0xFF0000, 0x00FF00,
                                                 0x0000FF, 0xFFFF00, 0xFFFFFF};
  const std::uint32_t k = 0xFF101010, r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF,
                      yl = 0xFFFFFF00, w = 0xFFFFFFFF, z = kBlack;
  {
    BmpLayout layout;
    layout.bits = 8;
    layout.compression = testing::kBiRle8;
    layout.width = 6;
    layout.height = 4;
    layout.palette = rlePalette;
    layout.pixelData = Bytes({
        3, 1, 0, 3, 2, 3, 4, 0, 0, 0,  // bottom: run, odd absolute run with its pad byte, EOL
        8, 5, 2, 1, 0, 0,              // a run past the end and one beyond it are cut
        1, 2, 0, 2, 2, 1,              // delta right 2, up 1
        0, 4, 1, 2, 3, 4, 0, 1,        // an absolute run cut at the row end, then EOB
    });
    add("Rle8", testing::BuildBmp(layout), 6, 4, {z, z, z, r, g, b,  //
                                                  g, z, z, z, z, z,  //
                                                  w, w, w, w, w, w,  //
                                                  r, r, r, g, b, yl});
    // End of line, two pixels of palette index 0, then ends of line up past the top.
    layout.pixelData = Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    add("Rle8EndsAfterLastRowWithoutEndCode", testing::BuildBmp(layout), 6, 4,
        {z, z, z, z, z, z,  //
         z, z, z, z, z, z,  //
         k, k, z, z, z, z,  //
         z, z, z, z, z, z});
    layout.pixelData = Bytes({1, 1, 0, 2, 3, 200, 2, 2, 0xEE});  // delta past the top ends it
    add("Rle8DeltaPastTopEndsPicture", testing::BuildBmp(layout), 6, 4, {z, z, z, z, z, z,  //
                                                                         z, z, z, z, z, z,  //
                                                                         z, z, z, z, z, z,  //
                                                                         r, z, z, z, z, z});
    layout.pixelData = Bytes({1, 1, 0, 2, 250, 0, 1, 2, 0, 0, 1, 3, 0, 1});  // delta past the end
    add("Rle8DeltaPastRowEndSetsNothingMoreOnTheRow", testing::BuildBmp(layout), 6, 4,
        {z, z, z, z, z, z,  //
         z, z, z, z, z, z,  //
         b, z, z, z, z, z,  //
         r, z, z, z, z, z});
  }
  {
    BmpLayout layout;
    layout.bits = 4;
    layout.compression = testing::kBiRle4;
    layout.width = 6;
    layout.height = 2;
    layout.palette = rlePalette;
    layout.pixelData = Bytes({
        5,
        0x12,
        0,
        0,  // bottom: alternating nibbles, EOL
        0,
        5,
        0x34,
        0x51,
        0x20,
        0,
        2,
        0x15,  // five nibbles in three bytes plus a pad, cut run
        0,
        1,
    });
    add("Rle4", testing::BuildBmp(layout), 6, 2,
        {b, yl, w, r, g, r,  //
         r, g, r, g, r, z});
  }
  return cases;
}

class BitmapRead : public ::testing::TestWithParam<ReadCase> {
 protected:
  testing::TempDir dir_;
};

TEST_P(BitmapRead, GivesTheStoredPixels) {
  const ReadCase& c = GetParam();
  const auto path = (dir_ / "picture.bmp").string();
  testing::WriteBmp(path, c.file);
  TBitmap bitmap;
  bitmap.LoadFromFile(path);
  ASSERT_EQ(bitmap.Width(), c.width);
  ASSERT_EQ(bitmap.Height(), c.height);
  EXPECT_EQ(PixelsOf(bitmap), c.expected);

  TBitmap fromMemory;
  BmpDecoder::LoadMemory(fromMemory, c.file.data(), c.file.size());
  EXPECT_EQ(PixelsOf(fromMemory), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BitmapRead, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return info.param.name; });

// Pictures larger than the read chunk: pixels split across reads, and a row
// wider than a whole chunk.
TEST(BitmapReadLarge, PixelsSplitAcrossReadsAndRowsWiderThanAChunk) {
  testing::TempDir dir;
  const auto path = (dir / "large.bmp").string();
  struct Size {
    int bits, width, height;
  };
  for (const Size s : {Size{24, 301, 300}, Size{24, 302, 300}, Size{24, 303, 300},
                       Size{32, 70001, 2}, Size{8, 300001, 3}, Size{16, 150001, 2}}) {
    SCOPED_TRACE(::testing::Message() << s.bits << " bits, " << s.width << " by " << s.height);
    BmpLayout layout;
    layout.bits = std::uint16_t(s.bits);
    layout.width = s.width;
    layout.height = s.height;
    std::vector<std::uint32_t> expected;
    testing::PixelFunction value;
    if (s.bits == 8) {
      layout.palette = Palette256();
      value = [](int x, int y) { return std::uint32_t(x * 7 + y) & 0xFF; };
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          expected.push_back(Opaque(Palette256()[value(x, y)]));
        }
      }
    } else if (s.bits == 16) {
      // 5-5-5 values whose fields are 0 or 31 map to 0 or 255.
      value = [](int x, int y) { return std::uint32_t((x + y) % 3 == 0 ? 0x7C1F : 0x03E0); };
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          expected.push_back(value(x, y) == 0x7C1F ? 0xFFFF00FF : 0xFF00FF00);
        }
      }
    } else {
      value = Scene;
      expected = ScenePixels(s.width, s.height);
    }
    testing::WriteBmp(path, MakeBmp(layout, value));
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    ASSERT_EQ(bitmap.Width(), s.width);
    ASSERT_EQ(bitmap.Height(), s.height);
    EXPECT_TRUE(PixelsOf(bitmap) == expected);
  }
}
}  // namespace
}  // namespace vantrel
