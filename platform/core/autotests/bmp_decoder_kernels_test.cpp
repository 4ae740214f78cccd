// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's fast ways through uncompressed rows, each against the
// portable one, and the column marks drawn over the rows as they are decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/bmp_row_kernels.h"
#include "platform/core/byte_fields.h"
#include "platform/core/errors.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::BmpLayout;
using testing::MakeBmp;
using Kernels = BmpDecoder::Kernels;

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;

// Restores the fastest kernels however the test ends.
class UsingKernels {
 public:
  explicit UsingKernels(Kernels kernels) { BmpDecoder::UseKernels(kernels); }
  ~UsingKernels() { BmpDecoder::UseKernels(Kernels::Fastest); }
  UsingKernels(const UsingKernels&) = delete;
  UsingKernels& operator=(const UsingKernels&) = delete;
};

const char* NameOf(Kernels kernels) {
  switch (kernels) {
    case Kernels::Fastest:
      return "fastest";
    case Kernels::UpToSse:
      return "SSE";
    default:
      return "portable";
  }
}

// Every index used, every channel different, so that a lookup in the wrong
// table or lane shows.
std::vector<std::uint32_t> FullPalette() {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < 256; ++i) {
    palette.push_back((i * 73 + 11) % 256 << 16 | (255 - i) << 8 | (i * 29 + 3) % 256);
  }
  return palette;
}

struct Layout {
  const char* name;
  int bits;
  bool topDown;
};

void PrintTo(const Layout& layout, std::ostream* out) {
  *out << layout.name;
}

// The raw value stored for (x, y), and the pixel it gives.
std::uint32_t RawValue(int bits, int x, int y) {
  const std::uint32_t mix = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u;
  switch (bits) {
    case 8:
      return (mix >> 7) & 0xFF;
    case 24:
      return (mix >> 3) & 0xFFFFFF;
    default:  // 32: the fourth byte varies too and must not reach the alpha
      return mix;
  }
}

std::uint32_t StoredPixel(int bits, int x, int y) {
  const std::uint32_t raw = RawValue(bits, x, y);
  return bits == 8 ? kOpaque | FullPalette()[raw] : kOpaque | (raw & 0xFFFFFF);
}

std::string PictureFile(const Layout& layout, int width, int height) {
  BmpLayout bmp;
  bmp.bits = std::uint16_t(layout.bits);
  bmp.width = width;
  bmp.height = layout.topDown ? -height : height;
  if (layout.bits == 8) {
    bmp.palette = FullPalette();
  }
  return MakeBmp(bmp, [&](int x, int y) { return RawValue(layout.bits, x, y); });
}

using PixelAt = std::function<std::uint32_t(int x, int y)>;

// The picture expected: `pixel` everywhere, the marks over it.
std::vector<std::uint32_t> Expected(int width, int height, const PixelAt& pixel,
                                    const ColumnMarks& marks) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool marked = marks.step > 0 && x % marks.step == 0;
      pixels.push_back(marked ? marks.color : pixel(x, y));
    }
  }
  return pixels;
}

// The first differing pixel as "x,y", or "" when the picture is as expected.
std::string FirstMismatch(const TBitmap& bitmap, const std::vector<std::uint32_t>& expected) {
  const std::size_t count = std::size_t(bitmap.Width()) * bitmap.Height();
  if (count != expected.size()) {
    return "size";
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (bitmap.Pixels()[i] != expected[i]) {
      return std::to_string(i % std::size_t(bitmap.Width())) + "," +
             std::to_string(i / std::size_t(bitmap.Width()));
    }
  }
  return "";
}

// No marks; guides as the picture view draws them; steps that put marks in
// every vector register, in some, and (beyond the kernels' mask tables) none.
const ColumnMarks kMarkings[] = {{0, 0}, {10, kRed}, {3, kOpaque | 0x00FF00}, {300, kRed}};

class RowKernels : public ::testing::TestWithParam<Layout> {};

// Widths from 1 to past two steps of every kernel (64 pixels for the widest),
// so that each tail length and mark phase is met; and rows long enough to be
// streamed, whose rows start at every alignment the widths give.
TEST_P(RowKernels, EveryKernelGivesTheStoredPixelsAndMarksAtEveryWidth) {
  const Layout& layout = GetParam();
  testing::TempDir dir;
  const std::string path = (dir / "p.bmp").string();
  const PixelAt stored = [&](int x, int y) { return StoredPixel(layout.bits, x, y); };
  std::vector<int> widths;
  for (int width = 1; width <= 140; ++width) {
    widths.push_back(width);
  }
  for (const int past : {-1, 0, 1, 5, 13, 30}) {
    widths.push_back(int(bmp::kStreamedRowPixels) + past);
  }
  for (const int width : widths) {
    testing::WriteFile(path, PictureFile(layout, width, 3));
    for (const Kernels kernels : {Kernels::Fastest, Kernels::UpToSse, Kernels::Portable}) {
      const UsingKernels use(kernels);
      for (const ColumnMarks& marks : kMarkings) {
        TBitmap bitmap;
        bitmap.LoadFromFile(path, marks);
        ASSERT_EQ(FirstMismatch(bitmap, Expected(width, 3, stored, marks)), "")
            << "width " << width << ", " << NameOf(kernels) << " kernels, marks every "
            << marks.step;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, RowKernels,
    ::testing::Values(Layout{"Indexed8", 8, false}, Layout{"Indexed8TopDown", 8, true},
                      Layout{"Bgr24", 24, false}, Layout{"Bgr24TopDown", 24, true},
                      Layout{"Bgrx32", 32, false}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Pictures that span several read chunks, rows wider than a chunk (read piece
// by piece), depths without a vector kernel and run-length pictures all get
// their marks too.
TEST(ColumnMarks, EveryDecodingPathDrawsThem) {
  testing::TempDir dir;
  const std::string path = (dir / "p.bmp").string();
  const ColumnMarks guides{10, kRed};
  struct Case {
    const char* name;
    std::string file;
    int width, height;
    PixelAt pixel;
  };
  const auto stored = [](int bits) {
    return [bits](int x, int y) { return StoredPixel(bits, x, y); };
  };
  BmpLayout oneBit;
  oneBit.bits = 1;
  oneBit.width = 45;
  oneBit.height = 4;
  oneBit.palette = {0x000000, 0xFFFFFF};
  // The bottom row, 23 pixels of index 0; the other rows are never set.
  const BmpLayout rle = testing::Rle8Layout(23, 3, {0x0000FF}, testing::Bytes({23, 0, 0, 1}));
  const Case cases[] = {
      {"bottom-up chunks", PictureFile({"", 24, false}, 37, 5000), 37, 5000, stored(24)},
      {"top-down chunks", PictureFile({"", 8, true}, 301, 1000), 301, 1000, stored(8)},
      {"wider than a chunk", PictureFile({"", 32, false}, 70001, 2), 70001, 2, stored(32)},
      {"one bit", MakeBmp(oneBit, [](int x, int y) { return std::uint32_t(x + y) & 1; }), 45, 4,
       [](int x, int y) { return (x + y) % 2 == 1 ? 0xFFFFFFFFu : kOpaque; }},
      {"run-length", testing::BuildBmp(rle), 23, 3,
       [](int, int y) { return y == 2 ? kOpaque | 0x0000FF : kOpaque; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(path, c.file);
    TBitmap bitmap;
    bitmap.LoadFromFile(path, guides);
    EXPECT_EQ(FirstMismatch(bitmap, Expected(c.width, c.height, c.pixel, guides)), "");
  }
}

TEST(ColumnMarks, AFailedLoadDrawsNone) {
  testing::TempDir dir;
  const std::string good = PictureFile({"", 24, false}, 30, 4);
  std::string badDepth = good;
  StoreLe16(badDepth, testing::bmp_field::kBitCount, 2);
  testing::WriteFile(dir / "good.bmp", good);
  testing::WriteFile(dir / "short.bmp", good.substr(0, good.size() - 7));
  testing::WriteFile(dir / "invalid.bmp", badDepth);

  TBitmap bitmap;
  bitmap.LoadFromFile((dir / "good.bmp").string());
  const std::vector<std::uint32_t> before = Expected(
      30, 4, [](int x, int y) { return StoredPixel(24, x, y); }, ColumnMarks{});
  for (const char* name : {"short.bmp", "invalid.bmp", "missing.bmp"}) {
    EXPECT_ANY_THROW(bitmap.LoadFromFile((dir / name).string(), ColumnMarks{10, kRed})) << name;
    EXPECT_EQ(FirstMismatch(bitmap, before), "") << name;
  }
}

}  // namespace
}  // namespace vantrel
