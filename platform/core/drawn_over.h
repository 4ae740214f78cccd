// SPDX-License-Identifier: GPL-3.0-or-later
// What was drawn over a decoded picture since it was decoded, kept so that
// the picture can be had back without a second copy of it: the pixels of the
// marks' columns as the picture has them, and the pixels each later drawing
// covered, in the order they were covered. Putting them back, last first,
// gives the picture again; a redraw of a picture that is not BMP (which is
// decoded once and read from memory ever after) pays for what its lines
// cover, not for the whole picture.
//
// Past a budget (a picture covered by thousands of lines) the record turns
// into one whole copy of the picture, which is what keeping it costs at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/bmp_decoder.h"

namespace vantrel {

// Copies `height` rows of `width` pixels (0xFFRRGGBB, row y at source + y *
// stride) into `pixels` (no padding) with the marks set on each row as it is
// copied.
void CopyRowsWithMarks(const std::uint32_t* source, std::ptrdiff_t stride, std::uint32_t* pixels,
                       int width, int height, const ColumnMarks& marks);

class DrawnOver {
 public:
  // Starts the record of a picture of width by height pixels in `pixels`
  // (rows top-down, no padding), as it was decoded, and sets the marks over
  // it.
  void Start(std::uint32_t* pixels, int width, int height, const ColumnMarks& marks);
  // Drops the record: the pixels are no longer the picture's.
  void Clear();

  // Puts the decoded picture back into `pixels` (the ones Start was given)
  // with `marks` set over it, and starts recording again.
  void Restore(std::uint32_t* pixels, const ColumnMarks& marks);

  // Before `count` pixels from `offset` on, `stride` apart, are drawn over.
  void SaveRun(const std::uint32_t* pixels, std::size_t offset, std::size_t count,
               std::ptrdiff_t stride) {
    if (whole_.empty()) {
      SaveRunSlow(pixels, offset, count, stride);
    }
  }
  // Before one pixel is drawn over; neighbours along a row or a column, in
  // the order they are drawn, join one run.
  void SavePixel(const std::uint32_t* pixels, std::size_t offset) {
    if (!whole_.empty()) {
      return;
    }
    if (!runs_.empty() && Bytes() < budget_) {
      Run& last = runs_.back();
      const std::ptrdiff_t d = std::ptrdiff_t(offset) - std::ptrdiff_t(last.offset);
      const bool joins = last.count == 1
                             ? d == 1 || d == -1 || d == width_ || d == -width_
                             : d == std::ptrdiff_t(last.count) * std::ptrdiff_t(last.stride);
      if (joins) {
        last.stride = std::int32_t(d / std::ptrdiff_t(last.count));
        ++last.count;
        saved_.push_back(pixels[offset]);
        return;
      }
    }
    SaveRunSlow(pixels, offset, 1, 0);
  }

  // The memory the record holds, in bytes, besides the marks' columns.
  std::size_t Bytes() const {
    return whole_.size() * 4 + saved_.size() * 4 + runs_.size() * sizeof(Run);
  }
  // The picture's pixels under the marks, in bytes.
  std::size_t ColumnBytes() const { return columns_.size() * 4; }

 private:
  // Pictures have at most TBitmap::kMaxPixels pixels: offsets fit 32 bits.
  struct Run {
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
    std::int32_t stride = 0;  // 0 while the run has one pixel
  };

  void SaveRunSlow(const std::uint32_t* pixels, std::size_t offset, std::size_t count,
                   std::ptrdiff_t stride);
  // Puts back what the runs covered, last first, into `pixels`.
  void UndoRuns(std::uint32_t* pixels);
  // Writes the picture's pixels of the marks' columns into `pixels`.
  void PutColumns(std::uint32_t* pixels) const;
  void SetMarks(std::uint32_t* pixels, const ColumnMarks& marks);
  // Turns the record into a whole copy of the picture.
  void MakeWhole(const std::uint32_t* pixels);

  std::ptrdiff_t width_ = 0;
  std::size_t height_ = 0;
  ColumnMarks marks_;  // set over the picture, under the runs
  // The picture's pixels in the columns of marks of step columnStep_, row by
  // row; kept while the picture is, whatever marks are set.
  int columnStep_ = 0;
  std::vector<std::uint32_t> columns_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> saved_;  // the runs' pixels, run after run
  std::size_t budget_ = 0;            // of Bytes() before the record turns whole
  std::vector<std::uint32_t> whole_;  // the picture, once past the budget
};

}  // namespace vantrel
