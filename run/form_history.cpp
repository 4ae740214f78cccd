// Undo and redo of the table's changes, and the journal that brings back the
// changes of a session that ended without saving them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>

#include "model/journal.h"
#include "model/table_file.h"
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
    LinesFollowHistory();
    Redraw();
  }
}

void TForm1::Redo1Click() {
  if (history_->Redo()) {
    LinesFollowHistory();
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
    RemoveJournal();
    return;
  }
  // No table, no journal; and after a failed write the journal misses a step,
  // so nothing more is added to it until the next save starts a new one. A
  // journal that could not be set aside keeps its place: no new one there.
  if (unsaved.empty() || DataFileName.empty() || journalBroken_ || !heldJournal_.empty()) {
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

void TForm1::RemoveJournal() {
  // The one that could not be set aside is no journal of this session.
  if (heldJournal_.empty()) {
    journal_->Remove(DataFileName);
  }
}

void TForm1::ForgetJournal() {
  // The journals the user chose not to restore hold changes to the table as
  // it was read: a save of another table leaves them nothing to apply to.
  if (declined_ && declined_->tableFileName == DataFileName) {
    if (FingerprintOf(Cells()) != declined_->table) {
      for (const std::string& name : SetAsideJournals(DataFileName)) {
        ::unlink(name.c_str());
      }
      heldJournal_.clear();
      declined_.reset();
    } else if (!heldJournal_.empty()) {
      // Kept at least as new as the table, so that the next start offers it.
      ::utimensat(AT_FDCWD, heldJournal_.c_str(), nullptr, 0);
    }
  }
  RemoveJournal();
  journalBroken_ = false;
  history_->MarkSaved();
}

void TForm1::NoteDeclinedJournals() {
  if (declined_) {
    return;  // the table is as it was when they were noted
  }
  if (!heldJournal_.empty() || !SetAsideJournals(DataFileName).empty()) {
    declined_ = DeclinedJournals{DataFileName, FingerprintOf(Cells())};
  }
}

void TForm1::SetAsideJournal(const std::string& journalName, const std::string& setAsideName) {
  const int error =
      setAsideName.empty() ? ENOENT : RenameWithoutReplacing(journalName, setAsideName);
  if (error != 0) {
    // Nothing of it is lost: it stays, untouched by this session.
    heldJournal_ = journalName;
    dialogs_.ShowMessage(JournalNotSetAsideMessage(journalName, std::strerror(error), UiLanguage));
  }
}

bool TForm1::OfferJournalChanges() {
  if (DataFileName.empty()) {
    return false;
  }
  // Beside the table, or in the state folder where the table's folder
  // refused it.
  std::string name;
  JournalPlace place = JournalPlace::kBesideTable;
  struct stat journalStatus {};
  for (const JournalPlace where : {JournalPlace::kBesideTable, JournalPlace::kStateFolder}) {
    const std::string candidate = where == JournalPlace::kBesideTable
                                      ? JournalFileName(DataFileName)
                                      : StateJournalFileName(DataFileName);
    if (!candidate.empty() && ::stat(candidate.c_str(), &journalStatus) == 0 &&
        S_ISREG(journalStatus.st_mode)) {
      name = candidate;
      place = where;
      break;
    }
  }
  // What the journals set aside before apply to: the table as read.
  NoteDeclinedJournals();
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
  if (contents.steps.empty()) {
    journal_->Remove(DataFileName);
    return false;
  }
  // Named after the time of its last change, which tells the sessions apart.
  std::tm lastChange{};
  ::localtime_r(&journalStatus.st_mtim.tv_sec, &lastChange);
  const std::string setAsideName = SetAsideJournalFileName(DataFileName, place, lastChange);
  // Yes by default: Enter brings the changes back, and No loses nothing.
  if (!dialogs_.Ask(
          RestoreChangesQuestion(DataFileName, contents.steps.size(), setAsideName, UiLanguage),
          DefaultAnswer::Yes)) {
    SetAsideJournal(name, setAsideName);
    NoteDeclinedJournals();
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
