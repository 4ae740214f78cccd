// SPDX-License-Identifier: GPL-3.0-or-later
// Lines with labels drawn over the picture surface on the screen only: they
// never enter the picture's buffer. Coordinates are picture coordinates
// ((0, 0) the top-left corner of the top-left pixel), scaled by the zoom when
// painted.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace vantrel {

struct OverlayLine {
  QPointF from;
  QPointF to;
  QString label;
  QPointF labelAt;  // the end the label belongs to, on the picture's edge
};

// A box round a part of the picture with a short text above it, in its own
// colour: the labels "Find axes" read, each with the value read.
struct OverlayBox {
  QRectF box;
  QString label;
  QColor color;
};

struct PictureOverlay {
  QColor color;
  std::vector<OverlayLine> lines;
  std::vector<OverlayBox> boxes;
  bool Empty() const { return lines.empty() && boxes.empty(); }
};

// A mark over one place of the picture, of a fixed size on the screen
// whatever the zoom: a point of the points layer (a cross), or a place the
// marker finder was unsure of (a ring).
struct OverlayMark {
  enum class Shape { Cross, Ring };
  QPointF at;  // picture coordinates of its centre
  QColor color;
  Shape shape = Shape::Cross;
  bool selected = false;  // the point selected: larger, in a box
};

// Paints the marks at `scale` screen pixels per picture pixel, only what lies
// in `exposed`.
void PaintMarks(QPainter& painter, const std::vector<OverlayMark>& marks, double scale,
                const QRect& exposed);

// Paints the overlay at `scale` screen pixels per picture pixel, only what
// lies in `exposed` (screen pixels of the surface). Each label is written
// beside its end, inside a picture of `pictureSize` picture pixels, over a
// light box so that it reads over any ink. A label that would lie under one
// of `keepClear` (screen pixels of the surface: notes shown over it) moves
// along its line until it is clear: up a steep line, right along a flat one.
void PaintOverlay(QPainter& painter, const PictureOverlay& overlay, double scale,
                  const QSize& pictureSize, const QRect& exposed,
                  const std::vector<QRect>& keepClear = {});

}  // namespace vantrel
