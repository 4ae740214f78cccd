#include "platform/core/edit_history.h"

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
  const TableStep* written = &open_;
  if (movedInHistory_) {
    lastMove_ = std::move(open_);
    written = &lastMove_;
  } else if (!open_.empty()) {
    done_.push_back(std::move(open_));
    undone_.clear();
    written = &done_.back();
  }
  open_.clear();
  if (saved >= written->size()) {
    return {};
  }
  return std::span<const TableChange>(*written).subspan(saved);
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
