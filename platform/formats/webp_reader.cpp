// WebP: complete when the RIFF container holds as many bytes as it says.
#include "platform/core/errors.h"
#include "platform/formats/container_bytes.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

QImage ReadWebp(const QByteArray& file) {
  const Bytes bytes(file);
  // "RIFF", the size of what follows the size field, "WEBP".
  if (!bytes.Has(0, 12) || !bytes.Has(8, bytes.Le32(4))) {
    throw EReadError();
  }
  return DecodeWithQt(file, "webp");
}

}  // namespace vantrel::formats
