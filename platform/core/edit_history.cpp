// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/edit_history.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace vantrel {

bool operator==(const TableChange& a, const TableChange& b) {
  auto sameRows = [](const SharedRows& x, const SharedRows& y) {
    return x == y || (x && y && SameCells(*x, *y));
  };
  return a.kind == b.kind && a.col == b.col && a.row == b.row && a.newColCount == b.newColCount &&
         a.newRowCount == b.newRowCount && a.before == b.before && a.after == b.after &&
         sameRows(a.beforeRows, b.beforeRows) && sameRows(a.afterRows, b.afterRows) &&
         a.point == b.point;
}

namespace {

bool IsPointChange(const TableChange& change) {
  return change.kind == TableChange::Kind::kPointAdded ||
         change.kind == TableChange::Kind::kPointRemoved;
}

// A point change made (forward) or taken back.
void ApplyPoint(PointSets* points, const TableChange& change, bool forward) {
  if (!points) {
    return;
  }
  if ((change.kind == TableChange::Kind::kPointAdded) == forward) {
    points->Add(change.point);
  } else {
    points->Remove(change.point);
  }
}

}  // namespace

void ApplyForward(GridCells& cells, const TableStep& step, PointSets* points) {
  for (const TableChange& change : step) {
    if (IsPointChange(change)) {
      ApplyPoint(points, change, true);
    } else if (change.kind == TableChange::Kind::kExtent) {
      cells.SetColCount(change.newColCount);
      cells.SetRowCount(change.newRowCount);
    } else if (change.kind == TableChange::Kind::kRows) {
      cells.SetRows(change.row, change.afterRows);
    } else {
      cells.SetCell(change.col, change.row, change.after);
    }
  }
}

void ApplyBackward(GridCells& cells, const TableStep& step, PointSets* points) {
  for (auto change = step.rbegin(); change != step.rend(); ++change) {
    if (IsPointChange(*change)) {
      ApplyPoint(points, *change, false);
    } else if (change->kind == TableChange::Kind::kExtent) {
      cells.SetColCount(change->col);
      cells.SetRowCount(change->row);
    } else if (change->kind == TableChange::Kind::kRows) {
      cells.SetRows(change->row, change->beforeRows);
    } else {
      cells.SetCell(change->col, change->row, change->before);
    }
  }
}

namespace {

constexpr std::uint64_t kExtentKey = ~std::uint64_t{0};

std::uint64_t KeyOf(const TableChange& change) {
  return change.kind == TableChange::Kind::kExtent
             ? kExtentKey
             : (std::uint64_t(std::uint32_t(change.row)) << 32) | std::uint32_t(change.col);
}

// True when the step's cells come in strictly rising or strictly falling
// order by row, then column, after at most one extent change at its start
// (reference lines, a fill row by row): then no cell was written twice and
// nothing is to be merged.
bool WrittenInOrder(const TableStep& step) {
  std::size_t i = !step.empty() && step[0].kind == TableChange::Kind::kExtent ? 1 : 0;
  if (step.size() - i < 2) {
    return true;
  }
  const bool rising = KeyOf(step[i]) < KeyOf(step[i + 1]);
  for (; i + 1 < step.size(); ++i) {
    if (step[i + 1].kind == TableChange::Kind::kExtent) {
      return false;
    }
    const std::uint64_t a = KeyOf(step[i]);
    const std::uint64_t b = KeyOf(step[i + 1]);
    if (rising ? !(a < b) : !(a > b)) {
      return false;
    }
  }
  return true;
}

// Merges each later write of a cell (or of the extent) into its first.
void MergeRewrites(TableStep& step, std::vector<bool>& merged) {
  std::unordered_map<std::uint64_t, std::size_t> first;
  first.reserve(step.size());
  for (std::size_t i = 0; i < step.size(); ++i) {
    TableChange& change = step[i];
    const auto [at, isNew] = first.try_emplace(KeyOf(change), i);
    if (isNew) {
      continue;
    }
    TableChange& kept = step[at->second];
    if (change.kind == TableChange::Kind::kExtent) {
      kept.newColCount = change.newColCount;
      kept.newRowCount = change.newRowCount;
    } else {
      kept.after = std::move(change.after);
    }
    merged[i] = true;
  }
}

bool EndsWhereItBegan(const TableChange& change) {
  switch (change.kind) {
    case TableChange::Kind::kExtent:
      return change.col == change.newColCount && change.row == change.newRowCount;
    case TableChange::Kind::kRows:
      return change.beforeRows == change.afterRows;
    case TableChange::Kind::kPointAdded:
    case TableChange::Kind::kPointRemoved:
      return false;
    case TableChange::Kind::kCell:
      break;
  }
  return change.before == change.after;
}

// Drops each block of rows followed at once by the write that puts the same
// rows back, and then extent changes that do the same, until none is left: a
// mirror whose file cannot be written. A point removed and added back at
// once, or the other way, goes the same way.
void CancelWritesPutBack(TableStep& step) {
  TableStep kept;
  kept.reserve(step.size());
  for (TableChange& change : step) {
    if (!kept.empty()) {
      const TableChange& last = kept.back();
      auto same = [](const SharedRows& a, const SharedRows& b) {
        return a == b || SameCells(*a, *b);
      };
      const bool rowsBack = change.kind == TableChange::Kind::kRows &&
                            last.kind == TableChange::Kind::kRows && last.row == change.row &&
                            same(last.afterRows, change.beforeRows) &&
                            same(last.beforeRows, change.afterRows);
      const bool extentBack = change.kind == TableChange::Kind::kExtent &&
                              last.kind == TableChange::Kind::kExtent &&
                              last.newColCount == change.col && last.newRowCount == change.row;
      const bool pointBack = IsPointChange(change) && IsPointChange(last) &&
                             change.kind != last.kind && change.point == last.point;
      if (rowsBack || pointBack) {
        kept.pop_back();
        continue;
      }
      if (extentBack) {
        TableChange joined = std::move(kept.back());
        kept.pop_back();
        joined.newColCount = change.newColCount;
        joined.newRowCount = change.newRowCount;
        if (!EndsWhereItBegan(joined)) {
          kept.push_back(std::move(joined));
        }
        continue;
      }
    }
    kept.push_back(std::move(change));
  }
  step = std::move(kept);
}

}  // namespace

void Compact(TableStep& step) {
  if (step.empty()) {
    return;
  }
  std::vector<bool> merged(step.size());
  // Blocks and points are not merged by their place: the step keeps its order.
  const bool hasRows = std::any_of(step.begin(), step.end(), [](const TableChange& change) {
    return change.kind == TableChange::Kind::kRows || IsPointChange(change);
  });
  // Where the order alone shows that no cell was written twice, no map: over
  // the two million cells of reference lines on a large table it took a
  // third of the command's time and tens of megabytes.
  if (!hasRows && !WrittenInOrder(step)) {
    MergeRewrites(step, merged);
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < step.size(); ++i) {
    const TableChange& change = step[i];
    const bool same = EndsWhereItBegan(change);
    if (!merged[i] && !same) {
      if (out != i) {
        step[out] = std::move(step[i]);
      }
      ++out;
    }
  }
  step.resize(out);
  if (hasRows) {
    CancelWritesPutBack(step);
  }
}

EditHistory::EditHistory(GridCells& cells, PointSets* points) : cells_(cells), points_(points) {
  cells_.SetRecorder(this);
  if (points_) {
    points_->SetRecorder(this);
  }
}

EditHistory::~EditHistory() {
  cells_.SetRecorder(nullptr);
  // A new history for the next picture may have taken the same points over.
  if (points_ && points_->Recorder() == this) {
    points_->SetRecorder(nullptr);
  }
}

void EditHistory::BeginAction(std::string_view name) {
  if (depth_++ == 0) {
    openName_ = name;
    open_.clear();
    savedUpTo_ = 0;
    movedInHistory_ = false;
  }
}

std::span<const TableChange> EditHistory::EndAction() {
  if (depth_ == 0 || --depth_ > 0) {
    return {};
  }
  const std::size_t saved = savedUpTo_;
  savedUpTo_ = 0;
  if (movedInHistory_) {
    // An undo or redo writes each cell of a compacted step once.
    lastMove_ = std::move(open_);
    open_.clear();
    return std::span<const TableChange>(lastMove_).subspan(std::min(saved, lastMove_.size()));
  }
  // What was saved midway is in the file; the rest, taken on its own, is not.
  unsaved_.clear();
  if (saved > 0) {
    unsaved_.assign(open_.begin() + std::ptrdiff_t(std::min(saved, open_.size())), open_.end());
    Compact(unsaved_);
  }
  Compact(open_);
  const TableStep* written = &open_;
  if (!open_.empty()) {
    doneNames_.push_back(openName_);
    done_.push_back(std::move(open_));
    undone_.clear();
    undoneNames_.clear();
    written = &done_.back();
  }
  open_.clear();
  if (saved > 0) {
    return unsaved_;
  }
  return *written;
}

bool EditHistory::Undo() {
  if (done_.empty()) {
    return false;
  }
  movedInHistory_ = true;
  TableStep step = std::move(done_.back());
  done_.pop_back();
  undoneNames_.push_back(std::move(doneNames_.back()));
  doneNames_.pop_back();
  // Pushed first, so that a failure halfway leaves it where Redo finds it.
  undone_.push_back(std::move(step));
  ApplyBackward(cells_, undone_.back(), points_);
  return true;
}

bool EditHistory::Redo() {
  if (undone_.empty()) {
    return false;
  }
  movedInHistory_ = true;
  TableStep step = std::move(undone_.back());
  undone_.pop_back();
  doneNames_.push_back(std::move(undoneNames_.back()));
  undoneNames_.pop_back();
  done_.push_back(std::move(step));
  ApplyForward(cells_, done_.back(), points_);
  return true;
}

void EditHistory::MarkSaved() {
  savedUpTo_ = open_.size();
}

void EditHistory::Replay(const TableStep& step, std::string_view name) {
  {
    const Pause pause(*this);
    ApplyForward(cells_, step, points_);
  }
  if (!step.empty()) {
    doneNames_.emplace_back(name);
    done_.push_back(step);
    undone_.clear();
    undoneNames_.clear();
  }
}

void EditHistory::CellWritten(int col, int row, std::string_view before, std::string_view after) {
  if (!Recording()) {
    return;
  }
  TableChange change;
  change.col = col;
  change.row = row;
  change.before = before;
  change.after = after;
  open_.push_back(std::move(change));
}

void EditHistory::RowsWritten(int firstRow, const SharedRows& before, const SharedRows& after) {
  if (!Recording()) {
    return;
  }
  TableChange change;
  change.kind = TableChange::Kind::kRows;
  change.row = firstRow;
  change.beforeRows = before;
  change.afterRows = after;
  open_.push_back(std::move(change));
}

void EditHistory::PointAdded(const PixelPoint& point) {
  PointWritten(TableChange::Kind::kPointAdded, point);
}

void EditHistory::PointRemoved(const PixelPoint& point) {
  PointWritten(TableChange::Kind::kPointRemoved, point);
}

void EditHistory::PointWritten(TableChange::Kind kind, const PixelPoint& point) {
  if (!Recording()) {
    return;
  }
  TableChange change;
  change.kind = kind;
  change.point = point;
  open_.push_back(std::move(change));
}

void EditHistory::ExtentWritten(int oldColCount, int oldRowCount, int newColCount,
                                int newRowCount) {
  if (!Recording()) {
    return;
  }
  TableChange change;
  change.kind = TableChange::Kind::kExtent;
  change.col = oldColCount;
  change.row = oldRowCount;
  change.newColCount = newColCount;
  change.newRowCount = newRowCount;
  open_.push_back(std::move(change));
}

}  // namespace vantrel
