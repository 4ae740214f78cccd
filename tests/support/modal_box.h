// SPDX-License-Identifier: GPL-3.0-or-later
// Acting on a real modal dialog from inside the event loop it runs: the test
// schedules what to do, then calls the code that opens the dialog.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vantrel::testing {

// Runs `act` once on the modal dialog as soon as it is open, polling from the
// event loop. A poll still pending when `owner` is destroyed is dropped, so a
// dialog that never opened cannot catch a later test's dialog instead.
inline void WhenModalOpen(QObject* owner, std::function<void(QWidget* box)> act) {
  QTimer::singleShot(5, owner, [owner, act = std::move(act)]() mutable {
    QWidget* box = QApplication::activeModalWidget();
    if (box != nullptr && box->isVisible()) {
      act(box);
    } else {
      WhenModalOpen(owner, std::move(act));
    }
  });
}

}  // namespace vantrel::testing
