// SPDX-License-Identifier: GPL-3.0-or-later
// A 32-bit picture in memory, loaded from a Windows BMP file, with its canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/bmp_decoder.h"
#include "platform/core/canvas.h"

namespace vantrel {

// 0x00RRGGBB, as the class library's colours; pixels are stored as 0xFFRRGGBB
// (QImage::Format_RGB32 layout), rows top-down, no padding.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clLime = 0x00FF00;

class TBitmap {
 public:
  TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Largest picture accepted, in pixels (width times height); larger headers
  // are rejected as invalid before anything is allocated.
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;  // 268,435,456

  // Loads a BMP file. Raises EFOpenError (missing or unreadable), EInvalidGraphic
  // (not a bitmap, unsupported, or over the pixel limit) or EReadError (cut short).
  // On failure the old picture and its drawing stay. On success the canvas is
  // reset (black pen, white brush, pen at 0,0) and the pixel buffer is reused
  // when the size is unchanged.
  void LoadFromFile(const std::string& fileName);
  // The same, with marks drawn over the rows as they are decoded (see
  // ColumnMarks).
  void LoadFromFile(const std::string& fileName, const ColumnMarks& marks);

  // Takes a picture decoded elsewhere: `height` rows of `width` pixels
  // (0xFFRRGGBB, row y at source + y * stride) are copied into the buffer,
  // reused when the pixel count is unchanged, with the marks set on each row
  // as it is copied, and the canvas is reset as after a load. Raises
  // EInvalidGraphic for a size over the pixel limit.
  void LoadPixels(int width, int height, const std::uint32_t* source, std::ptrdiff_t stride,
                  const ColumnMarks& marks);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Pixels() { return pixels_.data(); }
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  TCanvas& Canvas() { return canvas_; }

  // Makes an empty white picture of the given size (tests, start-up). Raises
  // EInvalidGraphic for a negative size or one over the pixel limit.
  void SetSize(int width, int height);

  // Neither LoadFromFile nor SetSize reports through the canvas' change
  // callback: whoever loads or resizes the picture repaints it whole.

  // For decoders, which call these only once the file has been checked, so
  // that a failed load leaves the old picture.
  //
  // Takes a finished picture of width times height pixels (0xFFRRGGBB, rows
  // top-down); the vector moves in, the old buffer is dropped.
  void AdoptPixels(int width, int height, std::vector<std::uint32_t>&& pixels);
  // Makes the picture width times height for pixels written in place and lends
  // its buffer: the one kept from the last load when the pixel count is unchanged
  // (its pixels are the old ones until overwritten), else a fresh one. The
  // picture is read again on every redraw, and fresh pages cost more than
  // decoding.
  std::uint32_t* ReusePixels(int width, int height);
  // Lends the buffer the file is read through, kept between loads too.
  std::vector<std::uint8_t>& ReadBuffer() { return readBuffer_; }

 private:
  std::vector<std::uint32_t> pixels_;
  // Kept between loads: the picture is read again on every redraw.
  std::vector<std::uint8_t> readBuffer_;
  int width_ = 0;
  int height_ = 0;
  TCanvas canvas_;
};

// Fills a bitmap from a picture file with the marks drawn over it, as
// TBitmap::LoadFromFile does for BMP; a failed load leaves the bitmap as it
// was. Lets a reader that is not the BMP decoder (and needs more than this
// library has) stand in for it.
using PictureLoad = std::function<void(TBitmap& bitmap, const ColumnMarks& marks)>;

}  // namespace vantrel
