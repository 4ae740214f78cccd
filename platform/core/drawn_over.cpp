// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/drawn_over.h"

#include <algorithm>
#include <cstring>

#include "platform/core/bmp_header.h"
#include "platform/core/bmp_row_kernels.h"

namespace vantrel {

namespace {

// Columns x = 0, step, 2 step, ... of a row of `width` pixels.
std::size_t ColumnCount(std::ptrdiff_t width, int step) {
  return (std::size_t(width) + std::size_t(step) - 1) / std::size_t(step);
}

bool SameMarks(const ColumnMarks& a, const ColumnMarks& b) {
  return (a.step <= 0 && b.step <= 0) || (a.step == b.step && a.color == b.color);
}

}  // namespace

void CopyRowsWithMarks(const std::uint32_t* source, std::ptrdiff_t stride, std::uint32_t* pixels,
                       int width, int height, const ColumnMarks& marks) {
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
}

void DrawnOver::Start(std::uint32_t* pixels, int width, int height, const ColumnMarks& marks) {
  Clear();
  width_ = width;
  height_ = std::size_t(height);
  // An eighth of the picture: with the marks' columns (a tenth for the
  // guides) the picture and its record stay within 1.25 times the picture.
  budget_ = std::size_t(width) * height_ * 4 / 8 + 4096;
  SetMarks(pixels, marks);
}

void DrawnOver::Clear() {
  width_ = 0;
  height_ = 0;
  marks_ = {};
  columnStep_ = 0;
  std::vector<std::uint32_t>().swap(columns_);
  std::vector<Run>().swap(runs_);
  std::vector<std::uint32_t>().swap(saved_);
  std::vector<std::uint32_t>().swap(whole_);
}

void DrawnOver::Restore(std::uint32_t* pixels, const ColumnMarks& marks) {
  if (!whole_.empty()) {
    CopyRowsWithMarks(whole_.data(), width_, pixels, int(width_), int(height_), marks);
    marks_ = marks;
    return;
  }
  UndoRuns(pixels);
  if (SameMarks(marks_, marks)) {
    return;
  }
  if (marks_.step > 0 && marks_.step == marks.step) {
    SetMarks(pixels, marks);  // the same columns in another colour
    return;
  }
  if (marks_.step > 0) {
    PutColumns(pixels);
  }
  SetMarks(pixels, marks);
}

void DrawnOver::SaveRunSlow(const std::uint32_t* pixels, std::size_t offset, std::size_t count,
                            std::ptrdiff_t stride) {
  if (!whole_.empty() || count == 0) {
    return;
  }
  if (Bytes() + count * 4 + sizeof(Run) > budget_) {
    MakeWhole(pixels);
    return;
  }
  runs_.push_back(
      {std::uint32_t(offset), std::uint32_t(count), std::int32_t(count == 1 ? 0 : stride)});
  for (std::size_t i = 0; i < count; ++i) {
    saved_.push_back(pixels[std::ptrdiff_t(offset) + std::ptrdiff_t(i) * stride]);
  }
}

void DrawnOver::UndoRuns(std::uint32_t* pixels) {
  std::size_t end = saved_.size();
  for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
    end -= run->count;
    const std::uint32_t* saved = saved_.data() + end;
    std::uint32_t* at = pixels + run->offset;
    for (std::size_t i = 0; i < run->count; ++i) {
      at[std::ptrdiff_t(i) * run->stride] = saved[i];
    }
  }
  runs_.clear();
  saved_.clear();
}

void DrawnOver::PutColumns(std::uint32_t* pixels) const {
  const std::size_t step = std::size_t(columnStep_);
  const std::size_t n = ColumnCount(width_, columnStep_);
  const std::uint32_t* from = columns_.data();
  for (std::size_t y = 0; y < height_; ++y, from += n) {
    std::uint32_t* row = pixels + y * std::size_t(width_);
    for (std::size_t k = 0; k < n; ++k) {
      row[k * step] = from[k];
    }
  }
}

void DrawnOver::SetMarks(std::uint32_t* pixels, const ColumnMarks& marks) {
  marks_ = marks;
  if (marks.step <= 0 || width_ == 0) {
    return;
  }
  const std::size_t step = std::size_t(marks.step);
  const std::size_t n = ColumnCount(width_, marks.step);
  // The picture's pixels under the marks, taken the first time marks of
  // this step are set: the pixels under them are the picture's then.
  const bool take = columnStep_ != marks.step;
  if (take) {
    columnStep_ = marks.step;
    std::vector<std::uint32_t>(n * height_).swap(columns_);
  }
  std::uint32_t* to = columns_.data();
  for (std::size_t y = 0; y < height_; ++y, to += n) {
    std::uint32_t* row = pixels + y * std::size_t(width_);
    for (std::size_t k = 0; k < n; ++k) {
      if (take) {
        to[k] = row[k * step];
      }
      row[k * step] = marks.color;
    }
  }
}

void DrawnOver::MakeWhole(const std::uint32_t* pixels) {
  const std::size_t count = std::size_t(width_) * height_;
  std::vector<std::uint32_t> whole(pixels, pixels + count);
  UndoRuns(whole.data());
  if (marks_.step > 0) {
    PutColumns(whole.data());
  }
  whole_.swap(whole);
  columnStep_ = 0;
  std::vector<std::uint32_t>().swap(columns_);
  std::vector<Run>().swap(runs_);
  std::vector<std::uint32_t>().swap(saved_);
}

}  // namespace vantrel
