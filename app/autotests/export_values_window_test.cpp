// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --export-values` against "Export values..." of the window on the
// same folder: the same bytes in each form; and its errors, one line each,
// with nothing written.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/export_values.h"
#include "platform/core/file_io.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "support/form_fixture.h"
#include "ui/Unit1.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A 200 by 100 picture: columns x 0 to 200. X 0 at x 0 and 100 at x 200, Y
// logarithmic from 1 at height 10 to 1000 at height 90: most values take
// every digit a double has.
const char kTable[] =
    ",0,10,20,30,40,50,60,70,80,90,100,110,120,130,140,150,160,170,180,190,200,\r\n"
    "1,12,15,19,,27,33,38,44,,,55,61,67,70,72,75,,,80,83,88,\r\n"
    "slow,,,,40,41,43,44,46,47,49,50,,,,,,,,,,,\r\n";
// Each point line gives x, height and chart value. X rises 100 over 200 pixels, so the column at x
// 10 stands at 5. Y rises three decades over 80 pixels of height, so a cell of 50 gives 10 to the
// power 3 * 40 / 80, about 31.6.
const char kAxes[] =
    "scale x linear\n"
    "scale y log\n"
    "x 0 5 0\n"
    "x 200 5 100\n"
    "y 3 10 1\n"
    "y 3 90 1000\n";

struct ExportRun {
  int exit = 0;
  std::string out;
  std::string err;
};

// Parses and runs in the test's own process, so a change of working folder made by the run stays
// in force for the test. The parser writes to streams of its own, which keeps its messages out of
// the result.
ExportRun Export(const std::vector<std::string>& arguments) {
  std::ostringstream parseOut;
  std::ostringstream parseErr;
  const CommandLine line = ParseCommandLine(arguments, parseOut, parseErr);
  // A refused command line comes back as a fresh CommandLine without exportValues, so the parser's
  // message is shown here and not as a puzzling failure of the run.
  EXPECT_TRUE(line.exportValues) << parseErr.str();
  std::ostringstream out;
  std::ostringstream err;
  ExportRun run;
  run.exit = RunExportValues(line, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Puts the same table and axes beside a picture for the window and for the command, so that a
// difference in the bytes can come from the export alone.
class ExportValuesCommandTest : public testing::FormTest {
 protected:
  void WriteFolder(const std::string& picture = "image.bmp") {
    WritePicture(200, 100, picture);
    const std::string base = picture.substr(0, picture.rfind('.'));
    WriteText(base + ".csv", kTable);
    WriteText(base + ".axes", kAxes);
  }

  // What the started window writes for export choice `choice` (0 short, 1 long, 4
  // the step), with `answers` typed into its boxes; the file is then
  // removed, so that the command's own is compared.
  std::string WindowExport(int choice, const std::vector<std::string>& answers,
                           const std::string& file) {
    dialogs().Clear();
    // The answers must be queued before the trigger, because the dialogs open and are answered
    // while trigger() runs. For choice 4 they go in the order start, step, end.
    dialogs().QueueChoice(choice);
    for (const std::string& answer : answers) {
      dialogs().QueueInput(answer);
    }
    Find<QAction>("ExportValues1")->trigger();
    EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{});
    const std::string bytes = ReadText(file);
    fs::remove(dir() / file);
    return bytes;
  }
};

TEST_F(ExportValuesCommandTest, WritesTheWindowsBytesInEveryForm) {
  struct FormCase {
    int choice;
    std::vector<std::string> answers;
    std::vector<std::string> arguments;
    std::string file;
  };
  // The bare option must equal short. In the last case the comma of 0,1 does not clash with the
  // separator, since START, STEP and END are split at colons.
  const FormCase cases[] = {
      {0, {}, {"--export-values"}, "image-values.csv"},
      {0, {}, {"--export-values=short"}, "image-values.csv"},
      {1, {}, {"--export-values=long"}, "image-values-long.csv"},
      {4, {"5", "2.5", "97"}, {"--export-values=step:5:2.5:97"}, "image-values-step.csv"},
      {4, {"-10", "0,1", "1e2"}, {"--export-values=step:-10:0,1:1e2"}, "image-values-step.csv"},
  };
  WriteFolder();
  Start();
  for (const FormCase& c : cases) {
    const std::string window = WindowExport(c.choice, c.answers, c.file);
    // Stops the test here, as two empty texts would compare equal below and pass without an
    // export.
    ASSERT_FALSE(window.empty()) << c.file;
    const ExportRun run = Export(c.arguments);
    EXPECT_EQ(run.exit, kExitOk) << run.err;
    EXPECT_EQ(run.out, c.file + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadText(c.file), window) << c.arguments[0];
    fs::remove(dir() / c.file);
  }
}

TEST_F(ExportValuesCommandTest, ANamedPictureInAnotherFolderAndAPdfPage) {
  fs::create_directory(dir() / "charts");
  WriteFolder("charts/scan.bmp");
  // The command works in the picture's folder, as the window does, and names
  // the file with the folder given.
  const ExportRun run = Export({"--export-values=long", "charts/scan.bmp"});
  // Goes back to the test's folder, wherever the run ended, so that doc.pdf is found by its bare
  // name below.
  fs::current_path(dir().path());
  EXPECT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_EQ(run.out, "charts/scan-values-long.csv\n");
  EXPECT_TRUE(fs::exists(dir() / "charts/scan-values-long.csv"));

  // Page 2 of a PDF of 144 by 72 points at 100 dpi: 200 by 100 pixels.
  WriteText("doc.pdf", testing::Pdf(2, QSizeF(144, 72), [](QPainter& painter, int) {
              painter.fillRect(QRectF(0, 0, 144, 72), Qt::white);
            }));
  // Table and axes belong to the page, hence -p2 in both names. The command line below uses both
  // spellings of a value, as the next argument and after an equals sign.
  WriteText("doc-p2.csv", kTable);
  WriteText("doc-p2.axes", kAxes);
  const ExportRun page = Export({"--export-values", "--page", "2", "--dpi=100", "doc.pdf"});
  EXPECT_EQ(page.exit, kExitOk) << page.err;
  EXPECT_EQ(page.out, "doc-p2-values.csv\n");
  // The expected bytes come from the window on a bitmap: it has the page's 200 by 100 pixels and
  // the same table and axes, so both exports must agree.
  WriteFolder();
  Start();
  const std::string window = WindowExport(0, {}, "image-values.csv");
  EXPECT_EQ(ReadText("doc-p2-values.csv"), window);
}

TEST_F(ExportValuesCommandTest, OutputWritesTheFileNamedFromWhereTheCommandStarted) {
  fs::create_directory(dir() / "charts");
  fs::create_directory(dir() / "out");
  WriteFolder("charts/scan.bmp");
  WriteText("out/scan.csv", "in the way");
  const ExportRun run =
      Export({"--export-values=long", "charts/scan.bmp", "--output", "out/scan.csv"});
  // Has to come before the path check, which builds the full name from the current folder.
  fs::current_path(dir().path());
  EXPECT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_EQ(run.out, (fs::current_path() / "out/scan.csv").string() + "\n");
  EXPECT_EQ(ReadText("out/scan.csv").rfind("line,x,y\r\n", 0), 0u) << "replaced";
  EXPECT_FALSE(fs::exists(dir() / "charts/scan-values-long.csv"));
}

TEST_F(ExportValuesCommandTest, FailuresSayWhyAndWriteNothing) {
  struct FailureCase {
    const char* name;
    std::function<void()> spoil;
    std::vector<std::string> arguments;
    std::string says;  // a part of the line on standard error
  };
  // The last four cases pass the parser, which counts colons and does not read the numbers, so
  // they end with kExitFailed and not as usage errors. In the very last, 100 / 0.0001 is 1,000,000
  // steps, and the row at the start makes 1,000,001, one above the limit.
  const FailureCase cases[] = {
      {"no picture", [this] { fs::remove(dir() / "image.bmp"); }, {"--export-values"}, "image.bmp"},
      {"no table", [this] { fs::remove(dir() / "image.csv"); }, {"--export-values"}, "image.csv"},
      {"no axes", [this] { fs::remove(dir() / "image.axes"); }, {"--export-values"}, "image.axes"},
      {"damaged axes",
       [this] { WriteText("image.axes", "scale x linear\nx 1 2\n"); },
       {"--export-values"},
       "line 2 of the axes file"},
      {"axis without a fit",
       [this] { WriteText("image.axes", "x 0 5 0\nx 200 5 100\ny 3 10 1\n"); },
       {"--export-values=long"},
       "Y axis: needs at least two points"},
      {"cell that is no number",
       [this] { WriteText("image.csv", ",0,10,\r\n1,12,1x,\r\n"); },
       {"--export-values=step:0:1:5"},
       "1x"},
      {"step that is no number", [] {}, {"--export-values=step:0:one:5"}, "'one'"},
      {"step of 0", [] {}, {"--export-values=step:0:0:5"}, "the step must be above 0"},
      {"end before start", [] {}, {"--export-values=step:5:1:0"}, "the end is before"},
      {"too many rows", [] {}, {"--export-values=step:0:0.0001:100"}, "more than 1,000,000 rows"},
  };
  for (const FailureCase& c : cases) {
    // Written anew each round, which mends what the case before has spoiled.
    WriteFolder();
    c.spoil();
    const ExportRun run = Export(c.arguments);
    EXPECT_EQ(run.exit, kExitFailed) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    // The error box's first line; the second, where there is a reason, is
    // the next test's.
    const std::string first = run.err.substr(0, run.err.find('\n') + 1);
    // Output without a line end leaves first empty, because npos + 1 wraps to 0, and so fails
    // here.
    EXPECT_EQ(first.rfind("vantrel: ", 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(first.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 2) << c.name << ": " << run.err;
    for (const char* file :
         {"image-values.csv", "image-values-long.csv", "image-values-step.csv"}) {
      EXPECT_FALSE(fs::exists(dir() / file)) << c.name << ": " << file;
    }
  }
}

// The same two lines as the error box, the second in the language of the
// picture's folder.
TEST_F(ExportValuesCommandTest, TheReasonFollowsOnASecondLineInTheFoldersLanguage) {
  struct ReasonCase {
    const char* name;
    std::function<void()> spoil;
    std::string english;
    std::string japanese;
  };
  const ReasonCase cases[] = {
      {"no axes", [this] { fs::remove(dir() / "image.axes"); },
       "vantrel: ファイル image.axes は開けません\n"
       "vantrel: image.axes does not exist.\n",
       "vantrel: ファイル image.axes は開けません\n"
       "vantrel: image.axes が見つかりません。\n"},
      {"a folder for the table",
       [this] {
         fs::remove(dir() / "image.csv");
         fs::create_directory(dir() / "image.csv");
       },
       "vantrel: ファイル image.csv は開けません\n"
       "vantrel: image.csv is a folder, not a table file.\n",
       "vantrel: ファイル image.csv は開けません\n"
       "vantrel: image.csv はフォルダで、表のファイルではありません。\n"},
      {"cell that is no number", [this] { WriteText("image.csv", ",0,10,\r\n1,12,1x,\r\n"); },
       "vantrel: '1x' は整数ではありません\n"
       "vantrel: image.csv, line 2, column 3: the cell is not a whole number. In the table it "
       "is row 1 at x 10; type a number there or clear it.\n",
       "vantrel: '1x' は整数ではありません\n"
       "vantrel: image.csv の 2 行目 3 列目: セルが整数ではありません。表の 1 行目、x 10 "
       "のセルです。数値を入力するか、消去してください。\n"},
  };
  for (const Language language : {Language::English, Language::Japanese}) {
    for (const ReasonCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (language == Language::Japanese ? ", Japanese" : ""));
      // The folder case leaves a directory named image.csv, which would keep WriteFolder from
      // writing the table.
      fs::remove_all(dir() / "image.csv");
      WriteFolder();
      // The language hangs on jp.txt being there, so a leftover from an earlier Japanese case must
      // go before each run.
      fs::remove(dir() / "jp.txt");
      if (language == Language::Japanese) {
        WriteText("jp.txt", "");
      }
      c.spoil();
      const ExportRun run = Export({"--export-values"});
      EXPECT_EQ(run.exit, kExitFailed);
      EXPECT_EQ(run.err, language == Language::Japanese ? c.japanese : c.english);
    }
  }
}

}  // namespace
}  // namespace vantrel
