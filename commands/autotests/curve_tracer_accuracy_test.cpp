// How well the tracer reads charts drawn with known curves: every height it
// fills is compared with the curve's true height at that column. One case per
// kind of chart; each line of the output gives the chart's figures. Then one
// chart traced and exported in its own values.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/curve_tracer.h"
#include "commands/values_export.h"
#include "model/axes.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel {
namespace {

std::vector<std::string> SplitCommas(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma = line.find(','); comma != std::string::npos;
       comma = line.find(',', start)) {
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Text needs a running application; the charts need nothing else of Qt.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "curve_tracer_accuracy_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QGuiApplication> app_;
};
[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kColumns = kWidth / kColumnStep;  // x 0 to 590 lie in the picture

// A curve as the row of its centre line at each x (rows counted from the top,
// pixel centres at whole numbers).
using Curve = std::function<double(double)>;

double Wave(double x) {
  return 200 + 120 * std::sin(x / 80);  // up to 1.5 rows per pixel
}
double MirroredWave(double x) {
  return 200 - 120 * std::sin(x / 80);
}
double Rising(double x) {
  return 300 - 0.12 * x;
}
double Falling(double x) {
  return 230 + 0.12 * x;  // meets Rising at x 292, 7 degrees apart
}

void DrawCurve(QPainter& painter, const Curve& curve, const QPen& pen) {
  QPainterPath path;
  // From beyond the edges, so that no end of the stroke lies in the picture.
  path.moveTo(-4.5, curve(-5) + 0.5);
  for (int x = -4; x < kWidth + 5; ++x) {
    path.lineTo(x + 0.5, curve(x) + 0.5);
  }
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

QPen Pen(QColor color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
}

// Dashes 6 pen widths long, 3 apart.
QPen Dashes(QColor color, double width) {
  QPen pen = Pen(color, width);
  pen.setDashPattern({6, 3});
  return pen;
}

const QColor kBlue(30, 60, 200);
const QColor kRed(220, 30, 30);
const QColor kInk(20, 20, 20);

void Grid(QPainter& painter, QColor color) {
  painter.setPen(Pen(color, 1));
  for (int x = 0; x < kWidth; x += 50) {
    painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, kHeight));
  }
  for (int y = 0; y < kHeight; y += 50) {
    painter.drawLine(QPointF(0, y + 0.5), QPointF(kWidth, y + 0.5));
  }
}

void Label(QPainter& painter, double x, double y, const QString& text) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(14);
  painter.setFont(font);
  const QRectF box = painter.fontMetrics().boundingRect(text).adjusted(-3, -2, 3, 2);
  const QRectF placed = box.translated(x - box.center().x(), y - box.center().y());
  painter.fillRect(placed, Qt::white);
  painter.setPen(kInk);
  painter.drawText(placed, Qt::AlignCenter, text);
}

QImage Jpeg(const QImage& image, int quality) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return QImage::fromData(buffer.data(), "jpeg").convertToFormat(QImage::Format_RGB32);
}

// A chart drawn on a white picture, as the tracer reads it.
QImage WhiteChart(const std::function<void(QPainter&)>& draw, bool smooth) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  draw(painter);
  return image;
}

void CopyPicture(const QImage& image, TBitmap& picture) {
  picture.SetSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::memcpy(picture.Pixels() + std::size_t(y) * kWidth, image.constScanLine(y),
                std::size_t(kWidth) * 4);
  }
}

struct Chart {
  const char* name;
  // Draws the chart on a white picture; antialiasing is set by `smooth`.
  std::function<void(QPainter&)> draw;
  bool smooth;
  Curve truth;  // the curve traced
  int pointerX;
  // Goals: the largest error of a filled height, and the fewest columns that
  // must be filled (all kColumns for a curve with nothing over it).
  int maxError;
  int minFilled;
  // The chart as a JPEG of this quality instead, 0 for none.
  int jpegQuality = 0;
  friend void PrintTo(const Chart& c, std::ostream* os) { *os << c.name; }
};

const Chart kCharts[] = {
    {"Plain1px", [](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 1)); }, false, Wave, 205, 1,
     kColumns},
    {"Plain3px", [](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 3)); }, false, Wave, 205, 1,
     kColumns},
    {"AntiAliased1px", [](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 1)); }, true, Wave, 205, 1,
     kColumns},
    {"AntiAliased3px", [](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 3)); }, true, Wave, 205, 1,
     kColumns},
    {"Dashed", [](QPainter& p) { DrawCurve(p, Wave, Dashes(kBlue, 1.5)); }, true, Wave, 205, 1,
     kColumns / 3},
    // Red drawn last, over the blue at each crossing.
    {"CrossingOtherColour",
     [](QPainter& p) {
       DrawCurve(p, Wave, Pen(kBlue, 2));
       DrawCurve(p, MirroredWave, Pen(kRed, 2));
     },
     true, Wave, 205, 1, kColumns * 3 / 4},
    {"CrossingSameColourShallow",
     [](QPainter& p) {
       DrawCurve(p, Rising, Pen(kBlue, 1.5));
       DrawCurve(p, Falling, Pen(kBlue, 1.5));
     },
     true, Rising, 45, 1, kColumns * 3 / 4},
    {"UnderLabel",
     [](QPainter& p) {
       DrawCurve(p, Wave, Pen(kInk, 1.5));
       Label(p, 330, Wave(330), QStringLiteral("42.5 mg"));
     },
     true, Wave, 205, 1, kColumns * 3 / 4},
    {"SameColourGrid",
     [](QPainter& p) {
       Grid(p, kInk);
       DrawCurve(p, Wave, Pen(kInk, 1.5));
     },
     true, Wave, 205, 1, kColumns * 2 / 3},
    {"JpegScan",
     [](QPainter& p) {
       Grid(p, QColor(190, 190, 190));
       DrawCurve(p, Wave, Pen(kBlue, 2));
       DrawCurve(p, MirroredWave, Pen(kRed, 2));
       Label(p, 460, Wave(460) + 30, QStringLiteral("sample A"));
     },
     true, Wave, 205, 1, kColumns * 3 / 4, 60},
};

class CurveTracerAccuracy : public ::testing::TestWithParam<Chart> {};

TEST_P(CurveTracerAccuracy, FilledHeightsLieOnTheCurve) {
  const Chart& chart = GetParam();
  QImage image = WhiteChart(chart.draw, chart.smooth);
  if (chart.jpegQuality > 0) {
    image = Jpeg(image, chart.jpegQuality);
  }
  TBitmap picture;
  CopyPicture(image, picture);
  GridCells cells(ColumnCountForWidth(kWidth), 2);

  const int pointerY = static_cast<int>(std::lround(chart.truth(chart.pointerX)));
  const TraceReport report = TraceCurve(picture, cells, 1, chart.pointerX, pointerY);

  // A height is judged against the pixel row the true curve passes through
  // (the height a perfect click gives); the largest distance from the true,
  // fractional height is shown as well.
  int filled = 0;
  std::int64_t worstRows = 0;
  double worst = 0;
  for (int col = 1; col <= kColumns; ++col) {
    const std::string_view text = cells.Cell(col, 1);
    if (text.empty()) {
      continue;
    }
    ++filled;
    const double truth = kHeight - chart.truth(double(ColumnX(col)));
    const std::int64_t rows = std::abs(StrToInt(text) - RoundHalfEven(truth));
    worstRows = std::max(worstRows, rows);
    worst = std::max(worst, std::abs(StrToInt(text) - truth));
    EXPECT_LE(rows, chart.maxError) << "x " << ColumnX(col) << ": " << text << ", truth " << truth;
  }
  std::printf("%-26s filled %2d  skipped %2d  unsure %2d  max error %lld rows (%.2f px)\n",
              chart.name, report.filled, report.skipped, report.unsure,
              static_cast<long long>(worstRows), worst);
  EXPECT_EQ(report.filled, filled);
  EXPECT_GE(filled, chart.minFilled);
}

INSTANTIATE_TEST_SUITE_P(Charts, CurveTracerAccuracy, ::testing::ValuesIn(kCharts),
                         [](const auto& info) { return std::string(info.param.name); });

// A traced chart in its own values: the wave drawn on axes of years (x 0 is
// 1990, 20 pixels a year) and volts (height 100 is 0 V, 50 pixels a volt),
// two reference points an axis, traced from one point and exported. Every
// exported value is within the tracer's error (a row, plus the half row a
// whole height rounds off) of the value the chart was drawn from.
TEST(TracedChartValues, TheExportGivesTheValuesTheChartWasDrawnFrom) {
  TBitmap picture;
  CopyPicture(WhiteChart([](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 2)); }, true), picture);
  GridCells cells(ColumnCountForWidth(kWidth), 2);
  TraceCurve(picture, cells, 1, 205, static_cast<int>(std::lround(Wave(205))));

  Calibration axes;
  axes.AddPoint(Axis::X, {0, 200, 1990});
  axes.AddPoint(Axis::X, {500, 200, 2015});
  axes.AddPoint(Axis::Y, {40, 100, 0});
  axes.AddPoint(Axis::Y, {40, 300, 4});
  const std::string text = BuildValuesText(cells, axes, {ValuesForm::Short, ',', kHeight});
  const std::size_t headerEnd = text.find("\r\n");
  const std::vector<std::string> years = SplitCommas(text.substr(0, headerEnd));
  const std::vector<std::string> volts =
      SplitCommas(text.substr(headerEnd + 2, text.find("\r\n", headerEnd + 2) - headerEnd - 2));
  ASSERT_EQ(years.size(), std::size_t(cells.ColCount()));
  ASSERT_EQ(volts.size(), std::size_t(cells.ColCount()));
  constexpr double kVoltsPerRow = 1.0 / 50;
  double worst = 0;
  int filled = 0;
  std::printf("  x px   year     exported V  drawn V\n");
  for (int col = 1; col < cells.ColCount(); ++col) {
    const double x = double(ColumnX(col));
    EXPECT_EQ(years[std::size_t(col)], ShortestText(1990 + x / 20)) << "x " << x;
    if (volts[std::size_t(col)].empty()) {
      continue;
    }
    ++filled;
    const double exported = std::stod(volts[std::size_t(col)]);
    const double drawn = (kHeight - Wave(x) - 100) * kVoltsPerRow;
    worst = std::max(worst, std::abs(exported - drawn));
    EXPECT_LE(std::abs(exported - drawn), 1.5 * kVoltsPerRow + 1e-12) << "x " << x;
    if (col % 6 == 1) {
      std::printf("  %4.0f   %-8s %-11s %.4f\n", x, years[std::size_t(col)].c_str(),
                  volts[std::size_t(col)].c_str(), drawn);
    }
  }
  std::printf("  %d of %d columns exported; largest difference %.4f V (%.2f rows)\n", filled,
              kColumns, worst, worst / kVoltsPerRow);
  EXPECT_EQ(filled, kColumns);
}

}  // namespace
}  // namespace vantrel
