#include "platform/core/bitmap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"
#include "support/bmp_writer.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

// The largest single allocation since the last reset: hostile headers must be
// refused before the picture's buffer is allocated.
namespace {
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

// GCC 12 takes free() in these replacements for a mismatch once inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace vantrel {
namespace {

using testing::BmpLayout;
using testing::Bytes;
using testing::MakeBmp;
using testing::MakeBmp24;
using testing::PutU16;
using testing::PutU32;
namespace field = testing::bmp_field;

constexpr std::uint32_t kBlack = 0xFF000000;

std::uint32_t Opaque(std::uint32_t rgb) {
  return 0xFF000000u | rgb;
}

// Distinct colours everywhere, so a pixel read from the wrong place shows.
std::uint32_t Scene(int x, int y) {
  return (std::uint32_t(x * 37 + y * 11 + 5) & 0xFF) << 16 |
         (std::uint32_t(x * 5 + y * 90 + 1) & 0xFF) << 8 |
         (std::uint32_t(200 - x * 13 - y * 7) & 0xFF);
}

std::vector<std::uint32_t> ScenePixels(int width, int height) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out.push_back(Opaque(Scene(x, y)));
    }
  }
  return out;
}

std::vector<std::uint32_t> PixelsOf(const TBitmap& bitmap) {
  return {bitmap.Pixels(), bitmap.Pixels() + std::size_t(bitmap.Width()) * bitmap.Height()};
}

// Which error a load raised, by name, so that a table can say what it expects.
std::string LoadOutcome(TBitmap& bitmap, const std::string& fileName) {
  try {
    bitmap.LoadFromFile(fileName);
  } catch (const EFOpenError&) {
    return "open error";
  } catch (const EInvalidGraphic&) {
    return "invalid";
  } catch (const EReadError&) {
    return "read error";
  }
  return "loaded";
}

// A picture value table (rows top-down) as a pixel function.
testing::PixelFunction Values(std::vector<std::vector<std::uint32_t>> rows) {
  return [rows](int x, int y) { return rows[std::size_t(y)][std::size_t(x)]; };
}

std::vector<std::uint32_t> Palette16() {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < 16; ++i) {
    palette.push_back(i * 0x100000 + (15 - i) * 0x1000 + i * 0x11);
  }
  return palette;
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

// ---------------------------------------------------------------------------
// Errors

struct ErrorCase {
  std::string name;
  std::string file;
  std::string outcome;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  return out << c.name;
}

std::string Patched16(std::string file, std::size_t offset, std::uint16_t value) {
  PutU16(file, offset, value);
  return file;
}
std::string Patched32(std::string file, std::size_t offset, std::uint32_t value) {
  PutU32(file, offset, value);
  return file;
}

std::vector<ErrorCase> ErrorCases() {
  const std::string good = MakeBmp24(4, 3, Scene);
  BmpLayout bitFields;
  bitFields.bits = 16;
  bitFields.width = 2;
  bitFields.height = 2;
  bitFields.compression = testing::kBiBitFields;
  bitFields.masks = {0xF800, 0x07E0, 0x001F};
  const auto zero = [](int, int) { return 0u; };
  const auto masks = [&](std::array<std::uint32_t, 3> m, std::uint16_t bits = 16) {
    BmpLayout layout = bitFields;
    layout.masks = m;
    layout.bits = bits;
    return MakeBmp(layout, zero);
  };
  BmpLayout rle;
  rle.bits = 8;
  rle.width = 4;
  rle.height = 2;
  rle.compression = testing::kBiRle8;
  rle.palette = {0xFF0000};
  const auto rleFile = [&](std::string codes, std::int32_t height = 2, std::uint16_t bits = 8,
                           std::uint32_t compression = testing::kBiRle8) {
    BmpLayout layout = rle;
    layout.pixelData = std::move(codes);
    layout.height = height;
    layout.bits = bits;
    layout.compression = compression;
    return testing::BuildBmp(layout);
  };

  std::vector<ErrorCase> cases = {
      {"NotBM", Patched16(good, field::kSignature, 0x4142), "invalid"},
      {"ShortTextFile", "hello", "invalid"},
      {"EmptyFile", "", "read error"},
      {"OneByte", "B", "read error"},
      {"HeaderSize0", Patched32(good, field::kHeaderSize, 0), "invalid"},
      {"HeaderSize16", Patched32(good, field::kHeaderSize, 16), "invalid"},
      {"HeaderSize64", Patched32(good, field::kHeaderSize, 64), "invalid"},
      {"HeaderSizeHuge", Patched32(good, field::kHeaderSize, 0xFFFFFFF0), "invalid"},
      {"WidthZero", Patched32(good, field::kWidth, 0), "invalid"},
      {"WidthNegative", Patched32(good, field::kWidth, 0xFFFFFFFF), "invalid"},
      {"HeightZero", Patched32(good, field::kHeight, 0), "invalid"},
      {"HeightMinInt", Patched32(good, field::kHeight, 0x80000000), "invalid"},
      {"Bits0", Patched16(good, field::kBitCount, 0), "invalid"},
      {"Bits2", Patched16(good, field::kBitCount, 2), "invalid"},
      {"Bits64", Patched16(good, field::kBitCount, 64), "invalid"},
      {"Bits12", Patched16(good, field::kBitCount, 12), "invalid"},
      {"CompressionJpeg", Patched32(good, field::kCompression, 4), "invalid"},
      {"CompressionPng", Patched32(good, field::kCompression, 5), "invalid"},
      {"CompressionAlphaBitFields", Patched32(good, field::kCompression, 6), "invalid"},
      {"CompressionHuge", Patched32(good, field::kCompression, 0x7FFFFFFF), "invalid"},
      {"BitFieldsWith24Bits", Patched32(good, field::kCompression, 3), "invalid"},
      {"Rle8With4Bits", rleFile(Bytes({0, 1}), 2, 4), "invalid"},
      {"Rle4With8Bits", rleFile(Bytes({0, 1}), 2, 8, testing::kBiRle4), "invalid"},
      {"Rle8With24Bits", rleFile(Bytes({0, 1}), 2, 24), "invalid"},
      {"RleTopDown", rleFile(Bytes({0, 1}), -2), "invalid"},
      {"MasksOverlap", masks({0xF800, 0x0FE0, 0x001F}), "invalid"},
      {"MaskWithAGap", masks({0xF800, 0x07E0, 0x0015}), "invalid"},
      {"MasksAllZero", masks({0, 0, 0}), "invalid"},
      {"MaskBeyond16Bits", masks({0x1F0000, 0x07E0, 0x001F}), "invalid"},
      {"BitFieldsWith8Bits", masks({0xE0, 0x1C, 0x03}, 8), "invalid"},
      {"CoreWidthZero",
       Patched16(MakeBmp(
                     [] {
                       BmpLayout s;
                       s.headerSize = 12;
                       return s;
                     }(),
                     Scene),
                 field::kWidth, 0),
       "invalid"},
      {"OverPixelLimit", Patched32(Patched32(good, field::kWidth, 16385), field::kHeight, 16384),
       "invalid"},
      {"OverPixelLimitTopDown",
       Patched32(Patched32(good, field::kWidth, 16384), field::kHeight, std::uint32_t(-16385)),
       "invalid"},
      // At the limit the header is fine; the missing data makes it a file cut short.
      {"AtPixelLimitWithoutData",
       Patched32(Patched32(good, field::kWidth, 16384), field::kHeight, 16384), "read error"},
      {"DataOffsetBeyondFile", Patched32(good, field::kDataOffset, 100000), "read error"},
      {"PixelDataOneByteShort", good.substr(0, good.size() - 1), "read error"},
      {"RleEndsMidPicture", rleFile(Bytes({4, 0, 0, 0})), "read error"},
      {"RleEndsMidAbsoluteRun", rleFile(Bytes({0, 4, 0, 0})), "read error"},
      {"RleEndsMidDelta", rleFile(Bytes({0, 2, 1})), "read error"},
      {"RleEmpty", rleFile(""), "read error"},
  };
  // A 100-byte file that claims 100000 by 100000 pixels.
  std::string claim = Patched32(Patched32(good, field::kWidth, 100000), field::kHeight, 100000);
  claim.resize(100);
  cases.push_back({"HundredByteFileClaimingTenGigapixels", claim, "invalid"});
  return cases;
}

class BitmapErrors : public ::testing::TestWithParam<ErrorCase> {
 protected:
  testing::TempDir dir_;
};

TEST_P(BitmapErrors, RaisesTheErrorAndAllocatesNoPicture) {
  const ErrorCase& c = GetParam();
  const auto path = (dir_ / "picture.bmp").string();
  testing::WriteBmp(path, c.file);
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  largestAllocation = 0;
  EXPECT_EQ(LoadOutcome(bitmap, path), c.outcome);
  // The chunk buffer is the only sizeable allocation a refused file may cost.
  EXPECT_LE(largestAllocation.load(), BmpDecoder::kChunkBytes);
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 2);

  TBitmap fromMemory;
  EXPECT_ANY_THROW(BmpDecoder::LoadMemory(fromMemory, c.file.data(), c.file.size()));
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, BitmapErrors, ::testing::ValuesIn(ErrorCases()),
                         [](const auto& info) { return info.param.name; });

// Every cut inside headers, masks, palette and pixel data is a file cut short.
TEST(BitmapErrors, FileCutAtEveryByteIsCutShort) {
  testing::TempDir dir;
  const auto path = (dir / "cut.bmp").string();
  struct Variant {
    std::string name;
    std::string file;
  };
  std::vector<Variant> variants;
  {
    BmpLayout layout;
    layout.bits = 8;
    layout.width = 4;
    layout.height = 2;
    layout.palette = {0x112233, 0x445566, 0x778899};
    variants.push_back(
        {"Palette8", MakeBmp(layout, [](int x, int) { return std::uint32_t(x % 3); })});
    layout.headerSize = 12;
    layout.bits = 4;
    layout.width = 8;
    layout.palette = Palette16();
    variants.push_back({"Core4", MakeBmp(layout, [](int x, int) { return std::uint32_t(x); })});
  }
  {
    BmpLayout layout;
    layout.bits = 16;
    layout.width = 2;
    layout.height = 2;
    layout.compression = testing::kBiBitFields;
    layout.masks = {0xF800, 0x07E0, 0x001F};
    variants.push_back({"MasksAfterInfo", MakeBmp(layout, Scene)});
    layout.headerSize = 124;
    layout.bits = 32;
    layout.masks = {0xFF0000, 0xFF00, 0xFF};
    variants.push_back({"V5", MakeBmp(layout, Scene)});
  }
  variants.push_back({"Rgb24", MakeBmp24(4, 2, Scene)});
  for (const Variant& v : variants) {
    for (std::size_t length = 0; length < v.file.size(); ++length) {
      SCOPED_TRACE(v.name + " cut to " + std::to_string(length) + " bytes");
      testing::WriteBmp(path, v.file.substr(0, length));
      TBitmap bitmap;
      EXPECT_EQ(LoadOutcome(bitmap, path), "read error");
    }
    testing::WriteBmp(path, v.file);
    TBitmap bitmap;
    EXPECT_EQ(LoadOutcome(bitmap, path), "loaded") << v.name;
  }
}

TEST(BitmapErrors, FilesThatCannotBeOpenedNameTheFile) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "folder.bmp");
  ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  for (const std::string name : {"missing.bmp", "folder.bmp", "fifo.bmp"}) {
    const std::string path = (dir / name).string();
    TBitmap bitmap;
    try {
      bitmap.LoadFromFile(path);
      ADD_FAILURE() << name << " loaded";
    } catch (const EFOpenError& e) {
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    }
  }
}

TEST(BitmapErrors, UnreadableFileIsAnOpenError) {
  testing::TempDir dir;
  const auto path = (dir / "locked.bmp").string();
  testing::WriteBmp(path, MakeBmp24(2, 2, Scene));
  std::filesystem::permissions(path, std::filesystem::perms::none);
  // The folder may be entered by anyone: only the file's mode stops the reader.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  // Root reads any file: the load runs as the ordinary user nobody.
  const testing::ChildOutcome outcome =
      testing::RunInChild(testing::ChildUser::kNobody, [&]() -> std::string {
        if (::access(path.c_str(), R_OK) == 0) {
          throw testing::SkipChild{"this user reads the file anyway"};
        }
        TBitmap bitmap;
        const std::string outcome = LoadOutcome(bitmap, path);
        return outcome == "open error" ? "" : "the load ended as: " + outcome;
      });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
}

// A lower pixel cap on a memory load refuses a picture one pixel over it as
// the real limit does: the invalid-picture error before the picture's buffer
// is allocated, the old picture kept. A picture at the cap loads as it would
// without one. A cap above the real limit does not raise it.
TEST(BitmapPixelCap, RefusesOnePixelOverTheCapAndLoadsOneAtIt) {
  constexpr std::int64_t kCap = 1000;
  struct Size {
    int width, height;  // a negative height is top-down
  };
  const auto uncompressed = [](Size s) {
    BmpLayout layout;
    layout.width = s.width;
    layout.height = s.height;
    return MakeBmp(layout, [](int x, int y) { return Scene(x, y); });
  };
  const auto runLength = [](Size s) {
    BmpLayout layout;
    layout.bits = 8;
    layout.compression = testing::kBiRle8;
    layout.width = s.width;
    layout.height = s.height;
    layout.palette = {0x00FF00, 0x0000FF};
    layout.pixelData = Bytes({200, 1, 0, 0, 3, 0, 0, 1});  // two rows set, the rest black
    return testing::BuildBmp(layout);
  };
  struct Case {
    const char* name;
    std::string file;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"40x25", uncompressed({40, 25}), true},    {"1000x1TopDown", uncompressed({1000, -1}), true},
      {"1001x1", uncompressed({1001, 1}), false}, {"77x13TopDown", uncompressed({77, -13}), false},
      {"Rle40x25", runLength({40, 25}), true},    {"Rle7x143", runLength({7, 143}), false},
      {"Rle1001x1", runLength({1001, 1}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap uncapped;
    BmpDecoder::LoadMemory(uncapped, c.file.data(), c.file.size());
    TBitmap capped;
    capped.SetSize(2, 3);
    largestAllocation = 0;
    if (c.fits) {
      BmpDecoder::LoadMemory(capped, c.file.data(), c.file.size(), {}, kCap);
      EXPECT_EQ(capped.Width(), uncapped.Width());
      EXPECT_EQ(capped.Height(), uncapped.Height());
      EXPECT_EQ(PixelsOf(capped), PixelsOf(uncapped));
    } else {
      EXPECT_THROW(BmpDecoder::LoadMemory(capped, c.file.data(), c.file.size(), {}, kCap),
                   EInvalidGraphic);
      EXPECT_LE(largestAllocation.load(), BmpDecoder::kChunkBytes);
      EXPECT_EQ(capped.Width(), 2);
      EXPECT_EQ(capped.Height(), 3);
      EXPECT_EQ(PixelsOf(capped), std::vector<std::uint32_t>(6, 0xFFFFFFFF));
    }
  }

  std::string overLimit = MakeBmp24(4, 3, Scene);
  overLimit = Patched32(Patched32(overLimit, field::kWidth, 16385), field::kHeight, 16384);
  TBitmap bitmap;
  EXPECT_THROW(BmpDecoder::LoadMemory(bitmap, overLimit.data(), overLimit.size(), {},
                                      TBitmap::kMaxPixels * 4),
               EInvalidGraphic);
}

// ---------------------------------------------------------------------------
// State kept and reset

class BitmapState : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = (dir_ / name).string();
    testing::WriteBmp(path, bytes);
    return path;
  }
  testing::TempDir dir_;
};

TEST_F(BitmapState, FailedLoadsKeepThePictureItsDrawingAndThePen) {
  TBitmap bitmap;
  bitmap.LoadFromFile(Write("good.bmp", MakeBmp24(6, 4, Scene)));
  bitmap.Canvas().SetPenColor(clRed);
  bitmap.Canvas().MoveTo(0, 1);
  bitmap.Canvas().LineTo(6, 1);
  const std::vector<std::uint32_t> before = PixelsOf(bitmap);
  ASSERT_EQ(bitmap.Pixel(3, 1), 0xFFFF0000);

  BmpLayout rle;
  rle.bits = 8;
  rle.width = 6;
  rle.height = 4;
  rle.compression = testing::kBiRle8;
  rle.palette = {0x00FF00};
  rle.pixelData = Bytes({6, 0, 0, 0, 6, 0});  // two rows, then the data ends
  const std::string same = MakeBmp24(6, 4, [](int, int) { return 0x123456u; });
  const std::vector<std::string> failing = {
      Write("rle.bmp", testing::BuildBmp(rle)),
      Write("short.bmp", same.substr(0, same.size() - 10)),
      Write("invalid.bmp", Patched16(same, field::kBitCount, 2)),
      (dir_ / "missing.bmp").string(),
  };
  for (const std::string& path : failing) {
    EXPECT_NE(LoadOutcome(bitmap, path), "loaded") << path;
    EXPECT_EQ(bitmap.Width(), 6);
    EXPECT_EQ(bitmap.Height(), 4);
    EXPECT_EQ(PixelsOf(bitmap), before) << path;
    EXPECT_EQ(bitmap.Canvas().PenColor(), clRed);
    EXPECT_EQ(bitmap.Canvas().PenX(), 6);
  }
}

TEST_F(BitmapState, SameSizeReusesTheBufferOtherSizesResize) {
  TBitmap bitmap;
  bitmap.LoadFromFile(Write("a.bmp", MakeBmp24(8, 5, Scene)));
  const std::uint32_t* buffer = bitmap.Pixels();

  const auto other = [](int x, int y) { return Scene(y, x) ^ 0x00FFFFFFu; };
  bitmap.LoadFromFile(Write("b.bmp", MakeBmp24(8, 5, other)));
  EXPECT_EQ(bitmap.Pixels(), buffer);
  EXPECT_EQ(bitmap.Pixel(7, 4), Opaque(other(7, 4)));
  EXPECT_EQ(bitmap.Pixel(0, 0), Opaque(other(0, 0)));

  // Same pixel count, other shape, then a larger picture.
  bitmap.LoadFromFile(Write("c.bmp", MakeBmp24(5, 8, Scene)));
  EXPECT_EQ(PixelsOf(bitmap), ScenePixels(5, 8));
  bitmap.LoadFromFile(Write("d.bmp", MakeBmp24(30, 20, Scene)));
  EXPECT_EQ(PixelsOf(bitmap), ScenePixels(30, 20));
  bitmap.LoadFromFile(Write("e.bmp", MakeBmp24(3, 2, Scene)));
  EXPECT_EQ(PixelsOf(bitmap), ScenePixels(3, 2));
}

TEST_F(BitmapState, LoadAndSetSizeResetTheCanvas) {
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  EXPECT_EQ(PixelsOf(bitmap), std::vector<std::uint32_t>(6, 0xFFFFFFFF));

  const auto dirty = [&] {
    bitmap.Canvas().SetPenColor(clLime);
    bitmap.Canvas().MoveTo(2, 1);
  };
  const auto expectReset = [&](const char* after) {
    EXPECT_EQ(bitmap.Canvas().PenColor(), clBlack) << after;
    EXPECT_EQ(bitmap.Canvas().BrushColor(), clWhite) << after;
    EXPECT_EQ(bitmap.Canvas().PenX(), 0) << after;
    EXPECT_EQ(bitmap.Canvas().PenY(), 0) << after;
  };
  dirty();
  bitmap.LoadFromFile(Write("a.bmp", MakeBmp24(4, 4, Scene)));
  expectReset("load");
  dirty();
  bitmap.SetSize(4, 4);
  expectReset("set size");
  EXPECT_EQ(PixelsOf(bitmap), std::vector<std::uint32_t>(16, 0xFFFFFFFF));
}

TEST_F(BitmapState, SetSizeRefusesSizesBeyondTheLimit) {
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  largestAllocation = 0;
  EXPECT_THROW(bitmap.SetSize(100000, 100000), EInvalidGraphic);
  EXPECT_THROW(bitmap.SetSize(-1, 5), EInvalidGraphic);
  EXPECT_LE(largestAllocation.load(), std::size_t{4096});
  EXPECT_EQ(bitmap.Width(), 2);
}

}  // namespace
}  // namespace vantrel
