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
#include "platform/core/raw_buffer.h"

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

// Room for one number: a shortest double takes at most 24 characters, and
// the cached texts are copied 32 bytes at a time.
constexpr std::size_t kNumberRoom = 32;

// A height as the table's conversion reads it. Plain digits, the common case,
// are read here; anything else goes through the table's own rule, which
// raises its conversion error.
int Height(std::string_view cell) {
  if (cell.size() <= 9) {
    int value = 0;
    bool plain = true;
    for (const char c : cell) {
      plain = plain && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    if (plain) {
      return value;
    }
  }
  return StrToInt(cell);
}

// The texts of one fit's values at whole pixels. An axis aligned with the
// picture depends on one coordinate only, and a table repeats that
// coordinate (a column's x, a traced height) many times: its texts are
// remembered for the picture's range, which keeps the export near the cost
// of saving the table. The cells' heights come in any order, so the texts
// are kept in 16-byte entries (a few times fewer cache misses than room for
// the longest text); a longer text goes to a second table.
class FitTexts {
 public:
  FitTexts(const AxisFit& fit, Axis axis, int limit) : fit_(fit) {
    if (!fit.plane) {
      byHeight_ = axis == Axis::Y;
      keys_ = static_cast<std::size_t>(std::max(limit, 0)) + 1;
    }
  }

  // Writes the value at (x, height) at `out`, which has kNumberRoom bytes of
  // room; returns the end of the text.
  char* Put(char* out, int x, int height) {
    if (!fit_.plane) {
      const std::size_t key =
          static_cast<std::size_t>(static_cast<unsigned>(byHeight_ ? height : x));
      if (key < keys_) {
        if (entries_.empty()) {
          entries_.resize(keys_);
        }
        const Entry& entry = entries_[key];
        if (entry.size == 0) {
          return Remember(out, key, x, height);
        }
        if (entry.size != kLong) {
          std::memcpy(out, &entry, sizeof entry);
          return out + entry.size;
        }
        const LongEntry& text = long_[key];
        std::memcpy(out, &text, sizeof text);
        return out + text.size;
      }
    }
    return Compute(out, x, height);
  }

  // Any point, the mid-height of the header's included.
  char* Put(char* out, int x, double height) { return PutValue(out, fit_.ValueAt(x, height)); }

 private:
  static char* PutValue(char* out, double value) {
    return std::to_chars(out, out + kNumberRoom, value).ptr;
  }

  // Out of line, so that the remembered path stays small enough to inline
  // into the row loop.
  [[gnu::noinline]] char* Compute(char* out, int x, int height) const {
    return PutValue(out, fit_.ValueAt(x, height));
  }

  [[gnu::noinline]] char* Remember(char* out, std::size_t key, int x, int height) {
    char* end = PutValue(out, fit_.ValueAt(x, height));
    const auto size = static_cast<std::uint8_t>(end - out);
    if (size < sizeof(Entry::text)) {
      std::memcpy(entries_[key].text, out, size);
      entries_[key].size = size;
    } else {
      if (long_.empty()) {
        long_.resize(keys_);
      }
      std::memcpy(long_[key].text, out, size);
      long_[key].size = size;
      entries_[key].size = kLong;
    }
    return end;
  }

  struct Entry {
    char text[15];
    std::uint8_t size = 0;
  };
  struct LongEntry {
    char text[kNumberRoom - 1];
    std::uint8_t size = 0;
  };
  static_assert(sizeof(Entry) == 16 && sizeof(LongEntry) == kNumberRoom);
  static constexpr std::uint8_t kLong = 0xFF;
  const AxisFit& fit_;
  bool byHeight_ = false;
  std::size_t keys_ = 0;
  // Allocated at the first whole-pixel value: the short form's header needs none.
  std::vector<Entry> entries_;
  std::vector<LongEntry> long_;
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
    piece_.reserve(kPiece * 2);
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
    const std::string_view label = stored.empty() ? std::string_view() : stored[0];
    char* out = Room(label.size() + cols * (kNumberRoom + 1) + 2);
    out = Put(out, label);
    const std::size_t filled = std::min(cols, stored.size());
    int x = 0;
    for (std::size_t c = 1; c < filled; ++c, x += kColumnStep) {
      *out++ = sep;
      const std::string_view cell = stored[c];
      if (!cell.empty()) {
        out = yTexts_.Put(out, x, Height(cell));
      }
    }
    for (std::size_t c = std::max<std::size_t>(filled, 1); c < cols; ++c) {
      *out++ = sep;
    }
    Done(EndLine(out));
  }

  void LongRows(int row) {
    const char sep = options_.separator;
    const StoredCells stored = cells_.StoredRow(row);
    const std::size_t cols = std::min(static_cast<std::size_t>(cells_.ColCount()), stored.size());
    if (cols <= 1) {
      return;
    }
    const std::string_view label = stored[0];
    const std::size_t line = label.size() + 2 * (kNumberRoom + 1) + 2;
    int x = 0;
    for (std::size_t c = 1; c < cols; ++c, x += kColumnStep) {
      const std::string_view cell = stored[c];
      if (cell.empty()) {
        continue;
      }
      const int height = Height(cell);
      char* out = Put(Room(line), label);
      *out++ = sep;
      out = xTexts_.Put(out, x, height);
      *out++ = sep;
      out = yTexts_.Put(out, x, height);
      Done(EndLine(out));
    }
  }

  const GridCells& cells_;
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
