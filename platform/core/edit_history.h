// SPDX-License-Identifier: GPL-3.0-or-later
// The record of the table's changes behind undo and redo. GridCells tells it
// of every cell it writes (with the text the cell held) and of every change
// of its extent, and the points layer of every point added or removed; the
// window groups what one user action wrote into one step.
// A step keeps only the cells it changed, so undoing a step costs what the
// step itself cost, whatever the table's size. No Qt.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/grid_cells.h"
#include "platform/core/point_sets.h"

namespace vantrel {

// One write: a cell's text before and after, the extent before and after, a
// block of rows before and after, or a point added or removed. A block keeps its texts once,
// packed, and rows that were empty cost nothing: a command that fills millions of empty cells is
// held as "these rows were empty" and the block the table holds.
struct TableChange {
  enum class Kind : unsigned char { kCell, kExtent, kRows, kPointAdded, kPointRemoved };
  Kind kind = Kind::kCell;
  int col = 0;          // the cell; for an extent change the ColCount and RowCount before
  int row = 0;          // rows: the first row
  int newColCount = 0;  // extent only: after
  int newRowCount = 0;
  std::string before;  // cell only
  std::string after;
  // Rows only: rows `row` on, cells 0 to fieldCount - 1, before and after
  // (the same row and field counts).
  SharedRows beforeRows{};
  SharedRows afterRows{};
  PixelPoint point{};  // points only

  // Blocks compare by their cells.
  friend bool operator==(const TableChange& a, const TableChange& b);
};

// The changes of one user action in the order they were made.
using TableStep = std::vector<TableChange>;

// Applies a step to the grid and the points: forward (the texts after, in
// order) or backward (the texts before, in reverse order). Without `points`
// a step's point changes are passed over.
void ApplyForward(GridCells& cells, const TableStep& step, PointSets* points = nullptr);
void ApplyBackward(GridCells& cells, const TableStep& step, PointSets* points = nullptr);

// Leaves one change per cell (the text before its first write, after its
// last) and one for the extent, and drops those that end where they began: a
// command that puts everything back (a mirror whose file cannot be written)
// changed nothing. A step with blocks of rows keeps its order (a cell may lie
// in a block and be written alone too): only what changed nothing goes, and
// a block written and then put back by its own rows. Point changes keep their
// order too; a point removed and at once added back (a drag that ends where
// it began), or added and at once removed, goes.
void Compact(TableStep& step);

class EditHistory : public GridRecorder, public PointsRecorder {
 public:
  // Records the writes of `cells`, and of `points` where given, from now on;
  // detaches when destroyed.
  explicit EditHistory(GridCells& cells, PointSets* points = nullptr);
  ~EditHistory() override;
  EditHistory(const EditHistory&) = delete;
  EditHistory& operator=(const EditHistory&) = delete;

  // One user action, entered and left by the handler guard; nested actions
  // (a handler run while another is running) belong to the outermost one,
  // whose `name` (the command's, as the window knows it) names the step.
  // Writes outside any action are not recorded.
  void BeginAction(std::string_view name = {});
  // Ends an action; at the outermost level closes its step (none when nothing
  // changed; a new step drops what could be redone) and returns the changes
  // made since the last MarkSaved within it, undos and redos included: what
  // the table now holds beyond the saved file. Empty at inner levels. Valid
  // until the next action, undo or redo.
  std::span<const TableChange> EndAction();

  // Takes back the last step or makes the last undone one again, as part of
  // the running action (which then makes no step of its own). False when
  // there is nothing to undo or redo.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  // The name of the step Undo or Redo would take (empty when there is none,
  // or the action had no name).
  std::string UndoName() const { return done_.empty() ? std::string() : doneNames_.back(); }
  std::string RedoName() const { return undone_.empty() ? std::string() : undoneNames_.back(); }
  std::size_t UndoCount() const { return done_.size(); }
  std::size_t RedoCount() const { return undone_.size(); }

  // The table was just saved: what the running action changed so far is in
  // the file.
  void MarkSaved();

  // Applies a step made in an earlier run (the journal) and makes it the last
  // step that can be undone, named `name`, without recording its writes again.
  void Replay(const TableStep& step, std::string_view name = {});

  // While one lives, writes are not recorded (the load at start-up).
  class Pause {
   public:
    explicit Pause(EditHistory& history) : history_(history) { ++history_.paused_; }
    ~Pause() { --history_.paused_; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    EditHistory& history_;
  };

  // GridRecorder
  void CellWritten(int col, int row, std::string_view before, std::string_view after) override;
  void ExtentWritten(int oldColCount, int oldRowCount, int newColCount, int newRowCount) override;
  void RowsWritten(int firstRow, const SharedRows& before, const SharedRows& after) override;
  // PointsRecorder
  void PointAdded(const PixelPoint& point) override;
  void PointRemoved(const PixelPoint& point) override;

 private:
  bool Recording() const { return depth_ > 0 && paused_ == 0; }
  void PointWritten(TableChange::Kind kind, const PixelPoint& point);

  GridCells& cells_;
  PointSets* points_;
  std::vector<TableStep> done_;
  std::vector<TableStep> undone_;
  // Each step's name, beside it.
  std::vector<std::string> doneNames_;
  std::vector<std::string> undoneNames_;
  std::string openName_;
  TableStep open_;               // what the running action wrote
  TableStep unsaved_;            // after a save midway: what followed it
  TableStep lastMove_;           // what the last undo or redo action wrote
  std::size_t savedUpTo_ = 0;    // open_'s changes before this are in the file
  bool movedInHistory_ = false;  // the running action undid or redid
  int depth_ = 0;
  int paused_ = 0;
};

}  // namespace vantrel
