// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/bmp_header.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string_view>

#include "platform/core/errors.h"

namespace vantrel::bmp {

namespace {

bool ContiguousMask(std::uint32_t m) {
  if (m == 0) {
    return true;
  }
  const std::uint32_t field = m >> std::countr_zero(m);
  return (field & (field + 1)) == 0;
}

// OS/2 2.x: the full 64 bytes or a shortened form of at least 16, in steps
// of 4, other than the sizes of the Windows headers.
bool IsOs2InfoHeader(std::uint32_t size) {
  return size >= 16 && size <= 64 && size % 4 == 0 && size != 40 && size != 52 && size != 56;
}

}  // namespace

Header ReadHeaders(Reader& reader, std::uint64_t fileSize, std::int64_t maxPixels,
                   Palette& palette) {
  // File header: signature first, so that a short file of another kind is
  // reported as not a bitmap rather than as cut short.
  reader.Need(2);
  if (reader.Data()[0] != 'B' || reader.Data()[1] != 'M') {
    reader.Ensure(kHeadBytes);
    const std::string_view head(reinterpret_cast<const char*>(reader.Data()),
                                std::min(reader.Available(), kHeadBytes));
    throw EInvalidGraphic(NotAPicture(head, fileSize));
  }
  reader.Need(14);
  const std::uint64_t dataOffset = Le32(reader.Data() + 10);
  reader.Consume(14);

  reader.Need(4);
  const std::uint32_t headerSize = Le32(reader.Data());
  const bool core = headerSize == 12;
  const bool os2 = IsOs2InfoHeader(headerSize);
  if (!core && !os2 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
      headerSize != 108 && headerSize != 124) {
    throw EInvalidGraphic();
  }
  reader.Need(headerSize);
  // An OS/2 2.x header shares the INFO header's layout for its first 40
  // bytes; the fields a shortened one leaves out read as zero.
  std::array<std::uint8_t, 64> os2Fields{};
  const std::uint8_t* p = reader.Data();
  if (os2) {
    std::copy(p, p + headerSize, os2Fields.begin());
    p = os2Fields.data();
  }
  Header h;
  std::uint32_t colorsUsed = 0;
  if (core) {
    h.width = Le16(p + 4);
    h.height = Le16(p + 6);
    h.bits = Le16(p + 10);
  } else {
    h.width = std::int32_t(Le32(p + 4));
    const std::int32_t height = std::int32_t(Le32(p + 8));
    if (height == INT32_MIN) {
      throw EInvalidGraphic();
    }
    h.topDown = height < 0;
    h.height = h.topDown ? -std::int64_t{height} : height;
    h.bits = Le16(p + 14);
    h.compression = Le32(p + 16);
    // OS/2's compression 3 is Huffman coding and 4 is 24-bit run-length,
    // neither of which we decode; it has no bit fields.
    if (os2 && (h.compression == kBitFields || h.compression > kRle4)) {
      throw EInvalidGraphic();
    }
    colorsUsed = Le32(p + 32);
    if (headerSize >= 52) {
      h.masks = {Le32(p + 40), Le32(p + 44), Le32(p + 48)};
    }
  }
  reader.Consume(headerSize);

  if (h.width <= 0 || h.height == 0) {
    throw EInvalidGraphic();
  }
  const int b = h.bits;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) {
    throw EInvalidGraphic();
  }
  switch (h.compression) {
    case kRgb:
      break;
    case kRle8:
    case kRle4:
      // Run-length data is always stored bottom-up.
      if (b != (h.compression == kRle8 ? 8 : 4) || h.topDown) {
        throw EInvalidGraphic();
      }
      break;
    case kBitFields:
      if (b != 16 && b != 32) {
        throw EInvalidGraphic();
      }
      break;
    default:
      throw EInvalidGraphic();
  }
  if (h.width * h.height > maxPixels) {
    throw EInvalidGraphic(TooLarge(h.width, h.height, maxPixels));
  }

  if (h.compression == kBitFields) {
    if (headerSize == 40) {
      reader.Need(12);
      h.masks = {Le32(reader.Data()), Le32(reader.Data() + 4), Le32(reader.Data() + 8)};
      reader.Consume(12);
    }
    const std::uint32_t limit = b == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const auto [red, green, blue] = h.masks;
    if ((red | green | blue) == 0 || ((red | green | blue) & ~limit) != 0 || (red & green) != 0 ||
        (red & blue) != 0 || (green & blue) != 0 || !ContiguousMask(red) ||
        !ContiguousMask(green) || !ContiguousMask(blue)) {
      throw EInvalidGraphic();
    }
  } else if (b == 16) {
    h.masks = {0x7C00, 0x03E0, 0x001F};
  } else if (b == 32) {
    h.masks = {0xFF0000, 0xFF00, 0xFF};
  }

  // Palette: entries missing from a short one stay black.
  palette.fill(kOpaque);
  const std::uint64_t paletteStart = reader.Offset();
  std::uint64_t pixelStart = paletteStart;
  if (b <= 8) {
    const std::uint32_t full = 1u << b;
    const std::size_t entryBytes = core ? 3 : 4;
    std::uint64_t entries = (core || colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
    if (dataOffset >= paletteStart) {
      entries = std::min<std::uint64_t>(entries, (dataOffset - paletteStart) / entryBytes);
    }
    const std::size_t paletteBytes = std::size_t(entries) * entryBytes;
    reader.Need(paletteBytes);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = reader.Data() + i * entryBytes;
      palette[i] = kOpaque | (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
    }
    reader.Consume(paletteBytes);
    pixelStart += paletteBytes;
  }
  if (dataOffset >= paletteStart) {
    pixelStart = dataOffset;
  }
  if (pixelStart > fileSize) {
    throw EReadError(CutShort(fileSize, pixelStart));
  }
  reader.SkipTo(pixelStart);
  return h;
}

}  // namespace vantrel::bmp
