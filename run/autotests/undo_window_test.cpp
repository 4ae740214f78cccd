// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of every command that changes the table, driven through the
// real controls and the window's keys.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

using Table = std::vector<std::string>;

// A 100 by 305 picture gives 12 columns (x 0 to 100); the table file holds
// rows 1 to 4 with numbers that tell their place (row * 100 + column squared,
// so no three lie on a straight line), and the current line is 4.
class UndoWindowTest : public testing::FormTest {
 protected:
  void SetUp() override {
    WritePicture(100, 305);
    std::string table = ",0,10,20,30,40,50,60,70,80,90,100,\r\n";
    for (int r = 1; r <= 4; ++r) {
      table += std::to_string(r) + ",";
      for (int c = 1; c <= 11; ++c) {
        // Worked example: column 3 of row 2 gets 2 * 100 + 3 * 3 = 209, and column 4 of row 4 gets
        // 416. The tests below compare against such numbers, so a change to this formula has to be
        // carried into them.
        table += std::to_string(r * 100 + c * c) + ",";
      }
      table += "\r\n";
    }
    WriteText("image.csv", table);
    StartShown();
    form().activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the key
    // tests depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    Find<QPushButton>("Button3")->setFocus();  // the focus off the current-line box
  }

  // The extent and every cell up to one past it each way.
  Table Snapshot() {
    const GridCells& cells = session().Cells;
    // The extent comes first, so a step that only adds an empty row, from 12x5 to 12x6, still
    // makes two snapshots differ.
    Table table{std::to_string(cells.ColCount()) + "x" + std::to_string(cells.RowCount())};
    // Running one past the last row and column also shows text left behind outside the extent
    // after an undo has shrunk the table.
    for (int r = 0; r <= cells.RowCount() + 1; ++r) {
      for (int c = 0; c <= cells.ColCount() + 1; ++c) {
        table.emplace_back(cells.Cell(c, r));
      }
    }
    return table;
  }

  void Keys(int key, Qt::KeyboardModifiers modifiers) {
    // The key goes where a user's key would go: to the focused widget, or to the form when nothing
    // has the focus, as can be the case after Press.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                             : static_cast<QWidget*>(&form());
    QTest::keyClick(target, Qt::Key(key), modifiers);
  }
  void Undo() { Keys(Qt::Key_Z, Qt::ControlModifier); }
  void RedoShiftZ() { Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
  void RedoY() { Keys(Qt::Key_Y, Qt::ControlModifier); }

  // Selects by a click, then takes the keyboard focus off the table.
  void Select(int col, int row) {
    SelectCell(col, row);
    Find<QPushButton>("Button3")->setFocus();
  }
  void Press(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    button->clearFocus();
  }
  void PointAt(int x, int y) { QTest::mouseMove(Find<TImage>("Image1"), QPoint(x, y)); }

  // A black dot where nothing is drawn; a redraw reloads the white picture.
  void Dot() { picture().Pixels()[2 * picture().Width() + 5] = 0xFF000000u; }
  // True only after the picture was drawn again, since Dot blackens this same pixel: x 5 in row 2,
  // which is index 205 at a width of 100.
  bool Redrawn() { return PixelAt(5, 2) == 0xFFFFFFu; }
};

// Declared ahead because the two types need each other: CommandCase::run takes the fixture by
// reference, and the fixture's base is built on CommandCase.
class UndoEachCommand;

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
struct CommandCase {
  const char* name;
  std::function<void(UndoEachCommand&)> run;
};

// Each command as the user gives it; the cases reach the fixture's helpers.
class UndoEachCommand : public UndoWindowTest, public ::testing::WithParamInterface<CommandCase> {
 public:
  using UndoWindowTest::ClickPicture;
  using UndoWindowTest::dialogs;
  using UndoWindowTest::Find;
  using UndoWindowTest::form;
  using UndoWindowTest::PointAt;
  using UndoWindowTest::Press;
  using UndoWindowTest::Select;
  using UndoWindowTest::TypeCurrentLine;
  using UndoWindowTest::Undo;
};

// Each command starts from the fresh table of SetUp and goes through undo and redo twice, once for
// each redo key. One undo must be enough to return to the first snapshot, so a command recorded as
// two steps fails here.
TEST_P(UndoEachCommand, IsOneStepTakenBackAndMadeAgain) {
  const Table before = Snapshot();
  GetParam().run(*this);
  const Table after = Snapshot();
  // Without this check a command that did nothing would satisfy the snapshot comparisons below.
  ASSERT_NE(after, before) << "the command changed nothing";

  // Set after the command's own redraw, so a white pixel later can only come from the redraw of
  // the undo.
  Dot();
  Undo();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Redrawn());
  Dot();
  RedoShiftZ();
  EXPECT_EQ(Snapshot(), after);
  EXPECT_TRUE(Redrawn());
  Undo();
  EXPECT_EQ(Snapshot(), before);
  RedoY();
  EXPECT_EQ(Snapshot(), after);
  // Nothing older than the command: the load is not a step.
  Undo();
  // The second undo finds an empty history. Load fills the table under EditHistory::Pause, so the
  // rows read from the file cannot be taken back.
  Undo();
  EXPECT_EQ(Snapshot(), before);
}

// Marks the two ends of a segment in one row: Button5 takes the selected cell as Begin, Button6 as
// End. Setting marks must not be a step, or the single undo in the test would take back a mark and
// not the calculation.
void Mark(UndoEachCommand& t, int beginCol, int endCol, int row) {
  t.Select(beginCol, row);
  t.Press(t.Find<QPushButton>("Button5"));
  t.Select(endCol, row);
  t.Press(t.Find<QPushButton>("Button6"));
}

// The last argument names the tests after their cases, as in
// Commands/UndoEachCommand.IsOneStepTakenBackAndMadeAgain/Click.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoEachCommand,
    ::testing::Values(CommandCase{"Click", [](UndoEachCommand& t) { t.ClickPicture(31, 5); }},
                      CommandCase{"ClickPastTheTable",
                                  [](UndoEachCommand& t) {
                                    // The box shows 7 and the table ends before it: 7 typed, and
                                    // the row its change added taken back.
                                    t.TypeCurrentLine("7");
                                    // With the focus still in the box, Ctrl+Z would undo the
                                    // typing there and leave the added row in place.
                                    t.Find<QPushButton>("Button3")->setFocus();
                                    // SpinEdit1Change added one row because 7 is greater than the
                                    // last row, 4. This undo returns the table to 12x5, the extent
                                    // of the first snapshot, and the click that follows replaces
                                    // the undone step.
                                    t.Undo();
                                    t.ClickPicture(31, 5);
                                  }},
                      CommandCase{"ClickWithAFailedRedraw",
                                  [](UndoEachCommand& t) {
                                    // The redraw after the click cannot read the picture.
                                    t.Find<QRadioButton>("RadioGroup1On")->setChecked(true);
                                    // Kept so that the file can be put back: the undo and redo
                                    // after this case redraw from it, and Redrawn would fail
                                    // without it.
                                    const std::string picture = testing::ReadFile("image.bmp");
                                    std::filesystem::remove("image.bmp");
                                    t.ClickPicture(31, 5);
                                    // EXPECT and not ASSERT, because ASSERT would leave the lambda
                                    // before the picture is written back.
                                    EXPECT_EQ(t.dialogs().Errors().size(), 1u);
                                    testing::WriteFile("image.bmp", picture);
                                  }},
                      CommandCase{"ClearData",
                                  [](UndoEachCommand& t) {
                                    t.PointAt(20, 5);
                                    t.Find<QAction>("CrearData1")->trigger();
                                  }},
                      CommandCase{"ClearLineBefore",
                                  [](UndoEachCommand& t) {
                                    // The header gives x 40 to column 5, which has filled cells on
                                    // both sides, so clearing in either direction has something to
                                    // remove.
                                    t.PointAt(40, 5);
                                    t.Find<QAction>("Before1")->trigger();
                                  }},
                      CommandCase{"ClearLineAfter",
                                  [](UndoEachCommand& t) {
                                    t.PointAt(40, 5);
                                    t.Find<QAction>("After1")->trigger();
                                  }},
                      CommandCase{"Clear",
                                  [](UndoEachCommand& t) {
                                    t.Select(3, 2);
                                    t.Find<QAction>("Clear1")->trigger();
                                  }},
                      CommandCase{"InputDirect",
                                  [](UndoEachCommand& t) {
                                    t.Select(3, 2);
                                    // The text holds a comma, which is the table file's separator,
                                    // and a control character. Whatever the command makes of them,
                                    // redo must bring back exactly the same cell.
                                    t.dialogs().QueueInput(
                                        std::string("7,\x01"
                                                    "x"));
                                    t.Find<QAction>("Inputdirect1")->trigger();
                                  }},
                      CommandCase{"Up",
                                  [](UndoEachCommand& t) {
                                    // The cell holds 209 and its neighbours 109 above, 309 below,
                                    // 204 left and 216 right. All differ, so taking over any one
                                    // of them changes the table.
                                    t.Select(3, 2);
                                    t.Find<QAction>("Upsameas1")->trigger();
                                  }},
                      CommandCase{"Down",
                                  [](UndoEachCommand& t) {
                                    t.Select(3, 2);
                                    t.Find<QAction>("Downsameas1")->trigger();
                                  }},
                      CommandCase{"Left",
                                  [](UndoEachCommand& t) {
                                    t.Select(3, 2);
                                    t.Find<QAction>("Leftsameas1")->trigger();
                                  }},
                      CommandCase{"Right",
                                  [](UndoEachCommand& t) {
                                    t.Select(3, 2);
                                    t.Find<QAction>("Rightsameas1")->trigger();
                                  }},
                      CommandCase{"Culc",
                                  [](UndoEachCommand& t) {
                                    // The ends hold 304 and 364, so a straight line puts 334 in
                                    // column 5 where the table has 325; the calculation is bound
                                    // to change cells.
                                    Mark(t, 2, 8, 3);
                                    t.Press(t.Find<QPushButton>("Button4"));
                                  }},
                      CommandCase{"EndCulcBegin",
                                  [](UndoEachCommand& t) {
                                    Mark(t, 2, 5, 3);
                                    t.Select(9, 3);
                                    t.Find<QAction>("EndCulcBegin1")->trigger();
                                  }},
                      CommandCase{
                          "NextLineAddsARow",
                          [](UndoEachCommand& t) { t.Find<QAction>("NextLine1")->trigger(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoWindowTest, ReferenceLinesAtStartUpAreOneStep) {
  std::filesystem::remove("image.csv");
  // Queued before Start, because the question is asked while the form is being created.
  dialogs().QueueInput(std::string("100"));
  Start();
  form().show();
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  const Table lines = Snapshot();
  // The fourth line lies at 301, which is 1 + 3 * 100 and still inside the picture's height of
  // 305.
  ASSERT_EQ(CellText(5, 4), "301");
  Undo();
  // The fresh table of the load: 5 rows labelled, nothing traced.
  EXPECT_EQ(session().Cells.RowCount(), 5);
  EXPECT_EQ(CellText(5, 4), "");
  // The row labels stay because Load writes them while the history is paused; only the answer to
  // the offer is a step.
  EXPECT_EQ(CellText(0, 4), "4");
  RedoY();
  EXPECT_EQ(Snapshot(), lines);
}

TEST_F(UndoWindowTest, AFailedInterpolationIsNoStep) {
  Select(3, 2);
  dialogs().QueueInput(std::string("55"));
  Find<QAction>("Inputdirect1")->trigger();
  Select(4, 2);
  dialogs().QueueInput(std::string(""));
  Find<QAction>("Inputdirect1")->trigger();  // an empty Begin cell
  const Table beforeCulc = Snapshot();
  Select(4, 2);
  Press(Find<QPushButton>("Button5"));
  Select(8, 2);
  Press(Find<QPushButton>("Button6"));
  Press(Find<QPushButton>("Button4"));
  // The failure is reported once and, as the next check shows, leaves no partly filled segment
  // behind.
  ASSERT_EQ(dialogs().Errors().size(), 1u);
  EXPECT_EQ(Snapshot(), beforeCulc);
  // The undo takes back the step before it, the emptied cell.
  Undo();
  // Had the failed calculation left even an empty step, this undo would have been spent on it and
  // the cell would still be empty.
  EXPECT_EQ(CellText(4, 2), "216");
  EXPECT_EQ(CellText(3, 2), "55");
  Undo();
  EXPECT_EQ(CellText(3, 2), "209");
}

TEST_F(UndoWindowTest, ANewStepAfterAnUndoDropsTheRedoAndARedrawDoesNot) {
  ClickPicture(31, 5);
  Undo();
  const Table undone = Snapshot();
  Press(Find<QPushButton>("Button3"));  // a redraw changes no cell
  RedoY();
  const Table redone = Snapshot();
  EXPECT_NE(redone, undone);
  // Makes the click available for redo once more, so that the Clear below has something to drop.
  Undo();
  Select(3, 2);
  Find<QAction>("Clear1")->trigger();
  const Table cleared = Snapshot();
  // Both redo keys are tried, and neither may bring the click back over the cleared cell.
  RedoY();
  RedoShiftZ();
  EXPECT_EQ(Snapshot(), cleared);
}

TEST_F(UndoWindowTest, CtrlZInTheCurrentLineBoxIsTheBoxsOwnUndo) {
  Select(3, 2);
  Find<QAction>("Clear1")->trigger();
  const Table cleared = Snapshot();
  QLineEdit* edit = Find<TSpinEdit>("SpinEdit1")->Edit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "2");
  ASSERT_EQ(edit->text(), "2");
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "4");
  EXPECT_EQ(Snapshot(), cleared);
  // Away from the box the key is the table's again.
  Find<QPushButton>("Button3")->setFocus();
  Undo();
  // The Clear is still the latest step: neither the typing in the box nor its undo entered the
  // table's history.
  EXPECT_EQ(CellText(3, 2), "209");
}

TEST_F(UndoWindowTest, TheHistorySurvivesASave) {
  ClickPicture(31, 5);
  const Table clicked = Snapshot();
  Press(Find<QPushButton>("Button2"));
  Undo();
  EXPECT_EQ(CellText(4, 4), "416");
  RedoY();
  EXPECT_EQ(Snapshot(), clicked);
}

}  // namespace
}  // namespace vantrel
