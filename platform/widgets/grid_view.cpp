// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/grid_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vantrel {

namespace {

// Draws a GridCells as a table with an optional fixed row and column, and handles its mouse, keys
// and wheel itself instead of using the base class's selection. The current cell (col_, row_) and
// the anchor (anchorCol_, anchorRow_) hold the selection; input handlers change them through
// MoveCurrent() and MoveAnchor(), and ShowSelection() copies the rectangle between them into Qt's
// selection model. The fixed cells are painted by the headers and the corner button, while cell 0
// of each direction stays hidden in the body. FollowExtent() brings all of this back into range
// after the table's size changes.
constexpr int kColPitch = TStringGrid::kColWidth + TStringGrid::kGridLineWidth;
constexpr int kRowPitch = TStringGrid::kRowHeight + TStringGrid::kGridLineWidth;
// Text starts this far right of and below the cell's top-left corner.
constexpr int kTextInset = 2;

void DrawCellText(QPainter& painter, const QRect& cell, const QString& text) {
  if (text.isEmpty()) {
    return;
  }
  painter.save();
  // Intersected with the clip already set, so a partial repaint cannot draw outside its own
  // region.
  painter.setClipRect(cell, Qt::IntersectClip);
  painter.drawText(cell.adjusted(kTextInset, kTextInset, 0, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  painter.restore();
}

// A fixed cell: button face with a raised inner edge, a dark grid line on its
// right and bottom, and its text. `section` includes the grid line.
void PaintFixedCell(QPainter& painter, const QRect& section, const QString& text,
                    const QPalette& palette, const QFont& font) {
  const QRect cell(section.left(), section.top(), section.width() - TStringGrid::kGridLineWidth,
                   section.height() - TStringGrid::kGridLineWidth);
  painter.save();
  painter.fillRect(section, palette.color(QPalette::Button));
  painter.setPen(palette.color(QPalette::Shadow));
  painter.drawLine(section.topRight(), section.bottomRight());
  painter.drawLine(section.bottomLeft(), section.bottomRight());
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(cell.topLeft(), cell.topRight());
  painter.drawLine(cell.topLeft(), cell.bottomLeft());
  // Drawn after the light edges, so the two corner pixels that both pairs share end up dark.
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(cell.bottomLeft(), cell.bottomRight());
  painter.drawLine(cell.topRight(), cell.bottomRight());
  painter.setFont(font);
  painter.setPen(palette.color(QPalette::ButtonText));
  DrawCellText(painter, cell, text);
  painter.restore();
}

// Shows the fixed row or column. Sections never react to the mouse: fixed
// cells are neither selected nor resized, and a press only focuses the grid.
class FixedCellsHeader : public QHeaderView {
 public:
  FixedCellsHeader(Qt::Orientation orientation, QWidget* grid) : QHeaderView(orientation, grid) {
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    // Without this the style's own minimum, which depends on the font, could hold sections larger
    // than the pitch.
    setMinimumSectionSize(1);
    setDefaultSectionSize(orientation == Qt::Horizontal ? kColPitch : kRowPitch);
    setSectionResizeMode(QHeaderView::Fixed);
    if (orientation == Qt::Horizontal) {
      setFixedHeight(kRowPitch);
    } else {
      setFixedWidth(kColPitch);
    }
  }

 protected:
  // Every section has the fixed cell size; measuring the texts would cost
  // time and change nothing.
  QSize sectionSizeFromContents(int) const override { return {kColPitch, kRowPitch}; }

  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!rect.isValid() || model() == nullptr) {
      return;
    }
    // The model answers with the text of cell (section, 0) or (0, section), the fixed cell this
    // section stands for.
    const QString text = model()->headerData(logicalIndex, orientation()).toString();
    PaintFixedCell(*painter, rect, text, palette(), font());
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (QWidget* grid = parentWidget()) {
      grid->setFocus(Qt::MouseFocusReason);
    }
    // Accepting ends the press here; otherwise it would be passed up to the grid.
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

// Body cells: window colour, or highlight colour when selected; the current
// cell of the focused grid is not highlighted but framed, as the class
// library's grid draws it.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Qt sets this state on the current cell only while the view has focus, so once focus leaves,
    // that cell is highlighted like the rest of the selection.
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const bool highlighted = option.state.testFlag(QStyle::State_Selected) && !focused;
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->fillRect(option.rect, option.palette.color(
                                       group, highlighted ? QPalette::Highlight : QPalette::Base));
    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, highlighted ? QPalette::HighlightedText : QPalette::Text));
    DrawCellText(*painter, option.rect, index.data(Qt::DisplayRole).toString());
    painter->restore();
    if (focused) {
      // Drawn here rather than by the style, which may show focus frames only
      // after keyboard use; the selected cell must always be visible.
      QPen dots(option.palette.color(group, QPalette::Text), 0);
      dots.setDashPattern({1.0, 1.0});
      painter->save();
      painter->setPen(dots);
      painter->setBrush(Qt::NoBrush);
      // An outline drawn with a thin pen reaches one pixel past the rectangle's width and height:
      // a cell 10 pixels wide at x 0 needs a width of 9 to stay within x 0 to 9.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
      painter->restore();
    }
  }

  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
    return nullptr;
  }
};

}  // namespace

TStringGrid::TStringGrid(GridCells& cells, QWidget* parent)
    : QTableView(parent), cells_(&cells), model_(std::make_unique<GridModel>(cells)) {
  setHorizontalHeader(new FixedCellsHeader(Qt::Horizontal, this));
  setVerticalHeader(new FixedCellsHeader(Qt::Vertical, this));
  // The view does not take ownership of the model; model_ keeps it.
  setModel(model_.get());
  setItemDelegate(new CellDelegate(this));

  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Tab moves on to the next control instead of to the next cell.
  setTabKeyNavigation(false);
  setDragEnabled(false);
  setWordWrap(false);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // One step of a scroll bar is one row or column, which the Ctrl+arrow and page keys rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  // The corner is cell (0, 0) while both the row and the column are fixed.
  // Disabled so a click does not select everything; it still gets painted.
  setCornerButtonEnabled(false);
  // The table view gives no accessor for its corner button, so it is looked up among the direct
  // children; every use of corner_ allows for null.
  corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (corner_ != nullptr) {
    corner_->installEventFilter(this);
  }

  // The model still holds row 0 and column 0. They are hidden here because the headers draw them,
  // and would otherwise appear twice.
  setRowHidden(0, true);
  setColumnHidden(0, true);
  connect(model_.get(), &GridModel::ExtentUpdated, this, &TStringGrid::FollowExtent);
  // The corner lies outside the viewport that the view repaints, so a new text in cell (0, 0)
  // needs its own update.
  connect(model_.get(), &GridModel::dataChanged, this, [this] {
    if (corner_ != nullptr) {
      corner_->update();
    }
  });
  ShowSelection();
}

TStringGrid::~TStringGrid() = default;

// Typed text does not move the current cell to a matching one, as the base class would.
void TStringGrid::keyboardSearch(const QString&) {}

bool TStringGrid::edit(const QModelIndex&, EditTrigger, QEvent*) {
  return false;
}

bool TStringGrid::event(QEvent* event) {
  // Right clicks on the fixed cells arrive here from the headers and corner;
  // the scroll area would drop them.
  if (event->type() == QEvent::ContextMenu) {
    contextMenuEvent(static_cast<QContextMenuEvent*>(event));
    return true;
  }
  return QTableView::event(event);
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == corner_ && event->type() == QEvent::Paint) {
    QPainter painter(corner_);
    const QHeaderView* header = horizontalHeader();
    PaintFixedCell(painter, corner_->rect(), CellText(cells_->Cell(0, 0)), header->palette(),
                   header->font());
    // Stops the event, so the button does not paint over the cell.
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

void TStringGrid::FollowExtent() {
  // A single remaining row must be a body row, so row 0 moves from the header into the body. This
  // comes before the clamps below: lastRow is then 0, and std::clamp needs FirstRow() to be no
  // larger. Nothing here turns the fixed row on again when rows are added later.
  if (fixedRow_ && RowCount() == 1) {
    fixedRow_ = false;
    horizontalHeader()->hide();
    setRowHidden(0, false);
  }
  if (fixedCol_ && ColCount() == 1) {
    fixedCol_ = false;
    verticalHeader()->hide();
    setColumnHidden(0, false);
  }
  const int lastCol = ColCount() - 1;
  const int lastRow = RowCount() - 1;
  anchorCol_ = std::clamp(anchorCol_, FirstCol(), lastCol);
  anchorRow_ = std::clamp(anchorRow_, FirstRow(), lastRow);
  const int col = std::clamp(col_, FirstCol(), lastCol);
  const int row = std::clamp(row_, FirstRow(), lastRow);
  // SelectCell is sent only if the current cell had to move. With the current row at 9 and the
  // table cut to 6 rows, lastRow is 5, so row 5 becomes current; the anchor, already clamped,
  // stays where it is.
  if (col != col_ || row != row_) {
    MoveCurrent(col, row, false);
  } else {
    ShowSelection();
  }
}

void TStringGrid::MoveCurrent(int col, int row, bool moveAnchor) {
  col_ = col;
  row_ = row;
  if (moveAnchor) {
    anchorCol_ = col;
    anchorRow_ = row;
  }
  ShowSelection();
  // Sent last, so that slots see the new cell and selection. It is sent even when the cell is the
  // same, as for a click on the current cell.
  emit SelectCell(col, row);
}

// Changes only the extent of the selection. The current cell stays, so SelectCell is not sent.
void TStringGrid::MoveAnchor(int col, int row) {
  if (col == anchorCol_ && row == anchorRow_) {
    return;
  }
  anchorCol_ = col;
  anchorRow_ = row;
  ShowSelection();
}

void TStringGrid::ShowSelection() {
  QItemSelectionModel* selection = selectionModel();
  if (selection == nullptr) {
    return;
  }
  const QModelIndex current = model_->index(row_, col_);
  const QModelIndex topLeft = model_->index(std::min(row_, anchorRow_), std::min(col_, anchorCol_));
  const QModelIndex bottomRight =
      model_->index(std::max(row_, anchorRow_), std::max(col_, anchorCol_));
  // Sets the current index without touching the selection; the next call then replaces the
  // selection as a whole. With the current cell at column 3, row 5 and the anchor at column 1, row
  // 8, columns 1 to 3 of rows 5 to 8 are selected.
  selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  selection->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
}

bool TStringGrid::CellAt(QPoint pos, bool clampToViewport, int& col, int& row) const {
  // A drag may leave the viewport; clamping makes it act on the nearest cell at the edge.
  if (clampToViewport) {
    const QRect area = viewport()->rect();
    pos.setX(std::clamp(pos.x(), area.left(), area.right()));
    pos.setY(std::clamp(pos.y(), area.top(), area.bottom()));
  }
  const int c = columnAt(pos.x());
  const int r = rowAt(pos.y());
  // columnAt() and rowAt() give -1 past the last cell, which this test refuses too. col and row
  // are written only on success.
  if (c < FirstCol() || r < FirstRow()) {
    return false;
  }
  col = c;
  row = r;
  return true;
}

int TStringGrid::FullyVisibleRows() const {
  // Four and a half row pitches give 4, and half a pitch still gives 1, so a page key moves at
  // least one row.
  return std::max(1, viewport()->height() / kRowPitch);
}

int TStringGrid::LastFullyVisibleRow() const {
  const int height = viewport()->height();
  int row = rowAt(height - 1);
  // No row lies at the bottom pixel when the rows end above it, so the last row is in view.
  if (row < 0) {
    return RowCount() - 1;
  }
  // A row cut off at the bottom does not count, unless it is also the top one, when there is no
  // earlier visible row to take.
  if (rowViewportPosition(row) + rowHeight(row) > height && row > rowAt(0)) {
    --row;
  }
  return row;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Focus first, so whatever runs when another control loses it is done
  // before the cell is selected.
  if (!hasFocus()) {
    setFocus(Qt::MouseFocusReason);
    // In an inactive window hasFocus() stays false even when nothing refused, so a refusal can be
    // told only in the active one.
    if (window()->isActiveWindow() && !hasFocus()) {
      return;  // something refused to let the focus go
    }
  }
  // Other buttons give the grid focus but leave the selection alone.
  if (event->button() != Qt::LeftButton) {
    return;
  }
  int col = 0;
  int row = 0;
  if (!CellAt(event->position().toPoint(), false, col, row)) {
    return;
  }
  dragging_ = true;
  setState(QAbstractItemView::DragSelectingState);
  if (event->modifiers().testFlag(Qt::ShiftModifier)) {
    MoveAnchor(col, row);
  } else {
    MoveCurrent(col, row, true);
  }
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) {
    return;
  }
  const QPoint pos = event->position().toPoint();
  int col = 0;
  int row = 0;
  if (CellAt(pos, true, col, row)) {
    // The drag moves the anchor and not the current cell: the cell pressed stays current, and no
    // SelectCell is sent along the way.
    MoveAnchor(col, row);
  }
  const QRect inner = viewport()->rect().adjusted(autoScrollMargin(), autoScrollMargin(),
                                                  -autoScrollMargin(), -autoScrollMargin());
  // Scrolling starts already within the margin inside the viewport's edge, not only beyond it.
  if (hasAutoScroll() && !inner.contains(pos)) {
    startAutoScroll();
  }
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Releasing another button during a drag does not end it.
  if (dragging_ && event->button() == Qt::LeftButton) {
    dragging_ = false;
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
  }
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // Taken and dropped, so the second press of a double click neither selects again nor reaches the
  // base class's handling.
  event->accept();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers.testFlag(Qt::AltModifier)) {
    // Left to the parent widgets, as are the keys not handled below.
    event->ignore();
    return;
  }
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  int col = col_;
  int row = row_;
  // With Ctrl the arrows scroll and leave the selection where it is.
  auto arrow = [ctrl](QScrollBar* bar, int& coordinate, int step) {
    if (ctrl) {
      bar->setValue(bar->value() + step);
    } else {
      coordinate += step;
    }
  };
  switch (event->key()) {
    case Qt::Key_Up:
      arrow(vertical, row, -1);
      break;
    case Qt::Key_Down:
      arrow(vertical, row, 1);
      break;
    case Qt::Key_Left:
      arrow(horizontal, col, -1);
      break;
    case Qt::Key_Right:
      arrow(horizontal, col, 1);
      break;
    case Qt::Key_PageUp:
      if (ctrl) {
        // The top visible row, held to the first body row in case rowAt() gives less.
        row = std::max(rowAt(0), FirstRow());
      } else {
        row -= FullyVisibleRows();
        // The view scrolls by the same page as the selection, so the current cell keeps its place
        // on screen where the scroll range allows; the bar limits the value itself.
        vertical->setValue(vertical->value() - FullyVisibleRows());
      }
      break;
    case Qt::Key_PageDown:
      if (ctrl) {
        row = LastFullyVisibleRow();
      } else {
        row += FullyVisibleRows();
        vertical->setValue(vertical->value() + FullyVisibleRows());
      }
      break;
    case Qt::Key_Home:
      col = FirstCol();
      if (ctrl) {
        row = FirstRow();
      }
      break;
    case Qt::Key_End:
      col = ColCount() - 1;
      if (ctrl) {
        row = RowCount() - 1;
      }
      break;
    default:
      event->ignore();
      return;
  }
  event->accept();
  // The steps above may overshoot. With 100 rows, a page of 10 from row 95 gives 105, which
  // becomes 99.
  col = std::clamp(col, FirstCol(), ColCount() - 1);
  row = std::clamp(row, FirstRow(), RowCount() - 1);
  // At the table's edge, or after a Ctrl+arrow that only scrolled, nothing has moved and no
  // SelectCell is sent.
  if (col != col_ || row != row_) {
    // With Shift the anchor stays and the current cell moves, the reverse of a Shift+click, which
    // moves the anchor.
    MoveCurrent(col, row, !shift);
    scrollTo(model_->index(row, col));
  }
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    // Without focus the wheel is left to the parent widgets.
    event->ignore();
    return;
  }
  event->accept();
  // Each notch moves the selection one row, as the arrow keys would.
  wheelDelta_ += event->angleDelta().y();
  // A step is 120 units, and fine-grained wheels send less at a time, so the rest is kept for the
  // next event. A total of -300 moves two rows down, through -180 to -60, and leaves -60.
  while (std::abs(wheelDelta_) >= QWheelEvent::DefaultDeltasPerStep) {
    const bool down = wheelDelta_ < 0;
    wheelDelta_ += down ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep;
    const int row = down ? row_ + 1 : row_ - 1;
    // At the first or last row the notch is used up without moving, so it does not delay a turn
    // back.
    if (row >= FirstRow() && row < RowCount()) {
      MoveCurrent(col_, row, true);
      scrollTo(model_->index(row_, col_));
    }
  }
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // The event may have started in a header, the corner or the viewport, each with its own local
  // coordinates; the global position holds for all of them.
  emit ContextMenuRequested(event->globalPos());
}

void TStringGrid::inputMethodEvent(QInputMethodEvent* event) {
  event->ignore();
}

}  // namespace vantrel
