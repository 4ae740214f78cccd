// SPDX-License-Identifier: GPL-3.0-or-later
// How pixels, columns and file names relate in the trace table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// The picture, read from the working folder at start and at every redraw.
constexpr const char* kPictureFile = "image.bmp";

// Columns are 10 pixels apart; column c (c >= 1) stands for x = (c - 1) * 10.
constexpr int kColumnStep = 10;

// The x column c stands for, wide enough for any int column.
constexpr std::int64_t ColumnX(int column) {
  return std::int64_t{column - 1} * kColumnStep;
}

// The column nearest to pixel x: x / 10 rounded half to even, plus 1, so ties
// go to the column whose x is a multiple of 20 (x 5 -> 1, 15 -> 3, 25 -> 3).
int SnapColumn(long long x);

// The column count for a picture of `width` pixels: width div 10 + 2, so the
// columns cover x = 0, 10, ..., (width div 10) * 10.
int ColumnCountForWidth(int width);

// The table file beside a picture: its name up to the first dot, then ".csv".
std::string TableFileName(std::string_view pictureName);

}  // namespace vantrel
