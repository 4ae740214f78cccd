// Mouse input goes through the window as the platform delivers it, so double
// clicks, the implicit grab while a button is held and the context menu event
// come from Qt itself rather than being sent straight to the widget.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/widgets/image_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/bmp_writer.h"
#include "support/scaled_rerun.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using Log = std::vector<std::string>;

std::uint32_t Pattern(int x, int y) {
  return (std::uint32_t(x * 7 % 256) << 16) | (std::uint32_t(y * 11 % 256) << 8) |
         std::uint32_t((x + y) * 3 % 256);
}

std::uint32_t Inverse(int x, int y) {
  return 0xFFFFFF & ~Pattern(x, y);
}

// The first pixel of the widget's rendering that differs from the picture, as
// "x,y", or "" when they agree. `scale` device pixels per picture pixel.
std::string FirstMismatch(QWidget& widget, const TBitmap& picture, int scale = 1) {
  const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.width() != picture.Width() * scale || shown.height() != picture.Height() * scale) {
    return "size " + std::to_string(shown.width()) + "x" + std::to_string(shown.height());
  }
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) != (0xFF000000u | picture.Pixel(x / scale, y / scale))) {
        return std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

// Records the areas of the paint events a widget receives.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return QObject::eventFilter(watched, event);
  }
  QRegion painted;
};

// A 30 by 20 picture shown at (7, 5) inside a window, with every signal of the
// widget written to one log so their order shows.
class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(120, 90);
    image = new TImage(&window_);
    image->move(7, 5);
    QObject::connect(image, &TImage::MouseMoved, [this](int x, int y) {
      log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    });
    QObject::connect(image, &TImage::Clicked, [this] { log.push_back("click"); });
    QObject::connect(image, &TImage::ContextMenuRequested, [this](QPoint global) {
      const QPoint at = image->mapFromGlobal(global);
      log.push_back("menu " + std::to_string(at.x()) + "," + std::to_string(at.y()));
    });
    image->LoadFromFile(Write("a.bmp", 30, 20, Pattern));
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    log.clear();
  }

  std::string Write(const std::string& name, int width, int height,
                    std::uint32_t (*color)(int, int)) {
    const auto path = dir_ / name;
    testing::WriteBmp(path, testing::MakeBmp24(width, height, color));
    return path.string();
  }

  testing::TempDir dir_;
  QWidget window_;
  TImage* image = nullptr;
  Log log;
};

TEST_F(ImageViewTest, TakesThePictureSizeAndPaintsItsPixels) {
  EXPECT_EQ(image->size(), QSize(30, 20));
  EXPECT_EQ(image->minimumSize(), image->maximumSize());
  EXPECT_EQ(FirstMismatch(*image, image->Picture()), "");
}

TEST_F(ImageViewTest, ReportsPointerMovesInPicturePixels) {
  QTest::mouseMove(image, QPoint(1, 0));
  QTest::mouseMove(image, QPoint(29, 19));
  QTest::mouseMove(image, QPoint(0, 19));
  QTest::mouseMove(image, QPoint(14, 3));
  EXPECT_EQ(log, (Log{"move 1,0", "move 29,19", "move 0,19", "move 14,3"}));
}

TEST_F(ImageViewTest, ClickIsReportedAfterTheMoveToItsPosition) {
  QTest::mouseMove(image, QPoint(3, 3));
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(12, 7));
  EXPECT_EQ(log, (Log{"move 3,3", "move 12,7", "click"}));
}

TEST_F(ImageViewTest, HeldLeftButtonReportsMovesOutsideAndReleasingThereIsNoClick) {
  QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseMove(image, QPoint(-3, 4));
  QTest::mouseMove(image, QPoint(40, 25));
  QTest::mouseMove(image, QPoint(-8, -6));  // beyond the window's corner too
  QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
  EXPECT_EQ(log, (Log{"move 5,5", "move -3,4", "move 40,25", "move -8,-6", "move 30,20"}));
}

TEST_F(ImageViewTest, LeavingAndComingBackBeforeReleasingIsStillAClick) {
  QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseMove(image, QPoint(35, 5));
  QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(6, 5));
  EXPECT_EQ(log, (Log{"move 5,5", "move 35,5", "move 6,5", "click"}));
}

TEST_F(ImageViewTest, PressedElsewhereThenReleasedOverThePictureIsNoClick) {
  QTest::mousePress(&window_, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
  QTest::mouseMove(&window_, QPoint(10, 10));
  QTest::mouseRelease(&window_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(std::count(log.begin(), log.end(), "click"), 0);
}

TEST_F(ImageViewTest, DoubleClickGivesOneClickAndSeparateClicksGiveTwo) {
  QTest::mouseDClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(log, (Log{"move 3,3", "click"}));
  log.clear();
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(log, (Log{"click", "click"}));
}

TEST_F(ImageViewTest, RightClickAsksForTheMenuAfterReportingItsPosition) {
  QTest::mouseMove(image, QPoint(2, 2));
  QTest::mouseClick(image, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_EQ(log, (Log{"move 2,2", "move 20,10", "menu 20,10"}));
}

TEST_F(ImageViewTest, DisabledPictureReportsNothingAndDropsTheCrossHair) {
  EXPECT_EQ(image->cursor().shape(), Qt::CrossCursor);
  image->setEnabled(false);
  EXPECT_NE(image->cursor().shape(), Qt::CrossCursor);
  QTest::mouseMove(image, QPoint(4, 4));
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseDClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseClick(image, Qt::RightButton, Qt::NoModifier, QPoint(6, 6));
  EXPECT_TRUE(log.empty()) << log.front();

  image->setEnabled(true);
  EXPECT_EQ(image->cursor().shape(), Qt::CrossCursor);
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
  EXPECT_EQ(log, (Log{"move 8,8", "click"}));
}

TEST_F(ImageViewTest, CanvasDrawingRepaintsJustTheDrawnArea) {
  PaintRecorder recorder;
  QCoreApplication::processEvents();
  image->installEventFilter(&recorder);

  TCanvas& canvas = image->Picture().Canvas();
  canvas.SetPenColor(clRed);
  canvas.MoveTo(2, 5);
  canvas.LineTo(20, 5);
  QCoreApplication::processEvents();

  EXPECT_EQ(recorder.painted, QRegion(2, 5, 18, 1));
  EXPECT_EQ(FirstMismatch(*image, image->Picture()), "");
  EXPECT_EQ(image->Picture().Pixel(2, 5), 0xFF000000u | clRed);
}

TEST_F(ImageViewTest, LoadingASameSizePictureKeepsTheBufferAndShowsTheNewPixels) {
  const std::uint32_t* buffer = image->Picture().Pixels();
  image->LoadFromFile(Write("b.bmp", 30, 20, Inverse));
  EXPECT_EQ(image->Picture().Pixels(), buffer);
  EXPECT_EQ(image->Picture().Pixel(4, 2), 0xFF000000u | Inverse(4, 2));
  EXPECT_EQ(FirstMismatch(*image, image->Picture()), "");
}

TEST_F(ImageViewTest, LoadingAnotherSizeResizesAndAFailedLoadKeepsEverything) {
  image->LoadFromFile(Write("c.bmp", 41, 9, Inverse));
  EXPECT_EQ(image->size(), QSize(41, 9));
  EXPECT_EQ(FirstMismatch(*image, image->Picture()), "");

  EXPECT_THROW(image->LoadFromFile((dir_ / "missing.bmp").string()), EFOpenError);
  EXPECT_EQ(image->size(), QSize(41, 9));
  EXPECT_EQ(FirstMismatch(*image, image->Picture()), "");
}

// One picture pixel per device-independent pixel also on a scaled screen (the
// check reruns in a child process at scale 2).
TEST(ImageViewScaledTest, PaintsEachPicturePixelAsOneLogicalPixel) {
  if (testing::RerunScaled()) {
    return;
  }
  testing::TempDir dir;
  testing::WriteBmp(dir / "s.bmp", testing::MakeBmp24(6, 4, Pattern));
  TImage image;
  image.LoadFromFile((dir / "s.bmp").string());
  image.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
  ASSERT_EQ(image.devicePixelRatio(), 2.0);
  EXPECT_EQ(image.size(), QSize(6, 4));
  EXPECT_EQ(FirstMismatch(image, image.Picture(), 2), "");
}

}  // namespace
}  // namespace vantrel
