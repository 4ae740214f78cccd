// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <span>
#include <string_view>
#include <utility>

#include "model/journal_names.h"
#include "model/line_labels_file.h"
#include "model/picture_naming.h"
#include "model/points_file.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"
#include "platform/core/raw_buffer.h"

namespace vantrel {

namespace {

bool NewerOrSame(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) {
    return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  }
  return a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec;
}

}  // namespace

Session::Session(PictureSource source) : Source(std::move(source)) {}

int Session::PdfPage() const {
  return StartsAsPdf(Source.fileName) ? Source.pdfPage : 0;
}

bool Session::MarksOnOneLine() const {
  if (BeginPlaced != EndPlaced) {
    return false;
  }
  return !BeginPlaced || BeginRow == EndRow;
}

int Session::CurrentSet() const {
  return std::clamp(CurrentLine, 1, kMaxPointSet);
}

void Session::Save() {
  SaveTable(Cells, DataFileName);
  SavePoints();
  ForgetJournal();
}

void Session::LabelsChanged(SetLabels before) {
  // The step this action makes is the next one of the history; those that
  // could have been made again are gone.
  const std::size_t step = History.UndoCount() + 1;
  std::erase_if(LabelsSteps, [&](const LabelsStep& kept) { return kept.step >= step; });
  LabelsSteps.push_back({step, std::move(before), PointLabels});
  SaveLines();
}

void Session::LinesFollowHistory() {
  const std::size_t now = History.UndoCount();
  for (const LabelsStep& step : LabelsSteps) {
    // Undone: the step lies just past the history's end; made again: it is
    // its end. The names must be those the step left, or had before it.
    if (step.step == now + 1 && PointLabels == step.after) {
      PointLabels = step.before;
      SaveLines();
      return;
    }
    if (step.step == now && PointLabels == step.before) {
      PointLabels = step.after;
      SaveLines();
      return;
    }
  }
}

void Session::SaveLines() {
  if (LinesFile.empty()) {
    return;
  }
  SaveLineLabels(PointLabels, LinesFile);
  LinesFileDamaged = false;
}

void Session::SavePoints() {
  // Without a name the points file was never looked for.
  if (PointsFile.empty()) {
    return;
  }
  if (PointsFileDamaged) {
    if (Points.Empty()) {
      return;
    }
    // What could not be read is kept beside the new file.
    const std::string aside = PointsFile + ".damaged";
    if (std::rename(PointsFile.c_str(), aside.c_str()) != 0) {
      throw EFCreateError(aside);
    }
    PointsFileDamaged = false;
  }
  vantrel::SavePoints(Points, PointsFile);
}

bool Session::JournalAction() {
  std::span<const TableChange> unsaved;
  try {
    unsaved = History.EndAction();
  } catch (...) {
    // Out of memory for the step: the action stays done, only not undoable.
    JournalBroken = true;
    RemoveJournal();
    return false;
  }
  // No table, no journal; and after a failed write the journal misses a step,
  // so nothing more is added to it until the next save starts a new one. A
  // journal that could not be set aside keeps its place: no new one there.
  if (unsaved.empty() || DataFileName.empty() || JournalBroken || !HeldJournal.empty()) {
    return false;
  }
  try {
    Journal.Append(DataFileName, unsaved);
  } catch (...) {
    JournalBroken = true;
    // A journal with a gap would bring back a wrong table.
    Journal.Remove(DataFileName);
    if (!JournalFailureShown) {
      JournalFailureShown = true;
      return true;
    }
  }
  return false;
}

void Session::RemoveJournal() {
  // The one that could not be set aside is no journal of this session.
  if (HeldJournal.empty()) {
    Journal.Remove(DataFileName);
  }
}

void Session::ForgetJournal() {
  // The journals the user chose not to restore hold changes to the table as
  // it was read: a save of another table leaves them nothing to apply to.
  if (Declined && Declined->tableFileName == DataFileName) {
    if (FingerprintOf(Cells) != Declined->table) {
      for (const std::string& name : SetAsideJournals(DataFileName)) {
        ::unlink(name.c_str());
      }
      HeldJournal.clear();
      Declined.reset();
    } else if (!HeldJournal.empty()) {
      // Kept at least as new as the table, so that the next start offers it.
      ::utimensat(AT_FDCWD, HeldJournal.c_str(), nullptr, 0);
    }
  }
  RemoveJournal();
  JournalBroken = false;
  History.MarkSaved();
}

void Session::NoteDeclinedJournals() {
  if (Declined) {
    return;  // the table is as it was when they were noted
  }
  if (!HeldJournal.empty() || !SetAsideJournals(DataFileName).empty()) {
    Declined = DeclinedJournals{DataFileName, FingerprintOf(Cells)};
  }
}

std::optional<JournalOffer> Session::FindJournalChanges() {
  if (DataFileName.empty()) {
    return std::nullopt;
  }
  // Beside the table, or in the state folder where the table's folder
  // refused it.
  JournalOffer offer;
  struct stat journalStatus {};
  for (const JournalPlace where : {JournalPlace::kBesideTable, JournalPlace::kStateFolder}) {
    const std::string candidate = where == JournalPlace::kBesideTable
                                      ? JournalFileName(DataFileName)
                                      : StateJournalFileName(DataFileName);
    if (!candidate.empty() && ::stat(candidate.c_str(), &journalStatus) == 0 &&
        S_ISREG(journalStatus.st_mode)) {
      offer.fileName = candidate;
      offer.place = where;
      break;
    }
  }
  // What the journals set aside before apply to: the table as read.
  NoteDeclinedJournals();
  if (offer.fileName.empty()) {
    return std::nullopt;
  }
  // A journal older than its table holds changes that were saved since.
  struct stat tableStatus {};
  const bool tableThere = ::stat(DataFileName.c_str(), &tableStatus) == 0;
  if (!tableThere || NewerOrSame(journalStatus, tableStatus)) {
    RawBuffer<char> bytes;
    try {
      ReadWholeFile(offer.fileName, bytes);
    } catch (...) {
      return std::nullopt;  // unreadable: left alone, and never in the way of the start
    }
    offer.contents = ReadJournal(std::string_view(bytes.data(), bytes.size()), DataFileName);
  }
  if (offer.contents.steps.empty()) {
    Journal.Remove(DataFileName);
    return std::nullopt;
  }
  // Named after the time of its last change, which tells the sessions apart.
  std::tm lastChange{};
  ::localtime_r(&journalStatus.st_mtim.tv_sec, &lastChange);
  offer.setAsideName = SetAsideJournalFileName(DataFileName, offer.place, lastChange);
  return offer;
}

void Session::RestoreJournal(const JournalOffer& offer) {
  const std::vector<TableStep>& steps = offer.contents.steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ReportProgress(Work::kJournal, i, steps.size());
    History.Replay(steps[i], kRestoredStep);
  }
  // The table now differs from its file by what the journal holds; the next
  // actions are added after its last whole step.
  Journal.Continue(DataFileName, offer.fileName, offer.contents.wholeLength);
}

}  // namespace vantrel
