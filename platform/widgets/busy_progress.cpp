// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/busy_progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace vantrel {

namespace {

bool lettingEventsThrough = false;
// The innermost live object. Each keeps the one before it in `outer_`, so they must be destroyed
// in reverse order of creation.
BusyProgress* current = nullptr;

constexpr std::chrono::milliseconds kEventsEvery{50};
constexpr int kSteps = 1000;

}  // namespace

BusyProgress::BusyProgress(QWidget* parent, Words words)
    : parent_(parent), words_(std::move(words)), outer_(current) {
  current = this;
}

BusyProgress::~BusyProgress() {
  Finish();
  current = outer_;
}

// `busy_` pairs each override cursor with one restore, so a second call does nothing. A later
// Report starts over with a fresh delay.
void BusyProgress::Finish() {
  dialog_.reset();
  if (busy_) {
    busy_ = false;
    QApplication::restoreOverrideCursor();
  }
}

void BusyProgress::Interrupt() {
  if (current != nullptr) {
    current->Finish();
  }
}

bool BusyProgress::LettingEventsThrough() {
  return lettingEventsThrough;
}

// Returns true when the work should stop. The first call only sets the wait cursor and starts the
// clock; the dialog waits until kDialogAfter has passed.
bool BusyProgress::Report(Work work, std::uint64_t done, std::uint64_t total, bool canStop) {
  const auto now = std::chrono::steady_clock::now();
  if (!busy_) {
    // At once: the pointer says the window is working.
    busy_ = true;
    start_ = now;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return false;
  }
  if (now - start_ < kDialogAfter) {
    return false;
  }
  const bool first = dialog_ == nullptr;
  if (first) {
    ShowDialog();
  }
  // Between updates only the Cancel state is read, which keeps frequent calls cheap.
  if (!first && now - lastEvents_ < kEventsEvery) {
    return canStop && dialog_->wasCanceled();
  }
  if (first || work != shownWork_) {
    dialog_->setLabelText(words_.work(work));
    shownWork_ = work;
  }
  if (first || canStop != shownCanStop_) {
    // Cancel only where stopping leaves nothing changed.
    if (canStop) {
      dialog_->setCancelButtonText(words_.cancel);
    } else {
      dialog_->setCancelButton(nullptr);
    }
    shownCanStop_ = canStop;
  }
  const bool share = total > 0;
  if (first || share != shownShare_) {
    // A range of 0 to 0 makes the bar show activity without a share.
    dialog_->setRange(0, share ? kSteps : 0);
    shownShare_ = share;
  }
  // A modal dialog's setValue lets events through itself.
  lettingEventsThrough = true;
  if (share) {
    // Scaled to fit the dialog's int range: 3 of 8 gives 375. The min keeps an overshooting `done`
    // at 1000.
    dialog_->setValue(int(std::min<std::uint64_t>(done, total) * kSteps / total));
  }
  LetEventsThrough();
  lettingEventsThrough = false;
  lastEvents_ = now;
  return canStop && dialog_->wasCanceled();
}

void BusyProgress::ShowDialog() {
  dialog_ = std::make_unique<QProgressDialog>(parent_);
  dialog_->setObjectName(QStringLiteral("BusyProgress"));
  dialog_->setWindowTitle(words_.caption);
  dialog_->setWindowModality(Qt::ApplicationModal);
  // With either left on, reaching the maximum would reset or hide the dialog while more work may
  // follow.
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setMinimumDuration(0);
  dialog_->setMinimumWidth(300);
  dialog_->show();
}

void BusyProgress::LetEventsThrough() {
  // Spends at most about 10 ms per call, a fifth of the 50 ms between updates.
  QApplication::processEvents(QEventLoop::AllEvents, int(kEventsEvery.count() / 5));
}

}  // namespace vantrel
