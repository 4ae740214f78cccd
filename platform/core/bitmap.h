// SPDX-License-Identifier: GPL-3.0-or-later
// A 32-bit picture in memory, loaded from a Windows BMP file, with its canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bmp_decoder.h"
#include "platform/core/canvas.h"
#include "platform/core/drawn_over.h"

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

  // Takes a picture decoded elsewhere without copying it: `height` rows of
  // `width` pixels (0xFFRRGGBB, no padding) at `pixels`, in memory that
  // `owner` keeps; the marks are set over it and the canvas is reset as
  // after a load. The bitmap keeps what is drawn over it from then on (the
  // marks' columns and what the canvas covers, see DrawnOver), so that
  // RestoreDecoded can give the picture `id` back: the one copy of the
  // decoded picture is the bitmap itself. Any other load ends that. Raises
  // EInvalidGraphic for a size over the pixel limit.
  void TakeDecoded(int width, int height, std::uint32_t* pixels, std::shared_ptr<void> owner,
                   std::uint64_t id, const ColumnMarks& marks);
  // When the bitmap holds the picture `id` that TakeDecoded took: puts it back
  // with the marks set over it, resets the canvas as after a load and returns
  // true. Otherwise changes nothing and returns false.
  bool RestoreDecoded(std::uint64_t id, const ColumnMarks& marks);
  // A new id for TakeDecoded, never given before in this process.
  static std::uint64_t NewDecodedId();
  // The memory kept to give the decoded picture back, in bytes: what is
  // drawn over it, and the picture's pixels under the marks.
  std::size_t DecodedRecordBytes() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Writes straight into the pixels are not recorded: a picture taken with
  // TakeDecoded would come back with them. Programs draw through the canvas.
  std::uint32_t* Pixels() { return data_; }
  const std::uint32_t* Pixels() const { return data_; }
  std::uint32_t Pixel(int x, int y) const { return data_[std::size_t(y) * width_ + x]; }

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
  friend class TCanvas;
  // What the canvas tells of each drawing before it draws, while a decoded
  // picture is held; null otherwise.
  DrawnOver* Record() { return decodedId_ != 0 ? &drawnOver_ : nullptr; }
  // Ends the hold on a decoded picture: its pixels are about to change.
  void ForgetDecoded();

  // The pixels: own_'s, or a decoded picture's whose memory owner_ keeps.
  std::vector<std::uint32_t> own_;
  std::shared_ptr<void> owner_;
  std::uint32_t* data_ = nullptr;
  std::size_t count_ = 0;
  std::uint64_t decodedId_ = 0;  // the decoded picture held, 0 for none
  DrawnOver drawnOver_;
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
