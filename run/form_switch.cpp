// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <memory>
#include <utility>

#include "model/picture_naming.h"
#include "model/picture_source.h"
#include "model/recent_pictures.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/formats/picture_files.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "run/session.h"
#include "ui/Unit1.h"
#include "ui/axes_window.h"
#include "ui/picture_choice.h"

namespace vantrel {

namespace {

// Holds a session that is no longer shown until its parent, the table view
// of its cells, goes.
class SessionKeeper : public QObject {
 public:
  SessionKeeper(std::unique_ptr<Session> session, QObject* parent)
      : QObject(parent), session_(std::move(session)) {}

 private:
  std::unique_ptr<Session> session_;
};

}  // namespace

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
  StartOn(EnterPictureFolder(pictureName, pdfPage, session_->Source.pdfDpi));
  FitWindowToPicture();
}

void TForm1::StartOn(PictureSource source) {
  TStringGrid* shownBefore = StringGrid1;
  std::unique_ptr<Session> before =
      std::exchange(session_, std::make_unique<Session>(std::move(source)));
  // The running action goes on in the new history, and the guard ends it
  // there.
  session_->History.BeginAction();
  // The session before lives as long as the table view of its cells, which
  // goes once the event that brought the new picture is over: the handlers
  // below this one may still hold its names.
  new SessionKeeper(std::move(before), shownBefore);
  ShowNewSession();
  // As at start-up: a failure is reported, the rest of the start skipped.
  RunGuarded([this] { FormCreate(); });
  AfterStart();
  if (AxesWindow1 != nullptr) {
    AxesWindow1->ShowAxes(session_->Axes, session_->UiLanguage());
  }
  ShowPlotOfNewPicture();
}

void TForm1::ShowNewSession() {
  ShowCaption();
  // A new table view: no selection, the fixed row back.
  BuildTable();
  // The view as at start: no pointer, 100%, the picture's top left, no notes.
  Image1->ForgetPointer();
  Image1->ResetZoom();
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  for (const Qt::Corner corner :
       {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner}) {
    PictureNotes->Show(corner, {});
  }
  // The session's current line, without its change reaction: the start
  // that follows redraws.
  SpinEdit1->SetValue(session_->CurrentLine);
  (session_->LineAlways ? RadioGroup1On : RadioGroup1Off)->setChecked(true);
  ShowMarks();
  ShowMirrorSwitch();
  ShowAxesGrid();
  Points1->setChecked(session_->PointsMode);
  ShowPoints();
  ShowCaptions(session_->UiLanguage());
  ShowPictureSide();
}

void TForm1::AfterStart() {
  const int page = session_->PdfPage();
  const int pages = page > 0 ? formats::PdfPageCount(session_->Source.fileName) : 0;
  PreviousPage1->setVisible(page > 0);
  NextPage1->setVisible(page > 0);
  PreviousPage1->setEnabled(page > 1);
  NextPage1->setEnabled(page > 0 && page < pages);
  pageUpKey_->setEnabled(page > 0);
  pageDownKey_->setEnabled(page > 0);
  // A picture named or opened that shows is the most recent one.
  if (session_->Source.named && session_->PictureSideUp) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(session_->Source.fileName, error);
    if (!error) {
      RememberPicture({path.lexically_normal().string(), page});
    }
  }
}

}  // namespace vantrel
