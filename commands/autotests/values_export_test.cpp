// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/values_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "commands/chart_points.h"
#include "model/conventions.h"
#include "model/table_file.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/point_sets.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ErrorMessage;

// A picture 100 pixels high with three columns (x 0, 10, 20). X is 100 at x 0
// and 300 at x 20; Y is 0 at height 1 and 1 at height 5: values exact in
// binary, so every text below is known.
Calibration AlignedAxes() {
  Calibration axes;
  axes.AddPoint(Axis::X, {0, 40, 100});
  axes.AddPoint(Axis::X, {20, 40, 300});
  axes.AddPoint(Axis::Y, {7, 1, 0});
  axes.AddPoint(Axis::Y, {7, 5, 1});
  return axes;
}

// Line 1 has points at x 0 and 20, line 2 one at x 10; the header row holds
// what the redraw wrote.
GridCells TracedTable() {
  GridCells cells(4, 3);
  cells.SetRowCells(0, {"", "0", "10", "20"});
  cells.SetRowCells(1, {"1", "1", "", "5"});
  cells.SetRowCells(2, {"2", "", "3", ""});
  return cells;
}

ValuesOptions Options(ValuesForm form, char separator = ',') {
  return {form, separator, 100};
}

const char kShortText[] = ",100,200,300\r\n1,0,,1\r\n2,,0.5,\r\n";
const char kLongText[] = "line,x,y\r\n1,100,0\r\n1,300,1\r\n2,200,0.5\r\n";

TEST(ValuesExport, ShortAndLongFormsByteForByte) {
  const GridCells cells = TracedTable();
  const Calibration axes = AlignedAxes();
  EXPECT_EQ(BuildValuesText(cells, axes, Options(ValuesForm::Short)), kShortText);
  EXPECT_EQ(BuildValuesText(cells, axes, Options(ValuesForm::Long)), kLongText);
  // For the clipboard: the same with tabs.
  EXPECT_EQ(BuildValuesText(cells, axes, Options(ValuesForm::Short, '\t')),
            "\t100\t200\t300\r\n1\t0\t\t1\r\n2\t\t0.5\t\r\n");
  EXPECT_EQ(BuildValuesText(cells, axes, Options(ValuesForm::Long, '\t')),
            "line\tx\ty\r\n1\t100\t0\r\n1\t300\t1\r\n2\t200\t0.5\r\n");
}

TEST(ValuesExport, LinesNamedStandInTheirLabelsPlace) {
  const GridCells cells = TracedTable();
  const Calibration axes = AlignedAxes();
  SetLabels names;
  names.SetName(1, "run, first");  // quoted: it holds the separator
  names.SetColor(2, 0x1F77B4);     // a colour alone leaves the label
  ValuesOptions options = Options(ValuesForm::Short);
  options.lineNames = &names;
  EXPECT_EQ(BuildValuesText(cells, axes, options),
            ",100,200,300\r\n\"run, first\",0,,1\r\n2,,0.5,\r\n");
  options.form = ValuesForm::Long;
  EXPECT_EQ(BuildValuesText(cells, axes, options),
            "line,x,y\r\n\"run, first\",100,0\r\n\"run, first\",300,1\r\n2,200,0.5\r\n");
  options.separator = '\t';
  EXPECT_EQ(BuildValuesText(cells, axes, options),
            "line\tx\ty\r\nrun, first\t100\t0\r\nrun, first\t300\t1\r\n2\t200\t0.5\r\n");
  // No names given: the very bytes of the export without them.
  const SetLabels none;
  options = Options(ValuesForm::Short);
  options.lineNames = &none;
  EXPECT_EQ(BuildValuesText(cells, axes, options), kShortText);
}

TEST(ValuesExport, FilesAreWrittenUnderTheTableName) {
  testing::TempDir dir(/*enter=*/true);
  const GridCells cells = TracedTable();
  const Calibration axes = AlignedAxes();
  EXPECT_EQ(ValuesFileName("scan.csv", ValuesForm::Short), "scan-values.csv");
  EXPECT_EQ(ValuesFileName("scan.csv", ValuesForm::Long), "scan-values-long.csv");
  SaveValues(cells, axes, Options(ValuesForm::Short), "scan-values.csv");
  SaveValues(cells, axes, Options(ValuesForm::Long), "scan-values-long.csv");
  RawBuffer<char> bytes;
  ReadWholeFile("scan-values.csv", bytes);
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), kShortText);
  ReadWholeFile("scan-values-long.csv", bytes);
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), kLongText);
}

// The user's locale writes "0,5" for a half; the export never does.
TEST(ValuesExport, KeepsItsDecimalPointUnderADecimalCommaLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "no de_DE.UTF-8 locale here (scripts/setup.sh generates it)";
  }
  const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  const std::string localText = probe;
  const std::string shortText =
      BuildValuesText(TracedTable(), AlignedAxes(), Options(ValuesForm::Short));
  const std::string longText =
      BuildValuesText(TracedTable(), AlignedAxes(), Options(ValuesForm::Long));
  const std::optional<double> typed = ParseAxisValue("0,5");
  std::locale::global(previous);
  std::setlocale(LC_ALL, before.c_str());
  ASSERT_EQ(localText, "0,5") << "the locale does not use a decimal comma";
  EXPECT_EQ(shortText, kShortText);
  EXPECT_EQ(longText, kLongText);
  EXPECT_EQ(typed, 0.5);
}

// A rotated scan's X depends on the height: the header takes each column's X
// at the picture's mid-height, the long form each point's own.
TEST(ValuesExport, PlaneFitsUseMidHeightInTheHeaderAndEachPointsHeightInTheLongForm) {
  Calibration axes;
  // X = x + height / 2; Y = height / 4 - x / 8.
  axes.AddPoint(Axis::X, {0, 0, 0});
  axes.AddPoint(Axis::X, {10, 0, 10});
  axes.AddPoint(Axis::X, {0, 10, 5});
  axes.AddPoint(Axis::Y, {0, 0, 0});
  axes.AddPoint(Axis::Y, {8, 0, -1});
  axes.AddPoint(Axis::Y, {0, 8, 2});
  ASSERT_TRUE(axes.Fit(Axis::X)->plane);
  GridCells cells(3, 2);
  cells.SetRowCells(1, {"7", "4", "8"});
  // Picture 9 high: mid-height 5.
  EXPECT_EQ(BuildValuesText(cells, axes, {ValuesForm::Short, ',', 9}), ",2.5,12.5\r\n7,1,0.75\r\n");
  EXPECT_EQ(BuildValuesText(cells, axes, {ValuesForm::Long, ',', 9}),
            "line,x,y\r\n7,2,1\r\n7,14,0.75\r\n");
}

// Values that have no short decimal form come out in the fewest digits that
// read back as the same double.
TEST(ValuesExport, EveryNumberReadsBackAsTheFitsDouble) {
  Calibration axes;
  axes.AddPoint(Axis::X, {0, 1, 0});
  axes.AddPoint(Axis::X, {30, 1, 1});
  axes.AddPoint(Axis::Y, {0, 1, 0.1});
  axes.AddPoint(Axis::Y, {0, 1000, 1e6});
  axes.SetScale(Axis::Y, AxisScale::Logarithmic);
  GridCells cells(5, 2);
  cells.SetRowCells(1, {"1", "1", "333", "-2", "999"});
  const std::string text = BuildValuesText(cells, axes, {ValuesForm::Long, ',', 1000});
  const AxisFit& x = *axes.Fit(Axis::X);
  const AxisFit& y = *axes.Fit(Axis::Y);
  const int heights[] = {1, 333, -2, 999};
  std::size_t at = text.find("\r\n") + 2;
  for (int i = 0; i < 4; ++i) {
    const std::size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    const std::size_t comma1 = line.find(',');
    const std::size_t comma2 = line.find(',', comma1 + 1);
    double xValue = 0;
    double yValue = 0;
    std::from_chars(line.data() + comma1 + 1, line.data() + comma2, xValue);
    std::from_chars(line.data() + comma2 + 1, line.data() + line.size(), yValue);
    EXPECT_EQ(xValue, x.ValueAt(i * 10, heights[i])) << line;
    EXPECT_EQ(yValue, y.ValueAt(i * 10, heights[i])) << line;
    EXPECT_EQ(line.substr(comma2 + 1), ShortestText(y.ValueAt(i * 10, heights[i])));
  }
  EXPECT_EQ(at, text.size());
}

// Many lines share heights and columns: each cell's value is its own, from its
// own column and height, in both forms and for aligned and plane fits.
TEST(ValuesExport, EveryCellGetsTheValueOfItsOwnColumnAndHeight) {
  for (const bool plane : {false, true}) {
    Calibration axes;
    axes.AddPoint(Axis::X, {3, 1, 0.1});
    axes.AddPoint(Axis::X, {250, 1, 7.3});
    axes.AddPoint(Axis::Y, {3, 2, -1.7});
    axes.AddPoint(Axis::Y, {3, 90, 4.1});
    if (plane) {
      axes.AddPoint(Axis::X, {10, 90, 0.3});
      axes.AddPoint(Axis::Y, {250, 2, -1.5});
    }
    GridCells cells(30, 40);
    for (int r = 1; r < 40; ++r) {
      std::vector<std::string> row = {std::to_string(r)};
      for (int c = 1; c < 30; ++c) {
        // Heights from a small set, in another order on every row; some empty.
        const int h = (r * 7 + c * 3) % 11;
        row.push_back(h == 0 ? "" : std::to_string(h * 9 - 20));
      }
      cells.SetRowCells(r, row);
    }
    const AxisFit& x = *axes.Fit(Axis::X);
    const AxisFit& y = *axes.Fit(Axis::Y);
    std::string shortText = ",";
    for (int c = 1; c < 30; ++c) {
      shortText += ShortestText(x.ValueAt((c - 1) * 10, 50.5)) + (c < 29 ? "," : "\r\n");
    }
    std::string longText = "line,x,y\r\n";
    for (int r = 1; r < 40; ++r) {
      shortText += std::to_string(r);
      for (int c = 1; c < 30; ++c) {
        shortText += ",";
        const std::string cell(cells.Cell(c, r));
        if (!cell.empty()) {
          const int h = std::stoi(cell);
          shortText += ShortestText(y.ValueAt((c - 1) * 10, h));
          longText += std::to_string(r) + "," + ShortestText(x.ValueAt((c - 1) * 10, h)) + "," +
                      ShortestText(y.ValueAt((c - 1) * 10, h)) + "\r\n";
        }
      }
      shortText += "\r\n";
    }
    EXPECT_EQ(BuildValuesText(cells, axes, {ValuesForm::Short, ',', 100}), shortText) << plane;
    EXPECT_EQ(BuildValuesText(cells, axes, {ValuesForm::Long, ',', 100}), longText) << plane;
  }
}

// Whole heights inside the picture take remembered texts; every other text the
// table reads as a number is converted on its own. All of them share one
// table, each in every column once (row r shifted by r), so remembered texts
// are reused across heights, columns and rows.
TEST(ValuesExport, RememberedTextsMatchTheFitsValueForEveryHeightText) {
  const std::vector<std::string> heights = {
      "0",  "1",          "2",   "3",           "4",          "5",          "6",    "50",
      "99", "100",        "101", "102",         "4000",       "1000000",    "-3",   "-1",
      "+7", "007",        "+0",  "-0",          "  42",       " -8",        "0x10", "$1F",
      "X2", "2147483647", "",    "-2147483648", "0000000100", "00000000101"};
  Calibration thirds;  // values needing up to 17 digits
  thirds.AddPoint(Axis::X, {0, 40, 0});
  thirds.AddPoint(Axis::X, {30, 40, 1});
  thirds.AddPoint(Axis::Y, {7, 1, 0});
  thirds.AddPoint(Axis::Y, {7, 4, 1});
  Calibration longSteps;  // texts of 13 to 17 digits, around the length kept in one entry
  longSteps.AddPoint(Axis::X, {0, 40, 0});
  longSteps.AddPoint(Axis::X, {30, 40, 1});
  longSteps.AddPoint(Axis::Y, {7, 1, 1.2345678901234});
  longSteps.AddPoint(Axis::Y, {7, 2, 2.4691357802468});
  const int n = static_cast<int>(heights.size());
  for (const Calibration& axes : {AlignedAxes(), thirds, longSteps}) {
    const AxisFit& x = *axes.Fit(Axis::X);
    const AxisFit& y = *axes.Fit(Axis::Y);
    GridCells cells(n + 1, n + 1);
    std::string shortRows;
    std::string longRows;
    for (int row = 1; row <= n; ++row) {
      std::vector<std::string> texts = {std::to_string(row)};
      shortRows += std::to_string(row);
      for (int c = 1; c <= n; ++c) {
        const std::string& height = heights[static_cast<std::size_t>((row + c) % n)];
        texts.push_back(height);
        shortRows += ',';
        if (height.empty()) {
          continue;
        }
        const int h = StrToInt(height);
        const int px = (c - 1) * kColumnStep;
        shortRows += ShortestText(y.ValueAt(px, h));
        longRows += std::to_string(row) + ',' + ShortestText(x.ValueAt(px, h)) + ',' +
                    ShortestText(y.ValueAt(px, h)) + "\r\n";
      }
      shortRows += "\r\n";
      cells.SetRowCells(row, texts);
    }
    const std::string shortText = BuildValuesText(cells, axes, Options(ValuesForm::Short));
    EXPECT_EQ(shortText.substr(shortText.find('\n') + 1), shortRows);
    EXPECT_EQ(BuildValuesText(cells, axes, Options(ValuesForm::Long)), "line,x,y\r\n" + longRows);
  }
}

// A table read from its file keeps each row as one run of the file's text,
// whose cells the short form reads eight characters at a time. Its texts are
// those of the same cells set one by one: rows of plain heights, rows mixing
// every kind of cell, and a last line without its line end, whose cells end
// the file's text.
TEST(ValuesExport, RowsReadFromTheTableFileGiveTheTextsOfTheSameCellsSetOneByOne) {
  const std::vector<std::string> odd = {
      "",   "007",  "0",     "100",      "101", "12345",       "+7",         " 42",
      "-3", "0x10", "99999", "12345678", "5",   "00000000101", "1000000000", "$1F"};
  constexpr int kCols = 70;
  constexpr int kRows = 12;
  std::mt19937 random(11);
  std::string file;
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < kRows; ++r) {
    std::vector<std::string> row = {r == 0 ? "" : std::to_string(r)};
    for (int c = 1; c < kCols; ++c) {
      if (r == 0) {
        row.push_back(std::to_string((c - 1) * kColumnStep));
      } else if (r % 3 != 0) {
        row.push_back(std::to_string(1 + random() % 100));  // heights inside the picture
      } else {
        row.push_back(random() % 3 == 0 ? odd[random() % odd.size()]
                                        : std::to_string(random() % 100));
      }
    }
    for (const std::string& cell : row) {
      file += cell + ",";
    }
    if (r + 1 < kRows) {
      file += "\r\n";
    }
    rows.push_back(row);
  }
  // A picture tall enough for the five-digit heights to have remembered texts.
  const ValuesOptions tall{ValuesForm::Short, ',', 100'000};
  GridCells edited(kCols, kRows);
  for (int r = 0; r < kRows; ++r) {
    edited.SetRowCells(r, rows[static_cast<std::size_t>(r)]);
  }
  GridCells read;
  read.SetColCount(kCols);
  ASSERT_EQ(LoadTableText(read, file, kCols), kRows);
  ASSERT_TRUE(read.StoredRow(1).RunText() != nullptr);
  Calibration thirds;  // texts longer than the short ones kept in an entry
  thirds.AddPoint(Axis::X, {0, 40, 0});
  thirds.AddPoint(Axis::X, {30, 40, 1});
  thirds.AddPoint(Axis::Y, {7, 1, 0});
  thirds.AddPoint(Axis::Y, {7, 4, 1});
  for (const Calibration& axes : {AlignedAxes(), thirds}) {
    const std::string expected = BuildValuesText(edited, axes, tall);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), kRows);
    EXPECT_EQ(BuildValuesText(read, axes, tall), expected);
  }
  // A cell that is no number: among plain heights on a row after others
  // (whose heights have remembered texts by then), and near the end of the
  // file. ':' follows '9': "5:" would read as height 60 if only the
  // characters' low bits were looked at.
  std::size_t line7 = 0;
  for (int r = 0; r < 7; ++r) {
    line7 = file.find('\n', line7) + 1;
  }
  for (const std::size_t at : {line7 + 40, file.size() - 6}) {
    for (const char* cell : {"#5", "5#", "5:"}) {
      std::string damaged = file;
      const std::size_t begin = damaged.find(',', at) + 1;
      damaged.replace(begin, damaged.find(',', begin) - begin, cell);
      ASSERT_EQ(LoadTableText(read, damaged, kCols), kRows);
      EXPECT_THROW(BuildValuesText(read, AlignedAxes(), tall), EConvertError) << at << " " << cell;
    }
  }
}

TEST(ValuesExport, ACellThatIsNoNumberRaisesTheTablesConversionErrorAndWritesNothing) {
  testing::TempDir dir(/*enter=*/true);
  GridCells cells = TracedTable();
  // Far into the table, after the first pieces were built.
  cells.SetRowCount(40000);
  for (int r = 3; r < 40000; ++r) {
    cells.SetRowCells(r, {std::to_string(r), "2", "3", "4"});
  }
  cells.SetCell(2, 39000, "abc");
  WriteFileAtomically("image-values.csv", std::string_view("old"));
  for (ValuesForm form : {ValuesForm::Short, ValuesForm::Long}) {
    EXPECT_EQ(ErrorMessage<EConvertError>(
                  [&] { SaveValues(cells, AlignedAxes(), Options(form), "image-values.csv"); }),
              "'abc' は整数ではありません");
    EXPECT_EQ(ErrorMessage<EConvertError>([&] {
                SaveValues(cells, AlignedAxes(), Options(form), "image-values-long.csv");
              }),
              "'abc' は整数ではありません");
  }
  RawBuffer<char> bytes;
  ReadWholeFile("image-values.csv", bytes);
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), "old");
  EXPECT_FALSE(FileExists("image-values-long.csv"));
}

TEST(ValuesExport, AnAxisWithoutAFitIsRefusedWithItsProblem) {
  Calibration axes = AlignedAxes();
  axes.RemovePoint(Axis::Y, 1);
  const std::optional<EAxesError> error = testing::Thrown<EAxesError>(
      [&] { BuildValuesText(TracedTable(), axes, Options(ValuesForm::Short)); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Fault().problem, AxesProblem::TooFewPoints);
  EXPECT_EQ(error->Fault().axis, Axis::Y);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// The points layer follows the lines in both forms, each point at its own
// x and height through each fit (a logarithmic Y among them); without a
// point the text is as it was.
TEST(ValuesExport, PointsFollowTheLinesInChartValues) {
  const GridCells cells = TracedTable();
  Calibration axes = AlignedAxes();
  PointSets points;
  ValuesOptions options = Options(ValuesForm::Long);
  options.points = &points;
  EXPECT_EQ(BuildValuesText(cells, axes, options), kLongText);
  points.Add({1, 1000, 300});  // x 10, height 3: X 200, Y 0.5
  points.Add({2, 550, 100});   // x 5.5, height 1: X 155, Y 0
  EXPECT_EQ(BuildValuesText(cells, axes, options),
            std::string(kLongText) + "\r\nset,x,y\r\n1,200,0.5\r\n2,155,0\r\n");
  options.form = ValuesForm::Short;
  options.separator = '\t';
  EXPECT_EQ(BuildValuesText(cells, axes, options),
            "\t100\t200\t300\r\n1\t0\t\t1\r\n2\t\t0.5\t\r\n\r\nset\tx\ty\r\n1\t200\t0."
            "5\r\n2\t155\t0\r\n");
  // Y from 1 at height 1 to 100 at height 5: height 3 is 10 on a log scale.
  Calibration logAxes;
  logAxes.AddPoint(Axis::X, {0, 40, 100});
  logAxes.AddPoint(Axis::X, {20, 40, 300});
  logAxes.SetScale(Axis::Y, AxisScale::Logarithmic);
  logAxes.AddPoint(Axis::Y, {7, 1, 1});
  logAxes.AddPoint(Axis::Y, {7, 5, 100});
  const std::vector<ChartSet> sets = ChartSets(points, logAxes);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].set, 1);
  EXPECT_DOUBLE_EQ(sets[0].points[0].y, 10);
  EXPECT_DOUBLE_EQ(sets[1].points[0].y, 1);
}

}  // namespace
}  // namespace vantrel
