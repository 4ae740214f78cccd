#include "commands/values_export.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/conventions.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel {

namespace {

constexpr std::size_t kPiece = std::size_t{256} << 10;

const AxisFit& FitOrRaise(const Calibration& calibration, Axis axis) {
  const AxisFit* fit = calibration.Fit(axis);
  if (!fit) {
    throw EAxesError(calibration.Problem(axis));
  }
  return *fit;
}

// The texts of one fit's values at whole pixels. An axis aligned with the
// picture depends on one coordinate only, and a table repeats that
// coordinate (a column's x, a traced height) many times: its texts are
// remembered for the picture's range, which keeps the export near the cost
// of saving the table.
class FitTexts {
 public:
  FitTexts(const AxisFit& fit, Axis axis, int limit) : fit_(fit) {
    if (!fit.plane) {
      byHeight_ = axis == Axis::Y;
      entries_.resize(static_cast<std::size_t>(std::max(limit, 0)) + 1);
    }
  }

  void Append(std::string& out, int x, double height) {
    if (!fit_.plane) {
      const long long key = byHeight_ ? static_cast<long long>(height) : x;
      if ((!byHeight_ || key == height) && key >= 0 &&
          key < static_cast<long long>(entries_.size())) {
        Entry& entry = entries_[static_cast<std::size_t>(key)];
        if (entry.size == 0) {
          const auto result =
              std::to_chars(entry.text, entry.text + sizeof entry.text, fit_.ValueAt(x, height));
          entry.size = static_cast<std::uint8_t>(result.ptr - entry.text);
        }
        out.append(entry.text, entry.size);
        return;
      }
    }
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, fit_.ValueAt(x, height));
    out.append(text, result.ptr);
  }

 private:
  struct Entry {
    char text[31];  // a shortest double takes at most 24
    std::uint8_t size = 0;
  };
  const AxisFit& fit_;
  bool byHeight_ = false;
  std::vector<Entry> entries_;
};

}  // namespace

class ValuesText::Impl {
 public:
  Impl(const GridCells& cells, const Calibration& calibration, const ValuesOptions& options)
      : cells_(cells),
        options_(options),
        xTexts_(FitOrRaise(calibration, Axis::X), Axis::X,
                static_cast<int>(std::min<std::int64_t>(ColumnX(cells.ColCount()), INT32_MAX))),
        yTexts_(FitOrRaise(calibration, Axis::Y), Axis::Y, options.pictureHeight) {
    piece_.reserve(kPiece + 4096);
  }

  std::string_view Next() {
    piece_.clear();
    if (row_ == 0) {
      Header();
      row_ = 1;
    }
    const int rows = cells_.RowCount();
    for (; row_ < rows && piece_.size() < kPiece; ++row_) {
      if (options_.form == ValuesForm::Short) {
        ShortRow(row_);
      } else {
        LongRows(row_);
      }
    }
    return piece_;
  }

 private:
  void EndLine() { piece_ += "\r\n"; }

  void Header() {
    const char sep = options_.separator;
    if (options_.form == ValuesForm::Long) {
      piece_ += "line";
      piece_ += sep;
      piece_ += 'x';
      piece_ += sep;
      piece_ += 'y';
      EndLine();
      return;
    }
    // Row 0 as in the table: an empty corner, then each column's X.
    const double midHeight = (static_cast<double>(options_.pictureHeight) + 1) / 2;
    const int cols = cells_.ColCount();
    for (int c = 1; c < cols; ++c) {
      piece_ += sep;
      xTexts_.Append(piece_, static_cast<int>(ColumnX(c)), midHeight);
    }
    EndLine();
  }

  void ShortRow(int row) {
    const char sep = options_.separator;
    const StoredCells stored = cells_.StoredRow(row);
    const std::size_t cols = static_cast<std::size_t>(cells_.ColCount());
    if (!stored.empty()) {
      piece_ += stored[0];
    }
    for (std::size_t c = 1; c < cols; ++c) {
      piece_ += sep;
      if (c < stored.size()) {
        const std::string_view cell = stored[c];
        if (!cell.empty()) {
          yTexts_.Append(piece_, static_cast<int>(ColumnX(static_cast<int>(c))), StrToInt(cell));
        }
      }
    }
    EndLine();
  }

  void LongRows(int row) {
    const char sep = options_.separator;
    const StoredCells stored = cells_.StoredRow(row);
    const std::size_t cols = std::min(static_cast<std::size_t>(cells_.ColCount()), stored.size());
    for (std::size_t c = 1; c < cols; ++c) {
      const std::string_view cell = stored[c];
      if (cell.empty()) {
        continue;
      }
      const int height = StrToInt(cell);
      const int x = static_cast<int>(ColumnX(static_cast<int>(c)));
      piece_ += stored[0];
      piece_ += sep;
      xTexts_.Append(piece_, x, height);
      piece_ += sep;
      yTexts_.Append(piece_, x, height);
      EndLine();
    }
  }

  const GridCells& cells_;
  ValuesOptions options_;
  FitTexts xTexts_;
  FitTexts yTexts_;
  int row_ = 0;
  std::string piece_;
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
