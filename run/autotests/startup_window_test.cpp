// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the real window: language markers, the missing or broken
// picture, and the load of the picture and its table file.
#include <sys/stat.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

using Shown = ScriptedDialogs::Shown;

// Starts the window on prepared working folders and checks what it shows and what the session
// holds afterwards. The files are written first, then Start() runs the start-up: it picks the
// language from the marker files, loads the picture, sizes and labels the table from the picture's
// width, and then reads image.csv. A failure stops this sequence at its step, so the tests look at
// how far the state got. DataFileName is the key result: it stays empty unless the table was read
// or is new, and closing then leaves an existing file alone.
const std::string kNoBitmapEnglish = "No Bitmap file !! This Program cannot run.";
const std::string kNoBitmapJapanese = "Bitmapファイルがないので、プログラムを始動できません。";

class StartupTest : public FormTest {
 protected:
  std::vector<QLabel*> Readouts() {
    return {Find<QLabel>("Panel3"), Find<QLabel>("Panel4"), Find<QLabel>("Panel5"),
            Find<QLabel>("Panel6"), Find<QLabel>("Panel7"), Find<QLabel>("Panel8")};
  }

  // Counts just the input boxes, so a test can rule out the reference-lines question while other
  // dialogs, such as an error, were shown.
  int InputsShown() {
    int inputs = 0;
    for (const Shown& shown : dialogs().shown()) {
      inputs += shown.kind == Shown::Input ? 1 : 0;
    }
    return inputs;
  }
};

struct MarkerCase {
  const char* name;
  // When true, the marker name is created as a folder instead of a file, which must not switch the
  // language.
  bool folder;
  Language language;
};

std::string MarkerCaseName(const ::testing::TestParamInfo<MarkerCase>& info) {
  std::string name = info.param.name;
  // GoogleTest allows no dot in a test name. The marker names have theirs at index 2, so "jp.txt"
  // as a file becomes "jp_txtFile". A marker with a longer stem would need another index.
  name[2] = '_';
  return name + (info.param.folder ? "Folder" : "File");
}

class MarkerTest : public StartupTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, OnlyAMarkerFileSwitchesToJapanese) {
  const MarkerCase& param = GetParam();
  if (param.folder) {
    std::filesystem::create_directory(dir() / param.name);
  } else {
    WriteText(param.name, "");
  }
  Start();

  EXPECT_EQ(session().UiLanguage(), param.language);
  // Without a picture the start-up message shows the language chosen.
  EXPECT_EQ(dialogs().Messages(),
            std::vector<std::string>{param.language == Language::Japanese ? kNoBitmapJapanese
                                                                          : kNoBitmapEnglish});
}

INSTANTIATE_TEST_SUITE_P(Markers, MarkerTest,
                         ::testing::Values(MarkerCase{"jp.txt", false, Language::Japanese},
                                           MarkerCase{"jp.txt", true, Language::English},
                                           MarkerCase{"jp.doc", false, Language::Japanese},
                                           MarkerCase{"jp.bmp", false, Language::Japanese},
                                           MarkerCase{"jp.bmp", true, Language::English}),
                         MarkerCaseName);

TEST_F(StartupTest, MissingPictureIsReportedAndThePictureSideShutDown) {
  Start();

  EXPECT_EQ(dialogs().Messages(), std::vector<std::string>{kNoBitmapEnglish});
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_FALSE(Find<TImage>("Image1")->isEnabled());
  EXPECT_TRUE(Find<QFrame>("Panel1")->isHidden());
  EXPECT_TRUE(Find<QFrame>("Panel2")->isHidden());
  EXPECT_EQ(session().DataFileName, "");

  // The table view's commands still run; their redraw needs the picture.
  dialogs().Clear();
  Find<QAction>("Clear1")->trigger();
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"ファイル image.bmp は開けません."});
}

TEST_F(StartupTest, ReadoutsStartEmptyAndOnlyTheLoadAndMirrorButtonsAreDisabled) {
  WritePicture(40, 30);
  // The table file exists, so no reference-lines question comes up and the list of dialogs can be
  // expected to be empty.
  WriteText("image.csv", ",0,10,20,30,40,\r\n1,5,6,7,8,9,\r\n");
  Start();

  ASSERT_TRUE(dialogs().shown().empty());
  for (QLabel* readout : Readouts()) {
    EXPECT_EQ(readout->text(), "") << readout->objectName().toStdString();
  }
  EXPECT_FALSE(Find<QPushButton>("Button1")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("Button8")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("Button9")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("Button2")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("Button3")->isEnabled());
  EXPECT_TRUE(Find<TImage>("Image1")->isEnabled());
  EXPECT_FALSE(Find<QFrame>("Panel1")->isHidden());
}

struct BrokenPictureCase {
  const char* name;
  std::string bytes;
  std::string error;
};

class BrokenPictureTest : public StartupTest,
                          public ::testing::WithParamInterface<BrokenPictureCase> {};

TEST_P(BrokenPictureTest, ReportedAndTheRestOfStartUpSkipped) {
  const BrokenPictureCase& param = GetParam();
  WriteText("image.bmp", param.bytes);
  // A readable table file lies beside the broken picture, so the empty cells checked below show
  // that the load stopped before reading it and not that there was nothing to read.
  WriteText("image.csv", ",0,10,\r\n1,5,5,\r\n");
  Start();

  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{param.error});
  EXPECT_EQ(InputsShown(), 0) << "no reference-lines question";
  // Start-up got as far as the load's first step.
  EXPECT_FALSE(Find<QPushButton>("Button8")->isEnabled());
  EXPECT_EQ(session().DataFileName, "");
  EXPECT_EQ(picture().Width(), 0);
  const GridCells& cells = session().Cells;
  // Five by five is the size a new session starts with; the picture's width never came into play.
  EXPECT_EQ(cells.ColCount(), 5);
  EXPECT_EQ(cells.RowCount(), 5);
  EXPECT_EQ(CellText(1, 0), "") << "no header";
  EXPECT_EQ(CellText(0, 1), "") << "no line labels";
  EXPECT_EQ(CellText(1, 1), "") << "table file not read";
  // Unlike a missing picture, the picture side stays.
  EXPECT_TRUE(Find<TImage>("Image1")->isEnabled());
  EXPECT_FALSE(Find<QFrame>("Panel1")->isHidden());
}

// Half of a valid picture: the header is intact and the pixel data ends early. That reaches the
// read error, while bytes that are no bitmap at all are refused as an invalid image.
std::string CutShortPicture() {
  std::string bytes = WhiteBmp24(40, 30);
  bytes.resize(bytes.size() / 2);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Pictures, BrokenPictureTest,
                         ::testing::Values(BrokenPictureCase{"NotABitmap", "not a picture at all",
                                                             "ビットマップイメージが不正です."},
                                           BrokenPictureCase{"CutShort", CutShortPicture(),
                                                             "ストリームからの読み込みエラー."}),
                         [](const ::testing::TestParamInfo<BrokenPictureCase>& info) {
                           return info.param.name;
                         });

TEST_F(StartupTest, UnreadableTableFileIsReportedAndThePictureAndSizedTableStay) {
  WritePicture(45, 30);
  // A folder cannot be read as a file, even by root.
  std::filesystem::create_directory(dir() / "image.csv");
  Start();

  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"ファイル image.csv は開けません."});
  EXPECT_EQ(InputsShown(), 0) << "no reference-lines question";
  EXPECT_EQ(session().DataFileName, "") << "an unread table is never saved over";
  EXPECT_EQ(picture().Width(), 45);
  // The last vertical line of a picture 45 wide is at x = 40 and runs from the top row to the
  // bottom one, y = 29. The pixel beside it stays white, so the line is one pixel wide there.
  EXPECT_EQ(PixelAt(40, 0), clRed);
  EXPECT_EQ(PixelAt(40, 29), clRed);
  EXPECT_EQ(PixelAt(41, 0), clWhite);
  const GridCells& cells = session().Cells;
  // 45 / 10 + 2 = 6 columns: one for the line labels and five for x = 0, 10, 20, 30 and 40. The
  // headers below follow as (c - 1) * 10.
  EXPECT_EQ(cells.ColCount(), 6);
  EXPECT_EQ(cells.RowCount(), 5);
  for (int c = 1; c < 6; ++c) {
    EXPECT_EQ(CellText(c, 0), std::to_string((c - 1) * 10));
  }
  for (int r = 1; r < 5; ++r) {
    EXPECT_EQ(CellText(0, r), std::to_string(r));
  }
}

TEST_F(StartupTest, TableFileThatCannotBeReadIsNotReplacedAtClosing) {
  WritePicture(45, 30);
  // A named pipe is refused by the reader but could be renamed over.
  ASSERT_EQ(mkfifo((dir() / "image.csv").c_str(), 0600), 0);
  Start();
  ASSERT_EQ(dialogs().Errors(), std::vector<std::string>{"ファイル image.csv は開けません."});

  form().close();

  EXPECT_TRUE(std::filesystem::is_fifo(dir() / "image.csv"));
}

TEST_F(StartupTest, TableFilePastTheCellLimitIsReportedNotLoadedAndNotReplacedAtClosing) {
  // A picture 16384 pixels wide has 1640 columns; 61,000 lines of them are
  // more cells than the limit allows.
  WriteBlackPicture(16384, 1);
  // 61,000 lines times 1640 columns make 100,040,000 cells, just past the limit of 100,000,000;
  // 60,975 lines would still fit.
  std::string table;
  for (int i = 0; i < 61'000; ++i) {
    table += std::to_string(i) + ",7,\r\n";
  }
  WriteText("image.csv", table);
  Start();

  EXPECT_EQ(dialogs().Errors(),
            std::vector<std::string>{"表が大きすぎます: 100,040,000 セル (上限 100,000,000 セル) / "
                                     "The table would need 100,040,000 cells; the limit is "
                                     "100,000,000."});
  EXPECT_EQ(InputsShown(), 0) << "no reference-lines question";
  EXPECT_EQ(session().DataFileName, "") << "a table not read is never saved over";
  const GridCells& cells = session().Cells;
  EXPECT_EQ(cells.ColCount(), 1640);
  EXPECT_EQ(cells.RowCount(), 5);
  // The table keeps the size and labels it got from the picture. The last column is 1639, so its
  // header is (1639 - 1) * 10 = 16380.
  EXPECT_EQ(CellText(1639, 0), "16380");
  for (int r = 1; r < 5; ++r) {
    EXPECT_EQ(CellText(0, r), std::to_string(r));
    // The file has "7" in this column on its lines, so an empty cell shows that no part of it was
    // kept.
    EXPECT_EQ(CellText(1, r), "");
  }
  EXPECT_EQ(session().CurrentLine, 1);

  form().close();
  EXPECT_EQ(ReadText("image.csv"), table);
}

TEST_F(StartupTest, NewPictureGetsItsColumnsFourLabelledLinesAndTheReferenceLinesQuestion) {
  WritePicture(95, 40);
  Start();

  // The question is the only dialog, and it comes up here because there is no table file yet; the
  // tests that start with one expect no dialog.
  ASSERT_EQ(dialogs().shown().size(), 1u);
  const Shown& question = dialogs().shown()[0];
  EXPECT_EQ(question.kind, Shown::Input);
  EXPECT_EQ(question.caption, "Holizonal Lines");
  EXPECT_EQ(question.text, "if you need holizonal lines, input 10-15");
  const GridCells& cells = session().Cells;
  // The division drops the remainder: 95 / 10 + 2 = 11 columns. Column 10 is the last one, with
  // header 90.
  EXPECT_EQ(cells.ColCount(), 95 / 10 + 2);
  EXPECT_EQ(cells.RowCount(), 5);
  EXPECT_EQ(CellText(0, 0), "");
  EXPECT_EQ(CellText(10, 0), "90");
  for (int r = 1; r < 5; ++r) {
    EXPECT_EQ(CellText(0, r), std::to_string(r));
  }
  EXPECT_EQ(session().CurrentLine, 1);
  // Unlike after a failed read, the name is set although the file does not exist, so a later save
  // has a place to write to.
  EXPECT_EQ(session().DataFileName, "image.csv");
  EXPECT_FALSE(std::filesystem::exists(dir() / "image.csv")) << "nothing written at start";
}

// A table file of `lines` lines: the header, then line i with height 7.
std::string TableOfLines(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += (i == 0 ? std::string() : std::to_string(i)) + ",7,\r\n";
  }
  return text;
}

struct LineCountCase {
  const char* name;
  std::string file;
  // Counts the header as a row, so the last line's number is one less.
  int rowCount;
  int currentLine;
};

class LineCountTest : public StartupTest, public ::testing::WithParamInterface<LineCountCase> {};

// The current line is the last line, 7 for eight rows, except at the two ends: a table without
// lines below the header gives 1, and 2000 rows give 1000 rather than 1999.
TEST_P(LineCountTest, RowCountIsTheLineCountAndTheCurrentLineTheLastLine) {
  const LineCountCase& param = GetParam();
  WritePicture(10, 30);
  WriteText("image.csv", param.file);
  Start();

  // Even an empty table file counts as an existing one and suppresses the reference-lines
  // question.
  EXPECT_TRUE(dialogs().shown().empty());
  // A change reaction would have added a row when the line lies outside.
  EXPECT_EQ(session().Cells.RowCount(), param.rowCount);
  EXPECT_EQ(session().CurrentLine, param.currentLine);
  // The session's value and the text in the spin box are checked separately, since the two have to
  // agree after the load.
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), std::to_string(param.currentLine));
  const int last = param.rowCount - 1;
  // With only the header row there is no line to look at, and row 0 carries no line number.
  if (last >= 1) {
    EXPECT_EQ(CellText(0, last), std::to_string(last));
    EXPECT_EQ(CellText(1, last), "7");
  }
}

// Cutting the last two bytes removes the final CR LF; the unfinished line still counts, so eight
// rows stay eight. An empty file still leaves one row for the header.
INSTANTIATE_TEST_SUITE_P(
    Files, LineCountTest,
    ::testing::Values(LineCountCase{"Empty", "", 1, 1},
                      LineCountCase{"HeaderOnly", ",0,\r\n", 1, 1},
                      LineCountCase{"EightLines", TableOfLines(8), 8, 7},
                      LineCountCase{"EightLinesNoFinalBreak",
                                    TableOfLines(8).substr(0, TableOfLines(8).size() - 2), 8, 7},
                      LineCountCase{"TwoThousandLines", TableOfLines(2000), 2000, 1000}),
    [](const ::testing::TestParamInfo<LineCountCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel::testing
