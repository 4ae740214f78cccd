// SPDX-License-Identifier: GPL-3.0-or-later
// The table file: the first input byte gives the number of fields the picture
// gives (0 to 63), the rest is the file's bytes, read from memory. It is cut
// and loaded as at start-up, compared with a reading built on SplitAt, saved
// as text and read back unchanged. Its cells in chart values (the short form
// of the values export) are the same whichever way the rows are held.
// (Reading the bytes from a file, and saving to one, are the table and file
// tests' to check.)
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/values_export.h"
#include "fuzz/fuzz_support.h"
#include "model/axes.h"
#include "model/split_at.h"
#include "model/table_file.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"

namespace vantrel::fuzz {

namespace {

// The lines between breaks (CR LF, CR or LF), as views into the bytes; no
// line follows a final break, which is the one dropped empty line.
VANTREL_NO_COVERAGE std::vector<std::string_view> ReferenceLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      lines.push_back(bytes.substr(start, i - start));
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        ++i;
      }
      start = i + 1;
    }
  }
  if (start < bytes.size()) {
    lines.push_back(bytes.substr(start));
  }
  return lines;
}

// The reading loop of the format through SplitAt, with the last field kept
// when no comma follows it. Fields the line lacks are left out: they are empty.
// `fields` is reused from line to line.
VANTREL_NO_COVERAGE void ReferenceFields(std::string_view line, int fieldCount,
                                         std::vector<std::string>& fields) {
  fields.clear();
  // What SplitAt's "+" side leaves, as a view past the field and its comma:
  // copying the rest for every field made the reading quadratic in the line.
  std::string_view rest = line;
  while (fields.size() < static_cast<std::size_t>(fieldCount)) {
    if (rest.find(',') == std::string_view::npos) {
      fields.emplace_back(rest);
      break;
    }
    fields.push_back(SplitAt(rest, ",", "-"));
    rest.remove_prefix(fields.back().size() + 1);
  }
}

// Cell c of a row's stored texts; a cell not stored reads as empty, as
// GridCells::Cell has it. Walking a row's stored texts instead of asking Cell
// for every cell of the extent keeps the work per input near the input's
// size; Cell itself is asked at the edges of each row.
VANTREL_NO_COVERAGE std::string_view StoredCell(const StoredCells& cells, std::size_t c) {
  return c < cells.size() ? cells[c] : std::string_view();
}

// The harness's own comparisons, in plain loops: the library's would come
// with coverage hooks for every byte.
VANTREL_NO_COVERAGE bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

VANTREL_NO_COVERAGE bool HoldsCommaOrBreak(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '\r' || c == '\n') {
      return true;
    }
  }
  return false;
}

// Every line's cells hold the fields read through SplitAt, and nothing else:
// no comma, no break, no field beyond fieldCount.
VANTREL_NO_COVERAGE void CheckCells(const GridCells& grid,
                                    const std::vector<std::string_view>& lines, int fieldCount) {
  std::vector<std::string> fields;
  fields.reserve(static_cast<std::size_t>(fieldCount));
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const int r = static_cast<int>(row);
    ReferenceFields(lines[row], fieldCount, fields);
    const StoredCells stored = grid.StoredRow(r);
    for (std::size_t c = 0; c < std::max(fields.size(), stored.size()); ++c) {
      const std::string_view cell = StoredCell(stored, c);
      Check(SameText(cell, c < fields.size() ? std::string_view(fields[c]) : std::string_view()),
            "a cell differs from the reading through SplitAt");
      Check(!HoldsCommaOrBreak(cell), "a cell holds a comma or a line break");
    }
    const int last = std::max(fieldCount - 1, 0);
    Check(grid.Cell(0, r) == StoredCell(stored, 0) &&
              grid.Cell(last, r) == StoredCell(stored, static_cast<std::size_t>(last)),
          "Cell differs from the row's stored texts");
    Check(grid.Cell(fieldCount, r).empty(), "a field beyond the picture's columns was stored");
  }
}

// Cells 0 to cols - 1 of every row of a's extent are the same in b.
VANTREL_NO_COVERAGE bool SameCells(const GridCells& a, const GridCells& b, int cols) {
  for (int row = 0; row < a.RowCount(); ++row) {
    const StoredCells x = a.StoredRow(row);
    const StoredCells y = b.StoredRow(row);
    const std::size_t stored =
        std::min(static_cast<std::size_t>(cols), std::max(x.size(), y.size()));
    for (std::size_t c = 0; c < stored; ++c) {
      if (!SameText(StoredCell(x, c), StoredCell(y, c))) {
        return false;
      }
    }
  }
  return true;
}

// Every line of the saved text is ColCount cells, each followed by a comma,
// then CR LF.
VANTREL_NO_COVERAGE bool WellFormedSave(std::string_view text, const GridCells& grid) {
  std::size_t start = 0;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos || end == start || text[end - 1] != ',') {
      return false;
    }
    const std::string_view line = text.substr(start, end - start);
    if (std::count(line.begin(), line.end(), ',') != grid.ColCount() ||
        line.find_first_of("\r\n") != std::string_view::npos) {
      return false;
    }
    start = end + 2;
  }
  return start == text.size();
}

// The short form of the values export, or the error that stopped it.
VANTREL_NO_COVERAGE std::string ExportOrError(const GridCells& grid) {
  // Y in quarters of a pixel on a picture of 1000 rows, whose heights have
  // remembered texts of up to seven characters.
  static const Calibration axes = [] {
    Calibration made;
    made.AddPoint(Axis::X, {0, 1, 0});
    made.AddPoint(Axis::X, {10, 1, 1});
    made.AddPoint(Axis::Y, {0, 1, 0});
    made.AddPoint(Axis::Y, {0, 1001, 250});
    return made;
  }();
  try {
    return BuildValuesText(grid, axes, {ValuesForm::Short, ',', 1000});
  } catch (const EConvertError& error) {
    return std::string("error: ") + error.what();
  }
}

// The export of the rows as read (one run of the file's text each, whose
// cells are read eight characters at a time) against the same cells set one
// by one.
VANTREL_NO_COVERAGE void CheckValuesExport(const GridCells& grid) {
  GridCells edited(grid.ColCount(), grid.RowCount());
  for (int row = 0; row < grid.RowCount(); ++row) {
    const StoredCells stored = grid.StoredRow(row);
    std::vector<std::string> texts;
    texts.reserve(stored.size());
    for (std::size_t c = 0; c < stored.size(); ++c) {
      texts.emplace_back(stored[c]);
    }
    edited.SetRowCells(row, std::move(texts));
  }
  Check(SameText(ExportOrError(grid), ExportOrError(edited)),
        "the values export differs between rows as read and the same cells set one by one");
}

// Rows times columns up to which a table is saved and read back: 4 rows of
// 63 cells, 16 of 16, 256 of one.
constexpr std::int64_t kRoundTripCells = 256;

// Rows times columns up to which the table is exported in chart values, each
// way: 16 rows of 63 cells, 1024 of one. The export writes every cell of the
// extent, nearly all of them empty for a file of many short lines; past this
// it only repeats what smaller tables show, and it took half the target's time
// (a 512-byte file of empty lines and 63 fields spans 16,000 cells, exported
// twice).
constexpr std::int64_t kExportCells = 1024;

}  // namespace

int FuzzTableFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // Work grows with lines times fields; 63 fields already cover every case
  // (none, fewer than a line holds, more), and keep the runs fast.
  const int fieldCount = data[0] % 64;
  const std::string_view file = AsText(data + 1, size - 1);

  // As at start-up, in the steps of a reader that fills a grid (see
  // GridCells::TakeSpareRows): the bytes are cut in the grid's spare rows,
  // which are checked and then handed to the grid. LoadTableText takes the
  // same steps in one call; the reloads below use it.
  GridCells grid(std::max(fieldCount, 1), 1);
  PackedRows table = grid.TakeSpareRows();
  table.text.resize(file.size());
  std::copy(file.begin(), file.end(), table.text.data());
  CutTable(table, fieldCount);
  Check(std::string_view(table.text.data(), table.text.size()) == file,
        "the cutter changed the bytes");
  const std::vector<std::string_view> lines = ReferenceLines(file);
  Check(table.RowCount() == lines.size(), "the line count differs from a plain split");
  for (std::size_t row = 0; row < lines.size() && row < table.RowCount(); ++row) {
    Check(table.Line(row) == lines[row], "a line differs from a plain split at CR LF, CR and LF");
  }
  const int lineCount = static_cast<int>(lines.size());
  grid.SetRowCount(lineCount);
  grid.SetPackedRows(std::move(table));
  Check(grid.RowCount() == std::max(lineCount, 1), "RowCount is not the number of lines");
  CheckCells(grid, lines, fieldCount);
  if (std::int64_t{grid.RowCount()} * grid.ColCount() <= kExportCells) {
    CheckValuesExport(grid);
  }

  // A save holds every cell of the extent, nearly all of them empty for a file
  // of short lines. Past a few hundred cells the round trip only repeats what
  // smaller tables show, at a cost that grows with rows times columns while the
  // rest grows with the input: it took half the target's time at 4096 cells.
  if (std::int64_t{grid.RowCount()} * grid.ColCount() > kRoundTripCells) {
    return 0;
  }
  // No cell can hold a comma or a break (checked above), so a save read back
  // must give every cell of the extent byte for byte. The same grid then
  // loads the first file and the save again, reusing its memory each time.
  const std::string saved = BuildTableText(grid);
  Check(WellFormedSave(saved, grid), "the saved text is not one comma-ended line per row");
  GridCells reread(grid.ColCount(), 1);
  LoadTableText(reread, saved, grid.ColCount());
  Check(reread.RowCount() == grid.RowCount(), "the saved table reads back with another RowCount");
  Check(SameCells(reread, grid, grid.ColCount()), "a cell changed through save and read");
  Check(LoadTableText(reread, file, fieldCount) == lineCount,
        "the load counted another number of lines");
  Check(SameCells(grid, reread, fieldCount), "a cell differs when read into a used grid");
  LoadTableText(reread, saved, grid.ColCount());
  Check(SameCells(reread, grid, grid.ColCount()), "a cell differs when read a second time");
  return 0;
}

}  // namespace vantrel::fuzz

#ifndef VANTREL_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vantrel::fuzz::FuzzTableFile(data, size);
}
#endif
