// SPDX-License-Identifier: GPL-3.0-or-later
// How well the tracer reads charts drawn with known curves: every height it
// fills is compared with the curve's true height at that column, and the
// columns it fills are counted against each case's goal. One case per kind of
// chart, each curve of it traced from one or more starts; each line of the
// output gives the figures of one trace. Then one chart traced and exported
// in its own values.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/curve_tracer.h"
#include "commands/values_export.h"
#include "drawn_charts.h"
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

using namespace charts;

constexpr int kColumns = kWidth / kColumnStep;  // x 0 to 590 lie in the picture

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

// Rises 200 pixels between x 418 and 443 and leaves the picture at x 447.
double SteepRise(double x) {
  return 390 - std::exp((x - 400) / 8);
}
// A slope with a step of 150 rows up between x 304 and 305.
double Step(double x) {
  return (x < 304.5 ? 300 : 150) - 0.1 * x;
}

// Three curves through (300, 200): red swings up to 33 rows a pixel, green
// runs under blue for about 25 pixels either side of the meeting point.
double RedSwing(double x) {
  return 200 + 130 * std::sin((x - 300) / 40);
}
double GreenSwing(double x) {
  return 200 - 120 * std::sin((x - 300) / 90);
}
double BlueSwing(double x) {
  return 200 - 1.25 * (x - 300) + 0.002 * (x - 300) * (x - 300) * (x > 300 ? 1 : -1);
}

// A bell whose peak (row 50 at x 300) touches the frame's top line, 4 pixels
// a column on its flanks.
double Bell(double x) {
  return 385 - 335 * std::exp(-((x - 300) / 75) * ((x - 300) / 75));
}
// On the axis (row 340) from x 200 to 330, rising away from it either side.
double OnTheAxis(double x) {
  const double off = x < 200 ? 200 - x : (x > 330 ? x - 330 : 0);
  return 340 - 0.004 * off * off;
}

// A trunk that parts into three branches at x 200: -1 below, 0 on, 1 above.
Curve Branch(int side) {
  return [side](double x) {
    const double apart = x > 200 ? 0.001 * (x - 200) * (x - 200) : 0;
    return 170 + 0.03 * x - side * apart;
  };
}

// A line chart: data every 45 pixels on the wave.
std::vector<Point> WavePoints() {
  std::vector<Point> points;
  for (double x = -35; x < kWidth + 45; x += 45) {
    points.push_back({x, Wave(x)});
  }
  return points;
}
double WavePolyline(double x) {
  static const std::vector<Point> points = WavePoints();
  return PolylineRow(points, x);
}

const QColor kBlue(30, 60, 200);
const QColor kRed(220, 30, 30);
const QColor kInk(20, 20, 20);
const QColor kOrange(255, 127, 14);
const QColor kTabBlue(31, 119, 180);
const QColor kNavy(10, 10, 45);

// Crosses the legend box at the upper right from its lower edge (x 500).
double IntoTheLegend(double x) {
  return 350 - 0.55 * x;
}

const QTransform kScanTurn = Turn(1.5);

// Steep curves are drawn in quarter pixels, so that the strokes between
// columns are the curve's own.
constexpr double kFine = 0.25;

// One curve of a chart, traced from each of its starts (the pointer on the
// curve at that x).
struct Trace {
  Curve truth;
  std::vector<int> starts;
  // The share of its columns that must be filled: the guides from `fromX` on
  // where the curve lies inside the picture.
  double minShare;
  int fromX = 0;
};

struct Chart {
  const char* name;
  std::function<QImage()> picture;
  std::vector<Trace> traces;
  // The first charts' own goal as well: no height more than this many rows
  // from the row the true curve passes through; -1 for none.
  int maxRows = -1;
  friend void PrintTo(const Chart& c, std::ostream* os) { *os << c.name; }
};

// Every filled height lies at most this far from the true curve.
constexpr double kMaxErrorPx = 1.5;

std::function<QImage()> Drawn(std::function<void(QPainter&)> draw, bool smooth = true,
                              int jpegQuality = 0) {
  return [=] {
    const QImage image = WhiteChart(draw, smooth);
    return jpegQuality > 0 ? Jpeg(image, jpegQuality) : image;
  };
}

Trace Whole(Curve truth, int start, double minShare) {
  return {std::move(truth), {start}, minShare};
}

const Chart kCharts[] = {
    {"Plain1px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 1)); }, false),
     {Whole(Wave, 205, 1)},
     1},
    {"Plain3px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 3)); }, false),
     {Whole(Wave, 205, 1)},
     1},
    {"AntiAliased1px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 1)); }),
     {Whole(Wave, 205, 1)},
     1},
    {"AntiAliased3px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Pen(kBlue, 3)); }),
     {Whole(Wave, 205, 1)},
     1},
    {"Dashed",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Dashed(kBlue, 1.5, 9, 4.5)); }),
     {Whole(Wave, 205, 1.0 / 3)},
     1},
    // Red drawn last, over the blue at each crossing.
    {"CrossingOtherColour",
     Drawn([](QPainter& p) {
       DrawCurve(p, Wave, Pen(kBlue, 2));
       DrawCurve(p, MirroredWave, Pen(kRed, 2));
     }),
     {Whole(Wave, 205, 0.75)},
     1},
    {"CrossingSameColourShallow",
     Drawn([](QPainter& p) {
       DrawCurve(p, Rising, Pen(kBlue, 1.5));
       DrawCurve(p, Falling, Pen(kBlue, 1.5));
     }),
     {Whole(Rising, 45, 0.75)},
     1},
    {"UnderLabel",
     Drawn([](QPainter& p) {
       DrawCurve(p, Wave, Pen(kInk, 1.5));
       Label(p, 330, Wave(330), QStringLiteral("42.5 mg"), kInk);
     }),
     {Whole(Wave, 205, 0.75)},
     1},
    {"SameColourGrid",
     Drawn([](QPainter& p) {
       Grid(p, kInk, 50);
       DrawCurve(p, Wave, Pen(kInk, 1.5));
     }),
     {Whole(Wave, 205, 2.0 / 3)},
     1},
    {"JpegScan",
     Drawn(
         [](QPainter& p) {
           Grid(p, QColor(190, 190, 190), 50);
           DrawCurve(p, Wave, Pen(kBlue, 2));
           DrawCurve(p, MirroredWave, Pen(kRed, 2));
           Label(p, 460, Wave(460) + 30, QStringLiteral("sample A"), kInk);
         },
         true, 60),
     {Whole(Wave, 205, 0.75)},
     1},

    // Two thick curves of an office suite's chart, crossing once.
    {"ThickCrossing",
     Drawn([](QPainter& p) {
       DrawCurve(
           p, [](double x) { return 330 - 0.45 * x; }, Pen(QColor(68, 114, 196), 6));
       DrawCurve(
           p, [](double x) { return 120 + 0.35 * x; }, Pen(QColor(237, 125, 49), 6));
     }),
     {Whole([](double x) { return 330 - 0.45 * x; }, 100, 0.95),
      Whole([](double x) { return 120 + 0.35 * x; }, 100, 0.95)}},
    // The orange curve passes behind the legend, whose orange sample line lies
    // on its way; inside the box only a washed-out trace of it shows.
    {"Legend",
     Drawn([](QPainter& p) {
       Grid(p, QColor(235, 235, 235), 50);
       DrawCurve(p, IntoTheLegend, Pen(kOrange, 1.5));
       DrawCurve(p, MirroredWave, Pen(kTabBlue, 1.5));
       Legend(p, 490, 20, {{Pen(kTabBlue, 1.5), "falling"}, {Pen(kOrange, 1.5), "rising"}});
     }),
     {{IntoTheLegend, {150, 420}, 0.75}}},
    {"Dashed1px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Dashed(kBlue, 1, 7, 3)); }),
     {{Wave, {205, 404}, 0.95}}},
    {"Dashed2px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Dashed(kBlue, 2, 7, 3)); }),
     {{Wave, {205, 404}, 0.95}}},
    {"Dotted1px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Dashed(kBlue, 1, 1, 2)); }),
     {{Wave, {205, 404}, 0.95}}},
    {"Dotted2px",
     Drawn([](QPainter& p) { DrawCurve(p, Wave, Dashed(kBlue, 2, 1, 2)); }),
     {{Wave, {205, 404}, 0.95}}},
    {"SquareMarkers",
     Drawn(
         [](QPainter& p) { DrawMarkedLine(p, WavePoints(), Pen(kBlue, 1.5), Marker::Square, 7); }),
     {{WavePolyline, {205, 442}, 0.95}}},
    {"CircleMarkers",
     Drawn([](QPainter& p) { DrawMarkedLine(p, WavePoints(), Pen(kRed, 2), Marker::Circle, 7); }),
     {{WavePolyline, {205, 442}, 0.95}}},
    {"SteepExponential",
     Drawn([](QPainter& p) { DrawCurve(p, SteepRise, Pen(kBlue, 2), kFine); }),
     {{SteepRise, {200, 436}, 1}}},
    {"VerticalStep",
     Drawn([](QPainter& p) { DrawCurve(p, Step, Pen(kBlue, 2), kFine); }),
     {{Step, {150, 450}, 1}}},
    {"LabelOfTheCurvesColour",
     Drawn([](QPainter& p) {
       DrawCurve(p, Wave, Pen(kBlue, 2));
       Label(p, 300, Wave(300) - 14, QStringLiteral("y = sin x"), kBlue, false);
     }),
     {{Wave, {205, 500}, 0.95}}},
    {"CrookedScan",
     [] {
       const QImage image = WhiteChart(
           [](QPainter& p) {
             p.setTransform(kScanTurn);
             Grid(p, QColor(190, 190, 190), 50);
             DrawCurve(p, Wave, Pen(kBlue, 2));
             DrawCurve(p, MirroredWave, Pen(kRed, 2));
             Label(p, 460, Wave(460) + 30, QStringLiteral("sample A"), kInk);
           },
           true);
       return Scanned(image, 12, 50);
     },
     {{Turned(Wave, kScanTurn), {205, 420}, 0.75}}},
    // Drawn as gnuplot does: 1-pixel lines without antialiasing, a legend of
    // sample lines.
    {"ThreeSteepCurves",
     Drawn(
         [](QPainter& p) {
           DrawCurve(p, RedSwing, Pen(Qt::red, 1), kFine);
           DrawCurve(p, GreenSwing, Pen(Qt::green, 1));
           DrawCurve(p, BlueSwing, Pen(Qt::blue, 1));
           QFont font(QStringLiteral("Liberation Sans"));
           font.setPixelSize(12);
           p.setFont(font);
           int y = 20;
           for (const auto& [color, name] :
                {std::pair{Qt::red, "sin(x)"}, std::pair{Qt::green, "-sin(x/2)"},
                 std::pair{Qt::blue, "1-x"}}) {
             p.setPen(Qt::black);
             p.drawText(QRectF(470, y - 8, 60, 16), Qt::AlignRight | Qt::AlignVCenter, name);
             p.setPen(Pen(color, 1));
             p.drawLine(540, y, 585, y);
             y += 16;
           }
         },
         false),
     {{RedSwing, {80, 220, 480, 540}, 0.9},
      {GreenSwing, {80, 220, 480, 540}, 0.9},
      {BlueSwing, {80, 220, 480, 540}, 0.9}}},
    // A dark navy bell under a grey frame it touches, on a pink grid, as a
    // JPEG.
    {"BellUnderTheFrame",
     Drawn(
         [](QPainter& p) {
           Grid(p, QColor(255, 192, 203), 40);
           p.save();
           p.setClipRect(QRectF(20, 50, 560, 339));
           DrawCurve(p, Bell, Pen(kNavy, 2), kFine);
           p.restore();
           p.setPen(Pen(QColor(125, 125, 125), 1));
           p.setBrush(Qt::NoBrush);
           p.drawRect(QRectF(19.5, 49.5, 561, 340));
         },
         true, 75),
     {{Bell, {60, 240, 330, 420, 540}, 0.9, 20}}},
    // A black curve on a black axis for a stretch, and off it either side.
    {"AlongTheAxis",
     Drawn([](QPainter& p) {
       DrawCurve(p, OnTheAxis, Pen(kInk, 2));
       p.setPen(Pen(kInk, 1));
       p.drawLine(QPointF(0, 340.5), QPointF(kWidth, 340.5));
       p.drawLine(QPointF(10.5, 0), QPointF(10.5, kHeight));
     }),
     {{OnTheAxis, {80, 260, 450}, 0.9, 20}}},
    // Thick black branches on black graph paper, its lines on the guides.
    {"GraphPaperBranches",
     Drawn([](QPainter& p) {
       Grid(p, Qt::black, 20, 1);
       Grid(p, Qt::black, 100, 3);
       for (const int side : {-1, 0, 1}) {
         DrawCurve(p, Branch(side), Pen(Qt::black, 5));
       }
     }),
     {{Branch(-1), {450}, 0.8, 200},
      {Branch(0), {300, 450}, 0.8, 200},
      {Branch(1), {450}, 0.8, 200}}},
};

// The heights the true curve takes across a guide's pixel column: on a steep
// curve the column spans many, any of which a perfect click may give.
std::pair<double, double> TrueHeights(const Curve& truth, double x) {
  double lo = 1e9;
  double hi = -1e9;
  for (int i = -10; i <= 10; ++i) {
    const double height = kHeight - truth(x + i / 20.0);
    lo = std::min(lo, height);
    hi = std::max(hi, height);
  }
  return {lo, hi};
}

bool Inside(const Curve& truth, double x) {
  const double row = truth(x);
  return row >= 0 && row <= kHeight - 1;
}

void CopyPicture(const QImage& image, TBitmap& picture) {
  picture.SetSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::memcpy(picture.Pixels() + std::size_t(y) * kWidth, image.constScanLine(y),
                std::size_t(kWidth) * 4);
  }
}

class CurveTracerAccuracy : public ::testing::TestWithParam<Chart> {};

TEST_P(CurveTracerAccuracy, FilledHeightsLieOnTheCurve) {
  const Chart& chart = GetParam();
  TBitmap picture;
  CopyPicture(chart.picture(), picture);
  // The walk and the global path are held to the same goals.
  for (const TraceMethod method : {TraceMethod::Walk, TraceMethod::Path}) {
    const char* methodName = method == TraceMethod::Walk ? "walk" : "path";
    for (std::size_t t = 0; t < chart.traces.size(); ++t) {
      const Trace& trace = chart.traces[t];
      for (const int startX : trace.starts) {
        SCOPED_TRACE(std::string(methodName) + ", curve " + std::to_string(t + 1) + " from x " +
                     std::to_string(startX));
        GridCells cells(ColumnCountForWidth(kWidth), 2);
        const int pointerY = static_cast<int>(std::lround(trace.truth(startX)));
        const TraceReport report = TraceCurve(picture, cells, 1, startX, pointerY, {method});

        int filled = 0;
        int own = 0;
        int ownFilled = 0;
        double worst = 0;
        for (int col = 1; col <= kColumns; ++col) {
          const double x = double(ColumnX(col));
          const bool counts = x >= trace.fromX && Inside(trace.truth, x);
          own += counts ? 1 : 0;
          const std::string_view text = cells.Cell(col, 1);
          if (text.empty()) {
            continue;
          }
          ++filled;
          ownFilled += counts ? 1 : 0;
          const std::int64_t height = StrToInt(text);
          const auto [lo, hi] = TrueHeights(trace.truth, x);
          const double error = std::max({0.0, lo - double(height), double(height) - hi});
          worst = std::max(worst, error);
          EXPECT_LE(error, kMaxErrorPx)
              << "x " << x << ": " << text << ", truth " << lo << " to " << hi;
          if (chart.maxRows >= 0) {
            const double truth = kHeight - trace.truth(x);
            EXPECT_LE(std::abs(height - RoundHalfEven(truth)), chart.maxRows)
                << "x " << x << ": " << text << ", truth " << truth;
          }
        }
        std::printf(
            "%-26s %s curve %zu from x %3d: filled %2d of %2d  skipped %2d  unsure %2d  "
            "worst %.2f px\n",
            chart.name, methodName, t + 1, startX, ownFilled, own, report.skipped, report.unsure,
            worst);
        EXPECT_EQ(report.filled, filled);
        EXPECT_GE(ownFilled, static_cast<int>(std::ceil(trace.minShare * own - 1e-9)));
      }
    }
  }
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
