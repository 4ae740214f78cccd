// SPDX-License-Identifier: GPL-3.0-or-later
// Writes Windows BMP files for tests: every header and pixel layout the
// decoder reads, plus ways to damage them. Files are built as byte strings so
// a test can cut or patch them before writing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

// A colour or a raw pixel value for (x, y), y counted from the top.
using PixelFunction = std::function<std::uint32_t(int x, int y)>;

// An uncompressed 24-bit bottom-up picture; color gives 0x00RRGGBB.
std::string MakeBmp24(int width, int height, const PixelFunction& color);

// The plain picture window tests work on: all white, 24 bits.
std::string WhiteBmp24(int width, int height);

// Writes the bytes to a file, replacing it.
void WriteBmp(const std::filesystem::path& path, const std::string& bytes);

// Byte offsets of the fields that tests damage.
namespace bmp_field {
constexpr std::size_t kSignature = 0;
constexpr std::size_t kDataOffset = 10;
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kWidth = 18;   // 16 bits in a core header
constexpr std::size_t kHeight = 22;  // 20 in a core header, 16 bits
constexpr std::size_t kBitCount = 28;
constexpr std::size_t kCompression = 30;
constexpr std::size_t kColorsUsed = 46;
constexpr std::size_t kMasks = 54;  // inside a 52+ byte header, or after a 40-byte one
}  // namespace bmp_field

enum BmpCompression : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3 };

// Everything a fixture may set. The file is: file header, info header of
// headerSize bytes, the masks after a 40-byte header when compression is bit
// fields, the palette, then pixelData at dataOffset (bytes in between are zero).
struct BmpLayout {
  std::uint32_t headerSize = 40;  // 12 (OS/2 core), 40, 52, 56, 108 or 124
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative for top-down
  std::uint16_t bits = 24;
  std::uint32_t compression = kBiRgb;
  // Written as is, 0x00RRGGBB; 3 bytes each in a core header, else 4.
  std::vector<std::uint32_t> palette;
  // biClrUsed; by default the palette's length (0 for a full palette is also valid).
  std::optional<std::uint32_t> colorsUsed;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue
  // bfOffBits; by default just after the palette.
  std::optional<std::uint32_t> dataOffset;
  std::string pixelData;
};
std::string BuildBmp(const BmpLayout& layout);

// Rows in file order (bottom row first unless topDown), each padded to 4
// bytes. value(x, y) is the raw pixel: a palette index for 1, 4 and 8 bits, the
// 16-bit word, 0x00RRGGBB for 24 bits, the 32-bit word for 32.
std::string PackRows(int width, int height, int bits, const PixelFunction& value,
                     bool topDown = false);

// A picture of the given depth and layout with pixel values from value, as
// PackRows; the palette and masks are the caller's.
std::string MakeBmp(BmpLayout layout, const PixelFunction& value);

// An 8-bit run-length picture of the given size, palette and codes.
BmpLayout Rle8Layout(int width, int height, std::vector<std::uint32_t> palette,
                     std::string codes = "");

// Literal bytes, such as RLE codes: Bytes({3, 1, 0, 0, 0, 1}).
std::string Bytes(std::initializer_list<int> bytes);

// A copy of the file with one field patched (little-endian, as BMP's fields;
// platform/core/byte_fields.h patches in place).
std::string Patched16(std::string file, std::size_t offset, std::uint16_t value);
std::string Patched32(std::string file, std::size_t offset, std::uint32_t value);

}  // namespace vantrel::testing
