// GIF: complete when its blocks run whole up to the trailer. The first frame
// is shown.
#include "platform/core/errors.h"
#include "platform/formats/container_bytes.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

// Past a colour table when the flags announce one.
std::size_t SkipColorTable(std::uint8_t flags, std::size_t at) {
  return (flags & 0x80) != 0 ? at + (std::size_t{3} << ((flags & 7) + 1)) : at;
}

// Past a chain of data sub-blocks, ended by an empty one.
std::size_t SkipSubBlocks(const Bytes& file, std::size_t at) {
  for (;;) {
    if (!file.Has(at, 1)) {
      throw EReadError();
    }
    const std::size_t size = file.data[at++];
    if (size == 0) {
      return at;
    }
    if (!file.Has(at, size)) {
      throw EReadError();
    }
    at += size;
  }
}

void CheckComplete(const Bytes& file) {
  // Signature and logical screen descriptor.
  if (!file.Has(0, 13)) {
    throw EReadError();
  }
  std::size_t at = SkipColorTable(file.data[10], 13);
  for (;;) {
    if (!file.Has(at, 1)) {
      throw EReadError();
    }
    const std::uint8_t block = file.data[at++];
    if (block == 0x3B) {  // trailer
      return;
    }
    if (block == 0x21) {  // extension: label, then sub-blocks
      if (!file.Has(at, 1)) {
        throw EReadError();
      }
      at = SkipSubBlocks(file, at + 1);
    } else if (block == 0x2C) {  // image: descriptor, colour table, LZW code size, data
      if (!file.Has(at, 9)) {
        throw EReadError();
      }
      at = SkipColorTable(file.data[at + 8], at + 9);
      if (!file.Has(at, 1)) {
        throw EReadError();
      }
      at = SkipSubBlocks(file, at + 1);
    } else {
      throw EInvalidGraphic();
    }
  }
}

}  // namespace

QImage ReadGif(const QByteArray& file) {
  CheckComplete(Bytes(file));
  return DecodeWithQt(file, "gif");
}

}  // namespace vantrel::formats
