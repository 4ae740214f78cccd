// The table file: one line per table row, each cell's text followed by a comma,
// lines ending in CR LF, no quoting. Written whole or not at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/grid_cells.h"

namespace vantrel {

// The file's bytes for rows 0 to RowCount - 1 and columns 0 to ColCount - 1.
std::string BuildTableText(const GridCells& grid);

// Builds everything, then replaces the file at once. On failure the old file
// stays as it was and EFCreateError is raised.
void SaveTable(const GridCells& grid, const std::string& fileName);

// A table file read into memory, split into lines that point into `bytes`.
// Copies and moves keep the lines pointing into their own bytes.
struct TableText {
  std::string bytes;
  std::vector<std::string_view> lines;

  TableText() = default;
  TableText(const TableText& other);
  TableText(TableText&& other) noexcept;
  TableText& operator=(const TableText& other);
  TableText& operator=(TableText&& other) noexcept;
  ~TableText() = default;
};

// Reads the whole file (EFOpenError when it cannot be read) and splits it at
// CR LF, lone CR and lone LF. A final empty line is dropped, once: an empty
// file has no lines, "a\r\n\r\n" has the lines "a" and "".
TableText ReadTableText(const std::string& fileName);

// Sets cells 0 to fieldCount - 1 of row i from lines[i], one row at a time;
// the rows' other cells and the extent stay as they are.
void FillTable(GridCells& grid, const std::vector<std::string_view>& lines, int fieldCount);

// Exactly fieldCount texts: the comma-separated fields of the line in order.
// The text after the last comma counts as a field, so a line without a
// trailing comma loses nothing and a line without any comma fills field 0.
// Further fields are ignored; missing ones are empty.
std::vector<std::string> SplitFields(std::string_view line, int fieldCount);

}  // namespace vantrel
