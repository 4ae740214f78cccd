// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/image_view.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/block_means.h"

namespace vantrel {

namespace {

// A zoom step: `num` screen pixels for every `den` picture pixels.
struct Zoom {
  int num;
  int den;
  const char* text;
};

constexpr std::array<Zoom, 12> kZooms = {{{1, 8, "12.5%"},
                                          {1, 4, "25%"},
                                          {1, 3, "33%"},
                                          {1, 2, "50%"},
                                          {2, 3, "67%"},
                                          {1, 1, "100%"},
                                          {3, 2, "150%"},
                                          {2, 1, "200%"},
                                          {3, 1, "300%"},
                                          {4, 1, "400%"},
                                          {6, 1, "600%"},
                                          {8, 1, "800%"}}};
constexpr int kUnzoomed = 5;
static_assert(kZooms[kUnzoomed].num == 1 && kZooms[kUnzoomed].den == 1);

// The means of the `den` by `den` blocks of a part of the picture, one screen
// pixel per block.
QImage AverageBlocks(const std::uint32_t* pixels, std::size_t stride, int width, int height,
                     int den) {
  QImage out((width + den - 1) / den, (height + den - 1) / den, QImage::Format_RGB32);
  if (!out.isNull()) {
    BlockMeans(pixels, stride, width, height, den, reinterpret_cast<std::uint32_t*>(out.bits()),
               static_cast<std::size_t>(out.bytesPerLine()) / 4);
  }
  return out;
}

// Widget pixels covering `pixels` picture pixels, rounded down or up.
int ScaledDown(std::int64_t pixels, const Zoom& zoom) {
  const std::int64_t scaled = pixels * zoom.num;
  return static_cast<int>(scaled >= 0 ? scaled / zoom.den : -((-scaled + zoom.den - 1) / zoom.den));
}
int ScaledUp(std::int64_t pixels, const Zoom& zoom) {
  return -ScaledDown(-pixels, zoom);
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
  zoomStep_ = kUnzoomed;
  picture_.Canvas().SetOnChange([this](const TRect& area) { PictureChanged(area); });
  setFixedSize(ZoomedSize());
}

int TImage::ZoomStepCount() {
  return static_cast<int>(kZooms.size());
}

int TImage::UnzoomedStep() {
  return kUnzoomed;
}

QString TImage::ZoomStepText(int step) {
  return QString::fromLatin1(kZooms[std::size_t(std::clamp(step, 0, ZoomStepCount() - 1))].text);
}

QString TImage::ZoomText() const {
  return zoomStep_ == kUnzoomed ? QString() : ZoomStepText(zoomStep_);
}

QSize TImage::ZoomedSize() const {
  const Zoom& zoom = kZooms[zoomStep_];
  return {ScaledUp(picture_.Width(), zoom), ScaledUp(picture_.Height(), zoom)};
}

QPoint TImage::PictureCell(const QPointF& position) const {
  // x * den / num is exact or at least 1 / num away from a whole number, so
  // rounding the quotient never crosses a pixel's edge.
  const Zoom& zoom = kZooms[zoomStep_];
  return {static_cast<int>(std::floor(position.x() * zoom.den / zoom.num)),
          static_cast<int>(std::floor(position.y() * zoom.den / zoom.num))};
}

QScrollArea* TImage::ScrollingArea() const {
  QWidget* viewport = parentWidget();
  auto* area = qobject_cast<QScrollArea*>(viewport != nullptr ? viewport->parentWidget() : nullptr);
  return area != nullptr && area->widget() == this ? area : nullptr;
}

void TImage::SetZoomStep(int step, std::optional<QPointF> anchor) {
  step = std::clamp(step, 0, ZoomStepCount() - 1);
  if (step == zoomStep_) {
    return;
  }
  QScrollArea* area = ScrollingArea();
  const QPointF at =
      anchor.value_or(area != nullptr ? QRectF(area->viewport()->rect()).center() : QPointF(0, 0));
  // The pixel under the anchor, and where the anchor sits in the visible part.
  const QPoint pixel = PictureCell(at - QPointF(pos()));
  zoomStep_ = step;
  setFixedSize(ZoomedSize());
  if (area != nullptr) {
    // Scrolled so that the anchor falls on the pixel's square (its first
    // screen pixel at most when the square is smaller than one); the scroll
    // bars keep the value within their range.
    const Zoom& zoom = kZooms[zoomStep_];
    const double x = double(pixel.x()) * zoom.num / zoom.den - at.x();
    const double y = double(pixel.y()) * zoom.num / zoom.den - at.y();
    area->horizontalScrollBar()->setValue(static_cast<int>(std::ceil(x)));
    area->verticalScrollBar()->setValue(static_cast<int>(std::ceil(y)));
  }
  update();
  emit ZoomChanged();
}

int TImage::StepShowingWhole(QSize picture, QSize area) {
  for (int step = ZoomStepCount() - 1; step > 0; --step) {
    const Zoom& zoom = kZooms[std::size_t(step)];
    if (ScaledUp(picture.width(), zoom) <= area.width() &&
        ScaledUp(picture.height(), zoom) <= area.height()) {
      return step;
    }
  }
  return 0;
}

void TImage::ZoomToFit() {
  QScrollArea* area = ScrollingArea();
  if (area == nullptr || picture_.Width() == 0 || picture_.Height() == 0) {
    return;
  }
  SetZoomStep(
      StepShowingWhole(QSize(picture_.Width(), picture_.Height()), area->maximumViewportSize()));
}

void TImage::LoadFromFile(const std::string& name) {
  picture_.LoadFromFile(name);
  PictureResized();
}

void TImage::PictureResized() {
  setFixedSize(ZoomedSize());
  update();
}

void TImage::PictureChanged(const TRect& area) {
  if (area.right > area.left && area.bottom > area.top) {
    // Every screen pixel that shows part of the area, rounded outward.
    const Zoom& zoom = kZooms[zoomStep_];
    const int left = ScaledDown(area.left, zoom);
    const int top = ScaledDown(area.top, zoom);
    update(left, top, ScaledUp(area.right, zoom) - left, ScaledUp(area.bottom, zoom) - top);
  }
}

void TImage::SetOverlay(PictureOverlay overlay) {
  overlay_ = std::move(overlay);
  update();
}

void TImage::SetMarks(std::vector<OverlayMark> marks) {
  if (marks_.empty() && marks.empty()) {
    return;
  }
  marks_ = std::move(marks);
  update();
}

void TImage::SetOverlayKeepClear(std::vector<QRect> parentRects) {
  if (parentRects == keepClear_) {
    return;
  }
  keepClear_ = std::move(parentRects);
  if (!overlay_.Empty()) {
    update();
  }
}

void TImage::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Scrolling moves the labels' place under the notes: the part scrolled in
  // is not all that changes.
  if (!overlay_.Empty() && !keepClear_.empty()) {
    update();
  }
}

double TImage::Scale() const {
  const Zoom& zoom = kZooms[zoomStep_];
  return double(zoom.num) / zoom.den;
}

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  PaintPicture(painter, *event);
  if (!overlay_.Empty()) {
    const QRect pictureRect(QPoint(0, 0), ZoomedSize());
    std::vector<QRect> keepClear;
    for (const QRect& rect : keepClear_) {
      keepClear.push_back(rect.translated(-pos()));
    }
    for (const QRect& rect : event->region().intersected(pictureRect)) {
      PaintOverlay(painter, overlay_, Scale(), QSize(picture_.Width(), picture_.Height()), rect,
                   keepClear);
    }
  }
  for (const QRect& rect : event->region()) {
    PaintMarks(painter, marks_, Scale(), rect);
  }
}

void TImage::PaintPicture(QPainter& painter, const QPaintEvent& paint) {
  const QPaintEvent* event = &paint;
  const QRect pictureRect(QPoint(0, 0), ZoomedSize());
  // Outside the picture (only if someone sized the widget beyond it).
  const QRegion outside = event->region().subtracted(pictureRect);
  for (const QRect& rect : outside) {
    painter.fillRect(rect, palette().window());
  }
  if (pictureRect.isEmpty()) {
    return;
  }
  if (zoomStep_ != kUnzoomed) {
    for (const QRect& rect : event->region().intersected(pictureRect)) {
      if (zoomStep_ > kUnzoomed) {
        PaintEnlarged(painter, rect);
      } else {
        PaintReduced(painter, rect);
      }
    }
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

void TImage::PaintEnlarged(QPainter& painter, const QRect& area) {
  // Each screen pixel, at the screen's own resolution, takes the picture
  // pixel under its top-left corner, as a pointer there would: nearest
  // neighbour, so every picture pixel shows as a crisp block.
  const Zoom& zoom = kZooms[zoomStep_];
  const double ratio = devicePixelRatioF();
  const int width = static_cast<int>(std::ceil(area.width() * ratio));
  const int height = static_cast<int>(std::ceil(area.height() * ratio));
  const double toPicture = double(zoom.den) / (zoom.num * ratio);
  auto source = [toPicture](double device, int size) {
    return std::clamp(static_cast<int>(std::floor(device * toPicture)), 0, size - 1);
  };
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int dx = 0; dx < width; ++dx) {
    columns[std::size_t(dx)] = source(std::round(area.left() * ratio) + dx, picture_.Width());
  }
  QImage tile(width, height, QImage::Format_RGB32);
  if (tile.isNull()) {
    return;
  }
  tile.setDevicePixelRatio(ratio);
  const std::size_t stride = static_cast<std::size_t>(picture_.Width());
  for (int dy = 0; dy < height; ++dy) {
    const int y = source(std::round(area.top() * ratio) + dy, picture_.Height());
    const std::uint32_t* row = picture_.Pixels() + std::size_t(y) * stride;
    auto* out = reinterpret_cast<std::uint32_t*>(tile.scanLine(dy));
    for (int dx = 0; dx < width; ++dx) {
      out[dx] = row[columns[std::size_t(dx)]];
    }
  }
  painter.drawImage(area.topLeft(), tile);
}

void TImage::PaintReduced(QPainter& painter, const QRect& area) {
  // Whole blocks of `den` picture pixels, which cover exactly `num` screen
  // pixels, are averaged into the screen's resolution: a one-pixel curve
  // fades but stays. Only the blocks under `area` are read, straight from
  // the picture's buffer. A part block at the right or bottom edge is
  // reduced on its own, so that it does not stretch the whole ones.
  const Zoom& zoom = kZooms[zoomStep_];
  const std::size_t stride = static_cast<std::size_t>(picture_.Width());
  const double ratio = devicePixelRatioF();
  if (zoom.num == 1 && ratio == 1.0) {
    // One screen pixel per block: the blocks' means straight from the
    // buffer, without a general scaler's weights.
    const int left = area.left() * zoom.den;
    const int top = area.top() * zoom.den;
    const int width = std::min(area.width() * zoom.den, picture_.Width() - left);
    const int height = std::min(area.height() * zoom.den, picture_.Height() - top);
    if (width > 0 && height > 0) {
      painter.drawImage(
          area.topLeft(),
          AverageBlocks(picture_.Pixels() + std::size_t(top) * stride + std::size_t(left), stride,
                        width, height, zoom.den));
    }
    return;
  }
  const QSize shown = ZoomedSize();
  const int first[2] = {area.left() / zoom.num, area.top() / zoom.num};
  const int end[2] = {(area.right() + zoom.num) / zoom.num, (area.bottom() + zoom.num) / zoom.num};
  const int whole[2] = {picture_.Width() / zoom.den, picture_.Height() / zoom.den};
  const int pictureSize[2] = {picture_.Width(), picture_.Height()};
  const int shownSize[2] = {shown.width(), shown.height()};
  // Per axis: the whole blocks, then the part block; as [begin, end) in
  // picture and in screen pixels.
  struct Span {
    int source;
    int sourceEnd;
    int target;
    int targetEnd;
  };
  std::array<std::array<Span, 2>, 2> spans{};
  std::array<int, 2> count{};
  for (int axis = 0; axis < 2; ++axis) {
    const int wholeEnd = std::min(end[axis], whole[axis]);
    if (first[axis] < wholeEnd) {
      spans[axis][count[axis]++] = {first[axis] * zoom.den, wholeEnd * zoom.den,
                                    first[axis] * zoom.num, wholeEnd * zoom.num};
    }
    if (end[axis] > whole[axis] && whole[axis] * zoom.den < pictureSize[axis]) {
      spans[axis][count[axis]++] = {whole[axis] * zoom.den, pictureSize[axis],
                                    whole[axis] * zoom.num, shownSize[axis]};
    }
  }
  for (int i = 0; i < count[0]; ++i) {
    for (int j = 0; j < count[1]; ++j) {
      const Span& x = spans[0][i];
      const Span& y = spans[1][j];
      const QImage source(
          reinterpret_cast<const uchar*>(picture_.Pixels() + std::size_t(y.source) * stride +
                                         std::size_t(x.source)),
          x.sourceEnd - x.source, y.sourceEnd - y.source, static_cast<qsizetype>(stride) * 4,
          QImage::Format_RGB32);
      QImage reduced = source.scaled(static_cast<int>(std::ceil((x.targetEnd - x.target) * ratio)),
                                     static_cast<int>(std::ceil((y.targetEnd - y.target) * ratio)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (reduced.isNull()) {
        continue;
      }
      reduced.setDevicePixelRatio(ratio);
      painter.drawImage(QPoint(x.target, y.target), reduced);
    }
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
    if (QRect(0, 0, picture_.Width(), picture_.Height()).contains(pixel)) {
      emit Pressed();
    }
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
    const bool click =
        leftPressed_ && QRect(0, 0, picture_.Width(), picture_.Height()).contains(pixel);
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
    PointerAt(rightClickAt_.value_or(PictureCell(event->pos())));
  }
  rightClickAt_.reset();
  emit ContextMenuRequested(event->globalPos());
  event->accept();
}

void TImage::wheelEvent(QWheelEvent* event) {
  // Ctrl + wheel zooms about the pointer; the plain wheel scrolls the area.
  if (!(event->modifiers() & Qt::ControlModifier)) {
    wheelTurn_ = 0;
    event->ignore();
    return;
  }
  event->accept();
  wheelTurn_ += event->angleDelta().y();
  const int steps = wheelTurn_ / QWheelEvent::DefaultDeltasPerStep;
  if (steps == 0) {
    return;
  }
  wheelTurn_ -= steps * QWheelEvent::DefaultDeltasPerStep;
  const QPointF inArea = event->position() + QPointF(pos());
  SetZoomStep(zoomStep_ + steps, inArea);
  // The pointer stayed where it was, but the picture under it moved.
  PointerAt(PictureCell(inArea - QPointF(pos())));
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
