// SPDX-License-Identifier: GPL-3.0-or-later
// PDF pages through Poppler: one page drawn on white, antialiased.
#include <poppler-qt6.h>

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/formats/image_readers.h"
#include "platform/formats/picture_files.h"

namespace vantrel::formats {

QImage ReadPdfPage(QIODevice& file, std::string_view fileName, int page, int dpi) {
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&file);
  if (!document) {
    throw EPdfDamaged(fileName);
  }
  if (document->isLocked()) {
    throw EPdfEncrypted(fileName);
  }
  const int pages = document->numPages();
  if (pages <= 0) {
    throw EPdfDamaged(fileName);
  }
  if (page < 1 || page > pages) {
    throw EPdfPageMissing(fileName, pages, page);
  }
  const std::unique_ptr<Poppler::Page> shown = document->page(page - 1);
  if (!shown) {
    throw EPdfDamaged(fileName);
  }
  dpi = std::clamp(dpi, kMinPdfDpi, kMaxPdfDpi);
  // The page's size in points (1/72 inch) gives its pixels before any are drawn.
  const QSizeF points = shown->pageSizeF();
  const double width = std::ceil(points.width() * dpi / 72.0);
  const double height = std::ceil(points.height() * dpi / 72.0);
  if (!(width * height <= double(TBitmap::kMaxPixels))) {
    ErrorReason reason = TooLarge(std::int64_t(std::min(width, 1e9)),
                                  std::int64_t(std::min(height, 1e9)), TBitmap::kMaxPixels);
    reason.kind = PictureKind::Pdf;  // a page can be drawn at a lower resolution
    throw EInvalidGraphic(std::move(reason));
  }
  document->setPaperColor(Qt::white);
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  // Poppler draws into a picture of its own, which becomes the page (no
  // copy), beside a byte of alpha a pixel that it drops after. Drawing the
  // page in bands would hold less, but text near a band's edge comes out
  // otherwise than on the page drawn whole.
  QImage image = shown->renderToImage(dpi, dpi);
  if (image.isNull()) {
    throw EPdfDamaged(fileName);
  }
  return Opaque(std::move(image));
}

int PdfPageCount(const std::string& fileName) {
  RawBuffer<char> bytes;
  try {
    ReadWholeFile(fileName, bytes);
  } catch (const Exception&) {
    return 0;
  }
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(
      QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
  if (!document || document->isLocked()) {
    return 0;
  }
  return std::max(0, document->numPages());
}

}  // namespace vantrel::formats
