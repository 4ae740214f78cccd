// JPEG: complete when its segments and scans run whole up to the end-of-image
// marker.
#include <cstring>

#include "platform/core/errors.h"
#include "platform/formats/container_bytes.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

bool Restart(std::uint8_t marker) {
  return marker >= 0xD0 && marker <= 0xD7;
}

// From inside a scan's coded data to the next marker: a 0xFF followed by 0
// is a coded 0xFF byte, restart markers belong to the scan, and a marker may
// be preceded by fill bytes 0xFF. Returns the offset of that marker's 0xFF.
std::size_t EndOfScan(const Bytes& file, std::size_t at) {
  for (;;) {
    const void* found =
        at < file.size ? std::memchr(file.data + at, 0xFF, file.size - at) : nullptr;
    if (found == nullptr) {
      throw EReadError();
    }
    at = std::size_t(static_cast<const std::uint8_t*>(found) - file.data);
    if (!file.Has(at, 2)) {
      throw EReadError();
    }
    const std::uint8_t next = file.data[at + 1];
    if (next == 0xFF) {
      at += 1;
    } else if (next == 0x00 || Restart(next)) {
      at += 2;
    } else {
      return at;
    }
  }
}

void CheckComplete(const Bytes& file) {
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
      throw EReadError();
    }
    const std::uint8_t marker = file.data[at++];
    if (marker == 0xD9) {  // end of image
      return;
    }
    if (marker == 0xD8 || marker == 0x01 || Restart(marker)) {  // no length
      continue;
    }
    if (!file.Has(at, 2)) {
      throw EReadError();
    }
    const std::size_t length = file.Be16(at);
    if (length < 2) {
      throw EInvalidGraphic();
    }
    if (!file.Has(at, length)) {
      throw EReadError();
    }
    at += length;
    if (marker == 0xDA) {  // start of scan: its coded data follows
      at = EndOfScan(file, at);
    }
  }
}

}  // namespace

QImage ReadJpeg(const QByteArray& file) {
  CheckComplete(Bytes(file));
  return DecodeWithQt(file, "jpeg");
}

}  // namespace vantrel::formats
