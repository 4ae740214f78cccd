// SPDX-License-Identifier: GPL-3.0-or-later
// The picture view's part of the main window: loading the picture with its
// guides, sizing the table and the window to it, and the redraw.
#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "commands/table_edits.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/formats/picture_files.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "ui/Unit1.h"
#include "view/drawing.h"
#include "view/window_placement.h"

namespace vantrel {

namespace {

// The file whose decoded picture the window's bitmap holds between redraws.
// One for the program: it is keyed by the file's identity, so windows on
// other files only replace it.
formats::PictureFiles& KeptPictures() {
  static formats::PictureFiles files;
  return files;
}

}  // namespace

void TForm1::PreparePicture(const std::string& fileName) {
  // The guides are drawn while the picture is decoded (or copied from the
  // kept one); then the widget takes the picture's size and repaints it
  // whole, as after any load.
  LoadPictureWithGuides(
      Picture(), Cells(),
      KeptPictures().Loader(fileName, session_->Source.pdfPage, session_->Source.pdfDpi));
  Image1->PictureResized();
}

void TForm1::LoadPlainPicture() {
  KeptPictures().Load(Picture(), session_->Source.fileName, session_->Source.pdfPage,
                      session_->Source.pdfDpi, ColumnMarks{});
}

void TForm1::CheckPicture(const std::string& fileName, int pdfPage) {
  // Into the picture shown: a failed load leaves it as it was.
  KeptPictures().Load(Picture(), fileName, pdfPage, session_->Source.pdfDpi, ColumnMarks{});
}

void TForm1::SizeColumns() {
  HeadColumns(Cells(), Picture().Width());
}

void TForm1::DrawAllLines() {
  TBitmap& picture = Picture();
  DrawAllTableLines(picture.Canvas(), Cells(), picture.Height());
}

void TForm1::FitWindowToPicture() {
  const QScreen* shown = screen();
  if (shown == nullptr || isMaximized() || isFullScreen()) {
    return;
  }
  // Before the window is first shown its frame is not known yet: the one it
  // was designed with.
  const QSize frame = isVisible() ? frameGeometry().size() - size()
                                  : QSize(735 - kClientWidth, 614 - kClientHeight);
  const int scrollFrame = 2 * ScrollBox1->frameWidth();
  WindowParts parts;
  parts.besideWidth = (session_->PictureSideUp ? kPanelWidth : 0) + scrollFrame;
  parts.besideHeight = MenuBarHeight() + kGridHeight + scrollFrame;
  parts.frameWidth = frame.width();
  parts.frameHeight = frame.height();
  parts.scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
  parts.minWidth = kClientWidth + frame.width();
  parts.minHeight = kClientHeight + MenuBarHeight() + frame.height();
  const QRect area = shown->availableGeometry();
  const ScreenBox box = FitMainWindow(Picture().Width(), Picture().Height(), parts,
                                      {area.x(), area.y(), area.width(), area.height()});
  resize(box.width - frame.width(), box.height - frame.height());
  move(box.left, box.top);
}

void TForm1::Button3Click() {
  Redraw();
}

void TForm1::ZoomIn1Click() {
  Image1->ZoomIn();
}

void TForm1::ZoomOut1Click() {
  Image1->ZoomOut();
}

void TForm1::ActualSize1Click() {
  Image1->ResetZoom();
}

void TForm1::FitPicture1Click() {
  Image1->ZoomToFit();
}

void TForm1::Redraw() {
  TBitmap& picture = Picture();
  // Thousands of segments: one repaint request for all of them, made also
  // when a line fails to draw.
  const TCanvasUpdate batch(picture.Canvas());
  // A trace's report is about the drawing this redraw replaces.
  PictureNotes->Show(Qt::BottomRightCorner, {});
  PreparePicture(session_->Source.fileName);
  DrawAllLines();
  DrawTableLine(picture.Canvas(), Cells(), CurrentLine(), picture.Height(), clLime);
  // Undo, redo and the journal change points too; their crosses follow.
  ShowPoints();
}

}  // namespace vantrel
