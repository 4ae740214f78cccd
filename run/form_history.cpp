// Undo and redo of the table's changes, and the journal that brings back the
// changes of a session that ended without saving them.
#include <sys/stat.h>

#include <span>
#include <string_view>

#include "model/journal.h"
#include "platform/core/edit_history.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"
#include "platform/core/raw_buffer.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

bool NewerOrSame(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) {
    return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  }
  return a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec;
}

}  // namespace

void TForm1::Undo1Click() {
  if (history_->Undo()) {
    Redraw();
  }
}

void TForm1::Redo1Click() {
  if (history_->Redo()) {
    Redraw();
  }
}

void TForm1::JournalAction() {
  std::span<const TableChange> unsaved;
  try {
    unsaved = history_->EndAction();
  } catch (...) {
    // Out of memory for the step: the action stays done, only not undoable.
    journalBroken_ = true;
    journal_->Remove(DataFileName);
    return;
  }
  // No table, no journal; and after a failed write the journal misses a step,
  // so nothing more is added to it until the next save starts a new one.
  if (unsaved.empty() || DataFileName.empty() || journalBroken_) {
    return;
  }
  try {
    journal_->Append(DataFileName, unsaved);
  } catch (...) {
    journalBroken_ = true;
    // A journal with a gap would bring back a wrong table.
    journal_->Remove(DataFileName);
    if (!journalFailureShown_) {
      journalFailureShown_ = true;
      Guard(dialogs_, [this] {
        dialogs_.ShowMessage(JournalFailedMessage(JournalFileName(DataFileName), UiLanguage));
      });
    }
  }
}

void TForm1::ForgetJournal() {
  journal_->Remove(DataFileName);
  journalBroken_ = false;
  history_->MarkSaved();
}

bool TForm1::OfferJournalChanges() {
  if (DataFileName.empty()) {
    return false;
  }
  // Beside the table, or in the state folder where the table's folder
  // refused it.
  std::string name;
  struct stat journalStatus {};
  for (const std::string& place :
       {JournalFileName(DataFileName), StateJournalFileName(DataFileName)}) {
    if (!place.empty() && ::stat(place.c_str(), &journalStatus) == 0 &&
        S_ISREG(journalStatus.st_mode)) {
      name = place;
      break;
    }
  }
  if (name.empty()) {
    return false;
  }
  // A journal older than its table holds changes that were saved since.
  struct stat tableStatus {};
  const bool tableThere = ::stat(DataFileName.c_str(), &tableStatus) == 0;
  JournalContents contents;
  if (!tableThere || NewerOrSame(journalStatus, tableStatus)) {
    RawBuffer<char> bytes;
    try {
      ReadWholeFile(name, bytes);
    } catch (...) {
      return false;  // unreadable: left alone, and never in the way of the start
    }
    contents = ReadJournal(std::string_view(bytes.data(), bytes.size()), DataFileName);
  }
  if (contents.steps.empty() ||
      !dialogs_.Ask(RestoreChangesQuestion(DataFileName, contents.steps.size(), UiLanguage))) {
    journal_->Remove(DataFileName);
    return false;
  }
  for (std::size_t i = 0; i < contents.steps.size(); ++i) {
    ReportProgress(Work::kJournal, i, contents.steps.size());
    history_->Replay(contents.steps[i], kRestoredStep);
  }
  // The table now differs from its file by what the journal holds; the next
  // actions are added after its last whole step.
  journal_->Continue(DataFileName, name, contents.wholeLength);
  Redraw();
  return true;
}

}  // namespace vantrel
