// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/picture_overlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vantrel {

namespace {

// Draws lines, labels, boxes and marks given in picture coordinates onto a painter in screen
// pixels, multiplying each position by the scale. Lines go down first, then their labels, then the
// boxes, so later items lie over earlier ones. A label's place comes from LabelBox, which keeps it
// in the picture, and passes through ClearOf, which moves it off the notes. Both paint functions
// clip to the exposed part and restore the painter's state before they return.
constexpr int kLabelPadding = 2;

// The label's box beside `at` (screen pixels), pulled inside the shown
// picture.
QRectF LabelBox(const QFontMetrics& metrics, const QString& text, QPointF at, QSizeF shown) {
  const double width = metrics.horizontalAdvance(text) + 2 * kLabelPadding;
  const double height = metrics.height();
  QPointF topLeft(at.x() + kLabelPadding, at.y() - height - kLabelPadding);
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
  // label wider than the picture starts at 0. With a picture 100 wide and a label 30 wide, an end
  // at x 95 gives 97, pulled back to 70.
  topLeft.setX(std::clamp(topLeft.x(), 0.0, std::max(0.0, shown.width() - width)));
  topLeft.setY(std::clamp(topLeft.y(), 0.0, std::max(0.0, shown.height() - height)));
  return {topLeft, QSizeF(width, height)};
}

// The box moved out from under every rectangle of `keepClear` it meets.
QRectF ClearOf(QRectF box, const OverlayLine& line, const std::vector<QRect>& keepClear) {
  // A line at exactly 45 degrees counts as flat.
  const bool steep = std::abs(line.to.y() - line.from.y()) > std::abs(line.to.x() - line.from.x());
  // Each move clears one rectangle; a moved box may meet another.
  for (std::size_t moves = 0; moves <= keepClear.size(); ++moves) {
    // Moves go only up or only right, so a rectangle once cleared is not met again and the loop's
    // bound is enough.
    const auto under = std::find_if(keepClear.begin(), keepClear.end(),
                                    [&box](const QRect& r) { return QRectF(r).intersects(box); });
    if (under == keepClear.end()) {
      break;
    }
    const QRectF clear(*under);
    if (steep) {
      box.moveBottom(clear.top() - kLabelPadding);
    } else {
      // QRectF's right() is x plus width: a note at x 0, 50 wide, puts the box at 52.
      box.moveLeft(clear.right() + kLabelPadding);
    }
  }
  return box;
}

}  // namespace

void PaintOverlay(QPainter& painter, const PictureOverlay& overlay, double scale,
                  const QSize& pictureSize, const QRect& exposed,
                  const std::vector<QRect>& keepClear) {
  if (overlay.Empty()) {
    return;
  }
  painter.save();
  painter.setClipRect(exposed);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(overlay.color);
  pen.setCosmetic(true);
  pen.setWidth(1);
  painter.setPen(pen);
  const QRectF area(exposed);
  for (const OverlayLine& line : overlay.lines) {
    const QLineF shown(line.from * scale, line.to * scale);
    // Only lines that can touch the exposed part: a slanted line's box.
    const QRectF box = QRectF(shown.p1(), shown.p2()).normalized().adjusted(-1, -1, 1, 1);
    if (box.intersects(area)) {
      painter.drawLine(shown);
    }
  }
  const QFontMetrics metrics(painter.font());
  const QSizeF shownSize = QSizeF(pictureSize) * scale;
  const QColor back(255, 255, 255, 200);
  QColor ink = overlay.color;
  ink.setAlpha(255);
  painter.setPen(ink);
  // A label that would cover one written before (where an X and a Y line
  // meet the same corner) is left out.
  std::vector<QRectF> written;
  for (const OverlayLine& line : overlay.lines) {
    const QRectF box =
        ClearOf(LabelBox(metrics, line.label, line.labelAt * scale, shownSize), line, keepClear);
    const bool covers = std::any_of(written.begin(), written.end(),
                                    [&box](const QRectF& other) { return other.intersects(box); });
    if (covers) {
      continue;
    }
    // Recorded before the exposure test, so which labels are left out does not depend on the part
    // being repainted.
    written.push_back(box);
    if (!box.intersects(area)) {
      continue;
    }
    painter.fillRect(box, back);
    painter.drawText(box, Qt::AlignCenter, line.label);
  }
  // The boxes, each with its text above its top left corner.
  for (const OverlayBox& item : overlay.boxes) {
    const QRectF shown(item.box.topLeft() * scale, item.box.bottomRight() * scale);
    const double width = metrics.horizontalAdvance(item.label) + 2 * kLabelPadding;
    const QRectF text(shown.left(), shown.top() - metrics.height() - 1, width, metrics.height());
    // The text lies outside its box, so either one alone may reach the exposed part.
    if (!shown.united(text).intersects(area)) {
      continue;
    }
    QPen boxPen(item.color);
    boxPen.setCosmetic(true);
    boxPen.setWidth(1);
    painter.setPen(boxPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown);
    painter.fillRect(text, back);
    QColor textInk = item.color;
    textInk.setAlpha(255);
    painter.setPen(textInk);
    painter.drawText(text, Qt::AlignCenter, item.label);
  }
  painter.restore();
}

void PaintMarks(QPainter& painter, const std::vector<OverlayMark>& marks, double scale,
                const QRect& exposed) {
  if (marks.empty()) {
    return;
  }
  constexpr double kArm = 4;  // screen pixels
  painter.save();
  painter.setClipRect(exposed);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A mark centred outside the exposed part can still reach into it. The largest, a selected one,
  // extends 6 + 2 pixels plus half its 2-pixel pen, 9 in all, within this margin of 12.
  const QRectF reach = QRectF(exposed).adjusted(-3 * kArm, -3 * kArm, 3 * kArm, 3 * kArm);
  for (const OverlayMark& mark : marks) {
    const QPointF c(mark.at.x() * scale, mark.at.y() * scale);
    if (!reach.contains(c)) {
      continue;
    }
    const double arm = mark.selected ? kArm + 2 : kArm;
    QPen pen(mark.color);
    pen.setCosmetic(true);
    pen.setWidthF(mark.selected ? 2 : 1.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (mark.shape == OverlayMark::Shape::Ring) {
      painter.drawEllipse(c, arm + 1, arm + 1);
    } else {
      painter.drawLine(QPointF(c.x() - arm, c.y() - arm), QPointF(c.x() + arm, c.y() + arm));
      painter.drawLine(QPointF(c.x() - arm, c.y() + arm), QPointF(c.x() + arm, c.y() - arm));
    }
    if (mark.selected) {
      // With arm 6 the square reaches 8 pixels from the centre, so it encloses the selected ring
      // of radius 7.
      painter.drawRect(QRectF(c.x() - arm - 2, c.y() - arm - 2, 2 * arm + 4, 2 * arm + 4));
    }
  }
  painter.restore();
}

}  // namespace vantrel
