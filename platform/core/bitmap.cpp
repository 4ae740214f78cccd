// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/bitmap.h"

#include <algorithm>
#include <utility>

#include "platform/core/bmp_decoder.h"
#include "platform/core/bmp_header.h"
#include "platform/core/bmp_row_kernels.h"
#include "platform/core/errors.h"

namespace vantrel {

namespace {

void CheckPictureSize(int width, int height) {
  if (width < 0 || height < 0) {
    throw EInvalidGraphic();
  }
  if (std::int64_t{width} * height > TBitmap::kMaxPixels) {
    throw EInvalidGraphic(TooLarge(width, height, TBitmap::kMaxPixels));
  }
}

}  // namespace

TBitmap::TBitmap() : canvas_(*this) {}

void TBitmap::LoadFromFile(const std::string& fileName) {
  LoadFromFile(fileName, ColumnMarks{});
}

void TBitmap::LoadFromFile(const std::string& fileName, const ColumnMarks& marks) {
  BmpDecoder::LoadFile(*this, fileName, marks);
  canvas_.Reset();
}

void TBitmap::SetSize(int width, int height) {
  CheckPictureSize(width, height);
  ReusePixels(width, height);
  std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u | clWhite);
  canvas_.Reset();
}

void TBitmap::LoadPixels(int width, int height, const std::uint32_t* source, std::ptrdiff_t stride,
                         const ColumnMarks& marks) {
  CheckPictureSize(width, height);
  std::uint32_t* pixels = ReusePixels(width, height);
  // 0xFFRRGGBB words are a 32-bit BMP row as it lies in memory: its fastest
  // kernel copies them and sets the marks in the same stroke.
  bmp::Header header;
  header.width = width;
  header.height = height;
  header.bits = 32;
  header.masks = {0xFF0000, 0xFF00, 0xFF};
  bmp::Palette palette{};
  const bmp::RowConverter rows(header, palette, marks, KernelChoice::Fastest);
  const std::size_t w = std::size_t(width);
  for (std::size_t y = 0; y < std::size_t(height); ++y) {
    rows.ConvertRow(reinterpret_cast<const std::uint8_t*>(source + std::ptrdiff_t(y) * stride),
                    pixels + y * w, w);
  }
  canvas_.Reset();
}

void TBitmap::AdoptPixels(int width, int height, std::vector<std::uint32_t>&& pixels) {
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

std::uint32_t* TBitmap::ReusePixels(int width, int height) {
  const std::size_t count = std::size_t(width) * std::size_t(height);
  // Only the pixel count matters: every pixel is written again anyway.
  if (pixels_.size() != count) {
    std::vector<std::uint32_t> fresh(count);
    pixels_.swap(fresh);
  }
  width_ = width;
  height_ = height;
  return pixels_.data();
}

}  // namespace vantrel
