// SPDX-License-Identifier: GPL-3.0-or-later
// Another picture brought into the window: by the Open dialog (Ctrl+O), by a
// file dropped onto the window and by a picture pasted from the clipboard.
// Each is a switch: the table saved as at closing (with its question when the
// save fails; No keeps the picture), then a start on the new picture as
// `vantrel PICTURE` makes it, with nothing carried over. Every case checks
// the table files written for both pictures; a picture only looked at gets
// none.
#define QTEST_QPA_MOUSE_HANDLING

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/journal.h"
#include "model/picture_source.h"
#include "platform/core/grid_cells.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/file_dialog_answer.h"
#include "support/file_size_limit.h"
#include "support/form_fixture.h"
#include "ui/axes_window.h"
#include "ui/picture_choice.h"
#include "ui/plot_window.h"
#include "ui/texts.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// 40 by 30 pictures: six columns, x 0 to 40; new tables have rows 1 to 4.
std::string Table(const std::string& line1) {
  return ",0,10,20,30,40,\r\n1," + line1 + "\r\n2,,,,,,\r\n3,,,,,,\r\n4,,,,,,\r\n";
}
// Line 1 with a click at x 10, y 5 (height 25), or x 30, y 20 (height 10).
const std::string kFirstClick = Table(",25,,,,");
const std::string kSecondClick = Table(",,,10,,");

const std::string kLinesCaption = "Holizonal Lines";

class OpenPictureTest : public FormTest {
 protected:
  // The window on charts/a.bmp with one click traced; b.bmp waits in other/.
  void SetUp() override {
    fs::create_directory(dir() / "charts");
    fs::create_directory(dir() / "other");
    WritePicture(40, 30, "charts/a.bmp");
    WritePicture(40, 30, "other/b.bmp");
    StartShown(EnterPictureFolder("charts/a.bmp", 1, 150));
    ClickPicture(10, 5);
  }

  std::string PathOf(const std::string& name) const { return (dir() / name).string(); }
  std::string TableOf(const std::string& name) const {
    return fs::exists(dir() / name) ? ReadText(name) : "<none>";
  }

  // The window works on other/b.bmp as a start on it would make it.
  void ExpectOnB() {
    EXPECT_EQ(session().DataFileName, "b.csv");
    EXPECT_EQ(form().windowTitle().toStdString(), "b.bmp \u2014 Vantrel");
    EXPECT_EQ(fs::current_path(), fs::canonical(dir() / "other"));
    EXPECT_TRUE(Find<TImage>("Image1")->isEnabled());
    // A new picture: the reference-lines question, as at a start.
    bool asked = false;
    for (const ScriptedDialogs::Shown& shown : dialogs().shown()) {
      asked =
          asked || (shown.kind == ScriptedDialogs::Shown::Input && shown.caption == kLinesCaption);
    }
    EXPECT_TRUE(asked) << "no reference-lines question for b.bmp";
  }

  // b.bmp dropped while a.csv cannot be written (the file size limit): the
  // save fails, and the closing's question is answered.
  void DropBWhileTheSaveFails(bool closeWithoutSaving) {
    {
      const FileSizeLimit limit(40);
      ASSERT_TRUE(limit.ok());
      dialogs().QueueAnswer(closeWithoutSaving);
      DropFile(PathOf("other/b.bmp"));
    }
    EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"ファイル a.csv を作成できません."});
    EXPECT_EQ(dialogs().Questions(),
              std::vector<std::string>{CloseWithoutSavingQuestion("a.csv", Language::English)});
    EXPECT_EQ(TableOf("charts/a.csv"), "<none>");
  }

  // A click on B, the window closed: b.csv holds it, a.csv the first click.
  void TraceBAndClose() {
    ClickPicture(30, 20);
    EXPECT_TRUE(form().close());
    EXPECT_EQ(TableOf("other/b.csv"), kSecondClick);
    EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
  }
};

TEST_F(OpenPictureTest, CtrlOShowsQtsOwnOpenDialogInThePicturesFolderAndOpensTheFileTyped) {
  auto seen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), PathOf("other/b.bmp"), seen);
  QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);

  ASSERT_TRUE(seen->opened);
  EXPECT_TRUE(seen->qtsOwn);
  EXPECT_FALSE(seen->save);
  EXPECT_EQ(seen->caption, "Open picture");
  // a.bmp, the picture shown, lies there.
  EXPECT_EQ(fs::path(seen->folder), fs::canonical(dir() / "charts"));
  ASSERT_EQ(seen->filters.size(), 2);
  EXPECT_TRUE(seen->filters[0].startsWith("Pictures ("));
  for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.gif", "*.tif", "*.webp", "*.pdf"}) {
    EXPECT_TRUE(seen->filters[0].contains(QLatin1String(pattern))) << pattern;
  }
  EXPECT_EQ(seen->filters[1], "All files (*)");
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick) << "saved as at closing";
  ExpectOnB();
  TraceBAndClose();
}

TEST_F(OpenPictureTest, CtrlOOpensInTheShownPicturesFolderWhateverAnotherCopyOpenedLast) {
  // Another running copy opened other/b.bmp after this window opened a.bmp.
  RememberPicture({PathOf("other/b.bmp"), 0});
  auto seen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), std::nullopt, seen);
  QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(fs::path(seen->folder), fs::canonical(dir() / "charts"));
}

TEST_F(OpenPictureTest, TheMenuItemShowsTheSameDialogAndCancelChangesNothing) {
  auto seen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), std::nullopt, seen);
  OpenPictureMenuAt(5, 5);
  Find<QAction>("Open1")->trigger();

  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(seen->caption, "Open picture");
  EXPECT_EQ(session().DataFileName, "a.csv");
  EXPECT_EQ(TableOf("charts/a.csv"), "<none>") << "nothing saved before a choice";
  EXPECT_TRUE(dialogs().shown().empty());
  EXPECT_EQ(CellText(2, 1), "25");
  ASSERT_TRUE(form().close());
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
}

TEST_F(OpenPictureTest, ADroppedFileIsOpened) {
  DropFile(PathOf("other/b.bmp"));
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
  ExpectOnB();
  TraceBAndClose();
}

TEST_F(OpenPictureTest, APastedPictureIsSavedAsPngBesideThePictureAndOpened) {
  QImage pasted(40, 30, QImage::Format_RGB32);
  pasted.fill(QColor(0x20, 0x40, 0x60));
  pasted.setPixel(15, 12, qRgb(0xF0, 0x10, 0x10));
  QGuiApplication::clipboard()->setImage(pasted);
  auto seen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), "", seen);  // the name offered
  QTest::keyClick(&form(), Qt::Key_V, Qt::ControlModifier);

  ASSERT_TRUE(seen->opened);
  EXPECT_TRUE(seen->qtsOwn);
  EXPECT_TRUE(seen->save);
  EXPECT_EQ(fs::path(seen->folder), fs::canonical(dir() / "charts"));
  EXPECT_TRUE(std::regex_match(seen->typedName, std::regex(R"(pasted-\d{8}-\d{6}\.png)")))
      << seen->typedName;
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
  const std::string stem = seen->typedName.substr(0, seen->typedName.size() - 4);
  EXPECT_EQ(session().DataFileName, stem + ".csv");
  EXPECT_EQ(form().windowTitle().toStdString(), seen->typedName + " \u2014 Vantrel");
  // The clipboard's pixels, the guide at x 0 and 10 drawn over them.
  EXPECT_EQ(PixelAt(15, 12), 0xF01010u);
  EXPECT_EQ(PixelAt(16, 12), 0x204060u);
  EXPECT_EQ(PixelAt(10, 12), 0xFF0000u);
  ClickPicture(30, 20);
  ASSERT_TRUE(form().close());
  EXPECT_EQ(TableOf("charts/" + stem + ".csv"), kSecondClick);
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
}

// Without a picture on the clipboard, and in the current-line box (whose own
// text paste it is), Ctrl+V opens nothing.
TEST_F(OpenPictureTest, PasteWithoutAPictureOrInTheCurrentLineBoxDoesNothing) {
  QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
  auto seen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), std::nullopt, seen);
  QTest::keyClick(&form(), Qt::Key_V, Qt::ControlModifier);
  QTest::qWait(50);
  EXPECT_FALSE(seen->opened);

  QImage pasted(4, 4, QImage::Format_RGB32);
  pasted.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(pasted);
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  Find<TSpinEdit>("SpinEdit1")->Edit()->setFocus();
  ASSERT_TRUE(Find<TSpinEdit>("SpinEdit1")->Edit()->hasFocus());
  QTest::keyClick(Find<TSpinEdit>("SpinEdit1")->Edit(), Qt::Key_V, Qt::ControlModifier);
  QTest::qWait(50);
  EXPECT_FALSE(seen->opened);
  EXPECT_EQ(session().DataFileName, "a.csv");
  EXPECT_EQ(TableOf("charts/a.csv"), "<none>");
}

// The save of a switch fails: the closing's question. No keeps the picture,
// its table and its journal; Yes leaves them unsaved and switches.
TEST_F(OpenPictureTest, AFailedSaveAsksAndNoKeepsThePicture) {
  DropBWhileTheSaveFails(false);
  EXPECT_EQ(session().DataFileName, "a.csv");
  EXPECT_EQ(form().windowTitle().toStdString(), "a.bmp \u2014 Vantrel");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir() / "charts"));
  EXPECT_EQ(CellText(2, 1), "25");
  EXPECT_TRUE(fs::exists(dir() / "charts/.a.csv.journal"));
  // The window goes on with a.bmp, its history included.
  Find<QAction>("Undo1")->trigger();
  EXPECT_EQ(CellText(2, 1), "");
  Find<QAction>("Redo1")->trigger();
  ASSERT_TRUE(form().close());
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
  EXPECT_EQ(TableOf("other/b.csv"), "<none>");
}

TEST_F(OpenPictureTest, AFailedSaveAsksAndYesSwitchesKeepingTheJournalForRecovery) {
  DropBWhileTheSaveFails(true);
  ExpectOnB();
  ClickPicture(30, 20);

  // Back to a.bmp: b.csv is saved, and a switch asks about a.csv's journal
  // as a start on it does; the unsaved click comes back.
  dialogs().Clear();
  dialogs().QueueAnswer(true);
  // Asked in a.bmp's folder, where it names a.csv.
  const fs::path here = fs::current_path();
  fs::current_path(dir() / "charts");
  const std::string question = RestoreQuestion("a.csv", 1);
  fs::current_path(here);
  DropFile(PathOf("charts/a.bmp"));
  EXPECT_EQ(TableOf("other/b.csv"), kSecondClick);
  EXPECT_EQ(dialogs().Questions(), std::vector<std::string>{question});
  EXPECT_EQ(session().DataFileName, "a.csv");
  EXPECT_EQ(CellText(2, 1), "25");
  ASSERT_TRUE(form().close());
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
  EXPECT_FALSE(fs::exists(dir() / "charts/.a.csv.journal"));
}

// Undo history, marks, current line, zoom, Line always, axes and the
// language of the folder before: none of it is left after a switch.
TEST_F(OpenPictureTest, NothingOfThePictureBeforeCarriesOver) {
  fs::current_path(dir().path());
  WriteText("charts/jp.txt", "");
  // Both axes fitted.
  WriteText("charts/a.axes",
            "scale x linear\nscale y linear\nx 10 5 1\nx 30 5 3\ny 10 5 1\ny 10 25 5\n");
  dialogs().Clear();
  StartShown(EnterPictureFolder("charts/a.bmp", 1, 150));
  ASSERT_EQ(session().UiLanguage(), Language::Japanese);
  ClickPicture(10, 5);
  SelectCell(2, 1);
  QTest::mouseClick(Find<QPushButton>("Button5"), Qt::LeftButton);  // Begin at the cell
  ASSERT_EQ(session().BeginCol, 2);
  ASSERT_FALSE(Find<QLabel>("Panel3")->text().isEmpty());
  Find<QAction>("NextLine1")->trigger();
  Find<QAction>("NextLine1")->trigger();
  ASSERT_EQ(session().CurrentLine, 3);
  Find<TImage>("Image1")->ZoomIn();
  Find<QRadioButton>("RadioGroup1On")->setChecked(true);
  // The axes' grid shown, the Axes window and the plot open.
  ASSERT_TRUE(session().Axes.BothFitted());
  Find<QAction>("Axes1")->trigger();
  ASSERT_EQ(Find<AxesWindow>("AxesWindow1")->Points->rowCount(), 4);
  Find<QAction>("AxesGrid1")->trigger();
  ASSERT_FALSE(Find<TImage>("Image1")->Overlay().lines.empty());
  Find<QAction>("PlotValues1")->trigger();
  ASSERT_TRUE(Find<PlotWindow>("PlotWindow1")->isVisible());

  DropFile(PathOf("other/b.bmp"));

  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
  ExpectOnB();
  EXPECT_EQ(session().UiLanguage(), Language::English);
  EXPECT_EQ(Find<QAction>("Open1")->text().toStdString(), "Open p&icture...");
  EXPECT_EQ(Find<QPushButton>("Button2")->text().toStdString(), "Save");
  EXPECT_EQ(session().CurrentLine, 1);
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), "1");
  EXPECT_EQ(session().Cells.RowCount(), 5);
  EXPECT_EQ(Find<TStringGrid>("StringGrid1")->FixedRows(), 1);
  EXPECT_EQ(session().BeginCol, 0);
  EXPECT_EQ(session().BeginRow, 0);
  EXPECT_TRUE(Find<QLabel>("Panel3")->text().isEmpty());
  EXPECT_TRUE(Find<QLabel>("Panel4")->text().isEmpty());
  EXPECT_EQ(Find<TImage>("Image1")->ZoomStep(), TImage::UnzoomedStep());
  EXPECT_TRUE(Find<QRadioButton>("RadioGroup1Off")->isChecked());
  EXPECT_TRUE(session().Axes.Points(Axis::X).empty());
  EXPECT_EQ(session().AxesFile, "b.axes");
  EXPECT_EQ(Find<AxesWindow>("AxesWindow1")->Points->rowCount(), 0);
  EXPECT_FALSE(Find<QAction>("AxesGrid1")->isChecked());
  EXPECT_TRUE(Find<TImage>("Image1")->Overlay().lines.empty());
  EXPECT_FALSE(Find<PlotWindow>("PlotWindow1")->isVisible()) << "a.bmp's plot left showing";
  // Nothing to undo: the history starts with b.bmp.
  Find<QAction>("Undo1")->trigger();
  EXPECT_EQ(session().Cells.RowCount(), 5);
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(CellText(col, 1), "") << col;
  }
  TraceBAndClose();
}

// The plot window stays open for a picture whose axes file fits both axes,
// shows its lines and follows its table.
TEST_F(OpenPictureTest, ThePlotShowsAndFollowsTheNewPictureWhoseAxesAreFitted) {
  WriteText("charts/a.axes",
            "scale x linear\nscale y linear\nx 0 5 0\nx 40 5 4\ny 0 1 0\ny 0 30 29\n");
  WriteText("other/b.axes",
            "scale x linear\nscale y linear\nx 0 5 0\nx 40 5 40\ny 0 1 0\ny 0 30 290\n");
  fs::current_path(dir().path());
  StartShown(EnterPictureFolder("charts/a.bmp", 1, 150));
  ClickPicture(10, 5);
  Find<QAction>("PlotValues1")->trigger();
  ASSERT_EQ(Find<PlotWindow>("PlotWindow1")->Plot().lines.at(0).points.size(), 1u);
  EXPECT_EQ(Find<PlotWindow>("PlotWindow1")->Plot().lines[0].points[0].x, 1);

  DropFile(PathOf("other/b.bmp"));
  ExpectOnB();
  ASSERT_TRUE(Find<PlotWindow>("PlotWindow1")->isVisible());
  EXPECT_TRUE(Find<PlotWindow>("PlotWindow1")->Plot().lines.at(0).points.empty())
      << "a.bmp's lines left";
  ClickPicture(30, 20);
  QApplication::processEvents();
  ASSERT_EQ(Find<PlotWindow>("PlotWindow1")->Plot().lines.at(0).points.size(), 1u);
  EXPECT_EQ(Find<PlotWindow>("PlotWindow1")->Plot().lines[0].points[0].x, 30);
  EXPECT_EQ(Find<PlotWindow>("PlotWindow1")->Plot().lines[0].points[0].y, 90);
  ASSERT_TRUE(form().close());
  EXPECT_EQ(TableOf("other/b.csv"), kSecondClick);
  EXPECT_EQ(TableOf("charts/a.csv"), kFirstClick);
}

// A file that cannot be used gives its error box; the window stays on a.bmp.
TEST_F(OpenPictureTest, AFileThatCannotBeUsedIsReportedAndThePictureStays) {
  WriteText("other/damaged.bmp", "BM this is no bitmap");
  fs::create_directory(dir() / "other/folder.bmp");
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"other/damaged.bmp", "ビットマップイメージが不正です."},
      {"other/missing.bmp", nullptr},
      {"other/folder.bmp", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dialogs().Clear();
    DropFile(PathOf(c.file));
    const std::string error =
        c.error != nullptr ? std::string(c.error) : "ファイル " + PathOf(c.file) + " は開けません.";
    EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{error});
    EXPECT_EQ(session().DataFileName, "a.csv");
    EXPECT_EQ(form().windowTitle().toStdString(), "a.bmp \u2014 Vantrel");
    EXPECT_EQ(fs::current_path(), fs::canonical(dir() / "charts"));
    EXPECT_EQ(picture().Width(), 40);
    EXPECT_EQ(CellText(2, 1), "25");
  }
  ClickPicture(30, 20);
  ASSERT_TRUE(form().close());
  EXPECT_EQ(TableOf("charts/a.csv"), Table(",25,,10,,"));
  EXPECT_EQ(TableOf("other/damaged.csv"), "<none>");
}

// A start without a picture (the table-only window) opens one all the same.
class TableOnlyWindowTest : public FormTest {};

TEST_F(TableOnlyWindowTest, ADroppedPictureBringsThePictureSideBack) {
  fs::create_directory(dir() / "other");
  WritePicture(40, 30, "other/b.bmp");
  StartShown();
  ASSERT_FALSE(Find<TImage>("Image1")->isEnabled());
  ASSERT_TRUE(Find<QFrame>("Panel1")->isHidden());
  DropFile((dir() / "other/b.bmp").string());
  EXPECT_TRUE(Find<TImage>("Image1")->isEnabled());
  EXPECT_FALSE(Find<QFrame>("Panel1")->isHidden());
  EXPECT_FALSE(Find<QFrame>("Panel2")->isHidden());
  EXPECT_EQ(session().DataFileName, "b.csv");
  ClickPicture(30, 20);
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("other/b.csv"), kSecondClick);
  EXPECT_FALSE(fs::exists(dir() / "image.csv")) << "nothing saved for the start without a picture";
}

// A picture named, chosen, dropped, pasted or paged to and only looked at:
// closing or switching writes no table file where there was none, as long as
// the table holds no height (none entered, or all taken back). A height
// entered, a journal restored, a Save or a table file already there: the
// table file as always. image.bmp without a named picture keeps its save at
// closing.
class LookedAtTest : public FormTest {
 protected:
  LookedAtTest() {
    fs::create_directory(dir() / "charts");
    fs::create_directory(dir() / "other");
  }

  std::string PathOf(const std::string& name) const { return (dir() / name).string(); }
  std::set<std::string> Entries(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir() / folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// Each way in, the picture only looked at, then the next: the switches and
// the close leave the pictures alone.
TEST_F(LookedAtTest, NoWayInLeavesATableForAPictureOnlyLookedAt) {
  WriteText("charts/paper.pdf", Pdf(2, QSizeF(72, 36), [](QPainter&, int) {}));
  WritePicture(40, 30, "charts/a.bmp");
  WritePicture(40, 30, "other/b.bmp");
  StartShown(EnterPictureFolder(PathOf("charts/paper.pdf"), 1, 100));
  Find<QAction>("NextPage1")->trigger();
  ASSERT_EQ(session().DataFileName, "paper-p2.csv");
  DropFile(PathOf("other/b.bmp"));
  ASSERT_EQ(session().DataFileName, "b.csv");

  QImage pasted(40, 30, QImage::Format_RGB32);
  pasted.fill(Qt::white);
  QGuiApplication::clipboard()->setImage(pasted);
  auto saved = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), "pasted.png", saved);
  QTest::keyClick(&form(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(saved->opened);
  ASSERT_EQ(session().DataFileName, "pasted.csv");

  auto chosen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), PathOf("charts/a.bmp"), chosen);
  Find<QAction>("Open1")->trigger();
  ASSERT_TRUE(chosen->opened);
  ASSERT_EQ(session().DataFileName, "a.csv");
  ASSERT_TRUE(form().close());

  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(Entries("charts"), (std::set<std::string>{"paper.pdf", "a.bmp"}));
  EXPECT_EQ(Entries("other"), (std::set<std::string>{"b.bmp", "pasted.png"}));
  EXPECT_EQ(Entries("."), (std::set<std::string>{"charts", "other"}));
}

struct LookCase {
  const char* name;
  std::function<void()> before;      // before the start
  std::function<void()> act;         // in the window shown
  std::optional<std::string> table;  // the table file at closing, if any
};

// What counts as a height entered: anything left in the table but its labels.
TEST_F(LookedAtTest, ATableFileIsWrittenOnceAHeightIsInTheTable) {
  const std::string journal =
      EncodeJournalHeader("a.csv") +
      EncodeJournalRecord(TableStep{{TableChange::Kind::kCell, 2, 1, 0, 0, "", "25"}});
  const auto click = [this] { ClickPicture(10, 5); };  // column 2, height 25
  const auto undo = [this] { Find<QAction>("Undo1")->trigger(); };
  const auto referenceLines = [this] { dialogs().QueueInput("10"); };
  const auto nothing = [] {};
  const LookCase cases[] = {
      {"only looked at", nothing, nothing, std::nullopt},
      {"a click", nothing, click, Table(",25,,,,")},
      {"a click taken back", nothing, [&] { click(), undo(); }, std::nullopt},
      {"reference lines", referenceLines, nothing,
       ",0,10,20,30,40,\r\n1,1,1,1,1,1,\r\n2,11,11,11,11,11,\r\n3,21,21,21,21,21,\r\n"
       "4,31,31,31,31,31,\r\n"},
      {"reference lines taken back", referenceLines, undo, std::nullopt},
      {"the current line moved on to 7", nothing,
       [this] {
         for (int i = 0; i < 6; ++i) {
           Find<QAction>("NextLine1")->trigger();
         }
       },
       std::nullopt},
      {"a journal restored",
       [&] {
         WriteText("charts/.a.csv.journal", journal);
         dialogs().QueueAnswer(true);
       },
       nothing, Table(",25,,,,")},
      {"Save", nothing, [this] { QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton); },
       Table(",,,,,")},
      // Read as a table of no rows, saved as its header.
      {"a table file there", [this] { WriteText("charts/a.csv", ""); }, nothing,
       ",0,10,20,30,40,\r\n"},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(dir().path());
    fs::remove_all(dir() / "charts");
    fs::create_directory(dir() / "charts");
    WritePicture(40, 30, "charts/a.bmp");
    dialogs().Clear();
    c.before();
    StartShown(EnterPictureFolder("charts/a.bmp", 1, 150));
    c.act();
    ASSERT_TRUE(form().close());
    EXPECT_TRUE(dialogs().Errors().empty());
    if (c.table) {
      EXPECT_EQ(ReadText("charts/a.csv"), *c.table);
      EXPECT_EQ(Entries("charts"), (std::set<std::string>{"a.bmp", "a.csv"}));
    } else {
      EXPECT_EQ(Entries("charts"), std::set<std::string>{"a.bmp"});
    }
  }
}

// A journal of a picture only looked at, declined: nothing is written, and
// the set-aside journal stays, still of use.
TEST_F(LookedAtTest, ADeclinedJournalOfAPictureWithoutATableStays) {
  WritePicture(40, 30, "charts/a.bmp");
  const std::string journal =
      EncodeJournalHeader("a.csv") +
      EncodeJournalRecord(TableStep{{TableChange::Kind::kCell, 2, 1, 0, 0, "", "25"}});
  WriteText("charts/.a.csv.journal", journal);
  dialogs().QueueAnswer(false);
  StartShown(EnterPictureFolder("charts/a.bmp", 1, 150));
  ASSERT_TRUE(form().close());
  const std::vector<std::string> aside = SetAsideJournals("a.csv");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Entries("charts"), (std::set<std::string>{"a.bmp", aside[0]}));
  EXPECT_EQ(ReadText("charts/" + aside[0]), journal);
}

// Without a named picture, image.bmp's table file is written at closing, as
// it always was.
TEST_F(LookedAtTest, ImageBmpWithoutANamedPictureKeepsItsSaveAtClosing) {
  WritePicture(40, 30);
  StartShown();
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("image.csv"), Table(",,,,,"));
}

// Without a picture shown, the Open dialog starts where this user last opened
// one.
TEST_F(TableOnlyWindowTest, CtrlOOpensInTheLastPicturesFolder) {
  fs::create_directory(dir() / "other");
  WritePicture(40, 30, "other/b.bmp");
  RememberPicture({(dir() / "other/b.bmp").string(), 0});
  StartShown();
  ASSERT_FALSE(Find<TImage>("Image1")->isEnabled());
  auto seen = std::make_shared<FileDialogSeen>();
  AnswerFileDialog(&form(), std::nullopt, seen);
  QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(fs::path(seen->folder), fs::canonical(dir() / "other"));
}

}  // namespace
}  // namespace vantrel::testing
