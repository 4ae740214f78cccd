// PNG: complete when its chunks run whole up to IEND.
#include <cstring>

#include "platform/core/errors.h"
#include "platform/formats/container_bytes.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

void CheckComplete(const Bytes& file) {
  std::size_t at = 8;  // past the signature
  for (;;) {
    // Length, type and CRC around the chunk's data.
    if (!file.Has(at, 12)) {
      throw EReadError();
    }
    const std::uint32_t length = file.Be32(at);
    if (length > 0x7FFFFFFFu) {  // the format's own bound
      throw EInvalidGraphic();
    }
    if (!file.Has(at, std::size_t{length} + 12)) {
      throw EReadError();
    }
    const bool end = std::memcmp(file.data + at + 4, "IEND", 4) == 0;
    at += std::size_t{length} + 12;
    if (end) {
      return;
    }
  }
}

}  // namespace

QImage ReadPng(const QByteArray& file) {
  CheckComplete(Bytes(file));
  return DecodeWithQt(file, "png");
}

}  // namespace vantrel::formats
