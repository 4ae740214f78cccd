// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/bmp_rle.h"

#include <algorithm>
#include <cstddef>

namespace vantrel::bmp {

// Replays run-length codes with a cursor (x, r) whose rows count up from the bottom, while the
// output holds the top row first. A nonzero first byte repeats the second byte's colours; a zero
// one makes the second byte an end of line, end of bitmap, jump or literal run. Runs are clipped
// at the right edge and never wrap into the next row.
void DecodeRle(Reader& reader, const Header& h, const Palette& palette, std::uint32_t* pixels) {
  const bool rle4 = h.compression == kRle4;
  const std::int64_t width = h.width;
  std::int64_t x = 0;
  std::int64_t r = 0;  // rows from the bottom
  while (r < h.height) {
    reader.Need(2);
    const std::uint8_t count = reader.Data()[0];
    const std::uint8_t code = reader.Data()[1];
    reader.Consume(2);
    std::uint32_t* row = pixels + std::size_t(h.height - 1 - r) * std::size_t(width);
    if (count > 0) {
      const std::int64_t n = std::min<std::int64_t>(count, width - x);
      for (std::int64_t i = 0; i < n; ++i) {
        row[x + i] = rle4 ? palette[(i & 1) ? (code & 15) : (code >> 4)] : palette[code];
      }
      x = std::min<std::int64_t>(x + count, width);
    } else if (code == 0) {  // end of line
      x = 0;
      ++r;
    } else if (code == 1) {  // end of bitmap
      break;
    } else if (code == 2) {  // delta
      reader.Need(2);
      x = std::min<std::int64_t>(x + reader.Data()[0], width);
      // A jump may carry r past the top row; the loop test then ends decoding before another row
      // pointer is formed.
      r += reader.Data()[1];
      reader.Consume(2);
    } else {  // absolute run of `code` pixels, padded to a 16-bit boundary
      // Five 4-bit pixels fill 3 bytes and occupy 4 in the stream.
      const std::size_t bytes = rle4 ? (code + 1u) / 2 : code;
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      reader.Need(padded);
      const std::uint8_t* s = reader.Data();
      const std::int64_t n = std::min<std::int64_t>(code, width - x);
      for (std::int64_t i = 0; i < n; ++i) {
        row[x + i] = rle4 ? palette[(i & 1) ? (s[i / 2] & 15) : (s[i / 2] >> 4)] : palette[s[i]];
      }
      reader.Consume(padded);
      x = std::min<std::int64_t>(x + code, width);
    }
  }
}

}  // namespace vantrel::bmp
