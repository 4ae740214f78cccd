// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/progress.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vantrel {

namespace {

// Holds one sink pointer per thread and hands each report to it. A ProgressScope swaps the pointer
// and its destructor puts the former one back, so scopes have to end in the reverse order of their
// making. StoppableWork installs itself this way and passes reports on to the sink it found.
thread_local ProgressSink* currentSink = nullptr;
std::atomic<std::uint32_t> testDelay{0};

bool Tell(Work work, std::uint64_t done, std::uint64_t total, bool canStop) {
  if (currentSink == nullptr) {
    return false;
  }
  if (const std::uint32_t delay = testDelay.load(std::memory_order_relaxed); delay != 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
  }
  return currentSink->Report(work, done, total, canStop);
}

}  // namespace

ProgressScope::ProgressScope(ProgressSink* sink) : outer_(currentSink) {
  currentSink = sink;
}

ProgressScope::~ProgressScope() {
  currentSink = outer_;
}

// outer_ has to be read before scope_ installs this object, or it would point at itself; the
// members' order in the class ensures that.
StoppableWork::StoppableWork(Work work) : work_(work), outer_(currentSink), scope_(this) {}

bool StoppableWork::Report(Work, std::uint64_t done, std::uint64_t total, bool) {
  // A report of unknown share keeps the last known one.
  if (total > 0) {
    done_ = done;
    total_ = total;
  }
  if (outer_ != nullptr && outer_->Report(work_, done_, total_, true)) {
    throw EAbort();
  }
  return false;
}

void ReportProgress(Work work, std::uint64_t done, std::uint64_t total) {
  Tell(work, done, total, false);
}

void ReportStoppable(Work work, std::uint64_t done, std::uint64_t total) {
  if (Tell(work, done, total, true)) {
    throw EAbort();
  }
}

void SetProgressDelayForTests(std::uint32_t microseconds) {
  testDelay.store(microseconds, std::memory_order_relaxed);
}

}  // namespace vantrel
