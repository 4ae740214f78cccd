// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/corner_notes.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <algorithm>

namespace vantrel {

namespace {

// Keeps four labels, hidden until used, over the corners of a scroll area's viewport. The labels
// are children of the viewport rather than of the scrolled widget, so scrolling leaves them in
// place. Show() sets, sizes, positions and raises one label, and the event filter repeats the
// positioning and raising for the shown ones when the viewport resizes or gains a child.
constexpr int kMargin = 4;

}  // namespace

CornerNotes::CornerNotes(QScrollArea* area) : QObject(area), area_(area) {
  QWidget* viewport = area->viewport();
  for (QLabel*& label : labels_) {
    label = new QLabel(viewport);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255, 255, 255, 210); color: black; padding: 1px 4px; }"));
    label->hide();
  }
  // Installed after the loop because each new label sends ChildAdded to the viewport, and the
  // filter would then follow entries of labels_ that are still null.
  viewport->installEventFilter(this);
}

void CornerNotes::Show(Qt::Corner corner, const QString& text) {
  QLabel* label = labels_[corner];
  label->setText(text);
  if (text.isEmpty()) {
    label->hide();
  } else {
    // Place() reads the label's width and height, so the label must fit the new text first.
    label->adjustSize();
    Place(corner);
    label->show();
    label->raise();
  }
  emit Changed();
}

QString CornerNotes::Text(Qt::Corner corner) const {
  const QLabel* label = labels_[corner];
  return label->isHidden() ? QString() : label->text();
}

QLabel* CornerNotes::Label(Qt::Corner corner) const {
  return labels_[corner];
}

std::vector<QRect> CornerNotes::ShownRects() const {
  std::vector<QRect> rects;
  for (const QLabel* label : labels_) {
    if (!label->isHidden()) {
      rects.push_back(label->geometry());
    }
  }
  return rects;
}

void CornerNotes::Place(Qt::Corner corner) {
  QLabel* label = labels_[corner];
  const QSize area = area_->viewport()->size();
  const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
  const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
  const int x = right ? area.width() - label->width() - kMargin : kMargin;
  const int y = bottom ? area.height() - label->height() - kMargin : kMargin;
  // A label wider than the viewport keeps its start visible: 100 - 120 - 4 gives -24, which
  // becomes 0.
  label->move(std::max(0, x), std::max(0, y));
}

bool CornerNotes::eventFilter(QObject* watched, QEvent* event) {
  // The picture widget is re-stacked over the labels when it is replaced.
  if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
    for (int corner = 0; corner < 4; ++corner) {
      if (!labels_[corner]->isHidden()) {
        Place(static_cast<Qt::Corner>(corner));
        labels_[corner]->raise();
      }
    }
    if (event->type() == QEvent::Resize) {
      emit Changed();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vantrel
