// The switch to another picture: a close, as when the window closes, then a
// start on the new picture as `vantrel PICTURE` makes it, in its folder.
// Nothing of the picture before is carried over.
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <filesystem>
#include <utility>

#include "model/journal.h"
#include "model/picture_naming.h"
#include "model/picture_source.h"
#include "model/recent_pictures.h"
#include "platform/core/edit_history.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/formats/picture_files.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "ui/Unit1.h"
#include "ui/axes_window.h"
#include "ui/picture_choice.h"

namespace vantrel {

void TForm1::OpenPicture(const std::string& pictureName, int pdfPage) {
  // A file that is not there, a folder or a file that may not be read is
  // reported before anything changes.
  ConcerningFile(pictureName, FileRole::kPicture, [&] { RequireReadableFile(pictureName); });
  // No to the closing's question keeps the current picture as it is.
  if (!ClosingAllowed()) {
    return;
  }
  // A picture that cannot be shown raises here, and the current one stays.
  CheckPicture(pictureName, pdfPage);
  StartOn(EnterPictureFolder(pictureName, pdfPage, Source.pdfDpi));
  FitWindowToPicture();
}

void TForm1::StartOn(PictureSource source) {
  ForgetPicture();
  Source = std::move(source);
  ShowCaption();
  // As at start-up: a failure is reported, the rest of the start skipped.
  RunGuarded([this] { FormCreate(); });
  AfterStart();
  if (AxesWindow1 != nullptr) {
    AxesWindow1->ShowAxes(Axes, UiLanguage);
  }
  ShowPlotOfNewPicture();
}

void TForm1::ForgetPicture() {
  // A new table view (no selection, the fixed row back) and its history. The
  // running action goes on in the new history, and the guard ends it there.
  BuildTable();
  ForgetPoints();
  LinesFile.clear();
  labelsSteps_.clear();
  linesFileDamaged_ = false;
  history_ = std::make_unique<EditHistory>(Cells(), &Points);
  history_->BeginAction();
  // The old table's journal stays on disk when it was not saved.
  journal_ = std::make_unique<JournalWriter>();
  journalBroken_ = false;
  journalFailureShown_ = false;
  declined_.reset();
  heldJournal_.clear();
  DataFileName.clear();
  PointerX = PointerY = 0;
  Image1->ForgetPointer();
  SelCol = SelRow = 0;
  BeginCol = BeginRow = EndCol = EndRow = 0;
  SpinEdit1->SetValue(1);
  RadioGroup1Off->setChecked(true);
  Image1->ResetZoom();
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  for (const Qt::Corner corner :
       {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner}) {
    PictureNotes->Show(corner, {});
  }
  Axes = Calibration();
  AxesFile.clear();
  AxesGrid1->setChecked(false);
  ShowAxesGrid();
  if (UiLanguage != Language::English) {
    UiLanguage = Language::English;
    ShowCaptions(Language::English);
  }
  // The picture side that a start without a picture shut.
  Image1->setEnabled(true);
  Panel1->show();
  Panel2->show();
  EnablePictureCommands(true);
  LayOut();
}

void TForm1::AfterStart() {
  const int page = PdfPage();
  const int pages = page > 0 ? formats::PdfPageCount(Source.fileName) : 0;
  PreviousPage1->setVisible(page > 0);
  NextPage1->setVisible(page > 0);
  PreviousPage1->setEnabled(page > 1);
  NextPage1->setEnabled(page > 0 && page < pages);
  pageUpKey_->setEnabled(page > 0);
  pageDownKey_->setEnabled(page > 0);
  // A picture named or opened that shows is the most recent one.
  if (Source.named && Image1->isEnabled()) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(Source.fileName, error);
    if (!error) {
      RememberPicture({path.lexically_normal().string(), page});
    }
  }
}

}  // namespace vantrel
