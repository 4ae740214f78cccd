// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --auto`: pictures worked on side by side, each into its own files
// beside it, one line each in the order given; exit 3 and nothing written
// where a picture needs a person before its curves are traced.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/auto_run.h"
#include "app/command_line.h"
#include "model/line_labels_file.h"
#include "platform/ocr/tesseract_reader.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// X 0 at x 20 and 10 at x 300; Y 0 at height 20 and 1 at height 180.
const char kAxes[] = "scale x linear\nscale y linear\nx 20 5 0\nx 300 5 10\ny 5 20 0\ny 5 180 1\n";

// A framed chart with `curves` smooth curves 2 pixels wide, well apart, and
// with `names` a legend naming them at the top right.
void WriteChart(const fs::path& file, int curves, const std::vector<QString>& names = {}) {
  QImage chart(kWidth, kHeight, QImage::Format_RGB32);
  chart.fill(Qt::white);
  QPainter painter(&chart);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(QRectF(10.5, 10.5, kWidth - 21, kHeight - 21));
  const QRgb colors[] = {0x1F77B4, 0xD62728};
  for (int k = 0; k < curves; ++k) {
    QPainterPath path;
    for (double x = 11; x <= kWidth - 11; x += 1) {
      const double row = 60 + 80 * k + 20 * std::sin(x / 40 + k);
      x == 11 ? path.moveTo(x, row) : path.lineTo(x, row);
    }
    painter.setPen(QPen(QColor::fromRgb(colors[k]), 2));
    painter.drawPath(path);
  }
  if (!names.empty()) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(200.5, 14.5, 100, 12 + 20 * double(names.size())));
    for (std::size_t k = 0; k < names.size(); ++k) {
      const double y = 26 + 20 * double(k);
      painter.setPen(QPen(QColor::fromRgb(colors[k]), 2));
      painter.drawLine(QPointF(206, y), QPointF(232, y));
      painter.setPen(Qt::black);
      painter.drawText(QPointF(240, y + 5), names[k]);
    }
  }
  painter.end();
  ASSERT_TRUE(chart.save(QString::fromStdString(file.string()), "PNG"));
}

void WriteText(const fs::path& file, const std::string& text) {
  testing::WriteFile(file, text);
}

struct AutoRun {
  int exit = 0;
  std::vector<std::string> lines;
  std::string err;
};

AutoRun RunAutoOn(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--auto");
  std::ostringstream parseOut;
  std::ostringstream parseErr;
  const CommandLine line = ParseCommandLine(arguments, parseOut, parseErr);
  EXPECT_TRUE(line.autoTrace) << parseErr.str();
  std::ostringstream out;
  std::ostringstream err;
  AutoRun run;
  run.exit = RunAuto(line, out, err);
  std::istringstream printed(out.str());
  for (std::string text; std::getline(printed, text);) {
    run.lines.push_back(text);
  }
  run.err = err.str();
  return run;
}

// The files of a folder, by name.
std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AutoRun, PicturesSideBySideEachGetTheirOwnFilesAndOneLineInOrder) {
  testing::TempDir dir;
  std::vector<std::string> pictures;
  // Twelve pictures of one name in folders of their own, one or two curves
  // each: the threads must not mix them up.
  for (int k = 0; k < 12; ++k) {
    const fs::path folder = dir / ("c" + std::to_string(k));
    fs::create_directories(folder);
    WriteChart(folder / "chart.png", 1 + k % 2);
    WriteText(folder / "chart.axes", kAxes);
    pictures.push_back((folder / "chart.png").string());
  }
  const AutoRun run = RunAutoOn(pictures);
  ASSERT_EQ(run.lines.size(), pictures.size());
  EXPECT_EQ(run.exit, kExitOk) << run.lines[0];
  for (int k = 0; k < 12; ++k) {
    const fs::path folder = dir / ("c" + std::to_string(k));
    const int curves = 1 + k % 2;
    EXPECT_EQ(
        run.lines[std::size_t(k)].rfind(pictures[std::size_t(k)] + ": " + std::to_string(curves) +
                                            (curves == 1 ? " curve, " : " curves, "),
                                        0),
        0u)
        << run.lines[std::size_t(k)];
    EXPECT_NE(run.lines[std::size_t(k)].find(" 0 unsure, worst residual 0.00 px"),
              std::string::npos)
        << run.lines[std::size_t(k)];
    EXPECT_EQ(Files(folder), (std::vector<std::string>{"chart-lines.csv", "chart-values.csv",
                                                       "chart.axes", "chart.csv", "chart.png"}));
    // The table as the window writes it: a header of the columns' x, a line
    // a curve.
    const std::string table = testing::ReadFile(folder / "chart.csv");
    EXPECT_EQ(table.rfind(",0,10,20,", 0), 0u);
    EXPECT_NE(table.find("\r\n" + std::to_string(curves) + ","), std::string::npos);
    EXPECT_EQ(LoadLineLabels((folder / "chart-lines.csv").string()).Given().size(),
              std::size_t(curves));
    // The values: X 0 at x 20, 10 at x 300.
    const std::string values = testing::ReadFile(folder / "chart-values.csv");
    EXPECT_EQ(values.rfind(",-0.7142857142857143,-0.35714285714285715,0,0.35714285714285715,", 0),
              0u)
        << values;
  }
}

TEST(AutoRun, APictureThatNeedsAPersonGetsNoFileAndItsLineSaysWhy) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    const char* axes;   // the picture's own axes file, if any
    const char* table;  // its table file, if any
    bool axesFrom;
    const char* says;
    bool traced;  // its curves were traced and written all the same
  };
  const Case cases[] = {
      {"noaxes", nullptr, nullptr, false,
       "needs a person: no axes: neither its axes file nor --axes-from, and Find axes for ", false},
      {"damaged", "scale x linear\nx 1 2\n", nullptr, false, "is damaged", false},
      {"onefit", "scale x linear\nscale y linear\nx 20 5 0\nx 300 5 10\ny 5 20 0\n", nullptr, false,
       "needs a person: ", false},
      {"lines", kAxes, ",0,10,\r\n1,,50,\r\n", false, "already holds traced lines", false},
      {"journal", kAxes, ",0,10,\r\n1,,,\r\n", false, ".chart.csv.journal holds changes", false},
      {"from", nullptr, nullptr, true, "1 curve, ", true},
  };
  WriteText(dir / "reference.axes", kAxes);
  for (const Case& c : cases) {
    const fs::path folder = dir / c.name;
    fs::create_directories(folder);
    WriteChart(folder / "chart.png", 1);
    if (c.axes != nullptr) {
      WriteText(folder / "chart.axes", c.axes);
    }
    if (c.table != nullptr) {
      WriteText(folder / "chart.csv", c.table);
    }
    if (std::string(c.name) == "journal") {
      // What the window left of changes it did not save.
      WriteText(folder / ".chart.csv.journal", "changes");
    }
    const std::vector<std::string> before = Files(folder);
    std::vector<std::string> arguments{(folder / "chart.png").string()};
    if (c.axesFrom) {
      arguments.push_back("--axes-from");
      arguments.push_back((dir / "reference.axes").string());
    }
    const AutoRun run = RunAutoOn(arguments);
    ASSERT_EQ(run.lines.size(), 1u) << c.name;
    EXPECT_NE(run.lines[0].find(c.says), std::string::npos) << run.lines[0];
    if (c.traced) {
      EXPECT_EQ(run.exit, kExitOk) << run.lines[0];
      // The axes taken are kept with the picture.
      EXPECT_EQ(testing::ReadFile(folder / "chart.axes"), kAxes);
      EXPECT_TRUE(fs::exists(folder / "chart-values.csv"));
    } else {
      EXPECT_EQ(run.exit, kExitNeedsPerson) << c.name;
      EXPECT_EQ(Files(folder), before) << c.name << ": nothing is written";
    }
  }
  // A picture that is not there, among good ones: the others are done.
  const fs::path good = dir / "from" / "chart.png";
  fs::remove(dir / "from" / "chart.csv");
  const AutoRun run = RunAutoOn({(dir / "missing.png").string(), good.string()});
  EXPECT_EQ(run.exit, kExitNeedsPerson);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0].rfind((dir / "missing.png").string() + ": needs a person: ", 0), 0u)
      << run.lines[0];
  EXPECT_EQ(run.lines[1].rfind(good.string() + ": 1 curve, ", 0), 0u) << run.lines[1];
}

TEST(AutoRun, TheLegendsWordsNameTheLinesInTheValues) {
  ASSERT_TRUE(TesseractReader().Ready()) << "tesseract-ocr-eng (scripts/setup.sh)";
  testing::TempDir dir;
  // The legend lies over the plot's top: the curves run below it.
  WriteChart(dir / "chart.png", 2, {QStringLiteral("model"), QStringLiteral("data")});
  WriteText(dir / "chart.axes", kAxes);
  const AutoRun run = RunAutoOn({(dir / "chart.png").string()});
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0].rfind((dir / "chart.png").string() + ": 2 curves, ", 0), 0u)
      << run.lines[0];
  const SetLabels labels = LoadLineLabels((dir / "chart-lines.csv").string());
  EXPECT_EQ(labels.Name(1), "model");
  EXPECT_EQ(labels.Name(2), "data");
  const std::string values = testing::ReadFile(dir / "chart-values.csv");
  EXPECT_NE(values.find("\r\nmodel,"), std::string::npos) << values.substr(0, 200);
  EXPECT_NE(values.find("\r\ndata,"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
