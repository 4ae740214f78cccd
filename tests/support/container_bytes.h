// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the picture containers other than BMP built byte by byte, for
// tests and fuzz seeds that the container checks and readers must take apart;
// the fields themselves are written through platform/core/byte_fields.h. No
// Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/byte_fields.h"
#include "platform/core/crc32.h"
#include "platform/core/picture_kind.h"

namespace vantrel::testing {

// A PNG chunk with its length and CRC.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  return Be32Bytes(std::uint32_t(data.size())) + type + data + Be32Bytes(Crc32(type + data));
}

// A little-endian TIFF directory entry of SHORT (3) or LONG (4) values, the
// value or its offset in the last four bytes.
inline std::string TiffEntry(std::uint32_t tag, std::uint32_t type, std::uint32_t count,
                             std::uint32_t value) {
  return Le16Bytes(tag) + Le16Bytes(type) + Le32Bytes(count) + Le32Bytes(value);
}

struct ContainerFile {
  PictureKind kind;
  const char* extension;  // the kind's usual one
  std::string bytes;
};

// One whole file of each kind that is not BMP, the smallest its check takes.
inline std::vector<ContainerFile> WholeContainerFiles() {
  using namespace std::string_literals;  // "..."s keeps embedded NUL bytes
  const std::string png = "\x89PNG\r\n\x1A\n"s +
                          PngChunk("IHDR", Be32Bytes(2) + Be32Bytes(2) + "\x08\x02\x00\x00\x00"s) +
                          PngChunk("IDAT", "\x78\x9C\x01\x02\x00"s) + PngChunk("IEND", "");
  // Start of image, an application segment, a scan whose coded data holds a
  // coded 0xFF, a restart marker and fill bytes, then the end of image.
  const std::string jpeg = "\xFF\xD8"s +
                           "\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"s +
                           "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00"s +
                           "\x12\xFF\x00\x34\xFF\xD0\x56"s + "\xFF\xFF\xD9"s;
  // Screen descriptor with a global table of 2 colours, a graphic control
  // extension, an image with a local table of 2 colours, the trailer.
  const std::string gif = "GIF89a\x02\x00\x02\x00\x80\x00\x00"s + "\x00\x00\x00\xFF\xFF\xFF"s +
                          "\x21\xF9\x04\x00\x00\x00\x00\x00"s +
                          "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x80"s +
                          "\x00\x00\x00\xFF\xFF\xFF"s + "\x02\x02\x44\x01\x00"s + "\x3B"s;
  // Header, a directory of five entries at 8, two strips whose offsets and
  // byte counts lie in arrays after it, then the strips.
  const std::uint32_t arrays = 8 + 2 + 5 * 12 + 4;
  const std::uint32_t strips = arrays + 16;
  const std::string tiff = "II*\x00"s + Le32Bytes(8) + Le16Bytes(5) + TiffEntry(256, 3, 1, 2) +
                           TiffEntry(257, 3, 1, 2) + TiffEntry(258, 3, 1, 8) +
                           TiffEntry(273, 4, 2, arrays) + TiffEntry(279, 4, 2, arrays + 8) +
                           Le32Bytes(0) + Le32Bytes(strips) + Le32Bytes(strips + 2) + Le32Bytes(2) +
                           Le32Bytes(2) + "\x00\xFF\xFF\x00"s;
  const std::string webpData = "VP8L"s + Le32Bytes(5) + "\x2F\x01\x40\x00\x00"s + "\x00"s;
  const std::string webp =
      "RIFF"s + Le32Bytes(std::uint32_t(4 + webpData.size())) + "WEBP" + webpData;
  const std::string pdf =
      "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF";
  return {{PictureKind::Png, "png", png},    {PictureKind::Jpeg, "jpg", jpeg},
          {PictureKind::Gif, "gif", gif},    {PictureKind::Tiff, "tif", tiff},
          {PictureKind::WebP, "webp", webp}, {PictureKind::Pdf, "pdf", pdf}};
}

}  // namespace vantrel::testing
