// TIFF: complete when the first page's directory and every strip or tile it
// points to lie inside the file. BigTIFF is left to the reader unchecked.
#include <vector>

#include "platform/core/errors.h"
#include "platform/formats/container_bytes.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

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
    if (!file_.Has(at, std::size_t{count} * width)) {
      throw EReadError();
    }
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

// Bytes per value of a field type; 0 for types unknown here.
std::uint64_t TypeBytes(std::uint32_t type) {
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

void CheckComplete(const Bytes& file) {
  if (!file.Has(0, 8)) {
    throw EReadError();
  }
  const Tiff tiff(file);
  if (tiff.U16(2) != 42) {
    return;
  }
  const std::size_t directory = tiff.U32(4);
  if (!file.Has(directory, 2)) {
    throw EReadError();
  }
  const std::uint32_t entries = tiff.U16(directory);
  // The entries and the offset of the next directory.
  if (!file.Has(directory + 2, std::size_t{entries} * 12 + 4)) {
    throw EReadError();
  }
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + std::size_t{i} * 12;
    // Values that do not fit in the entry lie elsewhere in the file.
    const std::uint64_t bytes = std::uint64_t{tiff.U32(entry + 4)} * TypeBytes(tiff.U16(entry + 2));
    if (bytes > 4 && !file.Has(tiff.U32(entry + 8), bytes)) {
      throw EReadError();
    }
    const std::uint32_t tag = tiff.U16(entry);
    if (tag == kStripOffsets || tag == kTileOffsets) {
      offsets = tiff.Values(entry);
    } else if (tag == kStripByteCounts || tag == kTileByteCounts) {
      counts = tiff.Values(entry);
    }
  }
  for (std::size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
    if (!file.Has(offsets[i], counts[i])) {
      throw EReadError();
    }
  }
}

}  // namespace

QImage ReadTiff(const QByteArray& file) {
  CheckComplete(Bytes(file));
  return DecodeWithQt(file, "tiff");
}

}  // namespace vantrel::formats
