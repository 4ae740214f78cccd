// SPDX-License-Identifier: GPL-3.0-or-later
// The table file: one line per table row, each cell's text followed by a comma,
// lines ending in CR LF, no quoting. Written whole or not at all, except where
// it must be rewritten in place (see WriteFileAtomically).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/cpu_features.h"
#include "platform/core/grid_cells.h"

namespace vantrel {

// The file's bytes for rows 0 to RowCount - 1 and columns 0 to ColCount - 1.
std::string BuildTableText(const GridCells& grid);

// The size and CRC-32 of those bytes, computed without holding them: tells
// apart the tables that would make different files.
struct TableFingerprint {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  friend bool operator==(const TableFingerprint&, const TableFingerprint&) = default;
};
TableFingerprint FingerprintOf(const GridCells& grid);

// True when the file written from the grid would hold nothing that was
// entered: row 0 empty before the x of each column (0, 10, 20...), column 0
// empty or the row's number, every other cell empty. A picture's table before
// any height goes into it.
bool HoldsOnlyLabels(const GridCells& grid);

// Writes those bytes to a new file, then puts it in place of the old one at
// once. On failure the old file stays as it was and EFCreateError is raised.
// Where a new file cannot take the old one's place (read-only folder, hard
// links, an owner that cannot be kept) the old file is rewritten in place, as
// WriteFileAtomically describes.
void SaveTable(const GridCells& grid, const std::string& fileName);

// Reads the file into the grid: RowCount becomes the number of lines, and
// cells 0 to fieldCount - 1 of row i come from line i; the rows' other cells
// stay. Reuses the memory of an earlier load. Returns the number of lines. On
// EFOpenError the grid is as it was, and so on ETableTooLarge, raised when
// the lines times the wider of ColCount and fieldCount exceed the cell limit.
int LoadTable(GridCells& grid, const std::string& fileName, int fieldCount);

// The same from the file's bytes in memory (fuzzing, tests).
int LoadTableText(GridCells& grid, std::string_view text, int fieldCount);

// Reads the whole file into `into.text` (EFOpenError when it cannot be read;
// `into`'s memory is reused) and cuts it as CutTable does.
void ReadTable(const std::string& fileName, int fieldCount, PackedRows& into);

// Cuts table.text into rows at CR LF, lone CR and lone LF; a final empty line
// is dropped, once: an empty text has no rows, "a\r\n\r\n" has the rows "a"
// and "". Each row's cells are the first fieldCount comma-separated fields of
// its line, in order. The text after the last comma counts as a field, so a
// line without a trailing comma loses nothing and a line without any comma
// fills cell 0. Further fields are ignored; missing ones are empty.
struct CutOptions {
  // Every version gives the same rows: the fastest the processor runs (the
  // default), at most the SSE one, or the portable one; for tests.
  using Kernels = KernelChoice;
  Kernels kernels = Kernels::Fastest;
  // Rows of this many bytes or more keep 64-bit cell ends; lowered by tests.
  std::size_t wideRow = std::size_t{1} << 32;
  // A text of more rows is not cut: the rows stay empty and CutTable gives
  // false.
  std::size_t maxRows = SIZE_MAX;
};
bool CutTable(PackedRows& table, int fieldCount, const CutOptions& options = {});

// The number of rows CutTable would find in the text.
std::size_t CountLines(std::string_view text);

}  // namespace vantrel
