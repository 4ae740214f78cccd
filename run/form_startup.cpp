// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the load sequence, the current line's change reaction, Save and
// the save at closing.
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <system_error>
#include <utility>

#include "commands/table_edits.h"
#include "model/conventions.h"
#include "model/picture_naming.h"
#include "model/table_file.h"
#include "platform/core/bitmap.h"
#include "platform/core/edit_history.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// Anything by the table file's name counts as there, as does a name that
// cannot even be looked up: a table that cannot be read must be reported, not
// taken for a new picture's missing table, which would offer reference lines.
bool TableFileThere(const std::string& name) {
  std::error_code error;
  return std::filesystem::status(name, error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

void TForm1::FormCreate() {
  session_->JapaneseMode = LanguageOfFolder() == Language::Japanese;
  if (session_->JapaneseMode) {
    ShowJapaneseCaptions();
  }
  // The segment's readouts show its marks, none yet.
  ShowMarks();
  Panel7->clear();
  Panel8->clear();
  session_->MirrorsEnabled = false;
  ShowMirrorSwitch();
  if (session_->Source.named) {
    // A picture named that is missing, a folder or may not be read: the box
    // says which and why, with its path, and the table-only window follows.
    try {
      RequireReadableFile(session_->Source.fileName);
    } catch (const EFOpenError& failure) {
      ShutPictureSide();
      ErrorReason reason = failure.Reason();
      reason.file = session_->Source.Path();
      reason.role = FileRole::kPicture;
      throw EFOpenError(session_->Source.Path(), std::move(reason));
    }
  }
  if (session_->Source.named || FileExists(session_->Source.fileName)) {
    Load();
    // Changes brought back from the journal include the answer to the
    // reference-lines offer, if it was made.
    if (!OfferJournalChanges()) {
      OfferReferenceLines();
    }
  } else {
    dialogs_.ShowMessage(MessageText(Message::NoBitmap, session_->UiLanguage()));
    ShutPictureSide();
  }
}

void TForm1::ShutPictureSide() {
  session_->PictureSideUp = false;
  ShowPictureSide();
}

void TForm1::ShowPictureSide() {
  const bool up = session_->PictureSideUp;
  Image1->setEnabled(up);
  Panel1->setVisible(up);
  Panel2->setVisible(up);
  EnablePictureCommands(up);
  LayOut();
}

void TForm1::Button1Click() {
  Load();
}

void TForm1::Load() {
  // What the table file holds is where the history starts.
  const EditHistory::Pause notRecorded(session_->History);
  try {
    try {
      PreparePicture(session_->Source.fileName);
    } catch (Exception& failure) {
      // Named as it was named, with its folder.
      if (failure.Reason().file == session_->Source.fileName) {
        failure.Reason().file = session_->Source.Path();
      }
      throw;
    }
  } catch (...) {
    // A picture named on the command line that cannot be shown (damaged, a
    // page past the document's end) leaves the table-only window, as a
    // missing one does; the guard then reports why.
    if (session_->Source.named) {
      ShutPictureSide();
    }
    throw;
  }
  SizeColumns();
  session_->DataFileName = session_->Source.named
                               ? NamedTableFileName(session_->Source.fileName, session_->PdfPage())
                               : TableFileName(session_->Source.fileName);
  GridCells& cells = Cells();
  const int rowCount = cells.RowCount();
  for (int r = 1; r <= rowCount - 1; ++r) {
    cells.SetCell(0, r, IntToStr(r));
  }
  if (TableFileThere(session_->DataFileName)) {
    int lineCount = 0;
    try {
      lineCount = LoadTable(cells, session_->DataFileName, ColumnCountForWidth(Picture().Width()));
    } catch (...) {
      // A table that could not be read must not be replaced by the nearly
      // empty one at closing: forget its name, as before any table was read.
      session_->DataFileName.clear();
      throw;
    }
    SetCurrentLine(lineCount - 1);
  }
  LoadAxes();
  LoadPointsFile();
  LoadLinesFile();
  Redraw();
}

void TForm1::Button2Click() {
  Save();
}

void TForm1::Save() {
  session_->Save();
}

void TForm1::SpinEdit1Change() {
  GridCells& cells = Cells();
  if (CurrentLine() > cells.RowCount() - 1) {
    // One row per change, whatever the line.
    GrowToHoldRow(cells, cells.RowCount());
  }
  Redraw();
}

void TForm1::FormClose() {
  // Before any table was read there is nothing to save, and writing would
  // replace a table file that was never loaded.
  if (session_->DataFileName.empty()) {
    return;
  }
  if (!FileExists(session_->Source.fileName)) {
    return;
  }
  // A picture named or opened and only looked at gets no table file: none is
  // made while the table holds no height (none entered, or all taken back).
  // image.bmp keeps its table file, as it always did.
  if (session_->Source.named && !TableFileThere(session_->DataFileName) &&
      HoldsOnlyLabels(Cells())) {
    // The points are saved all the same (their file goes once none is left).
    session_->SavePoints();
    session_->RemoveJournal();  // its steps come to nothing
    return;
  }
  Save();
}

}  // namespace vantrel
