#include "platform/widgets/image_view.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace vantrel {

namespace {

QPoint PictureCell(const QPointF& position) {
  return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

// The pointer's exact position in the widget. Qt hands a child widget its
// position rounded to whole logical pixels, which on a scaled screen moves
// half of a picture pixel's device pixels to its neighbour; the position
// relative to the window keeps the fraction. An event made for this widget
// alone (its window position no better than its own) keeps its own position.
QPointF ExactPosition(const QWidget& widget, const QMouseEvent& event) {
  const QPointF local = event.position();
  const QPointF exact =
      event.scenePosition() - QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
  if (std::abs(exact.x() - local.x()) < 1.0 && std::abs(exact.y() - local.y()) < 1.0) {
    return exact;
  }
  return local;
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  // Every pixel inside the picture is painted from the buffer; no background
  // fill first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  picture_.Canvas().SetOnChange([this](const TRect& area) { PictureChanged(area); });
  setFixedSize(picture_.Width(), picture_.Height());
}

void TImage::LoadFromFile(const std::string& name) {
  picture_.LoadFromFile(name);
  PictureResized();
}

void TImage::PictureResized() {
  setFixedSize(picture_.Width(), picture_.Height());
  update();
}

void TImage::PictureChanged(const TRect& area) {
  if (area.right > area.left && area.bottom > area.top) {
    update(area.left, area.top, area.right - area.left, area.bottom - area.top);
  }
}

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect pictureRect(0, 0, picture_.Width(), picture_.Height());
  // Outside the picture (only if someone sized the widget beyond it).
  const QRegion outside = event->region().subtracted(pictureRect);
  for (const QRect& rect : outside) {
    painter.fillRect(rect, palette().window());
  }
  if (pictureRect.isEmpty()) {
    return;
  }
  // Wraps the buffer read-only: no copy, no detach, and never a QPixmap,
  // which would share the buffer and copy all of it on the next drawing.
  const QImage image(reinterpret_cast<const uchar*>(picture_.Pixels()), picture_.Width(),
                     picture_.Height(), static_cast<qsizetype>(picture_.Width()) * 4,
                     QImage::Format_RGB32);
  // Target and source rectangles are the same numbers: one picture pixel per
  // device-independent pixel, whatever the screen's scale.
  for (const QRect& rect : event->region().intersected(pictureRect)) {
    painter.drawImage(rect, image, rect);
  }
}

void TImage::PointerAt(QPoint pixel) {
  if (lastReported_ == pixel) {
    return;
  }
  lastReported_ = pixel;
  emit MouseMoved(pixel.x(), pixel.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
  PointerAt(PictureCell(ExactPosition(*this, *event)));
}

void TImage::mousePressEvent(QMouseEvent* event) {
  const QPoint pixel = PictureCell(ExactPosition(*this, *event));
  PointerAt(pixel);
  rightClickAt_.reset();
  if (event->button() == Qt::LeftButton) {
    leftPressed_ = true;
  } else if (event->button() == Qt::RightButton) {
    rightClickAt_ = pixel;
  }
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pixel = PictureCell(ExactPosition(*this, *event));
  PointerAt(pixel);
  if (event->button() == Qt::RightButton) {
    rightClickAt_ = pixel;
  } else if (event->button() == Qt::LeftButton) {
    const bool click = leftPressed_ && rect().contains(pixel);
    leftPressed_ = false;
    if (click) {
      emit Clicked();
    }
  }
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: its release is not another click,
  // whether or not that press was also delivered as a plain press.
  PointerAt(PictureCell(ExactPosition(*this, *event)));
  if (event->button() == Qt::LeftButton) {
    leftPressed_ = false;
  }
}

void TImage::contextMenuEvent(QContextMenuEvent* event) {
  // The menu event follows the right button's press (or release, where the
  // menu opens on release) and carries a rounded position; the button event
  // has the exact one.
  if (event->reason() == QContextMenuEvent::Mouse) {
    PointerAt(rightClickAt_.value_or(event->pos()));
  }
  rightClickAt_.reset();
  emit ContextMenuRequested(event->globalPos());
  event->accept();
}

void TImage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    leftPressed_ = false;
    if (isEnabled()) {
      setCursor(Qt::CrossCursor);
    } else {
      unsetCursor();
    }
  }
}

}  // namespace vantrel
