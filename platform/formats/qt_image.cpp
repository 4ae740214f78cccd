// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding through Qt's image readers once the container is known whole, with
// the program's pixel limit in place of Qt's own, which refuses large pictures
// by default.
#include <QBuffer>
#include <QImageReader>
#include <QRgba64>
#include <cstdint>
#include <optional>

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
    case PictureKind::Png:
      return "png";
    case PictureKind::Jpeg:
      return "jpeg";
    case PictureKind::Gif:
      return "gif";
    case PictureKind::Tiff:
      return "tiff";
    case PictureKind::WebP:
      return "webp";
    case PictureKind::Pdf:
    case PictureKind::Bmp:
      break;
  }
  throw EInvalidGraphic();
}

// The pixels of the key colour, compared at their 16 bits, laid over white
// as transparent pixels are; the others keep their colour.
void ApplyWideKey(QImage& image, const PngWideKey& key) {
  image.convertTo(QImage::Format_RGBX64);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x].red() == key.red && row[x].green() == key.green && row[x].blue() == key.blue) {
        row[x] = QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
      }
    }
  }
}

}  // namespace

QImage ReadWithQt(PictureKind kind, QIODevice& file, const std::optional<PngWideKey>& wideKey) {
  const char* format = QtFormat(kind);
  QBuffer buffer;
  QIODevice* device = &file;
  if (wideKey) {
    // Decoded as an opaque picture; the key colour is applied below.
    buffer.setData(
        file.readAll().remove(qsizetype(wideKey->chunkOffset), qsizetype(wideKey->chunkSize)));
    buffer.open(QIODevice::ReadOnly);
    device = &buffer;
  }
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImageReader reader(device, format);
  // Photographed charts carry their orientation; show them upright.
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && OverLimit(size)) {
    throw EInvalidGraphic(TooLarge(size.width(), size.height(), TBitmap::kMaxPixels));
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    throw EInvalidGraphic(Damaged(kind));
  }
  if (OverLimit(image.size())) {
    throw EInvalidGraphic(TooLarge(image.width(), image.height(), TBitmap::kMaxPixels));
  }
  if (wideKey) {
    ApplyWideKey(image, *wideKey);
  }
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
