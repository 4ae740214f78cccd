// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a picture that is not a BMP: a PNG given as the window's
// source shows with its guides, and a redraw, taking the kept picture, draws
// them and the lines again over the same pixels.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "support/bitmap_checks.h"
#include "support/find_control.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/Unit1.h"

namespace vantrel::testing {
namespace {

constexpr int kWidth = 45;
constexpr int kHeight = 12;

// The scene with a red guide at every tenth column.
std::uint32_t Expected(int x, int y) {
  return x % 10 == 0 ? Opaque(clRed) : Opaque(Scene(x, y));
}

std::vector<std::string> Mismatches(const TBitmap& picture) {
  std::vector<std::string> wrong;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (picture.Pixel(x, y) != Expected(x, y)) {
        wrong.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
  return wrong;
}

const TBitmap& Picture(const TForm1& form) {
  return testing::FindControl<TImage>(form, "Image1")->Picture();
}

TEST(PictureFormatsWindow, PngSourceShowsWithGuidesAndRedrawKeepsThem) {
  TempDir dir(/*enter=*/true);
  WriteFile(dir / "chart.png", Encoded(SceneImage(kWidth, kHeight), "png"));
  ScriptedDialogs dialogs;
  PictureSource source;
  source.fileName = "chart.png";
  TForm1 form(dialogs, source);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  ASSERT_EQ(Picture(form).Width(), kWidth);
  ASSERT_EQ(Picture(form).Height(), kHeight);
  EXPECT_EQ(Mismatches(Picture(form)), std::vector<std::string>{});
  EXPECT_EQ(form.CurrentSession().Cells.ColCount(), kWidth / 10 + 2);
  EXPECT_EQ(std::string(form.CurrentSession().Cells.Cell(5, 0)), "40");

  // A line drawn, then redrawn twice: the guides and the picture under the
  // line come back each time; only the line's own pixels differ.
  testing::FindControl<TStringGrid>(form, "StringGrid1")->SetCell(1, 1, "6");
  testing::FindControl<TStringGrid>(form, "StringGrid1")->SetCell(2, 1, "6");
  QTest::mouseClick(testing::FindControl<QPushButton>(form, "Button3"), Qt::LeftButton);
  const std::vector<std::string> once = Mismatches(Picture(form));
  QTest::mouseClick(testing::FindControl<QPushButton>(form, "Button3"), Qt::LeftButton);
  EXPECT_EQ(Mismatches(Picture(form)), once);
  // The line of row 1, the current line, from x 0 to 10 at y 12 - 6, in lime.
  std::vector<std::string> line;
  for (int x = 0; x < 10; ++x) {
    line.push_back(std::to_string(x) + ",6");
    EXPECT_EQ(Picture(form).Pixel(x, 6), Opaque(clLime)) << x;
  }
  EXPECT_EQ(once, line);
  EXPECT_EQ(dialogs.Errors(), std::vector<std::string>{});
}

// A 16-bit RGB PNG with a transparent colour shows its own colours (Qt 6.4
// alone washes them out: (149, 1, 1) became (201, 163, 163)), the
// transparent colour as white, the guides over them.
TEST(PictureFormatsWindow, A16BitRgbPngWithATransparentColourShowsItsExactColours) {
  TempDir dir(/*enter=*/true);
  QImage image(12, 2, QImage::Format_RGBX64);
  for (int x = 0; x < 12; ++x) {
    image.setPixelColor(x, 0, QColor::fromRgba64(149 * 257, 1 * 257, 1 * 257));
    image.setPixelColor(x, 1, QColor::fromRgba64(x % 2 == 0 ? 0x4000 : 0x4001, 0x8080, 0xC0C0));
  }
  WriteFile(dir / "wide.png", WideRgbPngWithKey(image, 0x4000, 0x8080, 0xC0C0));
  ScriptedDialogs dialogs;
  PictureSource source;
  source.fileName = "wide.png";
  TForm1 form(dialogs, source);
  for (int x = 1; x < 12; ++x) {
    if (x == 10) {
      continue;  // a guide
    }
    EXPECT_EQ(Picture(form).Pixel(x, 0), 0xFF950101u) << x;
    EXPECT_EQ(Picture(form).Pixel(x, 1), x % 2 == 0 ? 0xFFFFFFFFu : 0xFF4080C0u) << x;
  }
  EXPECT_EQ(Picture(form).Pixel(10, 0), Opaque(clRed));
  EXPECT_EQ(dialogs.Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vantrel::testing
