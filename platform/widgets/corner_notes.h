// SPDX-License-Identifier: GPL-3.0-or-later
// Small texts over the corners of a scrolling picture area (the zoom, the
// chart values under the pointer, a report), staying put while the picture
// scrolls and letting every mouse event through to the picture.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <vector>

class QLabel;
class QScrollArea;

namespace vantrel {

class CornerNotes : public QObject {
  Q_OBJECT

 public:
  explicit CornerNotes(QScrollArea* area);

  // Shows `text` in `corner`; an empty text hides that corner's note.
  void Show(Qt::Corner corner, const QString& text);
  // The text shown in `corner`, empty when hidden.
  QString Text(Qt::Corner corner) const;
  // The label of `corner` (for tests: its place and visibility).
  QLabel* Label(Qt::Corner corner) const;
  // Where the notes shown lie, in the scrolling area's viewport.
  std::vector<QRect> ShownRects() const;

 signals:
  // A note was shown, hidden, changed or moved.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place(Qt::Corner corner);

  QScrollArea* area_;
  std::array<QLabel*, 4> labels_{};
};

}  // namespace vantrel
