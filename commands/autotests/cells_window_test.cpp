// SPDX-License-Identifier: GPL-3.0-or-later
// Cell selection in the table view and the table menu's cell commands, driven
// through the real table view and menu items.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/grid_cells.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/grid_view.h"
#include "support/form_fixture.h"
#include "support/modal_box.h"

namespace vantrel {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Drives the table view with real mouse presses, keys and menu actions, then compares session
// fields and cell texts with what each step should leave. StartShown must run before the grid is
// touched: it starts the form on a small picture and fills the body cells with known numbers. Most
// command tests then select a cell, take a Snapshot, trigger an action and compare a second
// Snapshot with the first one edited by With, so a stray write to another cell fails too. Most
// tests answer boxes through scripted dialogs; two go through the real input box, whose modal loop
// they must answer from inside.
class CellsTest : public testing::FormTest {
 protected:
  // A 60 by 50 picture: 8 columns (x 0 to 60) and 5 rows, body cells filled
  // with numbers that tell their place (row * 100 + column).
  void StartShown() {
    WritePicture(60, 50);
    Start();
    // Counting from 1 leaves the header row and the label column as the start wrote them; the copy
    // cases below expect their texts, such as "20" and "3".
    for (int r = 1; r < Grid().RowCount(); ++r) {
      for (int c = 1; c < Grid().ColCount(); ++c) {
        Grid().SetCell(c, r, std::to_string(r * 100 + c));
      }
    }
    form().show();
    form().activateWindow();
    // A failed ASSERT returns from this helper only, which is why it is void; the calling test
    // goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    // Without this, tests that expect shown() to be empty or to hold one box would count that
    // offer as well.
    dialogs().Clear();  // the start-up offer of reference lines
  }

  TStringGrid& Grid() { return *Find<TStringGrid>("StringGrid1"); }

  // Every cell from (0, 0) to (ColCount, RowCount): one past the extent each
  // way, where copies from outside come from.
  Table Snapshot() {
    // The outer index is the row and the inner one the column, the reverse of the (col, row) order
    // used for cells. With 5 rows and 8 columns the result is 6 by 9.
    Table table;
    for (int r = 0; r <= Grid().RowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c <= Grid().ColCount(); ++c) {
        row.push_back(CellText(c, r));
      }
      table.push_back(row);
    }
    return table;
  }

  // Takes the table by value, so the caller's snapshot stays unchanged and can be compared again.
  static Table With(Table table, int col, int row, const std::string& text) {
    table[std::size_t(row)][std::size_t(col)] = text;
    return table;
  }
};

TEST_F(CellsTest, LeftPressSelectsTheCellAlsoWhenItIsAlreadySelected) {
  StartShown();
  SelectCell(2, 3);
  EXPECT_EQ(session().SelCol, 2);
  EXPECT_EQ(session().SelRow, 3);

  // The second press selects again: the window hears of it once more.
  QSignalSpy selected(&Grid(), &TStringGrid::SelectCell);
  // The spy was made after the first press, so a count of 1 belongs to this press alone.
  SelectCell(2, 3);
  EXPECT_EQ(selected.count(), 1);
  EXPECT_EQ(session().SelCol, 2);
  EXPECT_EQ(session().SelRow, 3);
}

TEST_F(CellsTest, RightClickOnlyOpensTheMenuWhoseCommandsActOnTheSelectedCell) {
  StartShown();
  SelectCell(2, 3);
  // The click lands on (4, 1), away from the selected (2, 3), so a right click that moved the
  // selection would show in the checks below.
  QTest::mouseClick(Grid().viewport(), Qt::RightButton, Qt::NoModifier, CellPoint(4, 1));
  EXPECT_TRUE(Find<QMenu>("PopupMenu1")->isVisible());
  EXPECT_FALSE(Find<QMenu>("PopupMenu2")->isVisible());
  Find<QMenu>("PopupMenu1")->close();
  EXPECT_EQ(session().SelCol, 2);
  EXPECT_EQ(session().SelRow, 3);

  // Cell (2, 3) holds "302" here, so the clearing makes a visible difference.
  const Table before = Snapshot();
  Find<QAction>("Clear1")->trigger();
  EXPECT_EQ(Snapshot(), With(before, 2, 3, ""));
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(CellsTest, ArrowKeysSelect) {
  StartShown();
  SelectCell(2, 3);
  QTest::keyClick(&Grid(), Qt::Key_Right);
  EXPECT_EQ(session().SelCol, 3);
  EXPECT_EQ(session().SelRow, 3);
  QTest::keyClick(&Grid(), Qt::Key_Up);
  EXPECT_EQ(session().SelCol, 3);
  EXPECT_EQ(session().SelRow, 2);
}

TEST_F(CellsTest, ShrinkingTheTableUnderTheSelectionSelectsTheNearestCellInside) {
  StartShown();
  SelectCell(6, 4);
  // Three rows leave indexes 0 to 2, so row 4 is pulled back to 2 while column 6, still inside,
  // stays.
  Grid().SetRowCount(3);
  EXPECT_EQ(session().SelCol, 6);
  EXPECT_EQ(session().SelRow, 2);
}

// One copy command: item is the action's object name, col and row the selected cell, and copied
// the text that cell must hold afterwards.
struct CopyCase {
  const char* name;
  const char* item;
  int col, row;
  const char* copied;
};

// WithParamInterface adds only the parameter; CellsTest already brings the test base class, which
// must not be inherited twice.
class CopyTest : public CellsTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, CopiesTheNeighbourIntoTheSelectedCellOnly) {
  const CopyCase c = GetParam();
  StartShown();
  SelectCell(c.col, c.row);
  const Table before = Snapshot();
  Find<QAction>(c.item)->trigger();
  EXPECT_EQ(Snapshot(), With(before, c.col, c.row, c.copied));
  EXPECT_TRUE(dialogs().shown().empty());
}

// Cell (2, 3) holds 302, so its neighbours are 202 above, 402 below, 301 left and 303 right. The
// last two cases read row 5 and column 8, one past the last valid indexes 4 and 7. The names
// become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Neighbours, CopyTest,
    ::testing::Values(CopyCase{"Up", "Upsameas1", 2, 3, "202"},
                      CopyCase{"Down", "Downsameas1", 2, 3, "402"},
                      CopyCase{"Left", "Leftsameas1", 2, 3, "301"},
                      CopyCase{"Right", "Rightsameas1", 2, 3, "303"},
                      CopyCase{"UpOnRowOneTakesTheHeader", "Upsameas1", 3, 1, "20"},
                      CopyCase{"LeftOnColumnOneTakesTheLabel", "Leftsameas1", 1, 3, "3"},
                      CopyCase{"DownOnTheLastRowTakesTheEmptyCellBelow", "Downsameas1", 2, 4, ""},
                      CopyCase{"RightOnTheLastColumnTakesTheEmptyCellBeyond", "Rightsameas1", 7, 2,
                               ""}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_F(CellsTest, BeforeAnySelectionTheCommandsAddressCellZeroZero) {
  StartShown();
  ASSERT_EQ(session().SelCol, 0);
  ASSERT_EQ(session().SelRow, 0);
  // A text in the corner makes the clearing below observable.
  Grid().SetCell(0, 0, "x");
  const Table start = Snapshot();

  Find<QAction>("Clear1")->trigger();
  EXPECT_EQ(CellText(0, 0), "");
  // Down reads (0, 1), the first row's label "1"; Right then reads (1, 0), the first column's
  // header "0", which is what the corner keeps.
  Find<QAction>("Downsameas1")->trigger();
  EXPECT_EQ(CellText(0, 0), "1");
  Find<QAction>("Rightsameas1")->trigger();
  EXPECT_EQ(CellText(0, 0), "0");
  EXPECT_TRUE(dialogs().shown().empty());
  const Table copied = With(start, 0, 0, "0");
  EXPECT_EQ(Snapshot(), copied);

  // Up and Left address row or column -1: reported, and nothing changes.
  Find<QAction>("Upsameas1")->trigger();
  Find<QAction>("Leftsameas1")->trigger();
  const std::string listIndex = "リストのインデックスが範囲を超えています (-1)";
  // One message for each of the two commands, so neither may fail silently or report twice.
  EXPECT_EQ(dialogs().Errors(), (std::vector<std::string>{listIndex, listIndex}));
  dialogs().Clear();

  // Input direct does not even ask.
  dialogs().QueueInput("5");
  Find<QAction>("Inputdirect1")->trigger();
  EXPECT_TRUE(dialogs().shown().empty());
  EXPECT_EQ(Snapshot(), copied);
}

// An answer of nullopt stands for cancelling the box, while an empty string is a confirmed empty
// text; the two must lead to different cells.
struct InputCase {
  const char* name;
  std::optional<std::string> answer;
  const char* stored;
};

class InputDirectTest : public CellsTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputDirectTest, AsksForTheTextAndStoresTheAnswer) {
  const InputCase c = GetParam();
  StartShown();
  // A known old text tells a cancelled box, which keeps "77", from a confirmed empty one, which
  // removes it.
  Grid().SetCell(3, 2, "77");
  SelectCell(3, 2);
  const Table before = Snapshot();
  // The answer has to be queued first, as the command asks for it while trigger() is still
  // running.
  dialogs().QueueInput(c.answer);

  Find<QAction>("Inputdirect1")->trigger();

  ASSERT_EQ(dialogs().shown().size(), 1u);
  EXPECT_EQ(dialogs().shown()[0].kind, ScriptedDialogs::Shown::Input);
  EXPECT_EQ(dialogs().shown()[0].caption, "Input");
  EXPECT_EQ(dialogs().shown()[0].text, "Direct Input");
  // The box starts empty although the cell holds "77".
  EXPECT_EQ(dialogs().LastInput().initial, "");
  EXPECT_EQ(dialogs().LastInput().maxLength, 255);
  EXPECT_TRUE(dialogs().LastInput().rejectComma);
  EXPECT_TRUE(dialogs().LastInput().rejectLineBreaks);
  EXPECT_EQ(Snapshot(), With(before, 3, 2, c.stored));
}

// In the last case only the break characters are dropped and the rest is joined, "1\r2\n3" giving
// "123"; a paste into the real field is refused whole instead.
INSTANTIATE_TEST_SUITE_P(Answers, InputDirectTest,
                         ::testing::Values(InputCase{"Typed", "123", "123"},
                                           InputCase{"CancelKeepsTheCell", std::nullopt, "77"},
                                           InputCase{"EmptyConfirmEmptiesTheCell", "", ""},
                                           InputCase{"NotANumberIsStoredAsTyped", "abc", "abc"},
                                           InputCase{"LineBreaksAreRefused", "1\r2\n3", "123"}),
                         [](const ::testing::TestParamInfo<InputCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(CellsTest, ATypedNonNumberFailsAtTheNextRedraw) {
  StartShown();
  SelectCell(2, 2);
  dialogs().QueueInput("abc");
  Find<QAction>("Inputdirect1")->trigger();
  // Storing the text raises no error by itself; it is reported only once the button press below
  // makes the program read the cell as a number.
  EXPECT_TRUE(dialogs().Errors().empty());

  QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"'abc' は整数ではありません."});
  EXPECT_EQ(CellText(2, 2), "abc");
}

TEST_F(CellsTest, InputBoxSpeaksJapaneseInJapaneseMode) {
  // Written before the form starts; the rest of the setup matches the tests that expect the
  // English caption.
  WriteText("jp.txt", "");
  StartShown();
  SelectCell(2, 2);
  dialogs().QueueInput("9");
  Find<QAction>("Inputdirect1")->trigger();
  ASSERT_EQ(dialogs().shown().size(), 1u);
  EXPECT_EQ(dialogs().shown()[0].caption, "入力");
  EXPECT_EQ(dialogs().shown()[0].text, "直接入力する数字");
  EXPECT_EQ(CellText(2, 2), "9");
}

// The box the command asks for, shown by the real dialogs: its field takes
// no comma, so the typed "1,2" arrives as "12".
TEST_F(CellsTest, TheRealInputFieldRefusesCommas) {
  StartShown();
  SelectCell(2, 2);
  Find<QAction>("Inputdirect1")->trigger();  // cancelled: records the request
  const InputRequest request = dialogs().LastInput();

  QString typed;
  int maxLength = 0;
  // A std::function rather than auto, because the lambda hands itself to the timer again. It
  // captures locals by reference, which holds because Input below does not return until the box is
  // closed.
  std::function<void()> answer = [&] {
    QDialog* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
        box = dialog;
      }
    }
    if (box == nullptr) {
      QTimer::singleShot(10, answer);  // not shown yet
      return;
    }
    QLineEdit* field = box->findChild<QLineEdit*>();
    if (field != nullptr) {
      QTest::keyClicks(field, "1,2");
      typed = field->text();
      maxLength = field->maxLength();
    }
    // Accepts even when no field was found, so that Input returns and the checks fail instead of
    // the test hanging.
    box->accept();
  };
  // Scheduled before Input is called, since that call blocks; the timer fires inside the box's own
  // event loop.
  QTimer::singleShot(0, answer);
  QtDialogs real("Vantrel");
  const std::optional<std::string> result = real.Input(request);

  EXPECT_EQ(typed, QStringLiteral("12"));
  EXPECT_EQ(maxLength, 255);
  EXPECT_EQ(result, std::optional<std::string>("12"));
}

// "&Input direct" with the real input box, typed into and pasted into as a
// user would. A typed comma is refused; a paste holding a comma or a line
// break is refused whole, leaving the field as it was, since either would
// split the table file when it is read back (a comma the row, a line break
// the table).
struct RealInputCase {
  const char* name;
  const char* typed;      // typed first
  const char* clipboard;  // then pasted with Ctrl+V, unless null
  const char* stored;     // the cell after OK
  // Lets a failure report show the case's name instead of the raw bytes of the struct.
  friend void PrintTo(const RealInputCase& c, std::ostream* os) { *os << c.name; }
};

class RealInputBoxTest : public CellsTest, public ::testing::WithParamInterface<RealInputCase> {
 protected:
  QObject owner_;  // drops a pending poll for the box with the test
};

TEST_P(RealInputBoxTest, StoresWhatTheFieldAccepted) {
  const RealInputCase c = GetParam();
  WritePicture(60, 50);
  // A table file already there: no reference-lines box at start-up.
  WriteText("image.csv", ",0,10,20,30,40,50,60,\r\n1,\r\n2,,,77,\r\n3,\r\n4,\r\n");
  StartWithRealDialogs();
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  SelectCell(3, 2);
  // Row 2 of the file reads "2,,,77,", which puts 77 in column 3; the check proves the file was
  // loaded before the edit is judged.
  ASSERT_EQ(CellText(3, 2), "77");
  const Table before = Snapshot();
  if (c.clipboard != nullptr) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
  }

  bool answered = false;
  // Has to be armed before the trigger, which blocks until the box is closed.
  testing::WhenModalOpen(&owner_, [&](QWidget* box) {
    auto* field = box->findChild<QLineEdit*>();
    auto* dialog = qobject_cast<QDialog*>(box);
    // A box that is not the input box is closed so that the trigger returns; answered stays false
    // and the test fails below.
    if (field == nullptr || dialog == nullptr) {
      box->close();
      return;
    }
    QTest::keyClicks(field, QString::fromUtf8(c.typed));
    if (c.clipboard != nullptr) {
      // The cursor stands after the typed text, so "5" followed by a pasted "67" gives "567".
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    answered = true;
    dialog->accept();
  });
  Find<QAction>("Inputdirect1")->trigger();

  EXPECT_TRUE(answered);
  EXPECT_EQ(Snapshot(), With(before, 3, 2, c.stored));
  EXPECT_TRUE(dialogs().shown().empty()) << "the scripted dialogs were not used";
}

// A refused paste leaves the typed "5" alone, even when the only break is at the very end, as in
// "67\r\n".
INSTANTIATE_TEST_SUITE_P(Edits, RealInputBoxTest,
                         ::testing::Values(RealInputCase{"TypedComma", "1,2", nullptr, "12"},
                                           RealInputCase{"PastedNumber", "5", "67", "567"},
                                           RealInputCase{"PastedComma", "5", "6,7", "5"},
                                           RealInputCase{"PastedLineFeed", "5", "6\n7", "5"},
                                           RealInputCase{"PastedCarriageReturn", "5", "6\r7", "5"},
                                           RealInputCase{"PastedTrailingCrLf", "5", "67\r\n", "5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellsTest, SegmentItemsReachTheirHandlers) {
  StartShown();
  SelectCell(3, 2);
  Find<QAction>("Begin1")->trigger();
  EXPECT_EQ(session().BeginCol, 3);
  EXPECT_EQ(session().BeginRow, 2);
  SelectCell(5, 2);
  Find<QAction>("End1")->trigger();
  EXPECT_EQ(session().EndCol, 5);
  EXPECT_EQ(session().EndRow, 2);

  // Column and row both differ from the earlier begin (3, 2) and end (5, 2), so values left over
  // from those steps cannot pass. One command sets the end and the next begin to the same cell.
  SelectCell(6, 3);
  Find<QAction>("EndCulcBegin1")->trigger();
  EXPECT_EQ(session().EndCol, 6);
  EXPECT_EQ(session().BeginCol, 6);
  EXPECT_EQ(session().BeginRow, 3);
}

}  // namespace
}  // namespace vantrel
