// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files for the readers' tests, made by the tests themselves: Qt's
// writers for PNG, JPEG, TIFF and WebP, GIF bytes put together by hand (Qt
// has no GIF writer), PDF pages through QPdfWriter.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/crc32.h"
#include "platform/core/errors.h"
#include "platform/formats/picture_files.h"
#include "support/bitmap_checks.h"
#include "support/container_bytes.h"

namespace vantrel::testing {

// The scene of bitmap_checks as a QImage.
inline QImage SceneImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, Opaque(Scene(x, y)));
    }
  }
  return image;
}

// The image in a file format Qt writes. Quality 100 makes WebP lossless.
inline std::string Encoded(const QImage& image, const char* format, int quality = -1) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) {
    throw std::runtime_error("cannot write " + std::string(format) + ": " +
                             writer.errorString().toStdString());
  }
  return buffer.data().toStdString();
}

// A PNG of 16-bit RGB channels written by Qt, with a tRNS chunk after its
// header that makes `key` (16 bits a channel) its transparent colour.
inline std::string WideRgbPngWithKey(const QImage& image, std::uint16_t red, std::uint16_t green,
                                     std::uint16_t blue) {
  std::string bytes = Encoded(image.convertToFormat(QImage::Format_RGBX64), "png");
  if (bytes.substr(12, 4) != "IHDR" || bytes[24] != 16 || bytes[25] != 2) {
    throw std::runtime_error("Qt wrote no 16-bit RGB PNG");
  }
  std::string key;
  for (const std::uint16_t channel : {red, green, blue}) {
    key += {char(channel >> 8), char(channel & 0xFF)};
  }
  bytes.insert(33, PngChunk("tRNS", key));
  return bytes;
}

// A GIF89a of palette indices (a 4-colour global table, 0x00RRGGBB), one
// image, no extension. Codes are 3 bits: a clear code before every pair of
// pixels keeps the decoder's table, and so the code width, from growing.
inline std::string Gif(int width, int height, const std::vector<std::uint32_t>& palette4,
                       const std::function<int(int x, int y)>& index) {
  std::string out = "GIF89a" + Le16Bytes(std::uint16_t(width)) + Le16Bytes(std::uint16_t(height));
  out += std::string{char(0x81), 0, 0};  // global table of 4 entries
  for (std::uint32_t c : palette4) {
    out += std::string{char(c >> 16), char(c >> 8), char(c)};
  }
  out.push_back(0x2C);
  out += Le16Bytes(0) + Le16Bytes(0) + Le16Bytes(std::uint16_t(width)) +
         Le16Bytes(std::uint16_t(height));
  out.push_back(0);
  out.push_back(2);  // LZW minimum code size: clear 4, end 5
  std::vector<int> codes;
  int inPair = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (inPair == 0) {
        codes.push_back(4);
      }
      codes.push_back(index(x, y));
      inPair = (inPair + 1) % 2;
    }
  }
  codes.push_back(5);
  std::string data;
  std::uint32_t bits = 0;
  int held = 0;
  for (int code : codes) {
    bits |= std::uint32_t(code) << held;
    held += 3;
    while (held >= 8) {
      data.push_back(char(bits & 0xFF));
      bits >>= 8;
      held -= 8;
    }
  }
  if (held > 0) {
    data.push_back(char(bits & 0xFF));
  }
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    out.push_back(char(block.size()));
    out += block;
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

// A PDF whose pages are `size` points large (1/72 inch), each painted by
// `paint` with its page index on a canvas of the page's size in points.
inline std::string Pdf(int pages, QSizeF size,
                       const std::function<void(QPainter&, int page)>& paint) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
      if (page > 0) {
        writer.newPage();
      }
      paint(painter, page);
    }
  }
  return buffer.data().toStdString();
}

// A PDF file of the objects' bodies, numbered from 1 (the first the
// catalogue), with its cross-reference table and a trailer of `trailer`
// entries beside /Size and /Root.
inline std::string PdfOfObjects(const std::vector<std::string>& objects,
                                const std::string& trailer = "") {
  std::string pdf = "%PDF-1.5\n";
  std::vector<std::size_t> offsets;
  for (const std::string& body : objects) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t at : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R " +
         trailer + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A 32-bit picture's pixels, rows top-down, and their checksum (CRC-32 of
// the 0xFFRRGGBB pixels, little-endian), which the tables of kinds keep for
// the pixels the window showed.
inline std::vector<std::uint32_t> PixelsOfImage(const QImage& image) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    pixels.insert(pixels.end(), line, line + image.width());
  }
  return pixels;
}
inline std::uint32_t PixelChecksum(const std::vector<std::uint32_t>& pixels) {
  return Crc32(std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4));
}

// How a load of `path` (a PDF at `page` and `dpi`) ends: "loaded", the kind
// of the BMP decoder's errors, or another error's message.
inline std::string LoadOutcome(formats::PictureFiles& files, TBitmap& bitmap,
                               const std::string& path, int page = 1, int dpi = 150) {
  try {
    files.Load(bitmap, path, page, dpi, {});
  } catch (const EFOpenError&) {
    return "open error";
  } catch (const EInvalidGraphic&) {
    return "invalid";
  } catch (const EReadError&) {
    return "read error";
  } catch (const Exception& e) {
    return e.Message();
  }
  return "loaded";
}

}  // namespace vantrel::testing
