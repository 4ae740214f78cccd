// The picture surface: shows a TBitmap one picture pixel per device-independent
// pixel, repaints just what each drawing operation changed, and reports the
// pointer in picture pixels.
#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/core/bitmap.h"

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

  // Repaints the given picture area; the canvas calls it after each drawing.
  void PictureChanged(const TRect& area);

  // Takes the picture's size and repaints all of it, for when the picture was
  // replaced other than through LoadFromFile (Picture().SetSize).
  void PictureResized();

 signals:
  // The pointer's position in picture pixels. While the left button is held
  // it may lie outside the picture (negative, or at or beyond its size).
  void MouseMoved(int x, int y);
  // The left button released over the picture after being pressed on it; a
  // double click gives one.
  void Clicked();
  // A right click, reported after the MouseMoved for its position.
  void ContextMenuRequested(QPoint globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Reports `pixel` unless it is the position last reported.
  void PointerAt(QPoint pixel);

  TBitmap picture_;
  bool leftPressed_ = false;
  std::optional<QPoint> lastReported_;
  std::optional<QPoint> rightClickAt_;  // the right button's last event
};

}  // namespace vantrel
