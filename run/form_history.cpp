// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the table's changes, and the journal that brings back the
// changes of a session that ended without saving them. What needs no window
// is the session's (run/session.cpp); here are the questions and messages.
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/core/file_io.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "run/session.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

void TForm1::Undo1Click() {
  if (session_->History.Undo()) {
    session_->LinesFollowHistory();
    Redraw();
  }
}

void TForm1::Redo1Click() {
  if (session_->History.Redo()) {
    session_->LinesFollowHistory();
    Redraw();
  }
}

void TForm1::JournalAction() {
  if (session_->JournalAction()) {
    Guard(dialogs_, [this] {
      dialogs_.ShowMessage(
          JournalFailedMessage(JournalFileName(session_->DataFileName), session_->UiLanguage()));
    });
  }
}

void TForm1::SetAsideJournal(const std::string& journalName, const std::string& setAsideName) {
  const int error =
      setAsideName.empty() ? ENOENT : RenameWithoutReplacing(journalName, setAsideName);
  if (error != 0) {
    // Nothing of it is lost: it stays, untouched by this session.
    session_->HeldJournal = journalName;
    dialogs_.ShowMessage(
        JournalNotSetAsideMessage(journalName, std::strerror(error), session_->UiLanguage()));
  }
}

bool TForm1::OfferJournalChanges() {
  const std::optional<JournalOffer> offer = session_->FindJournalChanges();
  if (!offer) {
    return false;
  }
  // Yes by default: Enter brings the changes back, and No loses nothing.
  if (!dialogs_.Ask(RestoreChangesQuestion(session_->DataFileName, offer->contents.steps.size(),
                                           offer->setAsideName, session_->UiLanguage()),
                    DefaultAnswer::Yes)) {
    SetAsideJournal(offer->fileName, offer->setAsideName);
    session_->NoteDeclinedJournals();
    return false;
  }
  session_->RestoreJournal(*offer);
  Redraw();
  return true;
}

}  // namespace vantrel
