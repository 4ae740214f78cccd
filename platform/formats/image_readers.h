// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of picture files other than BMP. Each reads the file from a
// stream, once its container was found whole (CheckContainer of
// platform/core: a file cut short is the read error, told before anything is
// decoded), and gives an opaque picture (QImage::Format_RGB32, 0xFFRRGGBB;
// transparent parts laid over white), or raises the BMP decoder's errors:
// EInvalidGraphic for a damaged file or one of more than TBitmap::kMaxPixels
// pixels, refused from its header before the picture is allocated. Read as a
// stream, the file's bytes are not held beside the picture.
#pragma once

#include <QIODevice>
#include <QImage>
#include <optional>
#include <string_view>

#include "platform/core/pdf_resolution.h"
#include "platform/core/picture_containers.h"
#include "platform/core/picture_kind.h"

namespace vantrel::formats {

// qt_image.cpp: PNG, JPEG, GIF, TIFF or WebP through Qt's reader of the
// format, with the pixel limit; of GIF and WebP the first frame, of TIFF the
// first page. `wideKey` is FindPngWideKey's for the file.
QImage ReadWithQt(PictureKind kind, QIODevice& file, const std::optional<PngWideKey>& wideKey);

// pdf_reader.cpp: page `page` (from 1) drawn at `dpi` (taken into kMinPdfDpi
// to kMaxPdfDpi) on white, antialiased. Raises EPdfDamaged, EPdfEncrypted,
// EPdfPageMissing (named by fileName), and EInvalidGraphic for a page of more
// than the pixel limit.
QImage ReadPdfPage(QIODevice& file, std::string_view fileName, int page, int dpi);

// qt_image.cpp, shared by the readers: makes the picture opaque.
QImage Opaque(QImage image);

}  // namespace vantrel::formats
