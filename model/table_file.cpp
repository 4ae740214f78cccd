#include "model/table_file.h"

#include "platform/file_io.h"

namespace vantrel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Moves each line view from `from` to the same offset in `to`.
void Rebase(std::vector<std::string_view>& lines, const char* from, const char* to) {
  if (from == to) {
    return;
  }
  for (std::string_view& line : lines) {
    line = std::string_view(to + (line.data() - from), line.size());
  }
}

}  // namespace

TableText::TableText(const TableText& other) : bytes(other.bytes), lines(other.lines) {
  Rebase(lines, other.bytes.data(), bytes.data());
}

TableText::TableText(TableText&& other) noexcept {
  // A short string moves its characters, not its buffer: remember where they were.
  const char* from = other.bytes.data();
  bytes = std::move(other.bytes);
  lines = std::move(other.lines);
  Rebase(lines, from, bytes.data());
}

TableText& TableText::operator=(const TableText& other) {
  if (this != &other) {
    bytes = other.bytes;
    lines = other.lines;
    Rebase(lines, other.bytes.data(), bytes.data());
  }
  return *this;
}

TableText& TableText::operator=(TableText&& other) noexcept {
  if (this != &other) {
    const char* from = other.bytes.data();
    bytes = std::move(other.bytes);
    lines = std::move(other.lines);
    Rebase(lines, from, bytes.data());
  }
  return *this;
}

std::string BuildTableText(const GridCells& grid) {
  const std::size_t cols = static_cast<std::size_t>(grid.ColCount());
  const int rows = grid.RowCount();
  // Walk the stored rows directly; cells never written are empty and add nothing.
  std::size_t size = static_cast<std::size_t>(rows) * (cols + kLineEnd.size());
  for (int r = 0; r < rows && r < grid.StoredRowCount(); ++r) {
    const std::vector<std::string>& cells = grid.StoredRow(r);
    for (std::size_t c = 0; c < cols && c < cells.size(); ++c) {
      size += cells[c].size();
    }
  }
  std::string text;
  text.reserve(size);
  for (int r = 0; r < rows; ++r) {
    const std::vector<std::string>& cells = grid.StoredRow(r);
    for (std::size_t c = 0; c < cols; ++c) {
      if (c < cells.size()) {
        text.append(cells[c]);
      }
      text.push_back(',');
    }
    text.append(kLineEnd);
  }
  return text;
}

void SaveTable(const GridCells& grid, const std::string& fileName) {
  WriteFileAtomically(fileName, BuildTableText(grid));
}

TableText ReadTableText(const std::string& fileName) {
  TableText table;
  table.bytes = ReadWholeFile(fileName);
  const std::string_view bytes = table.bytes;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      continue;
    }
    table.lines.push_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
    }
    start = i + 1;
  }
  // The line after a final break is empty and is not a line of the table.
  if (start < bytes.size()) {
    table.lines.push_back(bytes.substr(start));
  }
  return table;
}

void FillTable(GridCells& grid, const std::vector<std::string_view>& lines, int fieldCount) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    grid.SetRowCells(static_cast<int>(i), SplitFields(lines[i], fieldCount));
  }
}

std::vector<std::string> SplitFields(std::string_view line, int fieldCount) {
  std::vector<std::string> fields;
  if (fieldCount <= 0) {
    return fields;
  }
  fields.reserve(static_cast<std::size_t>(fieldCount));
  std::size_t start = 0;
  while (fields.size() < static_cast<std::size_t>(fieldCount)) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.emplace_back(line.substr(start));  // the last field, comma or not
      break;
    }
    fields.emplace_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  fields.resize(static_cast<std::size_t>(fieldCount));
  return fields;
}

}  // namespace vantrel
