// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/seeds.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "model/journal.h"
#include "platform/core/edit_history.h"
#include "platform/core/grid_cells.h"
#include "support/bmp_writer.h"
#include "support/container_bytes.h"

namespace vantrel::fuzz {

using namespace std::string_literals;  // "..."s keeps embedded NUL bytes
using testing::BmpLayout;

namespace {

// Numbers the inputs by position from 0, so the third "number-" text is "number-2". An input added
// in the middle renames those after it.
std::vector<Seed> Named(const std::string& prefix, const std::vector<std::string>& inputs) {
  std::vector<Seed> seeds;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    seeds.push_back({prefix + std::to_string(i), inputs[i]});
  }
  return seeds;
}

// Puts the field count in front as one raw byte, not as a digit: 4 is the byte 0x04, and 0 is a
// real NUL byte.
std::string Table(int fieldCount, const std::string& file) {
  return std::string(1, char(fieldCount)) + file;
}

// Spreads v evenly from 0 to 255; the high byte rises with it, the middle one falls and the low
// one is 7 * v modulo 256. Entry 1 of 4 has v = 85, which gives 0x55AA53.
std::vector<std::uint32_t> Greys(int count) {
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < count; ++i) {
    // The inner choice keeps a palette of one entry from dividing by zero.
    const std::uint32_t v = std::uint32_t(i * 255 / (count > 1 ? count - 1 : 1));
    palette.push_back(v << 16 | (255 - v) << 8 | (v * 7 & 0xFF));
  }
  return palette;
}

// A picture of the given depth with a pattern that uses the whole palette or
// every channel, so decoding mistakes show in the pixels.
std::string Picture(BmpLayout layout, int paletteSize) {
  // paletteSize is given apart from the layout's palette, so pixels can use indexes the palette
  // lacks. Above 0 the result is an index, at 0 a colour: x 6 and y 4 give n = 54, so index 6 of
  // 16, or 0x56E36E.
  return testing::MakeBmp(std::move(layout), [paletteSize](int x, int y) -> std::uint32_t {
    const std::uint32_t n = std::uint32_t(x * 7 + y * 3);
    return paletteSize > 0 ? n % std::uint32_t(paletteSize) : n * 0x010305u + 0x204060u;
  });
}

// Fields not set here keep BmpLayout's defaults. A negative height means rows stored from the top
// down.
BmpLayout Layout(std::uint32_t headerSize, int width, int height, int bits,
                 std::uint32_t compression = testing::kBiRgb) {
  BmpLayout layout;
  layout.headerSize = headerSize;
  layout.width = width;
  layout.height = height;
  layout.bits = std::uint16_t(bits);
  layout.compression = compression;
  return layout;
}

BmpLayout Paletted(std::uint32_t headerSize, int width, int height, int bits, int entries) {
  BmpLayout layout = Layout(headerSize, width, height, bits);
  layout.palette = Greys(entries);
  return layout;
}

BmpLayout BitFields(std::uint32_t headerSize, int bits, std::array<std::uint32_t, 3> masks) {
  BmpLayout layout = Layout(headerSize, 7, 5, bits, testing::kBiBitFields);
  layout.masks = masks;
  return layout;
}

// A depth other than 8 is treated as RLE4. The codes become the pixel data unchanged; nothing here
// checks that they fill the picture or end. Only indexes 0 to 5 (RLE8) or 0 to 3 (RLE4) have a
// palette entry.
BmpLayout Rle(int bits, std::string codes) {
  BmpLayout layout = Layout(40, 7, 5, bits, bits == 8 ? testing::kBiRle8 : testing::kBiRle4);
  layout.palette = Greys(bits == 8 ? 6 : 4);
  layout.pixelData = std::move(codes);
  return layout;
}

}  // namespace

// Texts with a NUL inside need the s suffix, as a plain literal would end there. "\0"s + "12" is
// in two parts because "\012" would be read as one octal escape, a line feed.
std::vector<Seed> NumberTextSeeds() {
  return Named("number-",
               {
                   "0",
                   "12",
                   " 12",
                   "   +12",
                   "-12",
                   "$C",
                   "0x0C",
                   "0X0c",
                   "x1F",
                   "X1f",
                   "12 ",
                   "1.5",
                   "",
                   " ",
                   "+",
                   "-",
                   "$",
                   "x",
                   "0x",
                   "-$C",
                   "+0x1",
                   "--1",
                   "+-1",
                   "2147483647",
                   "2147483648",
                   "-2147483648",
                   "-2147483649",
                   "+2147483647",
                   "00000000000000000000000012",
                   "-0",
                   "$7FFFFFFF",
                   "$80000000",
                   "$FFFFFFFF",
                   "0xffffffff",
                   "$100000000",
                   "$000000000001",
                   "$G",
                   "1e3",
                   "\t1",
                   "1\n",
                   "12\0"s,
                   "\0"s + "12",
                   "\xEF\xBC\x91\xEF\xBC\x92",  // full-width digits
                   "99999999999999999999999999",
                   "-9223372036854775808",
                   "\x01\x00\x00\x00\x00\x00\x00\x80"s,  // the lowest 64-bit value for IntToStr
               });
}

// The count byte and the text need not agree: "comma-in-cell" says 4 but its line has 5 fields,
// and "zero-fields" says 0 for a line of three.
std::vector<Seed> TableFileSeeds() {
  const std::string longField(5000, '7');
  std::string wide;
  // Makes 300 fields, 0 to 2990; "many-fields" has them on two lines behind a count of 63.
  for (int i = 0; i < 300; ++i) {
    wide += std::to_string(i * 10) + ",";
  }
  return {
      {"two-rows-crlf", Table(4, ",0,10,20,\r\n1,300,,298,\r\n")},
      {"no-trailing-comma", Table(4, "1,300,,298")},
      {"no-comma", Table(4, "no commas at all\r\n")},
      {"lf-only", Table(3, ",0,10,\n1,5,6,\n2,7,8,\n")},
      {"cr-only", Table(3, ",0,10,\r1,5,6,\r2,7,8,\r")},
      {"mixed-breaks", Table(3, "a,b,\r\nc,d,\re,f,\ng,h,\n\r\r\n")},
      {"empty-lines", Table(2, "\r\n\r\n\r\n")},
      {"no-final-break", Table(2, "1,2,\r\n3,4,")},
      {"empty-file", Table(5, "")},
      {"nul-bytes", Table(4, "1,\0,3,\r\n\0\0,\0\r\n"s)},
      {"not-utf8", Table(3, "\xFF\xFE,\x80\x81,\xC3\x28,\r\n")},
      {"comma-in-cell", Table(4, "1,1,2,3,4,\r\n")},
      {"long-line", Table(3, longField + "," + longField + "\r\n")},
      {"many-fields", Table(63, wide + "\r\n" + wide)},
      {"zero-fields", Table(0, "1,2,3,\r\n")},
  };
}

// Width 7 or 9 leaves rows that need padding at several depths: 7 pixels of 24 bits take 21 bytes,
// padded to 24. Short-palette pictures have pixels without a colour, such as indexes 5 to 8 where
// the palette has 5 entries, yet their names count them as loadable.
std::vector<Seed> BmpDecoderSeeds() {
  std::vector<Seed> seeds = {
      {"info-1bit.bmp", Picture(Paletted(40, 9, 5, 1, 2), 2)},
      {"info-1bit-short-palette.bmp", Picture(Paletted(40, 9, 5, 1, 1), 2)},
      {"info-4bit.bmp", Picture(Paletted(40, 7, 5, 4, 16), 16)},
      {"info-4bit-short-palette.bmp", Picture(Paletted(40, 7, 5, 4, 3), 16)},
      {"info-8bit.bmp", Picture(Paletted(40, 7, 5, 8, 256), 256)},
      {"info-8bit-short-palette.bmp", Picture(Paletted(40, 7, 5, 8, 5), 9)},
      {"info-8bit-top-down.bmp", Picture(Paletted(40, 7, -5, 8, 16), 16)},
      {"info-16bit-555.bmp", Picture(Layout(40, 7, 5, 16), 0)},
      {"info-16bit-565-bitfields.bmp", Picture(BitFields(40, 16, {0xF800, 0x07E0, 0x001F}), 0)},
      {"info52-16bit-bitfields.bmp", Picture(BitFields(52, 16, {0x7C00, 0x03E0, 0x001F}), 0)},
      {"info56-32bit-bitfields.bmp", Picture(BitFields(56, 32, {0xFF0000, 0xFF00, 0xFF}), 0)},
      {"info-24bit.bmp", Picture(Layout(40, 7, 5, 24), 0)},
      {"info-24bit-top-down.bmp", Picture(Layout(40, 7, -5, 24), 0)},
      {"info-24bit-1x1.bmp", Picture(Layout(40, 1, 1, 24), 0)},
      {"info-32bit.bmp", Picture(Layout(40, 7, 5, 32), 0)},
      {"info-32bit-10bit-fields.bmp",
       Picture(BitFields(40, 32, {0x3FF00000, 0x000FFC00, 0x000003FF}), 0)},
      {"v4-32bit-bitfields.bmp", Picture(BitFields(108, 32, {0xFF0000, 0xFF00, 0xFF}), 0)},
      {"v4-16bit-bitfields-top-down.bmp", [] {
         BmpLayout layout = BitFields(108, 16, {0xF800, 0x07E0, 0x001F});
         layout.height = -5;
         return Picture(layout, 0);
       }()},
      {"v5-24bit.bmp", Picture(Layout(124, 7, 5, 24), 0)},
      {"v5-8bit.bmp", Picture(Paletted(124, 7, 5, 8, 12), 12)},
      {"core-1bit.bmp", Picture(Paletted(12, 9, 5, 1, 2), 2)},
      {"core-4bit.bmp", Picture(Paletted(12, 7, 5, 4, 16), 16)},
      {"core-8bit.bmp", Picture(Paletted(12, 7, 5, 8, 256), 256)},
      {"core-24bit.bmp", Picture(Layout(12, 7, 5, 24), 0)},
      {"info-8bit-offset-gap.bmp", [] {
         BmpLayout layout = Paletted(40, 7, 5, 8, 4);
         // The headers and 4 palette entries of 4 bytes end at 70 and the pixels start at 80, so a
         // decoder that ignores the offset reads the gap as pixels.
         layout.dataOffset = 14 + 40 + 4 * 4 + 10;
         return Picture(layout, 4);
       }()},
      // Runs, absolute runs (odd ones padded), a delta, ends of line and the end.
      {"rle8.bmp", testing::BuildBmp(Rle(8, testing::Bytes({
                                                3, 1, 0, 4, 2, 3, 4, 5, 0, 0,     // row 0
                                                0, 3, 1, 2, 3, 0, 4, 5, 0, 0,     // row 1
                                                0, 2, 2, 1, 5, 4, 0, 0,           // to row 3
                                                7, 2, 0, 1,                       // row 4, end
                                            })))},
      {"rle4.bmp", testing::BuildBmp(Rle(4, testing::Bytes({
                                                7, 0x12, 0, 0,                       // row 0
                                                0, 5, 0x12, 0x30, 0x10, 0, 2, 0x33,  // row 1
                                                0, 0, 0, 2, 1, 1, 3, 0x21, 0, 0,     // to row 3
                                                0, 1,                                // end
                                            })))},
      // A run longer than the row and a delta far past the picture.
      {"rle8-overflow.bmp",
       testing::BuildBmp(Rle(8, testing::Bytes({200, 1, 0, 0, 0, 2, 255, 255})))},
  };

  // Damaged pictures: the edges the decoder must refuse cleanly.
  std::string cut = Picture(Layout(40, 7, 5, 24), 0);
  // The headers take 54 bytes and a row 24, so 80 bytes hold one whole row and 2 bytes of the
  // second.
  cut.resize(80);
  seeds.push_back({"bad-cut-in-pixels.bmp", cut});
  std::string huge = Picture(Layout(40, 1, 1, 24), 0);
  // Changes the size in the finished file, since MakeBmp would otherwise have to produce 100000 *
  // 100000 pixels. The header then claims about 30 GB of pixels, more than 32 bits can count.
  StoreLe32(huge, testing::bmp_field::kWidth, 100000);
  StoreLe32(huge, testing::bmp_field::kHeight, 100000);
  huge.resize(100, '\0');
  seeds.push_back({"bad-huge-header.bmp", huge});
  BmpLayout far = Layout(40, 7, 5, 24);
  far.dataOffset = 5000;
  seeds.push_back({"bad-offset-beyond-file.bmp", testing::BuildBmp(far)});
  // The codes stop after 2 of the 7 pixels of the second row, without the 0, 1 pair that ends a
  // picture.
  seeds.push_back(
      {"bad-rle8-no-end.bmp", testing::BuildBmp(Rle(8, testing::Bytes({3, 1, 0, 0, 2, 2})))});
  return seeds;
}

std::vector<Seed> PictureContainerSeeds() {
  std::vector<Seed> seeds;
  for (const testing::ContainerFile& file : testing::WholeContainerFiles()) {
    // Only the extension tells the names apart, so two containers must not share one: make_seeds
    // would write the second over the first.
    seeds.push_back({std::string("whole.") + file.extension, file.bytes});
  }
  return seeds;
}

namespace {

TableChange CellChange(int col, int row, std::string before, std::string after) {
  return {TableChange::Kind::kCell, col, row, 0, 0, std::move(before), std::move(after)};
}

// A row given as {} adds no cells but is still ended, so it counts as a row. The cell counts are
// not checked against fieldCount here.
SharedRows Rows(int fieldCount, const std::vector<std::vector<std::string>>& rows) {
  PackedRowsBuilder block(fieldCount);
  for (const std::vector<std::string>& row : rows) {
    for (const std::string& text : row) {
      block.AddCell(text);
    }
    block.EndRow();
  }
  return block.Take();
}

// Records follow the header in step order with nothing added between them. Taking the header
// ready-made lets journals of another version or table use the same steps.
std::string JournalOf(const std::string& header, const std::vector<TableStep>& steps) {
  std::string bytes = header;
  for (const TableStep& step : steps) {
    bytes += EncodeJournalRecord(step);
  }
  return bytes;
}

}  // namespace

std::vector<Seed> JournalSeeds() {
  TableChange extent{TableChange::Kind::kExtent, 5, 5, 6, 7, {}, {}};
  TableChange rows{TableChange::Kind::kRows, 2, 0, 0, 0, {}, {}};
  rows.beforeRows = Rows(3, {{}, {"1", "", "9"}});
  // Long cells are written one by one, short ones joined by commas.
  rows.afterRows = Rows(3, {{"2", std::string(300, '7')}, {"", "", "1"}});
  // Each inner list is one step and becomes one record, however many changes it holds. The text
  // with the line break is given its length because it would otherwise end at its NUL.
  const std::vector<TableStep> steps = {
      {CellChange(1, 1, "", "120"), CellChange(2, 1, "7", "")},
      {extent, CellChange(0, 5, "", std::string("a,b\r\n\0", 7))},
      {rows},
  };
  // Shared by three seeds: two differ only in the first byte, and the third loses 5 bytes at the
  // end, which leaves the first two records complete.
  const std::string whole = JournalOf(EncodeJournalHeader("image.csv"), steps);
  std::vector<Seed> seeds = {
      // The first byte: odd makes the checksums hold before reading.
      {"whole", "\x01"s + whole},
      {"whole-checksums-as-they-are", "\x00"s + whole},
      {"version-1", "\x01"s + JournalOf(EncodeJournalHeaderV1("image.csv"), {steps[0]})},
      {"cut-in-the-last-record", "\x01"s + whole.substr(0, whole.size() - 5)},
      {"another-table", "\x01"s + JournalOf(EncodeJournalHeader("other.csv"), steps)},
      {"header-only", "\x01"s + EncodeJournalHeader("image.csv")},
  };
  return seeds;
}

// In "aligned", x runs from 0 at pixel 10 to 1.5 at pixel 110, so pixel 60 means 0.75. The word
// "zero" makes its line unreadable, while the 0 on the logarithmic axis is read as a number and
// refused for its value. An empty text is accepted and gives no points.
std::vector<Seed> AxesFileSeeds() {
  return {
      {"aligned", "scale x linear\nscale y log\nx 10 5 0\nx 110 5 1.5\ny 10 5 1\ny 10 205 1e3\n"},
      {"plane",
       "scale x linear\nscale y linear\nx 10 5 0\nx 110 9 2\nx 60 200 1\n"
       "y 10 5 0\ny 14 205 10\ny 200 100 4,5\n"},
      {"crlf-blank-lines-and-spaces", "scale x log\r\n\r\n  x   3 4 2E-3  \r\nx 9 4 5\r\n"},
      {"unreadable-line", "scale x linear\nx 20 10 zero\n"},
      {"zero-on-a-log-axis", "scale y log\ny 1 1 0\ny 1 2 3\n"},
      {"empty", ""},
  };
}

}  // namespace vantrel::fuzz
