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
#include "platform/core/picture_kind.h"

namespace vantrel::formats {

// qt_image.cpp: JPEG, GIF, TIFF or WebP through Qt's reader of the format,
// with the pixel limit; of GIF and WebP the first frame, of TIFF the first
// page.
QImage ReadWithQt(PictureKind kind, QIODevice& file);

// png_reader.cpp: a PNG through libpng, row by row, with the pixels Qt's
// reader gives (and a 16-bit RGB picture's transparent colour compared at 16
// bits, which Qt 6.4's reader gets wrong).
QImage ReadPng(QIODevice& file);

// tiff_reader.cpp: a TIFF that Qt's reader decodes in more than 4 bytes a
// pixel (16-bit RGB, half or single floats, with or without alpha) through
// libtiff, a row at a time, with the pixels Qt's reader gives; none for every
// other kind, which ReadWithQt reads (from the file's start).
std::optional<QImage> ReadWideTiff(QIODevice& file);

// pdf_reader.cpp: page `page` (from 1) of the PDF open on `fd` (which it
// reads through a descriptor of its own) drawn at `dpi` (taken into
// kMinPdfDpi to kMaxPdfDpi) on white, antialiased. Raises EPdfDamaged,
// EPdfEncrypted, EPdfPageMissing (named by fileName), and EInvalidGraphic for
// a page of more than the pixel limit.
QImage ReadPdfPage(int fd, std::string_view fileName, int page, int dpi);

// qt_image.cpp, shared by the readers: makes the picture opaque.
QImage Opaque(QImage image);

}  // namespace vantrel::formats
