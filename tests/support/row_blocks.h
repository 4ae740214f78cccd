// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks of rows written out in tests: each row's cells as texts.
#pragma once

#include <string>
#include <vector>

#include "platform/core/grid_cells.h"

namespace vantrel::testing {

inline SharedRows RowsBlock(int fieldCount, const std::vector<std::vector<std::string>>& rows) {
  PackedRowsBuilder block(fieldCount);
  for (const std::vector<std::string>& row : rows) {
    for (const std::string& text : row) {
      block.AddCell(text);
    }
    block.EndRow();
  }
  return block.Take();
}

// Every cell of rows first to first + count - 1, columns 0 to cols - 1.
inline std::vector<std::vector<std::string>> RowTexts(const GridCells& grid, int first, int count,
                                                      int cols) {
  std::vector<std::vector<std::string>> rows;
  for (int r = first; r < first + count; ++r) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int c = 0; c < cols; ++c) {
      row.emplace_back(grid.Cell(c, r));
    }
  }
  return rows;
}

}  // namespace vantrel::testing
