// SPDX-License-Identifier: GPL-3.0-or-later
// TStringGrid: painting, selection by mouse, keys and wheel, and what shrinking
// or unfixing the table does to the selection. One file, as every case drives
// the same shown-window fixture.
#include "platform/widgets/grid_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using Cell = std::pair<int, int>;  // (col, row)

// ------------------------------------------------------------------- view

QFont TableFont() {
  // A named family with a size in pixels keeps the glyph widths independent of the desktop's font
  // settings and the screen's DPI, which the ink checks below rely on.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(12);
  return font;
}

// A shown, active window holding a line edit (another control to take the
// focus from) and the grid.
class GridViewTest : public ::testing::Test {
 protected:
  // The focus ends up in the line edit, so a test starts with the grid unfocused and has to press
  // or focus it to see focused behaviour. The spy is attached last, so signals sent while the
  // window is built and shown are not counted.
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(window_.get());
    grid_ = new TStringGrid(cells_, window_.get());
    grid_->setFont(TableFont());
    layout->addWidget(edit_);
    layout->addWidget(grid_);
    // At a pitch of 33 by 17 the default table leaves empty viewport to the right of its last
    // column: the header and four body columns take 5 * 33 = 165 of 400 pixels. Downwards at most
    // seven whole body rows fit, since 145 - 17 = 128 and 128 / 17 is just over 7, so tables of 30
    // rows or more have to scroll.
    grid_->setFixedSize(400, 145);
    window_->show();
    window_->activateWindow();
    // Focus changes need an active window. A fatal failure here leaves SetUp early and googletest
    // then skips the test body, so the spy is not used while it is still null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    edit_->setFocus();
    selected_ = std::make_unique<QSignalSpy>(grid_, &TStringGrid::SelectCell);
  }

  // The grid speaks of (col, row) but a Qt model index takes (row, column); swapping them here
  // lets the tests use one order throughout.
  QModelIndex Index(int col, int row) const { return grid_->model()->index(row, col); }

  // Centre of a body cell in viewport coordinates, scrolled into view first.
  QPoint CellPoint(int col, int row) const {
    // This can move the scroll bars even though the method is const, so a point obtained earlier
    // may no longer lie on its cell. Take the point right before using it.
    grid_->scrollTo(Index(col, row));
    return grid_->visualRect(Index(col, row)).center();
  }

  void Press(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, modifiers, CellPoint(col, row));
  }

  // Selections seen since the last call.
  std::vector<Cell> TakeSelections() {
    // The signal's arguments are column, then row. Clearing the spy afterwards is what lets a test
    // call this once just to discard the signals of its preparation.
    std::vector<Cell> seen;
    for (const QList<QVariant>& args : *selected_) {
      seen.emplace_back(args[0].toInt(), args[1].toInt());
    }
    selected_->clear();
    return seen;
  }

  Cell Current() const { return {grid_->Col(), grid_->Row()}; }

  // The highlighted cells as (col, row), in row order.
  std::vector<Cell> Highlighted() const {
    // Asks the selection model rather than looking at pixels, and includes row 0 and column 0, so
    // a fixed cell that became selected by mistake would show up in the result.
    std::vector<Cell> cells;
    for (int r = 0; r < grid_->RowCount(); ++r) {
      for (int c = 0; c < grid_->ColCount(); ++c) {
        if (grid_->selectionModel()->isSelected(Index(c, r))) {
          cells.emplace_back(c, r);
        }
      }
    }
    return cells;
  }

  // Sends a wheel turn straight to the viewport, whatever has the focus. Qt counts 120 units to
  // one notch; a negative delta turns the wheel towards the user, which moves the selection down.
  // The pixel delta stays empty, so just the angle can be acted on.
  void Wheel(int delta) {
    const QPointF pos = grid_->viewport()->rect().center();
    QWheelEvent event(pos, grid_->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid_->viewport(), &event);
  }

  GridCells cells_;  // outlives the window and its grid
  std::unique_ptr<QWidget> window_;
  // This and the grid are children of the window, which deletes them; the raw pointers own
  // nothing.
  QLineEdit* edit_ = nullptr;
  TStringGrid* grid_ = nullptr;
  // Declared after the window, hence destroyed before the grid it listens to.
  std::unique_ptr<QSignalSpy> selected_;
};

TEST_F(GridViewTest, StartsWithTheFirstBodyCellCurrentWithoutSelecting) {
  EXPECT_EQ(grid_->ColCount(), 5);
  EXPECT_EQ(grid_->RowCount(), 5);
  EXPECT_EQ(Current(), Cell(1, 1));
  EXPECT_EQ(grid_->selectionModel()->currentIndex(), Index(1, 1));
  // The first body cell is highlighted although SelectCell has not been emitted: the highlight and
  // the signal are separate things, and the end of this test checks the signal's side.
  EXPECT_EQ(Highlighted(), std::vector<Cell>{Cell(1, 1)});
  EXPECT_EQ(grid_->FixedRows(), 1);
  EXPECT_EQ(grid_->FixedCols(), 1);
  // Row 0 and column 0 are in the headers only; the body starts at (1, 1).
  EXPECT_EQ(grid_->rowAt(0), 1);
  EXPECT_EQ(grid_->columnAt(0), 1);
  EXPECT_TRUE(grid_->horizontalHeader()->isVisible());
  EXPECT_TRUE(grid_->verticalHeader()->isVisible());
  // Neither showing nor taking the focus selects anything.
  grid_->setFocus(Qt::TabFocusReason);
  // Gives a selection that was merely posted for later the chance to arrive before the checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(grid_->hasFocus());
  EXPECT_TRUE(TakeSelections().empty());
  EXPECT_EQ(Current(), Cell(1, 1));
}

TEST_F(GridViewTest, CellsAre32By16PlusAGridLineInBodyAndHeaders) {
  // The loop below also looks at the diagonal neighbour of each cell, so the table must reach (7,
  // 7) for the last one, (6, 6).
  grid_->SetColCount(8);
  grid_->SetRowCount(8);
  // A cell is 32 by 16 and the next one starts after a one-pixel grid line.
  for (const Cell& cell : {Cell(1, 1), Cell(4, 2), Cell(6, 6)}) {
    const QRect rect = grid_->visualRect(Index(cell.first, cell.second));
    EXPECT_EQ(rect.size(), QSize(32, 16));
    EXPECT_EQ(grid_->visualRect(Index(cell.first + 1, cell.second + 1)).topLeft(),
              rect.topLeft() + QPoint(33, 17));
  }
  QHeaderView* top = grid_->horizontalHeader();
  QHeaderView* left = grid_->verticalHeader();
  // The headers are as thick as one pitch, not one cell: 16 + 1 pixels high and 32 + 1 wide.
  EXPECT_EQ(top->height(), 17);
  EXPECT_EQ(left->width(), 33);
  // Header sections line up with the body's columns and rows.
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(top->sectionViewportPosition(i), grid_->columnViewportPosition(i));
    EXPECT_EQ(top->sectionSize(i), 33);
    EXPECT_EQ(left->sectionViewportPosition(i), grid_->rowViewportPosition(i));
    EXPECT_EQ(left->sectionSize(i), 17);
  }
  // The grid line is the last pixel of the pitch: a highlighted cell is
  // filled for 32 by 16 pixels and no further.
  grid_->clearFocus();
  // A focused grid frames the selected cell instead of filling it, so the fill can be measured
  // just while the focus is elsewhere.
  QCoreApplication::processEvents();
  const QImage image = grid_->viewport()->grab().toImage();
  const QRect cell = grid_->visualRect(Index(1, 1));
  // The colour is taken from the Normal group explicitly: an unfocused grid is expected to keep
  // the same highlight as an active one.
  const QRgb highlight = grid_->palette().color(QPalette::Normal, QPalette::Highlight).rgb();
  // Offsets count from 0, so (31, 15) is the last pixel of a 32 by 16 cell, while x offset 32 and
  // y offset 16 fall on the grid lines. Image pixels match widget coordinates at a device pixel
  // ratio of 1.
  EXPECT_EQ(image.pixel(cell.left() + 31, cell.top() + 15), highlight);
  EXPECT_NE(image.pixel(cell.left() + 32, cell.top() + 15), highlight);
  EXPECT_NE(image.pixel(cell.left() + 31, cell.top() + 16), highlight);
}

TEST_F(GridViewTest, SelectedCellIsFramedWhileFocusedAndHighlightedOtherwise) {
  // The Shift press extends the highlight to (3, 2) but leaves (2, 2) current, so one image holds
  // both a selected cell and a cell that is merely in the range.
  Press(2, 2);
  Press(3, 2, Qt::ShiftModifier);
  ASSERT_TRUE(grid_->hasFocus());
  const QRgb highlight = grid_->palette().color(QPalette::Normal, QPalette::Highlight).rgb();
  const QRect selected = grid_->visualRect(Index(2, 2));
  const QRect ranged = grid_->visualRect(Index(3, 2));
  // Counts dark pixels along the cell's topmost line. QRect::right() is inclusive, so all 32 are
  // visited; a frame that darkens every other pixel gives 16, and the check below is content with
  // 8.
  const auto darkOnTopEdge = [](const QImage& image, const QRect& cell) {
    int dark = 0;
    for (int x = cell.left(); x <= cell.right(); ++x) {
      dark += qGray(image.pixel(x, cell.top())) < 110 ? 1 : 0;
    }
    return dark;
  };

  QImage image = grid_->viewport()->grab().toImage();
  EXPECT_NE(image.pixel(selected.center()), highlight);
  EXPECT_GE(darkOnTopEdge(image, selected), 8) << "a dotted frame marks the selected cell";
  EXPECT_EQ(image.pixel(ranged.center()), highlight) << "the rest of the range is highlighted";

  grid_->clearFocus();
  QCoreApplication::processEvents();
  image = grid_->viewport()->grab().toImage();
  EXPECT_EQ(image.pixel(selected.center()), highlight);
  // The edge is now filled with the highlight colour, so a count of zero also needs that colour to
  // have a grey value of at least 110.
  EXPECT_EQ(darkOnTopEdge(image, selected), 0);
}

// Dark pixels of text inside `area` of the image.
QRect InkBounds(const QImage& image, const QRect& area) {
  // Starts as a null rectangle, which uniting ignores: the first dark pixel sets the bounds and
  // later ones widen them. Dark pixels at (5, 3) and (8, 6) give left 5, top 3, right 8, bottom 6.
  // Without any the result stays null, and isEmpty() is how callers see that there is no text.
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      // Paler pixels, such as the smoothed rims of glyphs, do not count as ink, so the bounds can
      // be slightly tighter than the drawn text.
      if (qGray(image.pixel(x, y)) < 110) {
        bounds |= QRect(x, y, 1, 1);
      }
    }
  }
  return bounds;
}

TEST_F(GridViewTest, TextsStartTwoPixelsInAndAreClippedToTheirCell) {
  // Ten digits at 12 pixels are far wider than one cell, so without clipping the text would reach
  // well into the neighbour.
  const std::string wide = "8888888888";
  // In the last column nothing painted later would cover a text that ran on.
  grid_->SetCell(4, 1, wide);
  grid_->SetCell(4, 0, wide);
  grid_->SetCell(0, 2, wide);
  Press(3, 3);  // keep (4, 1) out of the highlight
  grid_->clearFocus();
  QCoreApplication::processEvents();
  // The whole grid is rendered, not just its viewport, because the headers are separate child
  // widgets. All rectangles below are therefore mapped to grid coordinates.
  const QImage image = grid_->grab().toImage();

  struct Place {
    const char* what;
    QRect cell;  // 32 by 16, in grid coordinates
    QRect next;  // where the text would run on to
  };
  // visualRect() is relative to the viewport, which begins below and to the right of the headers;
  // mapTo() adds that offset.
  const auto body = [&](int col, int row) {
    const QRect r = grid_->visualRect(Index(col, row));
    return QRect(grid_->viewport()->mapTo(grid_, r.topLeft()), QSize(32, 16));
  };
  // A section's position runs along its header, so it is an x for the horizontal header and a y
  // for the vertical one; the other coordinate is 0.
  const auto header = [&](QHeaderView* h, int section) {
    const bool horizontal = h->orientation() == Qt::Horizontal;
    const int at = h->sectionViewportPosition(section);
    const QPoint topLeft = horizontal ? QPoint(at, 0) : QPoint(0, at);
    return QRect(h->viewport()->mapTo(grid_, topLeft), QSize(32, 16));
  };
  const std::vector<Place> places = {
      {"body", body(4, 1), body(4, 1).translated(33, 0)},
      {"fixed row", header(grid_->horizontalHeader(), 4),
       header(grid_->horizontalHeader(), 4).translated(33, 0)},
      {"fixed column", header(grid_->verticalHeader(), 2), body(1, 2)},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    // The one-pixel edges of a fixed cell are left out of the search.
    const QRect ink = InkBounds(image, place.cell.adjusted(1, 1, -1, -1));
    // Stops the test here, since the edges of an empty rectangle would make the comparisons that
    // follow meaningless.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), place.cell.left() + 2);
    // The extra pixel leaves room for the blank margin a glyph carries on its left side.
    EXPECT_LE(ink.left(), place.cell.left() + 3);
    EXPECT_GE(ink.top(), place.cell.top() + 2);
    // The search ends one pixel short of the cell's inclusive right edge, and the tolerance of 3
    // allows for the cut falling into the gap between two digits.
    EXPECT_GE(ink.right(), place.cell.right() - 3) << "the text runs to the cell's edge";
    EXPECT_TRUE(InkBounds(image, place.next.adjusted(1, 1, -1, -1)).isEmpty())
        << "text leaked into the next cell";
  }
}

TEST_F(GridViewTest, FixedRowAndColumnStayInViewWhileScrolledAndShowTheirCells) {
  grid_->SetColCount(60);
  grid_->SetRowCount(60);
  for (int i = 1; i < 60; ++i) {
    // Column i holds (i - 1) * 10 and row i holds i, so neighbouring sections have different texts
    // and a header that is off by one fails the comparison.
    grid_->SetCell(i, 0, std::to_string((i - 1) * 10));
    grid_->SetCell(0, i, std::to_string(i));
  }
  // Qt's item views may postpone their layout; the scroll bars' maximum is reliable once the
  // pending events have run.
  QCoreApplication::processEvents();
  grid_->horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->maximum());
  grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();

  // Scrolled far right and down, the headers still sit above and beside the
  // body, each section lined up with its column or row.
  QHeaderView* top = grid_->horizontalHeader();
  QHeaderView* left = grid_->verticalHeader();
  const int col = grid_->columnAt(0) + 1;  // the first one may be cut
  const int row = grid_->rowAt(0) + 1;
  // Proves that the view really moved. Unscrolled, columnAt(0) is 1 and this would be 2, and the
  // alignment checks below would show nothing new.
  ASSERT_GT(col, 10);
  ASSERT_GT(row, 10);
  EXPECT_TRUE(top->isVisible());
  EXPECT_TRUE(left->isVisible());
  // QRect::bottom() and right() are inclusive, so adding 1 gives the first pixel after the header,
  // which has to be the viewport's first: no gap and no overlap.
  EXPECT_EQ(top->geometry().bottom() + 1, grid_->viewport()->geometry().top());
  EXPECT_EQ(left->geometry().right() + 1, grid_->viewport()->geometry().left());
  EXPECT_EQ(top->sectionViewportPosition(col), grid_->columnViewportPosition(col));
  EXPECT_EQ(left->sectionViewportPosition(row), grid_->rowViewportPosition(row));
  EXPECT_EQ(top->model()->headerData(col, Qt::Horizontal).toString().toStdString(),
            grid_->Cell(col, 0));
  EXPECT_EQ(left->model()->headerData(row, Qt::Vertical).toString().toStdString(),
            grid_->Cell(0, row));

  // What the headers draw follows the cells: text while they hold one,
  // nothing once they are emptied.
  const auto topInk = [&] {
    const QImage image = top->viewport()->grab().toImage();
    // 30 by 14 is the 32 by 16 cell without its one-pixel edges, where a border line could be
    // mistaken for text. The header is grabbed anew on each call, so the same lambda serves before
    // and after the cells change.
    return InkBounds(image, QRect(top->sectionViewportPosition(col) + 1, 1, 30, 14));
  };
  const auto leftInk = [&] {
    const QImage image = left->viewport()->grab().toImage();
    return InkBounds(image, QRect(1, left->sectionViewportPosition(row) + 1, 30, 14));
  };
  // Ink must be found first, or the empty results after clearing the cells would prove nothing.
  EXPECT_FALSE(topInk().isEmpty());
  EXPECT_FALSE(leftInk().isEmpty());
  grid_->SetCell(col, 0, "");
  grid_->SetCell(0, row, "");
  QCoreApplication::processEvents();
  EXPECT_TRUE(topInk().isEmpty());
  EXPECT_TRUE(leftInk().isEmpty());
}

TEST_F(GridViewTest, LeftPressSelectsABodyCellEveryTime) {
  // The repeated press is deliberate: it has to emit SelectCell again although the current cell
  // does not change, unlike a key that cannot move any further.
  Press(2, 3);
  Press(2, 3);
  Press(4, 1);
  EXPECT_EQ(TakeSelections(), (std::vector<Cell>{{2, 3}, {2, 3}, {4, 1}}));
  EXPECT_EQ(Current(), Cell(4, 1));
  EXPECT_EQ(Highlighted(), std::vector<Cell>{Cell(4, 1)});

  // Fixed cells and the empty area past the last column select nothing.
  QHeaderView* top = grid_->horizontalHeader();
  QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                    QPoint(top->sectionViewportPosition(2) + 5, 5));
  // Three pixels from the viewport's right edge is far beyond the four body columns, which end at
  // 4 * 33 = 132.
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                    QPoint(grid_->viewport()->width() - 3, 5));
  EXPECT_TRUE(TakeSelections().empty());
  EXPECT_EQ(Current(), Cell(4, 1));
}

TEST_F(GridViewTest, PressTakesTheFocusBeforeSelecting) {
  std::vector<std::string> log;
  struct FocusLog : QObject {
    std::vector<std::string>* log;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::FocusOut) {
        log->push_back("edit lost focus");
      }
      // Returning false lets the line edit handle the event as usual; the filter just listens.
      return false;
    }
  } focusLog;
  focusLog.log = &log;
  edit_->installEventFilter(&focusLog);
  // The focus is queried while the signal is being delivered, so the log shows its state at that
  // moment and not merely after the click.
  QObject::connect(grid_, &TStringGrid::SelectCell, [&](int col, int row) {
    log.push_back("select " + std::to_string(col) + "," + std::to_string(row) +
                  (grid_->hasFocus() ? " with focus" : " without focus"));
  });
  ASSERT_TRUE(edit_->hasFocus());
  Press(3, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"edit lost focus", "select 3,2 with focus"}));

  // A press on a fixed cell focuses the grid too, without selecting.
  edit_->setFocus();
  QHeaderView* left = grid_->verticalHeader();
  QTest::mouseClick(left->viewport(), Qt::LeftButton, {},
                    QPoint(5, left->sectionViewportPosition(2) + 5));
  EXPECT_TRUE(grid_->hasFocus());
  // Two entries come from the first press and one from the line edit losing the focus again; a
  // selection would have added a fourth.
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(GridViewTest, RightClickOnlyRequestsTheMenu) {
  QSignalSpy menu(grid_, &TStringGrid::ContextMenuRequested);
  Press(2, 2);
  TakeSelections();

  // Through the window, as a real click arrives, so Qt makes the context
  // menu event itself.
  QWindow* handle = window_->windowHandle();
  const QPoint onCell = grid_->viewport()->mapTo(window_.get(), CellPoint(4, 3));
  QTest::mouseClick(handle, Qt::RightButton, {}, onCell);
  QHeaderView* top = grid_->horizontalHeader();
  const QPoint onHeader =
      top->viewport()->mapTo(window_.get(), QPoint(top->sectionViewportPosition(3) + 4, 4));
  QTest::mouseClick(handle, Qt::RightButton, {}, onHeader);

  // Has to be fatal, as the next lines index both entries.
  ASSERT_EQ(menu.count(), 2);
  EXPECT_EQ(menu[0][0].toPoint(), window_->mapToGlobal(onCell));
  EXPECT_EQ(menu[1][0].toPoint(), window_->mapToGlobal(onHeader));
  EXPECT_TRUE(TakeSelections().empty());
  EXPECT_EQ(Current(), Cell(2, 2));
  EXPECT_EQ(Highlighted(), std::vector<Cell>{Cell(2, 2)});
}

// One key press and its outcome. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores. For a key that moves nothing, `to` equals `from` and
// `selects` is false.
struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  Cell from;
  Cell to;  // selected cell after the key
  bool selects;
};

class GridKeysTest : public GridViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GridKeysTest, NavigationKeysSelectInsideTheBody) {
  const KeyCase& key = GetParam();
  // Makes (9, 29) the last cell, which the End, CtrlEnd and DownStops cases count on. All nine
  // body columns fit the width, but the rows do not fit the height.
  grid_->SetColCount(10);
  grid_->SetRowCount(30);
  Press(key.from.first, key.from.second);
  TakeSelections();
  QTest::keyClick(grid_, Qt::Key(key.key), key.modifiers);
  EXPECT_EQ(Current(), key.to);
  // A key stopped at an edge must emit nothing at all, not repeat the cell it stays on.
  const std::vector<Cell> expected = key.selects ? std::vector<Cell>{key.to} : std::vector<Cell>{};
  EXPECT_EQ(TakeSelections(), expected);
  // The selected cell is scrolled into view.
  EXPECT_TRUE(
      grid_->viewport()->rect().contains(grid_->visualRect(Index(key.to.first, key.to.second))));
}

// The two page cases start within a page of the edge, so their results hold for any page longer
// than two rows: from row 27 a page down is cut off at 29, and from row 2 a page up at 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeysTest,
    ::testing::Values(
        KeyCase{"Down", Qt::Key_Down, {}, {2, 2}, {2, 3}, true},
        KeyCase{"Right", Qt::Key_Right, {}, {2, 2}, {3, 2}, true},
        KeyCase{"UpStopsAtTheFixedRow", Qt::Key_Up, {}, {2, 1}, {2, 1}, false},
        KeyCase{"LeftStopsAtTheFixedColumn", Qt::Key_Left, {}, {1, 3}, {1, 3}, false},
        KeyCase{"DownStopsAtTheLastRow", Qt::Key_Down, {}, {2, 29}, {2, 29}, false},
        KeyCase{"Home", Qt::Key_Home, {}, {6, 4}, {1, 4}, true},
        KeyCase{"End", Qt::Key_End, {}, {2, 4}, {9, 4}, true},
        KeyCase{"CtrlHome", Qt::Key_Home, Qt::ControlModifier, {6, 9}, {1, 1}, true},
        KeyCase{"CtrlEnd", Qt::Key_End, Qt::ControlModifier, {2, 2}, {9, 29}, true},
        KeyCase{"PageUpStopsAtTheFirstRow", Qt::Key_PageUp, {}, {3, 2}, {3, 1}, true},
        KeyCase{"PageDownStopsAtTheLastRow", Qt::Key_PageDown, {}, {3, 27}, {3, 29}, true},
        KeyCase{"ShiftDownSelects", Qt::Key_Down, Qt::ShiftModifier, {2, 2}, {2, 3}, true},
        KeyCase{"CtrlDownOnlyScrolls", Qt::Key_Down, Qt::ControlModifier, {2, 2}, {2, 2}, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(GridViewTest, PageKeysMoveByTheRowsInViewAndBack) {
  // Enough rows for two full pages down, so that neither is cut short by the end of the table.
  grid_->SetRowCount(100);
  Press(2, 1);
  TakeSelections();
  QTest::keyClick(grid_, Qt::Key_PageDown);
  const int paged = grid_->Row();
  EXPECT_GT(paged, 3);  // more than a row or two: a page
  EXPECT_TRUE(grid_->viewport()->rect().contains(grid_->visualRect(Index(2, paged))));
  QTest::keyClick(grid_, Qt::Key_PageDown);
  // Starting at row 1, a page of p rows leads to 1 + p and then 1 + 2p, which is 2 * (1 + p) - 1.
  // If the first page ended on row 7, p is 6 and the second ends on row 13.
  EXPECT_EQ(grid_->Row(), 2 * paged - 1) << "every page is the same size";
  QTest::keyClick(grid_, Qt::Key_PageUp);
  QTest::keyClick(grid_, Qt::Key_PageUp);
  EXPECT_EQ(Current(), Cell(2, 1));
  EXPECT_EQ(TakeSelections().size(), 4u);
}

TEST_F(GridViewTest, ShiftKeysKeepTheAnchorAndHighlightTheRange) {
  Press(2, 2);
  // With the keys the current cell travels and the anchor stays at (2, 2). A Shift click differs:
  // it leaves the current cell at the anchor.
  QTest::keyClick(grid_, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(grid_, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Current(), Cell(3, 3));
  EXPECT_EQ(Highlighted(), (std::vector<Cell>{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
  // The move starts from the current cell (3, 3), not from the anchor, so it ends on (3, 4).
  QTest::keyClick(grid_, Qt::Key_Down);  // without Shift the range collapses
  EXPECT_EQ(Highlighted(), std::vector<Cell>{Cell(3, 4)});
}

TEST_F(GridViewTest, WheelMovesTheSelectionByRowsOnlyWhileFocused) {
  Press(2, 2);
  TakeSelections();
  Wheel(-120);
  Wheel(-60);
  Wheel(-60);  // two half notches make one
  EXPECT_EQ(TakeSelections(), (std::vector<Cell>{{2, 3}, {2, 4}}));
  // Two notches in one event step through the rows one at a time, emitting a selection for row 3
  // and then for row 2.
  Wheel(240);
  EXPECT_EQ(TakeSelections(), (std::vector<Cell>{{2, 3}, {2, 2}}));
  // Three notches up from row 2 have one row to go; the two left over emit nothing.
  Wheel(360);  // past the first body row: stops at it
  EXPECT_EQ(TakeSelections(), std::vector<Cell>{Cell(2, 1)});
  EXPECT_EQ(Current(), Cell(2, 1));

  edit_->setFocus();
  ASSERT_FALSE(grid_->hasFocus());
  // The event still reaches the grid's viewport directly, so it is the missing focus that makes
  // the grid ignore it.
  Wheel(-120);
  EXPECT_TRUE(TakeSelections().empty());
  EXPECT_EQ(Current(), Cell(2, 1));
}

TEST_F(GridViewTest, ShiftClickAndDraggingHighlightARangeWithoutSelecting) {
  Press(1, 1);
  EXPECT_EQ(TakeSelections().size(), 1u);
  // Extends the highlight from (1, 1) to a block of three columns by two rows without a signal and
  // without moving the current cell.
  Press(3, 2, Qt::ShiftModifier);
  EXPECT_TRUE(TakeSelections().empty());
  EXPECT_EQ(Current(), Cell(1, 1));
  EXPECT_EQ(Highlighted(), (std::vector<Cell>{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));

  QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, CellPoint(2, 3));
  QTest::mouseMove(grid_->viewport(), CellPoint(3, 3));
  QTest::mouseMove(grid_->viewport(), CellPoint(3, 4));
  QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, CellPoint(3, 4));
  // The one selection comes from the press; the moves to (3, 3) and (3, 4) merely stretch the
  // highlight.
  EXPECT_EQ(TakeSelections(), std::vector<Cell>{Cell(2, 3)});
  EXPECT_EQ(Current(), Cell(2, 3));
  EXPECT_EQ(Highlighted(), (std::vector<Cell>{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));

  // Moving after the release no longer drags.
  QTest::mouseMove(grid_->viewport(), CellPoint(1, 1));
  EXPECT_EQ(Highlighted(), (std::vector<Cell>{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));
}

TEST_F(GridViewTest, NeitherDoubleClickNorTypingEdits) {
  // Gives the Delete and Backspace keys something to erase, so the unchanged text at the end means
  // something.
  grid_->SetCell(2, 2, "5");
  grid_->SetCell(3, 3, "7 is here");
  Press(2, 2);
  QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, CellPoint(2, 2));
  for (const int key : {Qt::Key_F2, Qt::Key_Return, Qt::Key_Delete, Qt::Key_Backspace}) {
    QTest::keyClick(grid_, Qt::Key(key));
  }
  QTest::keyClicks(grid_, "7");  // a search would jump to the cell starting with 7
  QCoreApplication::processEvents();
  // An editor would be a child widget holding the focus.
  EXPECT_EQ(QApplication::focusWidget(), grid_);
  // Searches below the grid alone; the fixture's own line edit is its sibling and is not found.
  EXPECT_TRUE(grid_->findChildren<QLineEdit*>().isEmpty());
  EXPECT_EQ(grid_->Cell(2, 2), "5");
  EXPECT_EQ(Current(), Cell(2, 2));
  // The number of signals is left open, because repeated presses on one cell may each report it.
  // What matters is that no other cell was selected.
  for (const Cell& cell : TakeSelections()) {
    EXPECT_EQ(cell, Cell(2, 2));
  }
}

// New extents for a 6 by 6 table whose selected cell is (4, 3), with the selections expected in
// order and the cell that is current at the end. The columns change before the rows, so a case
// that shrinks both can report an intermediate cell.
struct ShrinkCase {
  const char* name;
  int colCount;  // set first
  int rowCount;
  std::vector<Cell> selections;
  Cell after;
};

class GridShrinkTest : public GridViewTest, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(GridShrinkTest, ShrinkingPastTheSelectionSelectsTheNearestCellInside) {
  const ShrinkCase& shrink = GetParam();
  grid_->SetColCount(6);
  grid_->SetRowCount(6);
  Press(4, 3);
  // Leaves (4, 3) current but highlights up to (5, 5), so shrinking can cut the range even where
  // the selected cell survives.
  Press(5, 5, Qt::ShiftModifier);  // a range reaching further than the selection
  TakeSelections();
  grid_->SetColCount(shrink.colCount);
  grid_->SetRowCount(shrink.rowCount);
  EXPECT_EQ(TakeSelections(), shrink.selections);
  EXPECT_EQ(Current(), shrink.after);
  // Nothing outside the table stays highlighted.
  for (const Cell& cell : Highlighted()) {
    EXPECT_LT(cell.first, grid_->ColCount());
    EXPECT_LT(cell.second, grid_->RowCount());
  }
  // Without this the loop above would also pass if shrinking had dropped the highlight altogether.
  EXPECT_FALSE(Highlighted().empty());
}

// The nearest cell is found by limiting each coordinate to the last index. In BothInTurn two
// columns turn (4, 3) into (1, 3), then two rows turn that into (1, 1), giving two signals. In
// StillInside (4, 3) is exactly the last cell of a 5 by 4 table, so nothing is emitted.
INSTANTIATE_TEST_SUITE_P(Extents, GridShrinkTest,
                         ::testing::Values(ShrinkCase{"Rows", 6, 3, {{4, 2}}, {4, 2}},
                                           ShrinkCase{"Cols", 3, 6, {{2, 3}}, {2, 3}},
                                           ShrinkCase{"BothInTurn", 2, 2, {{1, 3}, {1, 1}}, {1, 1}},
                                           ShrinkCase{"StillInside", 5, 4, {}, {4, 3}},
                                           ShrinkCase{"Growing", 9, 9, {}, {4, 3}}),
                         [](const ::testing::TestParamInfo<ShrinkCase>& info) {
                           return std::string(info.param.name);
                         });

// Setting RowCount (ColCount) to 1 makes row (column) 0 ordinary for good.
struct UnfixCase {
  const char* name;
  // True unfixes row 0 through SetRowCount, false unfixes column 0 through SetColCount.
  bool rows;
};

class GridUnfixTest : public GridViewTest, public ::testing::WithParamInterface<UnfixCase> {};

TEST_P(GridUnfixTest, CountOfOneEndsTheFixedLineForGood) {
  const bool rows = GetParam().rows;
  // This and the following lambdas express the steps for either direction, so both cases run the
  // same body.
  const auto setCount = [&](int n) { rows ? grid_->SetRowCount(n) : grid_->SetColCount(n); };
  const auto fixed = [&] { return rows ? grid_->FixedRows() : grid_->FixedCols(); };
  const auto hidden = [&] { return rows ? grid_->isRowHidden(0) : grid_->isColumnHidden(0); };
  // Row 0 is displayed by the horizontal header and column 0 by the vertical one, so the header to
  // disappear lies across the counted direction.
  QHeaderView* header = rows ? grid_->horizontalHeader() : grid_->verticalHeader();
  const auto along = [&](int i) { return rows ? Cell(i, 0) : Cell(0, i); };  // in line 0

  setCount(1);
  EXPECT_EQ(fixed(), 0);
  EXPECT_FALSE(hidden());
  EXPECT_FALSE(header->isVisible());
  // With one line left, the current cell (1, 1) is outside the table and moves to the nearest one
  // inside: (1, 0) for rows, (0, 1) for columns.
  EXPECT_EQ(TakeSelections(), std::vector<Cell>{along(1)});

  setCount(6);
  EXPECT_EQ(fixed(), 0);
  EXPECT_FALSE(hidden());
  EXPECT_FALSE(header->isVisible());
  // Growing leaves the current cell inside the table, so there is nothing to select anew.
  EXPECT_TRUE(TakeSelections().empty());

  // Line 0 is now selectable by the mouse and the keys, and highlighted like
  // any other cell.
  Press(along(3).first, along(3).second);
  EXPECT_EQ(TakeSelections(), std::vector<Cell>{along(3)});
  EXPECT_EQ(Highlighted(), std::vector<Cell>{along(3)});
  QTest::keyClick(grid_, Qt::Key_Home, Qt::ControlModifier);
  // Ctrl+Home goes to the first cell that is not fixed. The other direction still has its fixed
  // line, so one coordinate is 0 and the other stays 1.
  EXPECT_EQ(Current(), Cell(rows ? 1 : 0, rows ? 0 : 1));
  // The other fixed line is unaffected.
  QHeaderView* other = rows ? grid_->verticalHeader() : grid_->horizontalHeader();
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(rows ? grid_->FixedCols() : grid_->FixedRows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, GridUnfixTest,
                         ::testing::Values(UnfixCase{"Row", true}, UnfixCase{"Column", false}),
                         [](const ::testing::TestParamInfo<UnfixCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vantrel
