// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/bmp_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/core/byte_fields.h"

namespace vantrel::testing {

// Builds BMP files as byte strings and writes them to disk. PackRows turns a pixel function into
// padded rows, MakeBmp puts them into a layout, and BuildBmp sets the file header, info header,
// masks, palette and pixel data one after another. BuildBmp copies the layout's fields without
// checking them against each other, so a layout can describe a file whose header contradicts its
// contents. The patch helpers change single fields of finished bytes.
std::string BuildBmp(const BmpLayout& layout) {
  const bool core = layout.headerSize == 12;
  std::string header;
  AppendLe32(header, layout.headerSize);
  if (core) {
    AppendLe16(header, std::uint16_t(layout.width));
    AppendLe16(header, std::uint16_t(layout.height));
    AppendLe16(header, 1);
    AppendLe16(header, layout.bits);
  } else {
    AppendLe32(header, std::uint32_t(layout.width));
    AppendLe32(header, std::uint32_t(layout.height));
    AppendLe16(header, 1);
    AppendLe16(header, layout.bits);
    AppendLe32(header, layout.compression);
    AppendLe32(header, std::uint32_t(layout.pixelData.size()));
    AppendLe32(header, 2835);  // 72 dpi
    AppendLe32(header, 2835);
    // A colorsUsed that is set wins over the palette's real length, so the two can differ.
    AppendLe32(header, layout.colorsUsed.value_or(std::uint32_t(layout.palette.size())));
    AppendLe32(header, 0);
    if (layout.headerSize >= 52) {
      for (std::uint32_t mask : layout.masks) {
        AppendLe32(header, mask);
      }
    }
    if (layout.headerSize >= 56) {
      AppendLe32(header, 0);  // alpha mask
    }
    if (layout.headerSize >= 108) {
      AppendLe32(header, 0x73524742);  // 'sRGB'
    }
    // Zeros fill the fields not written above: a 108-byte header has 60 bytes by now and gains 48.
    header.resize(layout.headerSize, '\0');
  }
  // A 40-byte header has no room for the masks, so they follow it, ahead of the palette; from 52
  // bytes on they are inside.
  if (!core && layout.headerSize == 40 && layout.compression == kBiBitFields) {
    for (std::uint32_t mask : layout.masks) {
      AppendLe32(header, mask);
    }
  }
  for (std::uint32_t color : layout.palette) {
    header.push_back(char(color & 0xFF));
    header.push_back(char((color >> 8) & 0xFF));
    header.push_back(char((color >> 16) & 0xFF));
    // Palette entries take three bytes after a 12-byte header and four after the others.
    if (!core) {
      header.push_back('\0');
    }
  }

  const std::uint32_t natural = std::uint32_t(14 + header.size());
  const std::uint32_t offset = layout.dataOffset.value_or(natural);
  std::string file = "BM";
  // With 54 bytes of headers, 100 of pixels and a dataOffset of 20, the total is 154 while the
  // offset field still says 20.
  const std::size_t total = std::max<std::size_t>(natural, offset) + layout.pixelData.size();
  AppendLe32(file, std::uint32_t(total));
  AppendLe32(file, 0);
  AppendLe32(file, offset);
  file += header;
  if (offset > natural) {
    file.append(offset - natural, '\0');
  }
  // An offset inside the headers leaves them whole and the pixels after them.
  file += layout.pixelData;
  return file;
}

std::string PackRows(int width, int height, int bits, const PixelFunction& value, bool topDown) {
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 15 bytes, stored as 16.
  const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
  std::string out;
  out.reserve(stride * std::size_t(height));
  for (int r = 0; r < height; ++r) {
    // The pixel function gets y counted from the top in both orders; bottom-up, the first row
    // stored is y = height - 1.
    const int y = topDown ? r : height - 1 - r;
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(x, y);
      switch (bits) {
        case 1:
          // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, shifted by 6.
          row[std::size_t(x) / 8] = char(row[std::size_t(x) / 8] | ((v & 1) << (7 - x % 8)));
          break;
        case 4:
          row[std::size_t(x) / 2] =
              char(row[std::size_t(x) / 2] | ((v & 15) << (x % 2 == 0 ? 4 : 0)));
          break;
        default:
          // Lowest byte first, so a 24-bit 0xRRGGBB is stored as blue, green, red.
          for (int k = 0; k < bits / 8; ++k) {
            row[std::size_t(x) * (bits / 8) + k] = char((v >> (8 * k)) & 0xFF);
          }
          break;
      }
    }
    out += row;
  }
  return out;
}

// A negative height means top-down: -3 packs three rows from the top, and the header keeps the -3.
// Pixel data already in the layout is replaced.
std::string MakeBmp(BmpLayout layout, const PixelFunction& value) {
  const int rows = layout.height < 0 ? -layout.height : layout.height;
  layout.pixelData = PackRows(layout.width, rows, layout.bits, value, layout.height < 0);
  return BuildBmp(layout);
}

std::string MakeBmp24(int width, int height, const PixelFunction& color) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = 24;
  return MakeBmp(layout, color);
}

std::string WhiteBmp24(int width, int height) {
  return MakeBmp24(width, height, [](int, int) { return 0xFFFFFFu; });
}

void WriteBmp(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) {
    out.push_back(char(b));
  }
  return out;
}

// The file is taken by value, so the caller's bytes stay unpatched and can serve for further
// variants.
std::string Patched16(std::string file, std::size_t offset, std::uint16_t value) {
  StoreLe16(file, offset, value);
  return file;
}

std::string Patched32(std::string file, std::size_t offset, std::uint32_t value) {
  StoreLe32(file, offset, value);
  return file;
}

// The codes go in as already encoded. Pass the result to BuildBmp, since MakeBmp would overwrite
// them with packed rows.
BmpLayout Rle8Layout(int width, int height, std::vector<std::uint32_t> palette, std::string codes) {
  BmpLayout layout;
  layout.bits = 8;
  layout.width = width;
  layout.height = height;
  layout.compression = kBiRle8;
  layout.palette = std::move(palette);
  layout.pixelData = std::move(codes);
  return layout;
}

}  // namespace vantrel::testing
