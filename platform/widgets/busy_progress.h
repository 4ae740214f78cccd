// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows while a handler does long work: the busy pointer from
// the work's first report, and after half a second a modal progress dialog
// with the share done (or a moving bar when the work cannot tell it) and,
// where the work can stop leaving nothing changed, Cancel.
//
// The work runs on the window's own thread, inside the handler's guard: its
// data (the table and its view's model, the picture the widget paints) need
// no locks, and a failure or a stop is an exception on the handler's stack,
// never one that crosses Qt. Events are let through from the reports, at most
// every 50 ms once the dialog shows, so that it paints and its Cancel can be
// pressed; the window gets no input meanwhile, since the dialog is modal and
// the guard refuses to start a handler while events are let through.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/core/progress.h"

class QProgressDialog;
class QWidget;

namespace vantrel {

class BusyProgress : public ProgressSink {
 public:
  // Words for each kind of work and for the Cancel button.
  struct Words {
    std::function<QString(Work)> work;
    QString cancel;
    QString caption;
  };

  BusyProgress(QWidget* parent, Words words);
  ~BusyProgress() override;
  BusyProgress(const BusyProgress&) = delete;
  BusyProgress& operator=(const BusyProgress&) = delete;

  bool Report(Work work, std::uint64_t done, std::uint64_t total, bool canStop) override;

  // True while a report lets events through: no handler may start then.
  static bool LettingEventsThrough();
  // A box that asks or tells the user (an error box too) is about to show:
  // the pointer and the dialog go, and work reported after it starts anew.
  static void Interrupt();

  // How long work may run before the dialog shows.
  static constexpr std::chrono::milliseconds kDialogAfter{500};

 private:
  void Finish();
  void ShowDialog();
  void LetEventsThrough();

  QWidget* parent_;
  Words words_;
  BusyProgress* outer_;
  bool busy_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastEvents_;
  std::unique_ptr<QProgressDialog> dialog_;
  Work shownWork_ = Work::kPicture;
  bool shownCanStop_ = false;
  bool shownShare_ = false;
};

}  // namespace vantrel
