// SPDX-License-Identifier: GPL-3.0-or-later
// Long work tells how far it has come, and where it can stop leaving nothing
// changed, whether the user asked it to. The work calls ReportProgress from
// its loops; whoever runs it (the window's guard) installs a sink for the
// time it runs. Without a sink a report costs one test. No Qt.
#pragma once

#include <cstdint>

#include "platform/core/errors.h"

namespace vantrel {

// What is being done, for the words the progress dialog shows.
enum class Work : unsigned char {
  kPicture,         // reading and decoding a picture file, or drawing a PDF page
  kLines,           // drawing the table's lines over the picture
  kReferenceLines,  // filling the table with reference lines
  kMirror,          // mirroring the table
  kTrace,           // tracing a curve
  kFindMarkers,     // finding the markers like one
  kTraceAll,        // finding and tracing every curve
  kExport,          // exporting values
  kJournal,         // bringing back the journal's changes
  kSave,            // writing the table file
};

// The user stopped work that could stop: not a failure, so no error box.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // `done` of `total` units of `work` (total 0: the share is not known).
  // `canStop`: the work would stop here leaving nothing changed; the sink
  // returns true when the user asked it to.
  virtual bool Report(Work work, std::uint64_t done, std::uint64_t total, bool canStop) = 0;
};

// Reports go to `sink` while one lives (on this thread); nested scopes hand
// back to the outer sink when they end.
class ProgressScope {
 public:
  explicit ProgressScope(ProgressSink* sink);
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  ProgressSink* outer_;
};

// While one lives, every report on this thread goes to the sink outside it
// as `work`, at the share last given, as work that can stop, and where the
// user asks to stop it raises EAbort: for work that changes nothing until it
// is over, whatever its parts say of themselves.
class StoppableWork : public ProgressSink {
 public:
  explicit StoppableWork(Work work);
  StoppableWork(const StoppableWork&) = delete;
  StoppableWork& operator=(const StoppableWork&) = delete;

  bool Report(Work work, std::uint64_t done, std::uint64_t total, bool canStop) override;

 private:
  Work work_;
  ProgressSink* outer_;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
  ProgressScope scope_;
};

// Tells the sink, if any, how far `work` has come.
void ReportProgress(Work work, std::uint64_t done, std::uint64_t total);
// The same at a point where the work can stop leaving nothing changed:
// raises EAbort when the user asked it to stop.
void ReportStoppable(Work work, std::uint64_t done, std::uint64_t total);

// For window tests: every report while a sink is installed first waits this
// many microseconds, so that short work runs long enough to show the dialog.
void SetProgressDelayForTests(std::uint32_t microseconds);

}  // namespace vantrel
