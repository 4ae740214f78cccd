// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a picture named on the command line, in a folder other than
// the one the program was started in: the table beside the picture under the
// picture's own name, the caption, the mirrors' files, the language marker of
// the picture's folder, and the table-only window for a picture that is
// missing, unreadable or damaged.
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/image_view.h"
#include "support/bmp_writer.h"
#include "support/child_process.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

class NamedPictureTest : public FormTest {
 protected:
  // The program is started in the test's folder; the pictures lie in charts/.
  NamedPictureTest() { fs::create_directory(dir() / "charts"); }

  // What main does with `vantrel ARGUMENT`: into the picture's folder first.
  static PictureSource Open(const std::string& argument, int pdfPage = 1) {
    return EnterPictureFolder(argument, pdfPage, 150);
  }

  std::set<std::string> Entries(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The table-only window that a picture that cannot be shown leaves.
  void ExpectTableOnly() {
    EXPECT_FALSE(Find<TImage>("Image1")->isEnabled());
    EXPECT_TRUE(Find<QFrame>("Panel1")->isHidden());
    EXPECT_TRUE(Find<QFrame>("Panel2")->isHidden());
    EXPECT_EQ(session().DataFileName, "") << "nothing to save over at closing";
  }
};

TEST_F(NamedPictureTest, TracedTableIsWrittenBesideThePictureUnderItsNameAtClosing) {
  WritePicture(40, 30, "charts/chart.bmp");
  StartShown(Open("charts/chart.bmp"));
  ASSERT_EQ(session().DataFileName, "chart.csv");
  ClickPicture(10, 5);   // column 2, height 25
  ClickPicture(38, 29);  // column 5, height 1

  EXPECT_TRUE(form().close());

  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(ReadText("charts/chart.csv"),
            ",0,10,20,30,40,\r\n"
            "1,,25,,,1,\r\n"
            "2,,,,,,\r\n"
            "3,,,,,,\r\n"
            "4,,,,,,\r\n");
  EXPECT_EQ(Entries(dir() / "charts"), (std::set<std::string>{"chart.bmp", "chart.csv"}));
  EXPECT_EQ(Entries(dir().path()), (std::set<std::string>{"charts"}))
      << "nothing written where the program was started";
}

struct TableNameCase {
  const char* picture;
  const char* table;
};

TEST_F(NamedPictureTest, TableIsReadFromThePictureFolderUnderTheNameCutAtItsLastDot) {
  const TableNameCase cases[] = {
      {"my.chart.bmp", "my.chart.csv"},
      {"scan.v2.bmp", "scan.v2.csv"},
      // The loader goes by content: a BMP under another format's name loads.
      {"scan.png", "scan.csv"},
      {"chart", "chart.csv"},
  };
  for (const TableNameCase& c : cases) {
    SCOPED_TRACE(c.picture);
    fs::current_path(dir().path());
    fs::remove_all(dir() / "charts");
    fs::create_directory(dir() / "charts");
    // Decoys first: the names the first dot or the default picture would give.
    WriteText("charts/my.csv", ",0,\r\n1,111,\r\n");
    WriteText("charts/scan.csv", ",0,\r\n1,222,\r\n");
    WriteText("charts/image.csv", ",0,\r\n1,333,\r\n");
    WriteText("image.csv", ",0,\r\n1,444,\r\n");
    WritePicture(20, 10, std::string("charts/") + c.picture);
    WriteText(std::string("charts/") + c.table, ",0,10,20,\r\n1,7,,3,\r\n2,,8,,\r\n");

    Start(Open(std::string("charts/") + c.picture));

    EXPECT_EQ(session().DataFileName, c.table);
    EXPECT_TRUE(dialogs().shown().empty()) << "a table was read: no reference-lines question";
    EXPECT_EQ(session().Cells.RowCount(), 3);
    EXPECT_EQ(CellText(1, 1), "7");
    EXPECT_EQ(CellText(3, 1), "3");
    EXPECT_EQ(CellText(2, 2), "8");
    dialogs().Clear();
  }
}

TEST_F(NamedPictureTest, CaptionNamesThePictureAndForAPdfThePage) {
  WritePicture(20, 10, "charts/chart.bmp");
  Start(Open("charts/chart.bmp"));
  EXPECT_EQ(form().windowTitle().toStdString(), "chart.bmp \u2014 Vantrel");

  // A PDF is known by its content, whatever its name.
  WriteText("charts/paper.pdf", "%PDF-1.7\n");
  Start(Open("paper.pdf", 3));
  EXPECT_EQ(form().windowTitle().toStdString(), "paper.pdf (page 3) \u2014 Vantrel");

  // A picture that is missing is still named.
  Start(Open("gone.png"));
  EXPECT_EQ(form().windowTitle().toStdString(), "gone.png \u2014 Vantrel");
}

TEST_F(NamedPictureTest, HorizontalMirrorWritesHPrefixedTableBesideThePicture) {
  WritePicture(40, 30, "charts/chart.bmp");
  StartShown(Open("charts/chart.bmp"));
  table().SetCell(2, 1, "25");

  QTest::mouseClick(Find<QPushButton>("Button7"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("Button8"), Qt::LeftButton);

  EXPECT_EQ(dialogs().Messages(), Texts{"Open H_chart.csv and create chart."});
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(session().DataFileName, "H_chart.csv");
  EXPECT_EQ(ReadText("charts/chart.csv"),
            ",0,10,20,30,40,\r\n1,,25,,,,\r\n2,,,,,,\r\n3,,,,,,\r\n4,,,,,,\r\n");
  // x 10 lies one column either side of the axis, old x 0, now column 5.
  EXPECT_EQ(ReadText("charts/H_chart.csv"),
            ",0,10,20,30,40,50,60,70,80,90,\r\n"
            "1,,,,25,,25,,,,,\r\n"
            "2,,,,,,,,,,,\r\n"
            "3,,,,,,,,,,,\r\n"
            "4,,,,,,,,,,,\r\n");
  EXPECT_FALSE(fs::exists(dir() / "H_chart.csv"));
}

struct MarkerCase {
  const char* name;
  const char* marker;  // written relative to the starting folder
  Language language;
};

TEST_F(NamedPictureTest, LanguageMarkerCountsInThePictureFolderOnly) {
  const MarkerCase cases[] = {
      {"BesideThePicture", "charts/jp.txt", Language::Japanese},
      {"BitmapMarkerBesideThePicture", "charts/jp.bmp", Language::Japanese},
      {"WhereTheProgramStarted", "jp.txt", Language::English},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(dir().path());
    for (const char* marker : {"jp.txt", "jp.bmp", "charts/jp.txt", "charts/jp.bmp"}) {
      fs::remove(dir() / marker);
    }
    WriteText(c.marker, "");

    // Missing, so that the error box's reason shows the language too.
    Start(Open("charts/gone.bmp"));

    EXPECT_EQ(session().UiLanguage(), c.language);
    EXPECT_EQ(Find<QPushButton>("Button2")->text().toStdString(),
              c.language == Language::Japanese ? "保存" : "Save");
    EXPECT_EQ(dialogs().ErrorReasons(),
              Texts{c.language == Language::Japanese ? "charts/gone.bmp が見つかりません。"
                                                     : "charts/gone.bmp does not exist."});
    dialogs().Clear();
  }
}

// "No Bitmap file" is only for a missing image.bmp when no picture is named:
// a picture named that cannot be opened gets the file-open error with the
// path as it was named, and the reason below it.
TEST_F(NamedPictureTest, MissingPictureOrFolderGivesTheFileOpenErrorAndTheTableOnlyWindow) {
  const std::pair<std::string, std::string> cases[] = {
      {"charts/gone.bmp", "charts/gone.bmp does not exist."},
      {"nowhere/chart.bmp", "nowhere/chart.bmp does not exist."},
      {"charts", "charts is a folder, not a picture."},
  };
  for (const auto& [argument, reason] : cases) {
    SCOPED_TRACE(argument);
    fs::current_path(dir().path());
    Start(Open(argument));

    EXPECT_TRUE(dialogs().Messages().empty());
    EXPECT_EQ(dialogs().Errors(), Texts{"ファイル " + argument + " は開けません."});
    EXPECT_EQ(dialogs().ErrorReasons(), Texts{reason});
    ExpectTableOnly();
    dialogs().Clear();
  }
}

TEST_F(NamedPictureTest, UnreadablePictureGivesTheFileOpenErrorAndTheTableOnlyWindow) {
  WritePicture(20, 10, "charts/chart.bmp");
  // Another user may enter both folders, but not read the picture.
  const fs::perms entered = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir().path(), entered);
  fs::permissions(dir() / "charts", entered);
  fs::permissions(dir() / "charts/chart.bmp", fs::perms::owner_read | fs::perms::owner_write);

  const ChildOutcome outcome = RunInChild(ChildUser::kNobody, [&]() -> std::string {
    const std::string path = (dir() / "charts/chart.bmp").string();
    Start(Open(path));
    std::string problems;
    if (!dialogs().Messages().empty()) {
      problems += "a message: " + dialogs().Messages()[0] + "; ";
    }
    if (dialogs().Errors() != Texts{"ファイル " + path + " は開けません."}) {
      problems += "not the file-open error; ";
    }
    if (Find<TImage>("Image1")->isEnabled() || !Find<QFrame>("Panel1")->isHidden() ||
        !Find<QFrame>("Panel2")->isHidden()) {
      problems += "the picture side is still there; ";
    }
    return problems;
  });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
}

struct DamagedCase {
  const char* name;
  std::string bytes;
  std::string error;
};

std::string CutShortPicture() {
  std::string bytes = WhiteBmp24(40, 30);
  bytes.resize(bytes.size() / 2);
  return bytes;
}

TEST_F(NamedPictureTest, DamagedPictureIsReportedThenLeavesTheTableOnlyWindow) {
  const DamagedCase cases[] = {
      {"NotAPicture", "not a picture at all", "ビットマップイメージが不正です."},
      {"CutShort", CutShortPicture(), "ストリームからの読み込みエラー."},
  };
  const std::string table = ",0,10,\r\n1,5,5,\r\n";
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(dir().path());
    WriteText("charts/chart.bmp", c.bytes);
    WriteText("charts/chart.csv", table);
    Start(Open("charts/chart.bmp"));

    EXPECT_EQ(dialogs().Errors(), Texts{c.error});
    EXPECT_TRUE(dialogs().Messages().empty());
    EXPECT_TRUE(dialogs().Questions().empty());
    ExpectTableOnly();

    form().show();
    EXPECT_TRUE(form().close());
    EXPECT_EQ(ReadText("charts/chart.csv"), table);
    dialogs().Clear();
  }
}

}  // namespace
}  // namespace vantrel::testing
