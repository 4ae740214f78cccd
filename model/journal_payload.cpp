// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/journal_payload.h"

#include <algorithm>
#include <limits>

#include "platform/core/progress.h"

namespace vantrel::journal {

namespace {

// A block of rows as the payload holds it (see journal.h).
std::optional<SharedRows> DecodeRows(Reader& in) {
  const auto fields = in.Get<std::int32_t>();
  // A row block is the field count, the row count, then for each row a form byte, a cell count and
  // the cells. EncodeRows writes the same order and widths, so the two change together.
  const auto count = in.Get<std::uint64_t>();
  // Every row takes at least 13 bytes.
  if (!fields || !count || *fields < 0 || *count > std::uint64_t(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  PackedRowsBuilder rows(*fields);
  for (std::uint64_t r = 0; r < *count; ++r) {
    ReportProgress(Work::kJournal, r, *count);
    const auto form = in.Get<std::uint8_t>();
    const auto cells = in.Get<std::uint32_t>();
    // Form 0 is one comma-joined text, form 1 a text per cell. A row may hold fewer cells than the
    // block has fields, but not more.
    if (!form || !cells || *form > 1 || *cells > std::uint32_t(*fields)) {
      return std::nullopt;
    }
    if (*form == 0) {
      const std::optional<std::string_view> joined = in.Text();
      // With no cells the loop below never runs, so leftover text would pass unnoticed unless
      // refused here.
      if (!joined || (*cells == 0 && !joined->empty())) {
        return std::nullopt;
      }
      std::string_view rest = *joined;
      for (std::uint32_t c = 0; c < *cells; ++c) {
        const std::size_t comma = rest.find(',');
        const bool last = c + 1 == *cells;
        // A comma must follow each cell but the last. For three cells "a,b,c" passes; "a,b" runs
        // out of commas at the second cell and "a,b,c,d" still has one at the third, so both are
        // refused.
        if (last != (comma == std::string_view::npos)) {
          return std::nullopt;
        }
        // At the last cell `comma` is npos, and substr then takes all that is left.
        rows.AddCell(rest.substr(0, comma));
        rest.remove_prefix(last ? rest.size() : comma + 1);
      }
    } else {
      for (std::uint32_t c = 0; c < *cells; ++c) {
        const std::optional<std::string_view> text = in.Text();
        if (!text) {
          return std::nullopt;
        }
        // Each cell carries its own length here, so a comma in it is plain text.
        rows.AddCell(*text);
      }
    }
    rows.EndRow();
  }
  return rows.Take();
}

// Gathers small writes and passes them to the sink in order. It holds the sink by reference, so
// the sink must outlive it, and the destructor does not flush: the owner calls Flush after the
// last write.
class PayloadWriter {
 public:
  explicit PayloadWriter(const Sink& sink) : sink_(sink) { buffer_.reserve(kPiece + 64); }
  ~PayloadWriter() = default;
  PayloadWriter(const PayloadWriter&) = delete;
  PayloadWriter& operator=(const PayloadWriter&) = delete;

  // Fields put straight into the buffer skip the size check; they leave with the next Bytes that
  // reaches the limit, or with Flush.
  std::string& Buffer() { return buffer_; }
  void Bytes(std::string_view bytes) {
    if (bytes.size() >= kPiece) {
      // A text of 256 KiB or more goes to the sink uncopied. What was buffered before it has to
      // leave first, or the payload's bytes would change order.
      Flush();
      sink_(bytes);
      return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kPiece) {
      Flush();
    }
  }
  void Flush() {
    if (!buffer_.empty()) {
      sink_(buffer_);
      // The sink's view points into this buffer, which is reused from here on, so the sink must be
      // done with the bytes when it returns.
      buffer_.clear();
    }
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{256} << 10;
  const Sink& sink_;
  std::string buffer_;
};

void EncodeRows(PayloadWriter& out, const PackedRows& rows) {
  Put<std::int32_t>(out.Buffer(), rows.fieldCount);
  Put<std::uint64_t>(out.Buffer(), rows.RowCount());
  for (std::size_t r = 0; r < rows.RowCount(); ++r) {
    const StoredCells cells = rows.Cells(r);
    // An empty row is given an empty joined text, so it is written as form 0 with length 0, which
    // DecodeRows accepts for zero cells.
    const std::optional<std::string_view> joined =
        cells.empty() ? std::optional<std::string_view>(std::string_view())
                      : cells.Joined(cells.size());
    // The joined form only where the commas are exactly the separators.
    const bool plain = joined && std::size_t(std::count(joined->begin(), joined->end(), ',')) ==
                                     (cells.empty() ? 0 : cells.size() - 1);
    // Cells "a" and "b,c" join to "a,b,c": two commas where two cells allow one. Split again they
    // would come back as three cells, so such a row takes form 1.
    Put<std::uint8_t>(out.Buffer(), plain ? 0 : 1);
    Put<std::uint32_t>(out.Buffer(), std::uint32_t(cells.size()));
    if (plain) {
      Put<std::uint64_t>(out.Buffer(), joined->size());
      out.Bytes(*joined);
      continue;
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      Put<std::uint64_t>(out.Buffer(), cells[c].size());
      out.Bytes(cells[c]);
    }
  }
}

}  // namespace

// Stops at the first point change; an empty step has none.
bool HasPoints(std::span<const TableChange> step) {
  return std::any_of(step.begin(), step.end(), [](const TableChange& change) {
    return change.kind == TableChange::Kind::kPointAdded ||
           change.kind == TableChange::Kind::kPointRemoved;
  });
}

std::optional<TableStep> DecodePayload(std::string_view payload, std::uint32_t version) {
  Reader in(payload);
  const std::optional<std::uint64_t> count = in.Get<std::uint64_t>();
  // Every change takes at least 13 bytes: no count beyond what could fit.
  if (!count || *count > payload.size() / 13) {
    return std::nullopt;
  }
  TableStep step;
  // The check above bounds this reservation: a payload of 100 bytes can ask for 7 changes at most.
  step.reserve(std::size_t(*count));
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::optional<std::uint8_t> kind = in.Get<std::uint8_t>();
    TableChange change;
    // A missing kind byte is an empty optional, equal to no number, so it falls through to the
    // last branch and is refused.
    if (kind == 0) {
      const auto col = in.Get<std::int32_t>();
      const auto row = in.Get<std::int32_t>();
      const auto before = in.Text();
      const auto after = in.Text();
      if (!col || !row || !before || !after || *col < 0 || *row < 0) {
        return std::nullopt;
      }
      // No kind is set in this branch: it relies on a new TableChange being a cell change.
      change.col = *col;
      change.row = *row;
      change.before = *before;
      change.after = *after;
    } else if (kind == 1) {
      const auto cols = in.Get<std::int32_t>();
      const auto rows = in.Get<std::int32_t>();
      const auto newCols = in.Get<std::int32_t>();
      const auto newRows = in.Get<std::int32_t>();
      // Sizes start at 1, unlike the cell positions above, which start at 0.
      if (!cols || !rows || !newCols || !newRows || *cols < 1 || *rows < 1 || *newCols < 1 ||
          *newRows < 1) {
        return std::nullopt;
      }
      change.kind = TableChange::Kind::kExtent;
      change.col = *cols;
      change.row = *rows;
      change.newColCount = *newCols;
      change.newRowCount = *newRows;
    } else if (kind == 2) {
      const auto row = in.Get<std::int32_t>();
      if (!row || *row < 0) {
        return std::nullopt;
      }
      std::optional<SharedRows> before = DecodeRows(in);
      // The second block is read only after a good first one, since a failed read leaves the
      // reader somewhere inside the block.
      std::optional<SharedRows> after = before ? DecodeRows(in) : std::nullopt;
      // Both blocks must have the same shape, as one replaces the other row for row. The sum is
      // taken in 64 bits so that it cannot overflow: from row 2147483640, 7 rows pass and 8 are
      // refused.
      if (!after || (*before)->fieldCount != (*after)->fieldCount ||
          (*before)->RowCount() != (*after)->RowCount() ||
          std::int64_t{*row} + std::int64_t((*after)->RowCount()) >
              std::numeric_limits<int>::max()) {
        return std::nullopt;
      }
      change.kind = TableChange::Kind::kRows;
      change.row = *row;
      change.beforeRows = std::move(*before);
      change.afterRows = std::move(*after);
    } else if ((kind == 3 || kind == 4) && version >= kVersionPoints) {
      const auto set = in.Get<std::int32_t>();
      const auto x = in.Get<std::int32_t>();
      const auto height = in.Get<std::int32_t>();
      // Only the set number has a range; x and height may be negative.
      if (!set || !x || !height || *set < 1 || *set > kMaxPointSet) {
        return std::nullopt;
      }
      change.kind = kind == 3 ? TableChange::Kind::kPointAdded : TableChange::Kind::kPointRemoved;
      change.point = {*set, *x, *height};
    } else {
      return std::nullopt;
    }
    step.push_back(std::move(change));
  }
  // Bytes left over mean that the count and the contents disagree, so the step is refused even
  // though each change was read.
  if (!in.AtEnd()) {
    return std::nullopt;
  }
  return step;
}

void EncodePayload(std::span<const TableChange> step, const Sink& sink) {
  PayloadWriter out(sink);
  std::string& head = out.Buffer();
  Put<std::uint64_t>(head, step.size());
  for (const TableChange& change : step) {
    switch (change.kind) {
      case TableChange::Kind::kExtent:
        Put<std::uint8_t>(out.Buffer(), 1);
        Put<std::int32_t>(out.Buffer(), change.col);
        Put<std::int32_t>(out.Buffer(), change.row);
        Put<std::int32_t>(out.Buffer(), change.newColCount);
        Put<std::int32_t>(out.Buffer(), change.newRowCount);
        break;
      case TableChange::Kind::kRows:
        Put<std::uint8_t>(out.Buffer(), 2);
        Put<std::int32_t>(out.Buffer(), change.row);
        // The old rows come before the new ones, as DecodePayload expects. Both pointers are
        // followed unchecked, so a kRows change must carry both blocks.
        EncodeRows(out, *change.beforeRows);
        EncodeRows(out, *change.afterRows);
        break;
      case TableChange::Kind::kPointAdded:
      case TableChange::Kind::kPointRemoved:
        Put<std::uint8_t>(out.Buffer(), change.kind == TableChange::Kind::kPointAdded ? 3 : 4);
        Put<std::int32_t>(out.Buffer(), change.point.set);
        Put<std::int32_t>(out.Buffer(), change.point.x);
        Put<std::int32_t>(out.Buffer(), change.point.height);
        break;
      case TableChange::Kind::kCell:
        Put<std::uint8_t>(out.Buffer(), 0);
        Put<std::int32_t>(out.Buffer(), change.col);
        Put<std::int32_t>(out.Buffer(), change.row);
        Put<std::uint64_t>(out.Buffer(), change.before.size());
        out.Bytes(change.before);
        Put<std::uint64_t>(out.Buffer(), change.after.size());
        out.Bytes(change.after);
        break;
    }
  }
  // Sends the last, partly filled piece, which would otherwise be lost with the writer.
  out.Flush();
}

}  // namespace vantrel::journal
