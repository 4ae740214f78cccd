// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse input goes through the window as the platform delivers it, so double
// clicks, the implicit grab while a button is held and the context menu event
// come from Qt itself rather than being sent straight to the widget.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/widgets/image_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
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

// The first pixel where two images of one size differ, as "x,y", or "".
std::string FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if ((a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu)) {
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

// A 6 by 4 pattern shown at `zoomStep` on the screen of scale 2 that
// testing::RerunScaled gives the child process: the widget takes `size`
// device-independent pixels and each picture pixel `side` by `side` device
// pixels.
void ExpectPatternOnScaledScreen(int zoomStep, QSize size, int side) {
  testing::TempDir dir;
  testing::WriteBmp(dir / "s.bmp", testing::MakeBmp24(6, 4, Pattern));
  TImage image;
  image.LoadFromFile((dir / "s.bmp").string());
  image.SetZoomStep(zoomStep);
  image.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
  ASSERT_EQ(image.devicePixelRatio(), 2.0);
  EXPECT_EQ(image.size(), size);
  EXPECT_EQ(FirstMismatch(image, image.Picture(), side), "");
}

// One picture pixel per device-independent pixel also on a scaled screen (the
// check reruns in a child process at scale 2).
TEST(ImageViewScaledTest, PaintsEachPicturePixelAsOneLogicalPixel) {
  if (testing::RerunScaled()) {
    return;
  }
  ExpectPatternOnScaledScreen(TImage::UnzoomedStep(), QSize(6, 4), 2);
}

// --- zoom ---------------------------------------------------------------------

// Tells every pixel of a picture up to 4096 by 4096 from every other.
std::uint32_t Unique(int x, int y) {
  return (std::uint32_t(x & 0xFF) << 16) | (std::uint32_t(y & 0xFF) << 8) |
         std::uint32_t(((x >> 8) << 4) | (y >> 8));
}

// Steps of the zoom list by what they show.
int StepOf(const char* text) {
  for (int step = 0; step < TImage::ZoomStepCount(); ++step) {
    if (TImage::ZoomStepText(step) == text) {
      return step;
    }
  }
  ADD_FAILURE() << "no zoom step " << text;
  return TImage::UnzoomedStep();
}

// A 600 by 450 picture in a scrolling area whose visible part is 100 by 80
// (scroll bars always shown, so it keeps its size at every zoom).
class ImageZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area_.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image = new TImage();
    area_.setWidget(image);
    QObject::connect(image, &TImage::MouseMoved, [this](int x, int y) { reported = QPoint(x, y); });
    testing::WriteBmp(dir_ / "u.bmp", testing::MakeBmp24(600, 450, Unique));
    image->LoadFromFile((dir_ / "u.bmp").string());
    area_.resize(200, 200);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
    const QSize viewport = area_.viewport()->size();
    area_.resize(area_.size() + QSize(100, 80) - viewport);
    QCoreApplication::processEvents();
    ASSERT_EQ(area_.viewport()->size(), QSize(100, 80));
  }

  // A wheel event at a point of the visible part, `notches` away from you
  // (negative: towards you). False when the picture left it to the scrolling
  // area (Qt passes an ignored wheel event on to the parents).
  bool Wheel(QPoint at, int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier,
             int angle = 120) {
    const QPointF local = image->mapFrom(area_.viewport(), QPointF(at));
    QWheelEvent event(local, image->mapToGlobal(local), QPoint(), QPoint(0, notches * angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(image, &event);
    return event.isAccepted();
  }

  void ScrollTo(QPoint offset) {
    area_.horizontalScrollBar()->setValue(offset.x());
    area_.verticalScrollBar()->setValue(offset.y());
  }
  QPoint Scroll() const {
    return {area_.horizontalScrollBar()->value(), area_.verticalScrollBar()->value()};
  }

  // The colour shown at a point of the visible part, as 0xRRGGBB.
  std::uint32_t ShownAt(QPoint at) {
    const QImage shown = area_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown.pixel(at) & 0xFFFFFFu;
  }

  testing::TempDir dir_;
  QScrollArea area_;
  TImage* image = nullptr;
  std::optional<QPoint> reported;
};

struct WheelCase {
  const char* from;
  QPoint scroll;   // at `from`
  QPoint pointer;  // in the visible part
  int notches;
  const char* to;
  QPoint pixel;  // the picture pixel under the pointer afterwards
  QPoint scrollAfter;
};

std::ostream& operator<<(std::ostream& out, const WheelCase& c) {
  return out << c.from << " -> " << c.to << " at " << c.pointer.x() << "," << c.pointer.y();
}

TEST_F(ImageZoomTest, CtrlWheelKeepsThePixelUnderThePointerWhereTheScrollRangeAllows) {
  const WheelCase cases[] = {
      // In: the pixel's square moves under the pointer.
      {"100%", {0, 0}, {37, 21}, 4, "400%", {37, 21}, {111, 63}},
      {"100%", {0, 0}, {10, 10}, 1, "150%", {10, 10}, {5, 5}},
      {"150%", {5, 5}, {10, 10}, 1, "200%", {10, 10}, {10, 10}},
      {"100%", {50, 30}, {0, 0}, 6, "800%", {50, 30}, {400, 240}},
      {"100%", {0, 0}, {0, 0}, 6, "800%", {0, 0}, {0, 0}},
      // The bottom-right pixel at the end of the scroll range stays there.
      {"100%", {500, 370}, {99, 79}, 1, "150%", {599, 449}, {800, 595}},
      {"400%", {1300, 1000}, {99, 79}, 2, "800%", {349, 269}, {2693, 2073}},
      // Out: below 100% the pointer lands on the first screen pixel of the
      // square the pixel shrank into.
      {"100%", {250, 200}, {10, 70}, -2, "50%", {260, 270}, {120, 65}},
      {"100%", {250, 200}, {11, 71}, -2, "50%", {262, 272}, {120, 65}},
      {"800%", {400, 240}, {0, 0}, -6, "100%", {50, 30}, {50, 30}},
      // Out at the end of the scroll range: the range shrinks under the
      // pixel, which moves towards the picture's edge.
      {"100%", {500, 370}, {99, 79}, -1, "67%", {598, 448}, {300, 220}},
      // Out until the picture fits: no scrolling left, the pointer is past
      // the picture's corner.
      {"100%", {500, 370}, {99, 79}, -5, "12.5%", {792, 632}, {0, 0}},
  };
  for (const WheelCase& c : cases) {
    image->SetZoomStep(StepOf(c.from));
    ScrollTo(c.scroll);
    ASSERT_EQ(Scroll(), c.scroll) << c;
    // The pointer arrives there first; the zoom reports the pixel under it
    // when that changes.
    QTest::mouseMove(area_.viewport(), c.pointer);
    EXPECT_TRUE(Wheel(c.pointer, c.notches));
    EXPECT_EQ(image->ZoomStep(), StepOf(c.to)) << c;
    EXPECT_EQ(Scroll(), c.scrollAfter) << c;
    EXPECT_EQ(reported, std::optional<QPoint>(c.pixel)) << c;
    if (image->ZoomStep() >= TImage::UnzoomedStep() && c.pixel.x() < 600 && c.pixel.y() < 450) {
      EXPECT_EQ(ShownAt(c.pointer), Unique(c.pixel.x(), c.pixel.y())) << c;
    }
  }
}

TEST_F(ImageZoomTest, PlainWheelIsLeftForScrollingAndSmallTurnsAddUpToAStep) {
  EXPECT_FALSE(Wheel({50, 40}, -1, Qt::NoModifier));
  EXPECT_FALSE(Wheel({50, 40}, 1, Qt::ShiftModifier));
  EXPECT_EQ(image->ZoomStep(), TImage::UnzoomedStep());
  EXPECT_EQ(Scroll(), QPoint(0, 0));

  // A fine wheel sends parts of a notch: a step only once they make one.
  for (int part = 0; part < 3; ++part) {
    EXPECT_TRUE(Wheel({50, 40}, 1, Qt::ControlModifier, 40));
    EXPECT_EQ(image->ZoomStep(), TImage::UnzoomedStep() + (part == 2 ? 1 : 0)) << part;
  }
}

TEST_F(ImageZoomTest, StepsStopAtBothEndsOfTheList) {
  int changes = 0;
  QObject::connect(image, &TImage::ZoomChanged, [&changes] { ++changes; });
  const QStringList all = {"12.5%", "25%",  "33%",  "50%",  "67%",  "",
                           "150%",  "200%", "300%", "400%", "600%", "800%"};
  ASSERT_EQ(TImage::ZoomStepCount(), all.size());
  QStringList seen;
  for (int i = 0; i < 8; ++i) {
    image->ZoomIn();
    seen << image->ZoomText();
  }
  EXPECT_EQ(seen, (all.mid(6) + QStringList{"800%", "800%"}));
  EXPECT_EQ(changes, 6);
  image->ResetZoom();
  seen.clear();
  for (int i = 0; i < 7; ++i) {
    image->ZoomOut();
    seen << image->ZoomText();
  }
  QStringList down = all.mid(0, 5);
  std::reverse(down.begin(), down.end());
  EXPECT_EQ(seen, (down + QStringList{"12.5%", "12.5%"}));
  EXPECT_EQ(changes, 12);
  EXPECT_EQ(image->size(), QSize(75, 57));  // 600 / 8 and 450 / 8, rounded up
}

// Pointer moves and clicks report the picture pixel whose square holds the
// pointer; a click past the picture's edge is no click at any zoom.
TEST_F(ImageZoomTest, PointerAndClicksAreInPicturePixelsAtEveryZoom) {
  struct Case {
    const char* zoom;
    QPoint widget;
    QPoint pixel;
  };
  const Case cases[] = {
      {"400%", {7, 5}, {1, 1}},        {"400%", {8, 3}, {2, 0}}, {"150%", {2, 2}, {1, 1}},
      {"150%", {1, 4}, {0, 2}},        {"33%", {5, 2}, {15, 6}}, {"67%", {5, 3}, {7, 4}},
      {"12.5%", {74, 56}, {592, 448}},
  };
  for (const Case& c : cases) {
    image->SetZoomStep(StepOf(c.zoom));
    ScrollTo({0, 0});
    QTest::mouseMove(image, c.widget + QPoint(1, 1));  // another pixel first
    reported.reset();
    QTest::mouseMove(image, c.widget);
    EXPECT_EQ(reported, std::optional<QPoint>(c.pixel)) << c.zoom << " " << c.widget.x();
  }
  // The widget at 12.5% is 75 by 57: its last row still holds picture row 448
  // and 449; the clicks count inside the picture only.
  int clicks = 0;
  QObject::connect(image, &TImage::Clicked, [&clicks] { ++clicks; });
  image->SetZoomStep(StepOf("12.5%"));
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(74, 56));
  EXPECT_EQ(clicks, 1);
}

// A one-pixel vertical line stays visible at every zoom below 100%: the
// screen column holding it is darker than white in every row, while a column
// with no line beside it stays white.
TEST(ImageZoomReducedTest, OnePixelLinesStayVisible) {
  testing::TempDir dir;
  const auto lines = [](int x, int) -> std::uint32_t {
    return x == 3 || x == 20 || x == 45 ? 0x000000 : 0xFFFFFF;
  };
  testing::WriteBmp(dir / "l.bmp", testing::MakeBmp24(64, 24, lines));
  TImage image;
  image.LoadFromFile((dir / "l.bmp").string());
  image.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
  struct Case {
    const char* zoom;
    std::vector<int> lineColumns;
    int whiteColumn;
  };
  const Case cases[] = {
      {"12.5%", {0, 2, 5}, 4},  {"25%", {0, 5, 11}, 8},   {"33%", {1, 6, 15}, 10},
      {"50%", {1, 10, 22}, 16}, {"67%", {2, 13, 30}, 21},
  };
  for (const Case& c : cases) {
    image.SetZoomStep(StepOf(c.zoom));
    const QImage shown = image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), image.width()) << c.zoom;
    for (int y = 0; y < shown.height(); ++y) {
      for (int column : c.lineColumns) {
        EXPECT_LT(qRed(shown.pixel(column, y)), 0xF4)
            << c.zoom << " column " << column << " y " << y;
      }
      EXPECT_EQ(shown.pixel(c.whiteColumn, y) & 0xFFFFFFu, 0xFFFFFFu) << c.zoom << " y " << y;
    }
  }
}

// Above 100% every screen pixel shows the picture pixel under its top-left
// corner: whole squares at 200% to 800%, alternating one and two pixels wide
// at 150%, where the pointer maps the same way.
TEST_F(ImageViewTest, EnlargedPixelsAreCrispBlocks) {
  for (const auto& [zoom, num, den] : {std::tuple{"150%", 3, 2}, std::tuple{"200%", 2, 1},
                                       std::tuple{"400%", 4, 1}, std::tuple{"800%", 8, 1}}) {
    image->SetZoomStep(StepOf(zoom));
    ASSERT_EQ(image->size(), QSize(30 * num / den, 20 * num / den)) << zoom;
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::string mismatch;
    for (int y = 0; y < shown.height() && mismatch.empty(); ++y) {
      for (int x = 0; x < shown.width() && mismatch.empty(); ++x) {
        if ((shown.pixel(x, y) & 0xFFFFFFu) != Pattern(x * den / num, y * den / num)) {
          mismatch = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    EXPECT_EQ(mismatch, "") << zoom;
  }
  image->ResetZoom();
  EXPECT_EQ(FirstMismatch(*image, image->Picture()), "");
}

// At 12.5% to 50% each screen pixel is the rounded mean of its block of
// picture pixels, the smaller blocks at the right and bottom edges (30 by 20
// is no multiple of 8 or 3) included.
TEST_F(ImageViewTest, ReducedPixelsAreTheMeansOfTheirBlocks) {
  for (const auto& [zoom, den] :
       {std::pair{"12.5%", 8}, std::pair{"25%", 4}, std::pair{"33%", 3}, std::pair{"50%", 2}}) {
    image->SetZoomStep(StepOf(zoom));
    const QSize size((30 + den - 1) / den, (20 + den - 1) / den);
    ASSERT_EQ(image->size(), size) << zoom;
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::string mismatch;
    for (int ty = 0; ty < size.height() && mismatch.empty(); ++ty) {
      for (int tx = 0; tx < size.width() && mismatch.empty(); ++tx) {
        int sum[3] = {0, 0, 0};
        int count = 0;
        for (int y = ty * den; y < std::min(20, (ty + 1) * den); ++y) {
          for (int x = tx * den; x < std::min(30, (tx + 1) * den); ++x) {
            for (int channel = 0; channel < 3; ++channel) {
              sum[channel] += int(Pattern(x, y) >> (8 * channel) & 0xFF);
            }
            ++count;
          }
        }
        std::uint32_t mean = 0;
        for (int channel = 0; channel < 3; ++channel) {
          mean |= std::uint32_t((sum[channel] + count / 2) / count) << (8 * channel);
        }
        if ((shown.pixel(tx, ty) & 0xFFFFFFu) != mean) {
          mismatch = std::to_string(tx) + "," + std::to_string(ty);
        }
      }
    }
    EXPECT_EQ(mismatch, "") << zoom;
  }
}

// Drawing on the canvas at a zoom repaints every screen pixel the drawing
// touched: what is on the screen afterwards is what a full repaint shows.
TEST_F(ImageViewTest, DrawingAtAZoomRepaintsAllItTouched) {
  window_.resize(200, 150);  // room for the picture at 400%
  for (const char* zoom : {"33%", "67%", "150%", "400%"}) {
    image->SetZoomStep(StepOf(zoom));
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    image->installEventFilter(&recorder);
    TCanvas& canvas = image->Picture().Canvas();
    canvas.SetPenColor(clRed);
    // Its right and bottom edges fall inside screen pixels below 100% and
    // at 150%.
    canvas.Ellipse(10, 7, 14, 11);
    QCoreApplication::processEvents();
    image->removeEventFilter(&recorder);
    EXPECT_FALSE(recorder.painted.isEmpty()) << zoom;
    EXPECT_LT(recorder.painted.boundingRect().width(), image->width() / 2) << zoom;

    const QImage onScreen = window_.screen()
                                ->grabWindow(window_.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32)
                                .copy(QRect(image->pos(), image->size()));
    const QImage full = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), full.size()) << zoom;
    EXPECT_EQ(FirstDifference(onScreen, full), "") << zoom;
  }
}

TEST(ImageViewScaledTest, ZoomedPointerAndPixelsOnAScaledScreen) {
  if (testing::RerunScaled()) {
    return;
  }
  ExpectPatternOnScaledScreen(StepOf("400%"), QSize(24, 16), 8);
}

}  // namespace
}  // namespace vantrel
