// SPDX-License-Identifier: GPL-3.0-or-later
// The headers of a BMP file: file header, bitmap header, bit-field masks and
// palette, read and checked before any pixel is touched.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/bmp_source.h"

namespace vantrel::bmp {

// Every pixel comes out as 0xFFRRGGBB.
constexpr std::uint32_t kOpaque = 0xFF000000u;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

using Palette = std::array<std::uint32_t, 256>;

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, positive
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue
};

// Reads the headers from the start of the source and the palette into
// `palette` (0xFFRRGGBB; entries missing from a short one are black), and
// leaves the reader at the start of the pixel data. Raises EInvalidGraphic
// for what is not a bitmap we can show, a picture of more than maxPixels
// included, and EReadError for headers cut short or pixel data starting
// beyond fileSize. The masks of 16 and 32-bit pictures are always set.
Header ReadHeaders(Reader& reader, std::uint64_t fileSize, std::int64_t maxPixels,
                   Palette& palette);

}  // namespace vantrel::bmp
