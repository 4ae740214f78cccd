#include "platform/core/edit_history.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace vantrel {

void ApplyForward(GridCells& cells, const TableStep& step) {
  for (const TableChange& change : step) {
    if (change.kind == TableChange::Kind::kExtent) {
      cells.SetColCount(change.newColCount);
      cells.SetRowCount(change.newRowCount);
    } else {
      cells.SetCell(change.col, change.row, change.after);
    }
  }
}

void ApplyBackward(GridCells& cells, const TableStep& step) {
  for (auto change = step.rbegin(); change != step.rend(); ++change) {
    if (change->kind == TableChange::Kind::kExtent) {
      cells.SetColCount(change->col);
      cells.SetRowCount(change->row);
    } else {
      cells.SetCell(change->col, change->row, change->before);
    }
  }
}

void Compact(TableStep& step) {
  if (step.empty()) {
    return;
  }
  // Where each cell (and the extent) was first written.
  constexpr std::uint64_t kExtentKey = ~std::uint64_t{0};
  std::unordered_map<std::uint64_t, std::size_t> first;
  first.reserve(step.size());
  std::vector<bool> merged(step.size());
  for (std::size_t i = 0; i < step.size(); ++i) {
    TableChange& change = step[i];
    const bool extent = change.kind == TableChange::Kind::kExtent;
    const std::uint64_t key =
        extent ? kExtentKey
               : (std::uint64_t(std::uint32_t(change.col)) << 32) | std::uint32_t(change.row);
    const auto [at, isNew] = first.try_emplace(key, i);
    if (isNew) {
      continue;
    }
    TableChange& kept = step[at->second];
    if (extent) {
      kept.newColCount = change.newColCount;
      kept.newRowCount = change.newRowCount;
    } else {
      kept.after = std::move(change.after);
    }
    merged[i] = true;
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < step.size(); ++i) {
    const TableChange& change = step[i];
    const bool same = change.kind == TableChange::Kind::kExtent
                          ? change.col == change.newColCount && change.row == change.newRowCount
                          : change.before == change.after;
    if (!merged[i] && !same) {
      if (out != i) {
        step[out] = std::move(step[i]);
      }
      ++out;
    }
  }
  step.resize(out);
}

EditHistory::EditHistory(GridCells& cells) : cells_(cells) {
  cells_.SetRecorder(this);
}

EditHistory::~EditHistory() {
  cells_.SetRecorder(nullptr);
}

void EditHistory::BeginAction() {
  if (depth_++ == 0) {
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
    done_.push_back(std::move(open_));
    undone_.clear();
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
  // Pushed first, so that a failure halfway leaves it where Redo finds it.
  undone_.push_back(std::move(step));
  ApplyBackward(cells_, undone_.back());
  return true;
}

bool EditHistory::Redo() {
  if (undone_.empty()) {
    return false;
  }
  movedInHistory_ = true;
  TableStep step = std::move(undone_.back());
  undone_.pop_back();
  done_.push_back(std::move(step));
  ApplyForward(cells_, done_.back());
  return true;
}

void EditHistory::MarkSaved() {
  savedUpTo_ = open_.size();
}

void EditHistory::Replay(const TableStep& step) {
  {
    const Pause pause(*this);
    ApplyForward(cells_, step);
  }
  if (!step.empty()) {
    done_.push_back(step);
    undone_.clear();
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
