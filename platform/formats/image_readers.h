// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of picture files other than BMP. Each takes the whole file and
// gives an opaque picture (QImage::Format_RGB32, 0xFFRRGGBB; transparent parts
// laid over white), or raises the BMP decoder's errors: EReadError for a file
// cut short, told from its container before anything is decoded
// (CheckContainer of platform/core), and EInvalidGraphic for a damaged file or
// one of more than TBitmap::kMaxPixels pixels, refused from its header before
// the picture is allocated.
#pragma once

#include <QByteArray>
#include <QImage>
#include <string_view>

#include "platform/core/pdf_resolution.h"
#include "platform/core/picture_kind.h"

namespace vantrel::formats {

// qt_image.cpp: PNG, JPEG, GIF, TIFF or WebP through Qt's reader of the
// format, with the pixel limit; of GIF and WebP the first frame, of TIFF the
// first page.
QImage ReadWithQt(PictureKind kind, const QByteArray& file);

// pdf_reader.cpp: page `page` (from 1) drawn at `dpi` (taken into kMinPdfDpi
// to kMaxPdfDpi) on white, antialiased. Raises EReadError for a file cut short
// (no end-of-file marker), EPdfDamaged, EPdfEncrypted, EPdfPageMissing (named
// by fileName), and EInvalidGraphic for a page of more than the pixel limit.
QImage ReadPdfPage(const QByteArray& file, std::string_view fileName, int page, int dpi);

// qt_image.cpp, shared by the readers: makes the picture opaque.
QImage Opaque(QImage image);

}  // namespace vantrel::formats
