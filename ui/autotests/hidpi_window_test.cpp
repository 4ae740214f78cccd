// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a screen that scales by 2: the picture is still shown one
// picture pixel per device-independent pixel, and a click records the picture
// pixel under the pointer, not a device pixel.
//
// The scale is fixed when the application starts, so each test reruns itself
// in a child process of this binary with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QWindow>
#include <QtTest/QTest>
#include <iterator>
#include <optional>
#include <string>

#include "platform/widgets/image_view.h"
#include "support/form_fixture.h"
#include "support/scaled_rerun.h"

namespace vantrel {
namespace {

class HiDpiWindowTest : public testing::FormTest {
 protected:
  // A 60 by 40 picture, no reference lines, the window shown.
  TForm1& StartShown() {
    WritePicture(60, 40);
    dialogs().QueueInput(std::nullopt);
    TForm1& form = Start();
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }

  // A pointer event as the platform delivers it, at a position of the picture
  // in device-independent pixels (Qt turns it into device pixels and back).
  void Send(QEvent::Type type, QPointF picturePoint, Qt::MouseButton button) {
    TImage& image = *Find<TImage>("Image1");
    QWindow* window = image.window()->windowHandle();
    const QPointF local = image.mapTo(image.window(), picturePoint);
    if (type == QEvent::MouseButtonPress) {
      buttons_ |= button;
    } else if (type == QEvent::MouseButtonRelease) {
      buttons_ &= ~button;
    }
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;  // never a double click
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), buttons_, button, type,
                        Qt::NoModifier, QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
  }

  void MoveAndClick(QPointF picturePoint) {
    Send(QEvent::MouseMove, picturePoint, Qt::NoButton);
    Send(QEvent::MouseButtonPress, picturePoint, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, picturePoint, Qt::LeftButton);
  }

 private:
  Qt::MouseButtons buttons_;
};

TEST_F(HiDpiWindowTest, ShowsOnePicturePixelPerDeviceIndependentPixel) {
  if (testing::RerunScaled()) {
    return;
  }
  TForm1& form = StartShown();
  ASSERT_EQ(form.devicePixelRatio(), 2.0);
  EXPECT_EQ(testing::FindControl<TImage>(form, "Image1")->size(), QSize(60, 40));

  const QImage shown = testing::FindControl<TImage>(form, "Image1")
                           ->grab()
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(120, 80));
  // The guide at picture x 10 covers device columns 20 and 21, white either side.
  for (int y : {0, 1, 41, 79}) {
    EXPECT_EQ(shown.pixel(19, y) & 0xFFFFFFu, 0xFFFFFFu) << y;
    EXPECT_EQ(shown.pixel(20, y) & 0xFFFFFFu, 0xFF0000u) << y;
    EXPECT_EQ(shown.pixel(21, y) & 0xFFFFFFu, 0xFF0000u) << y;
    EXPECT_EQ(shown.pixel(22, y) & 0xFFFFFFu, 0xFFFFFFu) << y;
  }
}

struct ScaledClick {
  QPointF at;  // device-independent pixels over the picture
  int pointerX, pointerY;
  const char* snappedX;  // Panel7
  int column;
  const char* height;  // the cell written, also shown in Panel8
};

// Picture 60 by 40: ColCount 8, heights count up from 1 at the bottom row.
// Taken in device pixels, every one of these would land elsewhere or off the
// picture.
constexpr ScaledClick kWholePixelClicks[] = {
    {{14, 20}, 14, 20, "10", 2, "20"},
    {{0, 39}, 0, 39, "0", 1, "1"},      // bottom row: height 1
    {{59, 0}, 59, 0, "60", 7, "40"},    // top right pixel, last column
    {{25, 10}, 25, 10, "20", 3, "30"},  // tie between two columns: the one at x 20
};

// The second device pixel of a picture pixel still shows that picture pixel,
// so a click there records it, not its right or lower neighbour. (On the
// picture's last row and column Qt itself picks the widget under the rounded
// position, so those half pixels reach the area around the picture.)
constexpr ScaledClick kSecondDevicePixelClicks[] = {
    {{14.5, 20.5}, 14, 20, "10", 2, "20"},  // the neighbour would be x 15 (column 3), height 19
    {{24.5, 9.5}, 24, 9, "20", 3, "31"},    // the neighbour would be x 25, height 30
    {{0.5, 38.5}, 0, 38, "0", 1, "2"},      // the neighbour would be height 1
};

class HiDpiClickTest : public HiDpiWindowTest {
 protected:
  void ExpectRecorded(const ScaledClick* begin, const ScaledClick* end) {
    TForm1& form = StartShown();
    ASSERT_EQ(form.devicePixelRatio(), 2.0);
    for (const ScaledClick* click = begin; click != end; ++click) {
      SCOPED_TRACE(std::to_string(click->at.x()) + "," + std::to_string(click->at.y()));
      MoveAndClick(click->at);
      EXPECT_EQ(form.CurrentSession().PointerX, click->pointerX);
      EXPECT_EQ(form.CurrentSession().PointerY, click->pointerY);
      EXPECT_EQ(testing::FindControl<QLabel>(form, "Panel7")->text().toStdString(),
                click->snappedX);
      EXPECT_EQ(testing::FindControl<QLabel>(form, "Panel8")->text().toStdString(), click->height);
      EXPECT_EQ(CellText(click->column, 1), click->height);
    }
    EXPECT_TRUE(dialogs().Errors().empty());
  }
};

TEST_F(HiDpiClickTest, ClicksRecordThePicturePixelUnderThePointer) {
  if (testing::RerunScaled()) {
    return;
  }
  ExpectRecorded(std::begin(kWholePixelClicks), std::end(kWholePixelClicks));
}

// Qt 6.4 rounds the position it hands to a child widget to whole logical
// pixels; the picture reads the exact one from the window's position.
TEST_F(HiDpiClickTest, SecondDevicePixelOfAPicturePixelRecordsThatPixel) {
  if (testing::RerunScaled()) {
    return;
  }
  ExpectRecorded(std::begin(kSecondDevicePixelClicks), std::end(kSecondDevicePixelClicks));
}

}  // namespace
}  // namespace vantrel
