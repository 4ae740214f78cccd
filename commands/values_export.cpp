// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/values_export.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "commands/cell_digits.h"
#include "commands/chart_points.h"
#include "commands/fit_texts.h"
#include "model/conventions.h"
#include "model/line_labels_file.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/point_sets.h"
#include "platform/core/progress.h"
#include "platform/core/raw_buffer.h"

namespace vantrel {

namespace {

constexpr std::size_t kPiece = std::size_t{256} << 10;

}  // namespace

class ValuesText::Impl {
 public:
  Impl(const GridCells& cells, const Calibration& calibration, const ValuesOptions& options)
      : cells_(cells),
        calibration_(calibration),
        options_(options),
        xTexts_(FitOrRaise(calibration, Axis::X), Axis::X,
                static_cast<int>(std::min<std::int64_t>(ColumnX(cells.ColCount()), INT32_MAX))),
        yTexts_(FitOrRaise(calibration, Axis::Y), Axis::Y, options.pictureHeight) {
    // Room for a piece and the row that ends it, or for about the whole text
    // of a small table.
    const std::size_t extent = static_cast<std::size_t>(std::max(cells.RowCount(), 1)) *
                               static_cast<std::size_t>(std::max(cells.ColCount(), 1));
    piece_.reserve(std::min(kPiece * 2, 256 + extent * 12));
  }

  std::string_view Next() {
    piece_.clear();
    if (row_ == 0) {
      Header();
      row_ = 1;
    }
    const int rows = cells_.RowCount();
    for (; row_ < rows && piece_.size() < kPiece; ++row_) {
      // Nothing is written before the last piece: the export can stop.
      ReportStoppable(Work::kExport, std::uint64_t(row_), std::uint64_t(rows));
      if (options_.form == ValuesForm::Short) {
        ShortRow(row_);
      } else {
        LongRows(row_);
      }
    }
    if (row_ >= rows && !pointsDone_) {
      pointsDone_ = true;
      PointRows();
    }
    return {piece_.data(), piece_.size()};
  }

 private:
  // Makes room for `bytes` more and returns where they go; Done() then sets
  // the end.
  char* Room(std::size_t bytes) {
    const std::size_t used = piece_.size();
    piece_.resize(used + bytes);
    piece_.resize(used);
    return piece_.data() + used;
  }
  void Done(const char* end) { piece_.resize(static_cast<std::size_t>(end - piece_.data())); }
  static char* Put(char* out, std::string_view text) {
    if (!text.empty()) {
      std::memcpy(out, text.data(), text.size());
    }
    return out + text.size();
  }
  static char* EndLine(char* out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
  }

  void Header() {
    const char sep = options_.separator;
    const int cols = cells_.ColCount();
    char* out = Room(16 + static_cast<std::size_t>(cols) * (kNumberRoom + 1));
    if (options_.form == ValuesForm::Long) {
      out = Put(out, "line");
      *out++ = sep;
      *out++ = 'x';
      *out++ = sep;
      *out++ = 'y';
      Done(EndLine(out));
      return;
    }
    // Row 0 as in the table: an empty corner, then each column's X.
    const double midHeight = (static_cast<double>(options_.pictureHeight) + 1) / 2;
    for (int c = 1; c < cols; ++c) {
      *out++ = sep;
      out = xTexts_.Put(out, static_cast<int>(ColumnX(c)), midHeight);
    }
    Done(EndLine(out));
  }

  void ShortRow(int row) {
    const char sep = options_.separator;
    const StoredCells stored = cells_.StoredRow(row);
    const std::size_t cols = static_cast<std::size_t>(cells_.ColCount());
    const std::string named = NameOf(row);
    const std::string_view label = !named.empty()   ? std::string_view(named)
                                   : stored.empty() ? std::string_view()
                                                    : stored[0];
    char* out = Room(label.size() + cols * (kNumberRoom + 1) + 2);
    out = Put(out, label);
    const std::size_t filled = std::min(cols, stored.size());
    std::size_t c = 1;
    int x = 0;
    if (filled > 1 && stored.RunText() != nullptr) {
      out = ShortCellsInRun(out, stored.RunText(), stored.RunEnds(), filled);
      c = filled;
    }
    for (; c < filled; ++c, x += kColumnStep) {
      *out++ = sep;
      out = PutCell(out, x, stored[c]);
    }
    for (c = std::max<std::size_t>(filled, 1); c < cols; ++c) {
      *out++ = sep;
    }
    Done(EndLine(out));
  }

  // Cells 1 to filled - 1 of a row that lies in one run of the table's text
  // with 32-bit cell ends. Where each cell begins is known, so the cells are
  // read independently of one another: a cell of up to eight plain digits is
  // read at once, and its value text, when remembered, copied without a
  // call. Anything else goes the general way.
  char* ShortCellsInRun(char* out, const char* text, const std::uint32_t* ends,
                        std::size_t filled) {
    const char sep = options_.separator;
    const FitTexts::Memo memo = yTexts_.HeightMemo();
    // Eight bytes may be read from a cell that starts at least eight before
    // the end of the last cell.
    const std::uint32_t rowEnd = ends[filled - 1];
    const std::uint32_t wholeReads = rowEnd >= 8 ? rowEnd - 8 : 0;
    int x = 0;
    for (std::size_t c = 1; c < filled; ++c, x += kColumnStep) {
      *out++ = sep;
      const std::uint32_t begin = ends[c - 1] + 1;
      const std::uint32_t size = ends[c] - begin;
      out = size - 1 < 8 && begin <= wholeReads ? PutShortCell(out, x, text + begin, size, memo)
                                                : PutCell(out, x, {text + begin, size});
    }
    return out;
  }

  // A cell of one to eight characters with eight bytes to read from `cell`:
  // plain digits are read at once, and a remembered text copied without a
  // call.
  char* PutShortCell(char* out, int x, const char* cell, std::uint32_t size,
                     const FitTexts::Memo& memo) {
    std::uint64_t chunk;
    std::memcpy(&chunk, cell, sizeof chunk);
    if (LeadingDigits(chunk) < static_cast<int>(size)) {
      return PutCell(out, x, {cell, size});
    }
    const std::uint32_t height = DigitsValue(chunk, static_cast<int>(size));
    if (height < memo.keys) {
      const FitTexts::Entry entry = memo.entries[height];
      const std::uint8_t textSize = FitTexts::SizeOf(entry);
      if (textSize != 0 && textSize != FitTexts::kLong) {
        std::memcpy(out, &entry, sizeof entry);
        return out + textSize;
      }
    }
    return yTexts_.Put(out, x, static_cast<int>(height));
  }

  // A cell the general way; nothing for an empty one.
  char* PutCell(char* out, int x, std::string_view cell) {
    return cell.empty() ? out : yTexts_.Put(out, x, CellHeight(cell, x / kColumnStep + 1, row_));
  }

  // The line's name as a field, empty where it has none.
  std::string NameOf(int row) const {
    if (options_.lineNames == nullptr) {
      return {};
    }
    return QuotedField(options_.lineNames->Name(row), options_.separator);
  }

  void LongRows(int row) {
    const char sep = options_.separator;
    const StoredCells stored = cells_.StoredRow(row);
    const std::size_t cols = std::min(static_cast<std::size_t>(cells_.ColCount()), stored.size());
    if (cols <= 1) {
      return;
    }
    const std::string named = NameOf(row);
    const std::string_view label = !named.empty() ? std::string_view(named) : stored[0];
    const std::size_t line = label.size() + 2 * (kNumberRoom + 1) + 2;
    int x = 0;
    for (std::size_t c = 1; c < cols; ++c, x += kColumnStep) {
      const std::string_view cell = stored[c];
      if (cell.empty()) {
        continue;
      }
      const int height = CellHeight(cell, int(c), row);
      char* out = Put(Room(line), label);
      *out++ = sep;
      out = xTexts_.Put(out, x, height);
      *out++ = sep;
      out = yTexts_.Put(out, x, height);
      Done(EndLine(out));
    }
  }

  // After the lines: the points layer's block, when it holds a point. The
  // fits were checked when the texts were made.
  void PointRows() {
    if (!options_.points || options_.points->Empty()) {
      return;
    }
    const char sep = options_.separator;
    std::string block = "\r\nset";
    block += sep;
    block += 'x';
    block += sep;
    block += "y\r\n";
    for (const ChartSet& set : ChartSets(*options_.points, calibration_)) {
      for (const ChartPoint& point : set.points) {
        block += std::to_string(set.set);
        block += sep;
        block += ShortestText(point.x);
        block += sep;
        block += ShortestText(point.y);
        block += "\r\n";
      }
    }
    Done(Put(Room(block.size()), block));
  }

  const GridCells& cells_;
  const Calibration& calibration_;
  bool pointsDone_ = false;
  ValuesOptions options_;
  FitTexts xTexts_;
  FitTexts yTexts_;
  int row_ = 0;
  RawBuffer<char> piece_;
};

ValuesText::ValuesText(const GridCells& cells, const Calibration& calibration,
                       const ValuesOptions& options)
    : impl_(std::make_unique<Impl>(cells, calibration, options)) {}

ValuesText::~ValuesText() = default;

std::string_view ValuesText::Next() {
  return impl_->Next();
}

std::string BuildValuesText(const GridCells& cells, const Calibration& calibration,
                            const ValuesOptions& options) {
  ValuesText pieces(cells, calibration, options);
  std::string text;
  for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
    text += piece;
  }
  return text;
}

void SaveValues(const GridCells& cells, const Calibration& calibration,
                const ValuesOptions& options, const std::string& fileName) {
  ValuesText pieces(cells, calibration, options);
  WriteFileAtomically(fileName, [&pieces] { return pieces.Next(); });
}

std::string ValuesFileName(std::string_view dataFileName, ValuesForm form) {
  std::string name = AxesFileName(dataFileName);
  name.resize(name.size() - std::string_view(".axes").size());
  return name + (form == ValuesForm::Short ? "-values.csv" : "-values-long.csv");
}

}  // namespace vantrel
