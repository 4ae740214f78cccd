// SPDX-License-Identifier: GPL-3.0-or-later
// Axes calibration through the real window: reference points set from the
// picture menu at the pixel under the pointer, the axes file, the note of
// chart values, the Axes window and the values export.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/image_view.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"
#include "ui/axes_window.h"
#include "ui/texts.h"

namespace vantrel {
namespace {

// A chart drawn 100 by 80 pixels: the X axis along pixel row 70 (height 10)
// with ticks at x 20 (value 0) and x 84 (value 20); the Y axis along x 20 with
// ticks at height 10 (value 0) and 74 (value 8). Both scales are exact in
// binary (0.3125 and 0.125 per pixel), so every exported text is known.
constexpr int kWidth = 100;
constexpr int kHeight = 80;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Ink is told by pixel rows counted down from the top, while the axes work in heights counted up
// from the bottom, so height h is row kHeight - h: height 74 is row 6. The ticks reach three
// pixels outward, rows 71 to 73 under the X axis and x 17 to 19 left of the Y axis.
std::uint32_t Chart(int x, int y) {
  const bool xAxis = y == kHeight - 10 && x >= 20 && x <= 84;
  const bool yAxis = x == 20 && y >= kHeight - 74 && y <= kHeight - 10;
  const bool xTick = (x == 20 || x == 84) && y > kHeight - 10 && y <= kHeight - 7;
  const bool yTick = (y == kHeight - 10 || y == kHeight - 74) && x < 20 && x >= 17;
  return xAxis || yAxis || xTick || yTick ? kBlack : kWhite;
}

// The text that SetAlignedAxes() leaves in the axes file: after the scales, one line a point with
// its axis, pixel x, height and value. It serves both as a file to start from and as the expected
// result once extra points are deleted, so it must match those four calls in order and value.
const char kAlignedAxes[] =
    "scale x linear\n"
    "scale y linear\n"
    "x 20 10 0\n"
    "x 84 10 20\n"
    "y 20 10 0\n"
    "y 20 74 8\n";

// Drives the real form with mouse events and menu actions while scripted dialogs answer in place
// of a user. Answers are queued before the action that asks for them, and what the dialogs showed
// is read back afterwards.
class AxesCalibrationTest : public testing::FormTest {
 protected:
  // The picture has to be on disk before Start() opens it. The dialogs are cleared last, so a test
  // sees only what its own steps raise; a test about messages at start-up cannot use this helper.
  void StartOn(const std::string& picture = "image.bmp") {
    testing::WriteBmp(dir() / picture, testing::MakeBmp24(kWidth, kHeight, Chart));
    Start(PictureSource{picture});
    form().show();
    // Mouse events and visibility checks need a window that is on the screen. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    dialogs().Clear();
  }

  TImage& Image() { return *Find<TImage>("Image1"); }
  // The point is in the image's own coordinates with rows counted down, so a height h is passed as
  // kHeight - h.
  void Move(int x, int y) { QTest::mouseMove(&Image(), QPoint(x, y)); }

  // Opens the picture menu with a right click on pixel (x, y), closes it and
  // runs `item` as the menu would, typing `answer` into its box.
  void SetPointAt(QAction* item, int x, int y, const std::string& answer) {
    // The action itself carries no position: the pixel is the one the menu was opened on, so the
    // right click must come before the trigger.
    OpenPictureMenuAt(x, y);
    // Queued first, because the item asks for its value while trigger() is still running.
    dialogs().QueueInput(answer);
    item->trigger();
  }

  // The two ticks of each axis, each value typed with a comma or an exponent.
  void SetAlignedAxes() {
    SetPointAt(Find<QAction>("XAxisValue1"), 20, kHeight - 10, "0");
    SetPointAt(Find<QAction>("XAxisValue1"), 84, kHeight - 10, "2e1");
    SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 10, "0,0");
    SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 74, "8");
  }

  // Two clicks on line 1: x 40 at height 30, x 60 at height 60.
  void TraceTwoPoints() {
    ClickPicture(41, kHeight - 30);
    ClickPicture(58, kHeight - 60);
  }

  std::string Note() {
    return Find<CornerNotes>("PictureNotes")->Text(Qt::BottomLeftCorner).toStdString();
  }
  std::vector<std::string> Errors() { return dialogs().Errors(); }
};

TEST_F(AxesCalibrationTest, PointsAreTakenAtTheExactPixelAndKeptInTheAxesFile) {
  StartOn();
  // Row 17 is height 80 - 17 = 63. The x of 23 lies between two columns, so a point taken from the
  // snapped column would show up as 20 in the file. The comma typed here is written as a point.
  SetPointAt(Find<QAction>("XAxisValue1"), 23, 17, "1,5");
  EXPECT_EQ(dialogs().LastInput().caption, "X axis value");
  EXPECT_EQ(dialogs().LastInput().prompt,
            "X axis value at the pixel (x 23, height 63) (for example 2.5, 2,5 or 1e-3)");
  // Not the snapped column's x (20): the pixel itself.
  EXPECT_EQ(ReadText("image.axes"), "scale x linear\nscale y linear\nx 23 63 1.5\n");
  EXPECT_TRUE(Errors().empty());
  // The readouts of the panel stay the pixel ones.
  EXPECT_EQ(Find<QLabel>("Panel7")->text().toStdString(), "20");
  EXPECT_EQ(Find<QLabel>("Panel8")->text().toStdString(), "63");
}

TEST_F(AxesCalibrationTest, AValueThatIsNoNumberIsRefusedAndChangesNothing) {
  StartOn();
  SetAlignedAxes();
  const std::string before = ReadText("image.axes");
  // Besides plain rubbish the list has an exponent without digits, and 0x10 and inf, which the C
  // library's strtod would accept: the parser has to be stricter than that.
  for (const char* text : {"abc", "1.2.3", "", "1e", "0x10", "inf"}) {
    // Cleared on each round, so that the comparison below sees the one message of this text.
    dialogs().Clear();
    SetPointAt(Find<QAction>("XAxisValue1"), 50, 40, text);
    EXPECT_EQ(Errors(), (std::vector<std::string>{ErrorBoxText(NotAValueMessage(text))})) << text;
    EXPECT_EQ(session().Axes.Points(Axis::X).size(), 2u) << text;
  }
  // A cancelled box changes nothing either, and says nothing.
  dialogs().Clear();
  // The menu is opened by hand here because SetPointAt() would queue an answer; with none queued
  // the box counts as cancelled.
  QTest::mouseClick(&Image(), Qt::RightButton, Qt::NoModifier, QPoint(50, 40));
  Find<QMenu>("PopupMenu2")->close();
  Find<QAction>("YAxisValue1")->trigger();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(ReadText("image.axes"), before);
}

TEST_F(AxesCalibrationTest, ChartValuesShowInTheBottomLeftCornerWhileBothAxesAreFitted) {
  StartOn();
  Move(52, kHeight - 42);
  EXPECT_EQ(Note(), "");
  SetPointAt(Find<QAction>("XAxisValue1"), 20, kHeight - 10, "0");
  SetPointAt(Find<QAction>("XAxisValue1"), 84, kHeight - 10, "20");
  SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 10, "0");
  // The pointer is moved again to give the note a chance to appear: three points are set, but an
  // axis needs two of its own before it is fitted.
  Move(52, kHeight - 42);
  EXPECT_EQ(Note(), "") << "the Y axis has one point";
  SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 74, "8");
  // Shown at once for the pixel the menu opened on, then wherever the pointer goes.
  EXPECT_EQ(Note(), "X 0  Y 8");
  // X is (52 - 20) * 0.3125 = 10 and Y is (42 - 10) * 0.125 = 4. The note uses the exact pixel,
  // while the panel checked below shows the snapped column, 50.
  Move(52, kHeight - 42);
  EXPECT_EQ(Note(), "X 10  Y 4");
  EXPECT_TRUE(Find<CornerNotes>("PictureNotes")->Label(Qt::BottomLeftCorner)->isVisible());
  for (Qt::Corner other : {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomRightCorner}) {
    EXPECT_EQ(Find<CornerNotes>("PictureNotes")->Text(other), QString()) << other;
  }
  EXPECT_EQ(Find<QLabel>("Panel7")->text().toStdString(), "50");
  EXPECT_EQ(Find<QLabel>("Panel8")->text().toStdString(), "42");
}

TEST_F(AxesCalibrationTest, ALogarithmicAxisRefusesValuesAtOrBelowZero) {
  StartOn();
  SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 10, "1");
  SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 74, "1000");
  Find<QAction>("Axes1")->trigger();
  AxesWindow& window = *Find<AxesWindow>("AxesWindow1");
  // Scales[1] is the Y axis; index 0 is linear and 1 logarithmic. Setting the index acts as the
  // user's choice does and is written to the axes file at once.
  window.Scales[1]->setCurrentIndex(1);
  EXPECT_EQ(ReadText("image.axes"), "scale x linear\nscale y log\ny 20 10 1\ny 20 74 1000\n");
  SetPointAt(Find<QAction>("YAxisValue1"), 20, 40, "0");
  // Nothing has been cleared since the start, so a count of one also shows that the points and the
  // change of scale before this raised no error.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Y axis: a logarithmic axis takes only values above 0, not 0"),
            std::string::npos)
      << Errors()[0];
  EXPECT_EQ(session().Axes.Points(Axis::Y).size(), 2u);
  // Back to linear, then a point at -1 makes the logarithmic scale impossible.
  window.Scales[1]->setCurrentIndex(0);
  // Accepted, since a linear axis takes any number. It is the change of scale that must fail now,
  // and the old scale must survive both in the session and in the box.
  SetPointAt(Find<QAction>("YAxisValue1"), 20, 40, "-1");
  dialogs().Clear();
  window.Scales[1]->setCurrentIndex(1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("above 0"), std::string::npos);
  EXPECT_EQ(window.Scales[1]->currentIndex(), 0) << "the window shows the scale kept";
  EXPECT_EQ(session().Axes.Scale(Axis::Y), AxisScale::Linear);
}

TEST_F(AxesCalibrationTest, StartUpReadsTheAxesFileAndTheNoteFollowsIt) {
  // Written before the form starts, as the axes file is read at start-up.
  WriteText("image.axes", kAlignedAxes);
  StartOn();
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(session().Axes.BothFitted());
  Move(52, kHeight - 42);
  EXPECT_EQ(Note(), "X 10  Y 4");
}

TEST_F(AxesCalibrationTest, ADamagedAxesFileIsReportedIgnoredAndKeptUntilAPointChanges) {
  const std::string damaged = "scale x linear\nx 20 10 zero\n";
  WriteText("image.axes", damaged);
  // StartOn() is not used because it clears the dialogs, and with them the start-up message this
  // test is about.
  testing::WriteBmp(dir() / "image.bmp", testing::MakeBmp24(kWidth, kHeight, Chart));
  Start();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "image.axes は壊れているので使いません / image.axes is damaged and is not used (it "
            "is kept until a point is changed): 軸の値のファイルの 2 行目が読めません / line 2 of "
            "the axes file cannot be read: \"x 20 10 zero\"");
  EXPECT_TRUE(session().Axes.Points(Axis::X).empty());
  // Closing and a save of the table leave it alone.
  Find<QPushButton>("Button2")->click();
  form().close();
  EXPECT_EQ(ReadText("image.axes"), damaged);
  // The form was closed above and has to be shown again before the picture can take a right click.
  form().show();
  SetPointAt(Find<QAction>("XAxisValue1"), 30, 20, "5");
  // The first changed point replaces the whole damaged text: nothing of the old lines is carried
  // over. Row 20 is height 60.
  EXPECT_EQ(ReadText("image.axes"), "scale x linear\nscale y linear\nx 30 60 5\n");
}

TEST_F(AxesCalibrationTest, ExportWritesTheShortOrLongFormByteForByte) {
  StartOn();
  SetAlignedAxes();
  TraceTwoPoints();
  ASSERT_EQ(CellText(5, 1), "30");
  ASSERT_EQ(CellText(7, 1), "60");
  // The short form writes a row for each table line, traced or not, so the expected text depends
  // on the table's size.
  const int rows = session().Cells.RowCount();

  dialogs().QueueChoice(ScriptedDialogs::kInitialChoice);
  Find<QAction>("ExportValues1")->trigger();
  EXPECT_EQ(dialogs().LastChoice().initial, 0) << "aligned axes: the short form";
  EXPECT_EQ(dialogs().LastChoice().options[0], "image-values.csv (a column per table column)");
  // The header holds the X value of each of the 11 columns, from (0 - 20) * 0.3125 = -6.25 to (100
  // - 20) * 0.3125 = 25. The traced heights 30 and 60 become (30 - 10) * 0.125 = 2.5 and (60 - 10)
  // * 0.125 = 6.25, under 6.25 and 12.5.
  std::string expected =
      ",-6.25,-3.125,0,3.125,6.25,9.375,12.5,15.625,18.75,21.875,25\r\n"
      "1,,,,,2.5,,6.25,,,,\r\n";
  for (int r = 2; r < rows; ++r) {
    expected += std::to_string(r) + ",,,,,,,,,,,\r\n";
  }
  EXPECT_EQ(ReadText("image-values.csv"), expected);
  EXPECT_EQ(dialogs().Messages(), (std::vector<std::string>{"Wrote image-values.csv."}));

  // The long form has one row for each traced point and leaves empty cells out. Choice 3 further
  // down gives the same rows on the clipboard, parted by tabs instead of commas.
  dialogs().QueueChoice(1);
  Find<QAction>("ExportValues1")->trigger();
  EXPECT_EQ(ReadText("image-values-long.csv"), "line,x,y\r\n1,6.25,2.5\r\n1,12.5,6.25\r\n");

  dialogs().QueueChoice(3);
  Find<QAction>("ExportValues1")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "line\tx\ty\r\n1\t6.25\t2.5\r\n1\t12.5\t6.25\r\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AxesCalibrationTest, ExportIsNamedAfterTheTableAndPrefersTheLongFormForAPlane) {
  StartOn("scan.bmp");
  SetAlignedAxes();
  // A third X point off the axis line makes X a plane.
  SetPointAt(Find<QAction>("XAxisValue1"), 84, kHeight - 74, "20,5");
  ASSERT_TRUE(session().Axes.Fit(Axis::X)->plane);
  EXPECT_TRUE(FileExists("scan.axes"));
  EXPECT_FALSE(FileExists("image.axes"));
  TraceTwoPoints();
  dialogs().QueueChoice(ScriptedDialogs::kInitialChoice);
  Find<QAction>("ExportValues1")->trigger();
  // On a plane the X value changes with the height as well, so one header value cannot stand for a
  // whole column; the long form, with an x for each point, is preselected.
  EXPECT_EQ(dialogs().LastChoice().initial, 1);
  EXPECT_TRUE(FileExists("scan-values-long.csv"));
  EXPECT_FALSE(FileExists("scan-values.csv"));
  // A cancelled choice writes nothing.
  std::filesystem::remove("scan-values-long.csv");
  // No choice is queued, which counts as cancelling. The file was removed just before, so a write
  // would show.
  Find<QAction>("ExportValues1")->trigger();
  EXPECT_FALSE(FileExists("scan-values-long.csv"));
}

TEST_F(AxesCalibrationTest, ExportAsksWhereOfferingTheValuesFileBesideThePicture) {
  StartOn();
  SetAlignedAxes();
  TraceTwoPoints();
  std::filesystem::create_directory("out");
  const std::string out = (std::filesystem::current_path() / "out").string();
  // One export through the save dialog: which form is chosen, what is typed on the way, the name
  // the dialog should offer and the path it answers.
  struct Case {
    int choice;
    std::vector<std::string> inputs;  // the step's start, step and end
    std::string offered;
    std::optional<std::string> answer;  // nullopt: cancelled
  };
  const Case cases[] = {
      {0, {}, "image-values.csv", std::nullopt},
      {0, {}, "image-values.csv", out + "/short.csv"},
      {1, {}, "image-values-long.csv", out + "/long.csv"},
      {4, {"0", "5", "10"}, "image-values-step.csv", out + "/step.csv"},
  };
  for (const Case& c : cases) {
    // Without this the messages and the last request of the case before would be read as this
    // one's.
    dialogs().Clear();
    dialogs().QueueChoice(c.choice);
    for (const std::string& input : c.inputs) {
      dialogs().QueueInput(input);
    }
    dialogs().QueueSaveFile(c.answer);
    Find<QAction>("ExportValues1")->trigger();
    const FileRequest& asked = dialogs().LastSaveFile();
    EXPECT_EQ(asked.fileName, c.offered);
    EXPECT_EQ(std::filesystem::path(asked.folder), std::filesystem::current_path());
    EXPECT_EQ(asked.caption, "Save values as");
    EXPECT_EQ(asked.defaultSuffix, "csv");
    EXPECT_TRUE(Errors().empty());
    // The offered name is relative to the picture's folder, while the answers lie in "out", so a
    // file here would mean the choice was ignored.
    EXPECT_FALSE(FileExists(c.offered)) << "only where the user chose";
    if (c.answer) {
      EXPECT_TRUE(FileExists(*c.answer)) << *c.answer;
      EXPECT_EQ(dialogs().Messages(), std::vector<std::string>{"Wrote " + *c.answer + "."});
    } else {
      EXPECT_TRUE(dialogs().Messages().empty());
    }
  }
  EXPECT_EQ(ReadText("out/long.csv"), "line,x,y\r\n1,6.25,2.5\r\n1,12.5,6.25\r\n");
}

TEST_F(AxesCalibrationTest, ExportRefusesABadCellOrAnUnfittedAxisAndWritesNothing) {
  StartOn();
  SetPointAt(Find<QAction>("XAxisValue1"), 20, kHeight - 10, "0");
  dialogs().Clear();
  Find<QAction>("ExportValues1")->trigger();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("X axis: needs at least two points"), std::string::npos);
  // The error is the one dialog shown: an unfitted axis is refused before the user is asked for a
  // form.
  EXPECT_TRUE(dialogs().shown().size() == 1) << "no choice was offered";

  SetPointAt(Find<QAction>("XAxisValue1"), 84, kHeight - 10, "20");
  SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 10, "0");
  SetPointAt(Find<QAction>("YAxisValue1"), 20, kHeight - 74, "8");
  TraceTwoPoints();
  // Column 3 is not one of the traced columns 5 and 7; a single cell that is no whole number stops
  // the export in either form, even with both axes fitted.
  table().SetCell(3, 1, "abc");
  for (int choice : {0, 1}) {
    dialogs().Clear();
    dialogs().QueueChoice(choice);
    Find<QAction>("ExportValues1")->trigger();
    EXPECT_EQ(Errors(), (std::vector<std::string>{"'abc' は整数ではありません."}));
  }
  EXPECT_FALSE(FileExists("image-values.csv"));
  EXPECT_FALSE(FileExists("image-values-long.csv"));
}

TEST_F(AxesCalibrationTest, AxesWindowListsResidualsDeletesPointsAndMarksALargeResidualRed) {
  StartOn();
  SetAlignedAxes();
  Find<QAction>("Axes1")->trigger();
  AxesWindow* window = Find<AxesWindow>("AxesWindow1");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  QTableWidget& list = *window->Points;
  // A row's texts in column order: axis, pixel x, height, value and residual in pixels.
  const auto row = [&](int r) {
    std::vector<std::string> texts;
    for (int c = 0; c < list.columnCount(); ++c) {
      texts.push_back(list.item(r, c)->text().toStdString());
    }
    return texts;
  };
  ASSERT_EQ(list.rowCount(), 4);
  EXPECT_EQ(row(1), (std::vector<std::string>{"X", "84", "10", "20", "0.00"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"Y", "20", "74", "8", "0.00"}));

  // Two more X points: (20, 74) at 0 fits, (84, 74) at 21 misses. The plane
  // has bx = 20.5 / 64 and bh = 0.5 / 64 and misses each of the four by 0.25
  // in value: 0.25 / hypot(bx, bh) = 0.780 pixels.
  SetPointAt(Find<QAction>("XAxisValue1"), 20, kHeight - 74, "0");
  // Points are listed by axis, X first, each in the order it was added. This one therefore becomes
  // row 3 and pushes the Y points down to rows 4 and 5.
  SetPointAt(Find<QAction>("XAxisValue1"), 84, kHeight - 74, "21");
  ASSERT_EQ(list.rowCount(), 6);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(row(r)[4], "0.78") << r;
  }
  // A residual of 0.78 pixels stays unmarked and one of 2.23 below turns red, so the limit lies
  // somewhere between the two.
  EXPECT_NE(list.item(3, 4)->foreground().color(), QColor(Qt::red));
  EXPECT_NE(window->Fits[0]->styleSheet(), QStringLiteral("color: red"));
  EXPECT_EQ(window->Fits[0]->text().toStdString(),
            "fitted as a plane (rotated or sheared), largest residual 0.78 px");

  // At 23 instead: bx = 21.5 / 64, bh = 1.5 / 64, misses of 0.75 in value,
  // 2.227 pixels: red.
  list.setCurrentCell(3, 0);
  // Removes the point at 21, the fourth X point. The one added next takes its place in row 3, as
  // the new last X point.
  window->DeleteButton->click();
  SetPointAt(Find<QAction>("XAxisValue1"), 84, kHeight - 74, "23");
  EXPECT_EQ(row(3), (std::vector<std::string>{"X", "84", "74", "23", "2.23"}));
  EXPECT_EQ(window->Fits[0]->styleSheet(), QStringLiteral("color: red"));
  const QColor red(Qt::red);
  int redCells = 0;
  for (int r = 0; r < list.rowCount(); ++r) {
    redCells += list.item(r, 4)->foreground().color() == red ? 1 : 0;
  }
  // The four X points miss by the same amount, so this also pins that equal residuals do not all
  // turn red.
  EXPECT_EQ(redCells, 1) << "only the largest residual";

  // Deleting goes to the file too.
  list.setCurrentCell(3, 2);
  window->DeleteButton->click();
  // Row 3 went first, so row 2 still holds the other extra point, (20, 74); deleting upwards keeps
  // the remaining row numbers valid.
  list.setCurrentCell(2, 2);
  window->DeleteButton->click();
  EXPECT_EQ(ReadText("image.axes"), kAlignedAxes);
  EXPECT_EQ(list.rowCount(), 4);
  EXPECT_EQ(window->Fits[0]->text().toStdString(),
            "fitted along the picture, largest residual 0.00 px");
  list.setCurrentCell(0, 0);
  // Leaves X with one point and so without a fit. The note must go blank through the deletion
  // alone, as the pointer is not moved again.
  window->DeleteButton->click();
  EXPECT_EQ(window->Fits[0]->text().toStdString(),
            "X軸: 点が 2 つ以上必要です / X axis: needs at least two points");
  EXPECT_EQ(Note(), "");
}

TEST_F(AxesCalibrationTest, PictureMenuAccessKeysAreDistinct) {
  StartOn();
  std::set<QChar> keys;
  for (const QAction* action : Find<QMenu>("PopupMenu2")->actions()) {
    if (action->isSeparator()) {
      continue;
    }
    const QString text = action->text();
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0) << text.toStdString();
    // insert() reports false in second when the key is already there. Keys are compared in upper
    // case because access keys ignore case.
    EXPECT_TRUE(keys.insert(text.at(at + 1).toUpper()).second) << text.toStdString();
  }
  // Every item has its own key, the tracer's T included.
  EXPECT_EQ(keys.count(QLatin1Char('T')), 1u);
}

}  // namespace
}  // namespace vantrel
