// SPDX-License-Identifier: GPL-3.0-or-later
// The picture surface: shows a TBitmap one picture pixel per device-independent
// pixel (or zoomed), repaints just what each drawing operation changed, and
// reports the pointer in picture pixels at every zoom.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/widgets/picture_overlay.h"

class QPainter;
class QScrollArea;

namespace vantrel {

class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);

  // The picture shown; drawing on its canvas repaints the area drawn.
  TBitmap& Picture() { return picture_; }
  const TBitmap& Picture() const { return picture_; }

  // Loads a BMP file into the picture (failures propagate, the old picture
  // stays), takes its size and repaints.
  void LoadFromFile(const std::string& name);

  // Forgets the position last reported, so that the next pointer event
  // reports its position even where the pointer has not moved: for another
  // picture, whose pixels the old report no longer names.
  void ForgetPointer() { lastReported_.reset(); }

  // Repaints the given picture area; the canvas calls it after each drawing.
  void PictureChanged(const TRect& area);

  // Takes the picture's size and repaints all of it, for when the picture was
  // replaced other than through LoadFromFile (Picture().SetSize).
  void PictureResized();

  // Lines drawn over the picture on the screen only, following the zoom and
  // the scrolling; an empty overlay draws nothing.
  void SetOverlay(PictureOverlay overlay);
  const PictureOverlay& Overlay() const { return overlay_; }
  // Where the overlay's labels must not go: rectangles of the parent (the
  // scrolling area's viewport), such as notes shown over the picture, which
  // stay put while the picture scrolls under them.
  void SetOverlayKeepClear(std::vector<QRect> parentRects);
  // Marks over single places (the points layer's crosses), painted after the
  // overlay at a fixed size on the screen; none draws nothing.
  void SetMarks(std::vector<OverlayMark> marks);
  const std::vector<OverlayMark>& Marks() const { return marks_; }
  // Screen pixels per picture pixel at the current zoom.
  double Scale() const;

  // The zoom: one of a fixed list of steps from 12.5% to 800%, 100% at
  // start. Above 100% each picture pixel is a square of screen pixels; below
  // it the picture is reduced smoothly. Only the screen is scaled: the
  // picture, its drawing and every reported position stay in picture pixels.
  static int ZoomStepCount();
  static int UnzoomedStep();
  int ZoomStep() const { return zoomStep_; }
  // A step as shown to the user: "12.5%" ... "800%".
  static QString ZoomStepText(int step);
  // The zoom as shown to the user ("12.5%", "400%"), empty at 100%.
  QString ZoomText() const;
  // Goes to `step` (kept within the list). Where the scroll range allows,
  // the picture pixel under `anchor`, a point of the scrolling area's visible
  // part (its centre when not given), stays under it.
  void SetZoomStep(int step, std::optional<QPointF> anchor = std::nullopt);
  void ZoomIn() { SetZoomStep(zoomStep_ + 1); }
  void ZoomOut() { SetZoomStep(zoomStep_ - 1); }
  void ResetZoom() { SetZoomStep(UnzoomedStep()); }
  // The largest step at which a picture of `picture` pixels fits whole in
  // `area` (the smallest step when none does).
  static int StepShowingWhole(QSize picture, QSize area);
  // Goes to the largest step at which the whole picture shows in the
  // scrolling area, without scroll bars. Nothing for an empty picture.
  void ZoomToFit();

 signals:
  // The pointer's position in picture pixels. While the left button is held
  // it may lie outside the picture (negative, or at or beyond its size).
  void MouseMoved(int x, int y);
  // The left button pressed over the picture, after the MouseMoved for its
  // position.
  void Pressed();
  // The left button released over the picture after being pressed on it; a
  // double click gives one.
  void Clicked();
  // A right click, reported after the MouseMoved for its position.
  void ContextMenuRequested(QPoint globalPos);
  // The zoom changed (ZoomStep, ZoomText).
  void ZoomChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Reports `pixel` unless it is the position last reported.
  void PointerAt(QPoint pixel);
  // The picture pixel whose square on the screen holds `position`.
  QPoint PictureCell(const QPointF& position) const;
  // The widget's size: the picture's at the zoom, rounded up.
  QSize ZoomedSize() const;
  // The scrolling area the widget is shown in, if any.
  QScrollArea* ScrollingArea() const;
  void PaintPicture(QPainter& painter, const QPaintEvent& event);
  void PaintEnlarged(QPainter& painter, const QRect& area);
  void PaintReduced(QPainter& painter, const QRect& area);

  TBitmap picture_;
  PictureOverlay overlay_;
  std::vector<OverlayMark> marks_;
  std::vector<QRect> keepClear_;
  bool leftPressed_ = false;
  std::optional<QPoint> lastReported_;
  std::optional<QPoint> rightClickAt_;  // the right button's last event
  int zoomStep_;
  int wheelTurn_ = 0;  // wheel angle not yet turned into a zoom step
};

}  // namespace vantrel
