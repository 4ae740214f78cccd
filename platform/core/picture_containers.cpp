// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/picture_containers.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/byte_fields.h"
#include "platform/core/errors.h"

namespace vantrel {

namespace {

// The fields of a container, read only after Has said they lie inside it.
struct Bytes {
  // True when `count` bytes from `at` lie inside the file.
  bool Has(std::size_t at, std::size_t count) const { return at <= size && count <= size - at; }
  // As Has, for bytes that must be there: a file that ends first is cut
  // short of at least at + count bytes.
  void Need(std::size_t at, std::size_t count) const {
    if (!Has(at, count)) {
      throw EReadError(CutShort(size, at + count));
    }
  }
  std::uint16_t Be16(std::size_t at) const { return vantrel::Be16(data + at); }
  std::uint32_t Be32(std::size_t at) const { return vantrel::Be32(data + at); }
  std::uint16_t Le16(std::size_t at) const { return vantrel::Le16(data + at); }
  std::uint32_t Le32(std::size_t at) const { return vantrel::Le32(data + at); }

  const std::uint8_t* data;
  std::size_t size;
};

// PNG: chunks run whole up to IEND.
void CheckPng(const Bytes& file) {
  std::size_t at = 8;  // past the signature
  for (;;) {
    // Length, type and CRC around the chunk's data.
    file.Need(at, 12);
    const std::uint32_t length = file.Be32(at);
    if (length > 0x7FFFFFFFu) {  // the format's own bound
      throw EInvalidGraphic();
    }
    file.Need(at, std::size_t{length} + 12);
    const std::string_view type(reinterpret_cast<const char*>(file.data + at + 4), 4);
    at += std::size_t{length} + 12;
    if (type == "IEND") {
      return;
    }
  }
}

bool JpegRestart(std::uint8_t marker) {
  return marker >= 0xD0 && marker <= 0xD7;
}

// From inside a scan's coded data to the next marker: a 0xFF followed by 0
// is a coded 0xFF byte, restart markers belong to the scan, and a marker may
// be preceded by fill bytes 0xFF. Returns the offset of that marker's 0xFF.
std::size_t JpegEndOfScan(const Bytes& file, std::size_t at) {
  for (;;) {
    const void* found =
        at < file.size ? std::memchr(file.data + at, 0xFF, file.size - at) : nullptr;
    if (found == nullptr) {
      throw EReadError(CutShort(file.size, 0));
    }
    at = std::size_t(static_cast<const std::uint8_t*>(found) - file.data);
    file.Need(at, 2);
    const std::uint8_t next = file.data[at + 1];
    if (next == 0xFF) {
      at += 1;
    } else if (next == 0x00 || JpegRestart(next)) {
      at += 2;
    } else {
      return at;
    }
  }
}

// JPEG: segments and scans run whole up to the end-of-image marker.
void CheckJpeg(const Bytes& file) {
  std::size_t at = 2;  // past the start-of-image marker
  for (;;) {
    // Between segments: skip to the marker (decoders skip stray bytes with a
    // warning), past its fill bytes.
    while (at < file.size && file.data[at] != 0xFF) {
      ++at;
    }
    while (at < file.size && file.data[at] == 0xFF) {
      ++at;
    }
    if (at >= file.size) {
      throw EReadError(CutShort(file.size, 0));
    }
    const std::uint8_t marker = file.data[at++];
    if (marker == 0xD9) {  // end of image
      return;
    }
    if (marker == 0xD8 || marker == 0x01 || JpegRestart(marker)) {  // no length
      continue;
    }
    file.Need(at, 2);
    const std::size_t length = file.Be16(at);
    if (length < 2) {
      throw EInvalidGraphic();
    }
    file.Need(at, length);
    at += length;
    if (marker == 0xDA) {  // start of scan: its coded data follows
      at = JpegEndOfScan(file, at);
    }
  }
}

// Past a GIF colour table when the flags announce one.
std::size_t GifSkipColorTable(std::uint8_t flags, std::size_t at) {
  return (flags & 0x80) != 0 ? at + (std::size_t{3} << ((flags & 7) + 1)) : at;
}

// Past a chain of GIF data sub-blocks, ended by an empty one.
std::size_t GifSkipSubBlocks(const Bytes& file, std::size_t at) {
  for (;;) {
    file.Need(at, 1);
    const std::size_t size = file.data[at++];
    if (size == 0) {
      return at;
    }
    file.Need(at, size);
    at += size;
  }
}

// GIF: blocks run whole up to the trailer.
void CheckGif(const Bytes& file) {
  // Signature and logical screen descriptor.
  file.Need(0, 13);
  std::size_t at = GifSkipColorTable(file.data[10], 13);
  for (;;) {
    file.Need(at, 1);
    const std::uint8_t block = file.data[at++];
    if (block == 0x3B) {  // trailer
      return;
    }
    if (block == 0x21) {  // extension: label, then sub-blocks
      file.Need(at, 1);
      at = GifSkipSubBlocks(file, at + 1);
    } else if (block == 0x2C) {  // image: descriptor, colour table, LZW code size, data
      file.Need(at, 9);
      at = GifSkipColorTable(file.data[at + 8], at + 9);
      file.Need(at, 1);
      at = GifSkipSubBlocks(file, at + 1);
    } else {
      throw EInvalidGraphic();
    }
  }
}

class Tiff {
 public:
  explicit Tiff(const Bytes& file) : file_(file), little_(file.data[0] == 'I') {}

  std::uint32_t U16(std::size_t at) const { return little_ ? file_.Le16(at) : file_.Be16(at); }
  std::uint32_t U32(std::size_t at) const { return little_ ? file_.Le32(at) : file_.Be32(at); }

  // The values of a SHORT or LONG directory entry.
  std::vector<std::uint32_t> Values(std::size_t entry) const {
    const std::uint32_t type = U16(entry + 2);
    const std::uint32_t count = U32(entry + 4);
    const std::size_t width = type == 3 ? 2 : type == 4 ? 4 : 0;
    if (width == 0) {
      throw EInvalidGraphic();
    }
    std::size_t at = entry + 8;
    if (std::uint64_t{count} * width > 4) {
      at = U32(entry + 8);
    }
    file_.Need(at, std::size_t{count} * width);
    std::vector<std::uint32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
      values[i] = width == 2 ? U16(at + i * 2) : U32(at + i * 4);
    }
    return values;
  }

 private:
  const Bytes& file_;
  bool little_;
};

// Bytes per value of a TIFF field type; 0 for types unknown here.
std::uint64_t TiffTypeBytes(std::uint32_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 0;
  }
}

constexpr std::uint32_t kStripOffsets = 273;
constexpr std::uint32_t kStripByteCounts = 279;
constexpr std::uint32_t kTileOffsets = 324;
constexpr std::uint32_t kTileByteCounts = 325;

// TIFF: the first page's directory and every strip or tile it points to lie
// inside the file.
void CheckTiff(const Bytes& file) {
  file.Need(0, 8);
  const Tiff tiff(file);
  if (tiff.U16(2) != 42) {
    return;
  }
  const std::size_t directory = tiff.U32(4);
  file.Need(directory, 2);
  const std::uint32_t entries = tiff.U16(directory);
  // The entries and the offset of the next directory.
  file.Need(directory + 2, std::size_t{entries} * 12 + 4);
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + std::size_t{i} * 12;
    // Values that do not fit in the entry lie elsewhere in the file.
    const std::uint64_t bytes =
        std::uint64_t{tiff.U32(entry + 4)} * TiffTypeBytes(tiff.U16(entry + 2));
    if (bytes > 4) {
      file.Need(tiff.U32(entry + 8), bytes);
    }
    const std::uint32_t tag = tiff.U16(entry);
    if (tag == kStripOffsets || tag == kTileOffsets) {
      offsets = tiff.Values(entry);
    } else if (tag == kStripByteCounts || tag == kTileByteCounts) {
      counts = tiff.Values(entry);
    }
  }
  for (std::size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
    file.Need(offsets[i], counts[i]);
  }
}

// WebP: the RIFF container holds as many bytes as it says.
void CheckWebp(const Bytes& file) {
  // "RIFF", the size of what follows the size field, "WEBP".
  file.Need(0, 12);
  file.Need(8, file.Le32(4));
}

// PDF: a PDF ends with "%%EOF"; readers allow some bytes after it, and 1024
// is what they look through. A file without it was cut short: a PDF reader
// would rebuild what it can and show a page with parts missing.
void CheckPdf(const Bytes& file) {
  const std::size_t tail = std::min<std::size_t>(file.size, 1024);
  const std::string_view end(reinterpret_cast<const char*>(file.data) + (file.size - tail), tail);
  if (end.find("%%EOF") == std::string_view::npos) {
    throw EReadError(CutShort(file.size, 0));
  }
}

}  // namespace

void CheckContainer(PictureKind kind, const std::uint8_t* data, std::size_t size) {
  const Bytes file{data, size};
  switch (kind) {
    case PictureKind::Png:
      return CheckPng(file);
    case PictureKind::Jpeg:
      return CheckJpeg(file);
    case PictureKind::Gif:
      return CheckGif(file);
    case PictureKind::Tiff:
      return CheckTiff(file);
    case PictureKind::WebP:
      return CheckWebp(file);
    case PictureKind::Pdf:
      return CheckPdf(file);
    case PictureKind::Bmp:
      return;
  }
}

}  // namespace vantrel
