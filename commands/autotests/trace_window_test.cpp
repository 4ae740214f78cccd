// SPDX-License-Identifier: GPL-3.0-or-later
// "Trace curve" through the real window: a red curve (the guides' own colour)
// with a gap, traced from the picture menu into the current line around a
// height the user clicked; the note in the corner and the marks on the gap
// stay until the next redraw.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "commands/curve_tracer.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/image_view.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;

// The curve's centre row at x; drawn about 2 pixels thick, with nothing from
// x 116 to 134 (the columns for x 120 and 130).
double CurveRow(double x) {
  return 60 + 25 * std::sin(x / 30);
}
bool InGap(int x) {
  return x >= 116 && x < 135;
}

class TraceWindowTest : public testing::FormTest {
 protected:
  static std::uint32_t CurvePixel(int x, int y) {
    return !InGap(x) && std::abs(y - CurveRow(x)) < 1.0 ? 0xFF0000 : 0xFFFFFF;
  }

  void StartWithCurve() {
    testing::WriteBmp(dir() / "image.bmp", testing::MakeBmp24(kWidth, kHeight, CurvePixel));
    StartShown();
  }

  // The same chart as a PNG file (the content, not the name, tells the kind).
  void StartWithCurveAsPng() {
    QImage chart(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        chart.setPixel(x, y, 0xFF000000u | CurvePixel(x, y));
      }
    }
    ASSERT_TRUE(chart.save(QString::fromStdString((dir() / "image.bmp").string()), "PNG"));
    StartShown();
  }

  // Moves to (x, y) and chooses "Trace curve" from the menu a right click
  // opens there.
  void TraceFrom(int x, int y) {
    QTest::mouseMove(Find<TImage>("Image1"), QPoint(x, y));
    QTest::mouseClick(Find<TImage>("Image1"), Qt::RightButton, Qt::NoModifier, QPoint(x, y));
    ASSERT_TRUE(Find<QMenu>("PopupMenu2")->isVisible());
    Find<QMenu>("PopupMenu2")->close();
    Find<QAction>("TraceCurve1")->trigger();
  }

  // Pixels in the mark colours within `reach` of (x, y), or in the whole
  // picture.
  int MarkPixels(int cx = kWidth / 2, int cy = kHeight / 2, int reach = kWidth) {
    int count = 0;
    for (int y = std::max(0, cy - reach); y <= std::min(kHeight - 1, cy + reach); ++y) {
      for (int x = std::max(0, cx - reach); x <= std::min(kWidth - 1, cx + reach); ++x) {
        const std::uint32_t c = PixelAt(x, y);
        count += c == kSkippedMarkColor || c == kUnsureMarkColor ? 1 : 0;
      }
    }
    return count;
  }

  QString Note() { return Find<CornerNotes>("PictureNotes")->Text(Qt::BottomRightCorner); }
};

TEST_F(TraceWindowTest, FillsTheLineAroundTheUsersClickAndReportsTheGap) {
  StartWithCurve();
  // The user's click at x 40, two rows below the curve: kept as it is.
  const int clickY = static_cast<int>(std::lround(CurveRow(40))) + 2;
  QTest::mouseMove(Find<TImage>("Image1"), QPoint(40, clickY));
  QTest::mouseClick(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, QPoint(40, clickY));
  ASSERT_EQ(CellText(5, 1), std::to_string(kHeight - clickY));

  TraceFrom(73, static_cast<int>(std::lround(CurveRow(73))));

  for (int col = 1; col <= 20; ++col) {
    const int x = (col - 1) * 10;
    const std::string text = CellText(col, 1);
    if (col == 5) {
      EXPECT_EQ(text, std::to_string(kHeight - clickY));
    } else if (InGap(x)) {
      EXPECT_EQ(text, "") << "x " << x;
    } else {
      ASSERT_FALSE(text.empty()) << "x " << x;
      EXPECT_NEAR(std::stoi(text), kHeight - CurveRow(x), 1.0) << "x " << x;
    }
  }
  EXPECT_EQ(CellText(21, 1), "");  // x 200 lies outside the picture
  EXPECT_EQ(Note().toStdString(), "Traced: 17 filled, 2 skipped, 0 unsure");
  // A cross on each skipped column, between the heights on either side, and
  // no mark anywhere else.
  int nearGap = 0;
  for (const int x : {120, 130}) {
    const double between = CurveRow(110) + (CurveRow(140) - CurveRow(110)) * (x - 110) / 30;
    const int marks = MarkPixels(x, static_cast<int>(std::lround(between)), 4);
    EXPECT_GE(marks, 10) << "x " << x;
    nearGap += marks;
  }
  EXPECT_EQ(MarkPixels(), nearGap);

  // The next redraw takes note and marks away; the traced line is drawn, in
  // lime as the current line.
  Find<QAction>("Line1")->trigger();
  EXPECT_EQ(Note(), QString());
  EXPECT_EQ(MarkPixels(), 0);
  EXPECT_EQ(PixelAt(150, kHeight - std::stoi(CellText(16, 1))), clLime);
}

TEST_F(TraceWindowTest, TracesAPictureThatIsNotABitmap) {
  StartWithCurveAsPng();
  TraceFrom(73, static_cast<int>(std::lround(CurveRow(73))));
  EXPECT_EQ(Note().toStdString(), "Traced: 18 filled, 2 skipped, 0 unsure");
  for (const int col : {2, 8, 16}) {
    const int x = (col - 1) * 10;
    ASSERT_FALSE(CellText(col, 1).empty()) << "x " << x;
    EXPECT_NEAR(std::stoi(CellText(col, 1)), kHeight - CurveRow(x), 1.0) << "x " << x;
  }
}

TEST_F(TraceWindowTest, TheNoteFollowsTheJapaneseTexts) {
  WriteText("jp.txt", "");
  StartWithCurve();
  TraceFrom(73, static_cast<int>(std::lround(CurveRow(73))));
  EXPECT_EQ(Note().toStdString(), "追跡: 18 列を記入、2 列を飛ばし、0 列は不確か");
  EXPECT_EQ(Find<QAction>("TraceCurve1")->text().toStdString(), "曲線を追跡(&T)");
}

// The README's picture of a traced chart: not a check, run by hand with
//   VANTREL_TRACE_SCREENSHOT=$PWD/docs/trace.png trace_window_test
//   --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
TEST_F(TraceWindowTest, DISABLED_Screenshot) {
  const char* target = std::getenv("VANTREL_TRACE_SCREENSHOT");
  if (target == nullptr) {
    GTEST_SKIP() << "VANTREL_TRACE_SCREENSHOT names the picture to write";
  }
  constexpr int kChartWidth = 480;
  constexpr int kChartHeight = 330;
  auto blue = [](double x) { return 170 - 110 * std::sin(x / 75) * std::exp(-x / 500); };
  auto red = [](double x) { return 60 + 0.45 * x; };
  QImage chart(kChartWidth, kChartHeight, QImage::Format_RGB32);
  chart.fill(Qt::white);
  {
    QPainter p(&chart);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(215, 215, 215), 1));
    for (int x = 0; x < kChartWidth; x += 40) {
      p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, kChartHeight));
    }
    for (int y = 10; y < kChartHeight; y += 40) {
      p.drawLine(QPointF(0, y + 0.5), QPointF(kChartWidth, y + 0.5));
    }
    for (const auto& [curve, color] :
         {std::pair<double (*)(double), QColor>{+blue, QColor(30, 60, 200)},
          std::pair<double (*)(double), QColor>{+red, QColor(210, 40, 40)}}) {
      QPainterPath path;
      path.moveTo(-5, curve(-5));
      for (int x = -4; x <= kChartWidth + 5; ++x) {
        path.lineTo(x, curve(x));
      }
      p.setPen(QPen(color, 2));
      p.drawPath(path);
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    const QRectF label(180, blue(202) - 9, 44, 18);
    p.fillRect(label, Qt::white);
    p.setPen(Qt::black);
    p.drawText(label, Qt::AlignCenter, QStringLiteral("run 2"));
    // A legend with a sample line of each curve's colour, which the trace
    // must not take for the curve.
    const QRectF legend(370, 12, 96, 48);
    p.setPen(QPen(QColor(190, 190, 190), 1));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(legend);
    for (const auto& [row, color, name] :
         {std::tuple{28, QColor(30, 60, 200), "blue run"}, {46, QColor(210, 40, 40), "red run"}}) {
      p.setPen(QPen(color, 2));
      p.drawLine(QPointF(378, row), QPointF(402, row));
      p.setPen(Qt::black);
      p.drawText(QRectF(408, row - 9, 56, 18), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromUtf8(name));
    }
  }
  ASSERT_TRUE(chart.save(QString::fromStdString((dir() / "image.bmp").string()), "BMP"));
  StartShown();
  Find<QRadioButton>("RadioGroup1On")->setChecked(true);
  TraceFrom(123, static_cast<int>(std::lround(blue(123))));
  const QImage shot = form().grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromUtf8(target)));
}

}  // namespace
}  // namespace vantrel
