// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/bitmap.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"

namespace vantrel {

namespace {

void CheckPictureSize(int width, int height) {
  if (width < 0 || height < 0) {
    throw EInvalidGraphic();
  }
  // The product is taken in 64 bits, as 65536 by 65536 would overflow an int. Exactly the limit
  // passes (16384 by 16384), and so does a zero side.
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
  // Filled through data_, not own_: with an unchanged pixel count the buffer may still be the
  // memory owner_ keeps.
  std::fill(data_, data_ + count_, 0xFF000000u | clWhite);
  canvas_.Reset();
}

void TBitmap::LoadPixels(int width, int height, const std::uint32_t* source, std::ptrdiff_t stride,
                         const ColumnMarks& marks) {
  CheckPictureSize(width, height);
  // This may free the old buffer before the copy, so source must not point into this bitmap's own
  // pixels.
  std::uint32_t* pixels = ReusePixels(width, height);
  CopyRowsWithMarks(source, stride, pixels, width, height, marks);
  canvas_.Reset();
}

void TBitmap::TakeDecoded(int width, int height, std::uint32_t* pixels, std::shared_ptr<void> owner,
                          std::uint64_t id, const ColumnMarks& marks) {
  if (width < 0 || height < 0 || std::int64_t{width} * height > kMaxPixels) {
    throw EInvalidGraphic();
  }
  ForgetDecoded();
  // The old pixels go before the record of the new ones is made.
  std::vector<std::uint32_t>().swap(own_);
  owner_ = std::move(owner);
  data_ = pixels;
  count_ = std::size_t(width) * std::size_t(height);
  width_ = width;
  height_ = height;
  drawnOver_.Start(data_, width, height, marks);
  // Set only after Start has recorded the picture: until then the id is 0, so RestoreDecoded
  // cannot match a half-made record.
  decodedId_ = id;
  canvas_.Reset();
}

bool TBitmap::RestoreDecoded(std::uint64_t id, const ColumnMarks& marks) {
  // decodedId_ is 0 while no decoded picture is held, so an id of 0 must be refused before the
  // comparison or it would match.
  if (id == 0 || id != decodedId_) {
    return false;
  }
  drawnOver_.Restore(data_, marks);
  canvas_.Reset();
  return true;
}

std::uint64_t TBitmap::NewDecodedId() {
  static std::atomic<std::uint64_t> last{0};
  // Incremented before it is returned, so the first id is 1 and 0 stays free to mean none.
  return ++last;
}

std::size_t TBitmap::DecodedRecordBytes() const {
  return decodedId_ != 0 ? drawnOver_.Bytes() + drawnOver_.ColumnBytes() : 0;
}

void TBitmap::ForgetDecoded() {
  if (decodedId_ != 0) {
    decodedId_ = 0;
    drawnOver_.Clear();
  }
}

// The count comes from the vector, not from the sides, so the caller must pass exactly width times
// height pixels.
void TBitmap::AdoptPixels(int width, int height, std::vector<std::uint32_t>&& pixels) {
  ForgetDecoded();
  own_ = std::move(pixels);
  owner_.reset();
  data_ = own_.data();
  count_ = own_.size();
  width_ = width;
  height_ = height;
}

std::uint32_t* TBitmap::ReusePixels(int width, int height) {
  ForgetDecoded();
  const std::size_t count = std::size_t(width) * std::size_t(height);
  // Only the pixel count matters: every pixel is written again anyway.
  if (count_ != count) {
    // Allocated before the old buffer is let go, so a failed allocation leaves the old pixels and
    // size in place. Going from 200 by 100 to 100 by 200 never gets here: both are 20000 pixels.
    std::vector<std::uint32_t> fresh(count);
    own_.swap(fresh);
    owner_.reset();
    data_ = own_.data();
    count_ = count;
  }
  width_ = width;
  height_ = height;
  return data_;
}

}  // namespace vantrel
