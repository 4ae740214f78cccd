// SPDX-License-Identifier: GPL-3.0-or-later
// The curve finder on charts drawn with Qt's painter as plotting programs
// draw them: every curve found once, none of the frame, the grid, the ticks,
// the text or the legend's samples; the legend's order, or top to bottom at
// the left ends; a scanned copy too; and the found curves traced into lines.
// (How often it is right on charts of matplotlib, gnuplot and R is the auto
// bench's to tell; a slice of that corpus runs in corpus_slice_test.)
#include "commands/curve_finder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/chart_papers.h"
#include "drawn_charts.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel {
namespace {

using charts::kHeight;
using charts::kWidth;

struct DrawnCurve {
  QRgb color;
  charts::Curve row;
  QPen pen;
  const char* name;
};

// Top to bottom at the left end: blue (dashed), orange, green (thick).
std::vector<DrawnCurve> Curves() {
  return {
      {0x1F77B4, [](double x) { return 90 + 35 * std::sin(x / 60); },
       charts::Dashed(QColor(0x1F77B4), 1.5, 6, 3), "blue"},
      {0xFF7F0E, [](double x) { return 170 + 0.15 * x - 25 * std::cos(x / 45); },
       charts::Pen(QColor(0xFF7F0E), 1.5), "orange"},
      {0x2CA02C, [](double x) { return 300 - 60 * std::sin(x / 90); },
       charts::Pen(QColor(0x2CA02C), 3), "green"},
  };
}
constexpr int kLegendOrder[] = {2, 0, 1};

// The plot area from x 60 to 580 and rows 20 to 360, framed, with a grid,
// ticks and their labels, a title and the axis names around it.
constexpr double kLeft = 60;
constexpr double kRight = 580;
constexpr double kTop = 20;
constexpr double kBottom = 360;

QImage Chart(bool withCurves, bool legend) {
  return charts::WhiteChart(
      [&](QPainter& painter) {
        painter.setPen(charts::Pen(QColor(0xB0, 0xB0, 0xB0), 0.8));
        for (double x = kLeft + 52; x < kRight; x += 52) {
          painter.drawLine(QPointF(x, kTop), QPointF(x, kBottom));
        }
        for (double y = kTop + 34; y < kBottom; y += 34) {
          painter.drawLine(QPointF(kLeft, y), QPointF(kRight, y));
        }
        painter.setPen(charts::Pen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(kLeft + 0.5, kTop + 0.5, kRight - kLeft, kBottom - kTop));
        for (double x = kLeft; x <= kRight; x += 52) {
          painter.setPen(charts::Pen(Qt::black, 1));
          painter.drawLine(QPointF(x + 0.5, kBottom), QPointF(x + 0.5, kBottom + 5));
          charts::Label(painter, x, kBottom + 16, QString::number(int(x - kLeft) / 52 * 10),
                        Qt::black, false);
        }
        for (double y = kTop; y <= kBottom; y += 34) {
          painter.setPen(charts::Pen(Qt::black, 1));
          painter.drawLine(QPointF(kLeft - 5, y + 0.5), QPointF(kLeft, y + 0.5));
          charts::Label(painter, kLeft - 22, y, QString::number(int(kBottom - y) / 34 * 5),
                        Qt::black, false);
        }
        charts::Label(painter, 320, 388, QStringLiteral("time (s)"), Qt::black, false);
        if (!withCurves) {
          return;
        }
        // Clipped to the plot area, as the programs clip them.
        painter.save();
        painter.setClipRect(QRectF(kLeft + 1, kTop + 1, kRight - kLeft - 1, kBottom - kTop - 1));
        for (const DrawnCurve& curve : Curves()) {
          charts::DrawCurve(painter, curve.row, curve.pen);
        }
        painter.restore();
        if (legend) {
          std::vector<charts::LegendEntry> entries;
          for (const int k : kLegendOrder) {
            entries.push_back({Curves()[std::size_t(k)].pen, Curves()[std::size_t(k)].name});
          }
          charts::Legend(painter, 440, 250, entries);
        }
      },
      /*smooth=*/true);
}

// The picture as the program reads it.
void BitmapOf(const QImage& image, TBitmap& picture) {
  picture.SetSize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(picture.Pixels() + std::size_t(y) * std::size_t(image.width()),
                image.constScanLine(y), std::size_t(image.width()) * 4);
  }
}

// How many of the found curve's heights lie on the drawn one, and how many
// off it.
std::pair<int, int> OnAndOff(const FoundCurve& found, const DrawnCurve& drawn) {
  int on = 0;
  int off = 0;
  for (const auto& [col, height] : found.heights) {
    const double x = double(ColumnX(col));
    (std::abs(kHeight - height - drawn.row(x)) <= 2.5 ? on : off) += 1;
  }
  return {on, off};
}

// The curves found are the drawn ones in `order`, each most of the way
// across and never off it.
void ExpectCurves(const std::vector<FoundCurve>& found, const std::vector<int>& order,
                  const char* what) {
  ASSERT_EQ(found.size(), order.size()) << what;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const DrawnCurve drawn = Curves()[std::size_t(order[i])];
    const auto [on, off] = OnAndOff(found[i], drawn);
    EXPECT_GE(on, 35) << what << ": curve " << i << " is not all of " << drawn.name;
    EXPECT_EQ(off, 0) << what << ": curve " << i << " is not " << drawn.name;
    // The colour is the curve's, as drawn.
    EXPECT_LE(DistanceSquared(found[i].color, drawn.color), 60 * 60) << what << ": " << drawn.name;
    // The clearest start lies on the curve.
    ASSERT_FALSE(found[i].starts.empty());
    const CurvePoint start = found[i].starts.front();
    EXPECT_LE(std::abs(start.y - drawn.row(start.x)), 3) << what << ": " << drawn.name;
  }
}

TEST(FindCurves, EveryCurveOnceAndNoRuleTickOrText) {
  TBitmap picture;
  BitmapOf(Chart(/*withCurves=*/true, /*legend=*/false), picture);
  ExpectCurves(FindCurves(picture), {0, 1, 2}, "top to bottom at the left ends");
}

TEST(FindCurves, TheLegendGivesTheOrderAndItsSamplesAreNoCurves) {
  TBitmap picture;
  BitmapOf(Chart(/*withCurves=*/true, /*legend=*/true), picture);
  const std::vector<FoundCurve> found = FindCurves(picture);
  ExpectCurves(found, {kLegendOrder[0], kLegendOrder[1], kLegendOrder[2]}, "legend order");
  for (std::size_t i = 0; i < found.size(); ++i) {
    ASSERT_TRUE(found[i].legend) << i;
    const LegendEntry& entry = *found[i].legend;
    // Charts::Legend draws sample k at x 448 to 478, row 266 + 22 k, its name
    // from x 486.
    const int row = 266 + 22 * int(i);
    EXPECT_LE(std::abs(entry.sample.left - 448), 2) << i;
    EXPECT_LE(std::abs(entry.sample.right - 478), 2) << i;
    EXPECT_TRUE(entry.sample.top <= row + 2 && entry.sample.bottom >= row - 2) << i;
    EXPECT_GE(entry.text.left, entry.sample.right);
    EXPECT_LE(entry.text.left, 492) << i;
    EXPECT_TRUE(entry.text.top <= row && entry.text.bottom >= row) << i;
  }
}

TEST(FindCurves, AScannedCopyGivesTheSameCurves) {
  TBitmap picture;
  BitmapOf(charts::Scanned(Chart(/*withCurves=*/true, /*legend=*/true), 6, 75), picture);
  const std::vector<FoundCurve> found = FindCurves(picture);
  ASSERT_EQ(found.size(), 3u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const DrawnCurve drawn = Curves()[std::size_t(kLegendOrder[i])];
    const auto [on, off] = OnAndOff(found[i], drawn);
    EXPECT_GE(on, 20) << drawn.name;
    EXPECT_EQ(off, 0) << drawn.name;
  }
}

TEST(FindCurves, AChartWithoutCurvesHasNone) {
  TBitmap rules;
  BitmapOf(Chart(/*withCurves=*/false, /*legend=*/false), rules);
  EXPECT_TRUE(FindCurves(rules).empty());
  TBitmap blank;
  blank.SetSize(50, 40);
  std::fill(blank.Pixels(), blank.Pixels() + 50 * 40, 0xFFFFFFFFu);
  EXPECT_TRUE(FindCurves(blank).empty());
}

TEST(TraceFoundCurves, EachCurveIntoItsLineFromTheFirstOn) {
  TBitmap picture;
  BitmapOf(Chart(/*withCurves=*/true, /*legend=*/false), picture);
  const std::vector<FoundCurve> found = FindCurves(picture);
  ASSERT_EQ(found.size(), 3u);
  GridCells cells(ColumnCountForWidth(kWidth), 3);
  cells.SetCell(5, 2, "7");  // a line before the first one written stays
  const std::vector<TraceReport> reports = TraceFoundCurves(picture, found, cells, 4);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(cells.RowCount(), 7);
  EXPECT_EQ(cells.Cell(0, 6), "6");
  EXPECT_EQ(cells.Cell(5, 2), "7");
  for (int k = 0; k < 3; ++k) {
    int filled = 0;
    for (int col = 1; col < cells.ColCount(); ++col) {
      if (const auto height = TryStrToInt(cells.Cell(col, 4 + k))) {
        ++filled;
        EXPECT_LE(std::abs(kHeight - *height - Curves()[std::size_t(k)].row(ColumnX(col))), 2.5);
      }
    }
    EXPECT_EQ(filled, reports[std::size_t(k)].filled);
    EXPECT_GE(filled, 35);
  }
}

}  // namespace
}  // namespace vantrel
