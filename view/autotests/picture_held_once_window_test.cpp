// SPDX-License-Identifier: GPL-3.0-or-later
// The window on one chart as a BMP, read again on every redraw, and as a PNG,
// decoded once and given back by the bitmap on every redraw: the same clicks,
// lines, a trace, its undo and the redraws leave the very same pixels after
// every step.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/widgets/image_view.h"
#include "support/bitmap_checks.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

constexpr int kWidth = 157;
constexpr int kHeight = 93;

// A red curve on paper whose grey changes from pixel to pixel, so that a
// pixel put back from the wrong place shows.
std::uint32_t ChartPixel(int x, int y) {
  if (std::abs(y - (45 + 20 * std::sin(x / 25.0))) < 1.0) {
    return 0xFF0000;
  }
  const std::uint32_t v = 0xE8 + std::uint32_t(x * 7 + y * 3) % 16;
  return v << 16 | v << 8 | (v - 4);
}

class PictureHeldOnceWindowTest : public testing::FormTest {
 protected:
  using Shots = std::vector<std::vector<std::uint32_t>>;

  // The picture's pixels after each step, the window started on image.bmp.
  Shots Steps() {
    Shots shots;
    StartShown();
    const auto shot = [&] { shots.push_back(testing::PixelsOf(picture())); };
    shot();
    Find<QRadioButton>("RadioGroup1On")
        ->setChecked(true);  // "Line always": a redraw after each click
    for (const auto& [x, y] : {std::pair{20, 40}, {30, 52}, {40, 60}, {41, 61}, {150, 2}}) {
      ClickPicture(x, y);
      shot();
    }
    Find<QAction>("NextLine1")->trigger();
    ClickPicture(60, 30);
    shot();
    QTest::mouseMove(Find<TImage>("Image1"),
                     QPoint(100, 45 + int(std::lround(20 * std::sin(4.0)))));
    OpenPictureMenuAt(100, 45 + int(std::lround(20 * std::sin(4.0))));
    Find<QAction>("TraceCurve1")->trigger();
    shot();
    Find<QAction>("Undo1")->trigger();
    shot();
    Find<QAction>("Line1")->trigger();
    shot();
    Find<QAction>("Redo1")->trigger();
    Find<QAction>("Line1")->trigger();
    shot();
    return shots;
  }

  // Starts again on nothing: no table, no journal.
  void ForgetTable() {
    std::filesystem::remove(dir() / "image.csv");
    std::filesystem::remove(dir() / ".image.csv.journal");
  }
};

TEST_F(PictureHeldOnceWindowTest, GivesTheSamePixelsAsTheBitmapAfterEveryStep) {
  testing::WriteBmp(dir() / "image.bmp", testing::MakeBmp24(kWidth, kHeight, ChartPixel));
  const Shots bitmap = Steps();
  ForgetTable();

  QImage chart(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      chart.setPixel(x, y, 0xFF000000u | ChartPixel(x, y));
    }
  }
  // The content tells the kind, whatever the name says.
  ASSERT_TRUE(chart.save(QString::fromStdString((dir() / "image.bmp").string()), "PNG"));
  const Shots png = Steps();

  ASSERT_EQ(png.size(), bitmap.size());
  for (std::size_t i = 0; i < png.size(); ++i) {
    EXPECT_EQ(png[i], bitmap[i]) << "after step " << i;
  }
  // The steps drew something, and the trace came and went.
  EXPECT_NE(bitmap[2], bitmap[1]);
  EXPECT_NE(bitmap[7], bitmap[6]);
  EXPECT_NE(bitmap[8], bitmap[7]);
}

}  // namespace
}  // namespace vantrel
