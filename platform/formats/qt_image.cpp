// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding through Qt's image readers once the container is known whole, with
// the program's pixel limit in place of Qt's own, which refuses large pictures
// by default.
#include <QImageReader>
#include <cstdint>
#include <cstring>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

bool OverLimit(const QSize& size) {
  return std::int64_t{size.width()} * size.height() > TBitmap::kMaxPixels;
}

// A 32-bit picture at the pixel limit, in megabytes, and one more for
// rounding: larger allocations are refused by the reader itself, also for
// formats whose header gives no size.
constexpr int kAllocationLimitMb = int(TBitmap::kMaxPixels * 4 / (1024 * 1024)) + 1;

const char* QtFormat(PictureKind kind) {
  switch (kind) {
    case PictureKind::Jpeg:
      return "jpeg";
    case PictureKind::Gif:
      return "gif";
    case PictureKind::Tiff:
      return "tiff";
    case PictureKind::WebP:
      return "webp";
    case PictureKind::Png:
    case PictureKind::Pdf:
    case PictureKind::Bmp:
      break;
  }
  throw EInvalidGraphic();
}

// Formats of fewer than 4 bytes a pixel, in which Qt's readers give grey,
// palette and two-tone pictures.
bool Narrow(QImage::Format format) {
  switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
      return true;
    default:
      return false;
  }
}

// The narrow picture at the start of `picture`'s memory, converted row by row
// from the last, each row as Opaque converts the whole (a row's copy keeps
// the colour table and what it says of alpha): a row's pixels land at or
// past the narrow rows not yet converted.
void WidenInPlace(const QImage& narrow, QImage& picture) {
  for (int y = narrow.height(); y-- > 0;) {
    const QImage row = Opaque(narrow.copy(0, y, narrow.width(), 1));
    std::memcpy(picture.scanLine(y), row.constBits(), std::size_t(narrow.width()) * 4);
  }
}

}  // namespace

QImage ReadWithQt(PictureKind kind, QIODevice& file) {
  const char* format = QtFormat(kind);
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImageReader reader(&file, format);
  // Photographed charts carry their orientation; show them upright.
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && OverLimit(size)) {
    throw EInvalidGraphic(TooLarge(size.width(), size.height(), TBitmap::kMaxPixels));
  }
  // A reader decodes into the picture it is given when its size and format
  // are those of the file: a narrow one is given the start of the 32-bit
  // picture's memory, so that the narrow copy is not held beside it.
  const QImage::Format narrow = reader.imageFormat();
  QImage picture;
  QImage image;
  if (size.isValid() && Narrow(narrow)) {
    picture = QImage(size, QImage::Format_RGB32);
    const qsizetype bytesPerLine =
        (qsizetype(size.width()) * QImage::toPixelFormat(narrow).bitsPerPixel() + 31) / 32 * 4;
    if (!picture.isNull()) {
      image = QImage(picture.bits(), size.width(), size.height(), bytesPerLine, narrow);
    }
  }
  if (!reader.read(&image) || image.isNull()) {
    throw EInvalidGraphic(Damaged(kind));
  }
  if (OverLimit(image.size())) {
    throw EInvalidGraphic(TooLarge(image.width(), image.height(), TBitmap::kMaxPixels));
  }
  if (!picture.isNull() && image.constBits() == picture.constBits() && image.size() == size &&
      image.format() == narrow) {
    WidenInPlace(image, picture);
    return picture;
  }
  // The reader made a picture of its own (or turned it upright): the memory
  // given it was never touched.
  picture = QImage();
  return Opaque(std::move(image));
}

QImage Opaque(QImage image) {
  if (!image.hasAlphaChannel()) {
    if (image.format() != QImage::Format_RGB32) {
      image.convertTo(QImage::Format_RGB32);
    }
    return image;
  }
  // Over white: with premultiplied channels (each at most alpha) that is
  // adding 255 - alpha to each, which never carries into the next.
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t clear = 255 - (p >> 24);
      row[x] = 0xFF000000u | ((p & 0xFFFFFFu) + clear * 0x010101u);
    }
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace vantrel::formats
