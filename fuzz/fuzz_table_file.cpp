// The table file: the first input byte gives the number of fields the picture
// gives (0 to 63), the rest is the file's bytes, read from memory. It is cut
// and loaded as at start-up, compared with a reading built on SplitAt, saved
// as text and read back unchanged. (Reading the bytes from a file, and saving
// to one, are the table and file tests' to check.)
#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "model/split_at.h"
#include "model/table_file.h"
#include "platform/grid_cells.h"

namespace vantrel::fuzz {

namespace {

// Every break becomes LF, then getline splits; getline yields no line after a
// final LF, which is the one dropped empty line.
std::vector<std::string> ReferenceLines(std::string_view bytes) {
  std::string unified;
  unified.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;  // the LF that follows ends the line
    }
    unified.push_back(bytes[i] == '\r' ? '\n' : bytes[i]);
  }
  std::vector<std::string> lines;
  std::istringstream stream(unified);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The reading loop of the format through SplitAt, with the last field kept
// when no comma follows it.
std::vector<std::string> ReferenceFields(std::string_view line, int fieldCount) {
  std::vector<std::string> fields(static_cast<std::size_t>(fieldCount));
  std::string rest(line);
  for (std::string& field : fields) {
    if (rest.find(',') == std::string::npos) {
      field = rest;
      break;
    }
    field = SplitAt(rest, ",", "-");
    rest = SplitAt(rest, ",", "+");
  }
  return fields;
}

bool SameCells(const GridCells& a, const GridCells& b, int cols) {
  for (int row = 0; row < a.RowCount(); ++row) {
    for (int col = 0; col < cols; ++col) {
      if (a.Cell(col, row) != b.Cell(col, row)) {
        return false;
      }
    }
  }
  return true;
}

// Every line of the saved text is ColCount cells, each followed by a comma,
// then CR LF.
bool WellFormedSave(std::string_view text, const GridCells& grid) {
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

}  // namespace

int FuzzTableFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // Work grows with lines times fields; 63 fields already cover every case
  // (none, fewer than a line holds, more), and keep the runs fast.
  const int fieldCount = data[0] % 64;
  const std::string_view file = AsText(data + 1, size - 1);

  // Kept between inputs, as the program keeps its memory between loads.
  static PackedRows table;
  table.text.resize(file.size());
  std::copy(file.begin(), file.end(), table.text.data());
  CutTable(table, fieldCount);
  GridCells grid(std::max(fieldCount, 1), 1);
  const int lineCount = LoadTableText(grid, file, fieldCount);

  Check(std::string_view(table.text.data(), table.text.size()) == file,
        "the cutter changed the bytes");
  const std::vector<std::string> lines = ReferenceLines(file);
  Check(table.RowCount() == lines.size(), "the line count differs from a plain split");
  for (std::size_t row = 0; row < lines.size() && row < table.RowCount(); ++row) {
    Check(table.Line(row) == lines[row], "a line differs from a plain split at CR LF, CR and LF");
  }

  Check(lineCount == static_cast<int>(lines.size()), "the load counted another number of lines");
  Check(grid.RowCount() == std::max<int>(static_cast<int>(lines.size()), 1),
        "RowCount is not the number of lines");
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::vector<std::string> fields = ReferenceFields(lines[row], fieldCount);
    for (int col = 0; col < fieldCount; ++col) {
      const std::string_view cell = grid.Cell(col, static_cast<int>(row));
      Check(cell == fields[static_cast<std::size_t>(col)],
            "a cell differs from the reading through SplitAt");
      Check(cell.find_first_of(",\r\n") == std::string::npos,
            "a cell holds a comma or a line break");
    }
    Check(grid.Cell(fieldCount, static_cast<int>(row)).empty(),
          "a field beyond the picture's columns was stored");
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
  LoadTableText(reread, file, fieldCount);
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
