// SPDX-License-Identifier: GPL-3.0-or-later
// The safety switch and the two mirror commands, which store the completed
// figure under a new table file name and close the window.
#include <QPushButton>

#include "commands/table_edits.h"
#include "platform/core/bitmap.h"
#include "platform/widgets/dialogs.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

void TForm1::Button7Click() {
  session_->MirrorsEnabled = !session_->MirrorsEnabled;
  ShowMirrorSwitch();
}

void TForm1::ShowMirrorSwitch() {
  Button8->setEnabled(session_->MirrorsEnabled);
  Button9->setEnabled(session_->MirrorsEnabled);
}

void TForm1::Button8Click() {
  CheckHorizontalMirrorFits(Cells());
  Save();
  const MirrorBackup before = MirrorBackup::BeforeHorizontal(Cells());
  MirrorHorizontally(Cells());
  StoreMirrored("H_", before);
}

void TForm1::Button9Click() {
  CheckVerticalMirrorFits(Cells());
  Save();
  const MirrorBackup before = MirrorBackup::BeforeVertical(Cells());
  MirrorVertically(Cells(), Picture().Height());
  StoreMirrored("V_", before);
}

// The message names a file that exists: the mirrored table is written here,
// not left to the save at closing, which may fail or not save at all (when the
// picture has gone). A write that fails leaves the window as before the mirror.
void TForm1::StoreMirrored(const char* prefix, const MirrorBackup& before) {
  const std::string unmirroredName = session_->DataFileName;
  session_->DataFileName = prefix + session_->DataFileName;
  try {
    Save();
  } catch (...) {
    before.Restore(Cells());
    session_->DataFileName = unmirroredName;
    throw;
  }
  dialogs_.ShowMessage(MirrorDoneMessage(session_->DataFileName, session_->UiLanguage()));
  close();
}

}  // namespace vantrel
