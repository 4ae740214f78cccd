// SPDX-License-Identifier: GPL-3.0-or-later
// "Find axes" and "Use axes of another picture..." (the picture menu and the
// Axes menu): the axes found from the chart's own labels or taken from
// another picture's axes file, and the labels read shown boxed on the
// picture while the Axes window is open.
#include <QAction>
#include <QColor>

#include "commands/axes_finder.h"
#include "model/axes.h"
#include "platform/core/bitmap.h"
#include "platform/core/file_io.h"
#include "platform/core/raw_buffer.h"
#include "platform/ocr/tesseract_reader.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/file_dialogs.h"
#include "platform/widgets/image_view.h"
#include "ui/Unit1.h"
#include "ui/axes_window.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// Labels used in the grid's blue, rejected ones in orange, unread ones grey.
const QColor kUsedColour(0, 90, 255, 200);
const QColor kRejectedColour(230, 110, 0, 220);
const QColor kUnreadColour(120, 120, 120, 200);

}  // namespace

void TForm1::SetTextReader(std::unique_ptr<TextReader> reader) {
  textReader_ = std::move(reader);
}

void TForm1::FindAxes1Click() {
  if (!textReader_) {
    textReader_ = std::make_unique<TesseractReader>();
  }
  FoundAxes found;
  const auto* tesseract = dynamic_cast<const TesseractReader*>(textReader_.get());
  if (tesseract && !tesseract->Ready()) {
    for (FoundAxis& axis : found.axes) {
      axis.problem = FindProblem::NotTheReader;
    }
    found.axes[1].axis = Axis::Y;
  } else {
    // The labels are read off the picture as its file has it, without guides.
    LoadPlainPicture();
    found = FindAxes(Picture(), *textReader_);
    Redraw();
  }
  foundLabels_ = found.labels;
  bool any = false;
  for (const Axis axis : {Axis::X, Axis::Y}) {
    const FoundAxis& a = found.Of(axis);
    if (a.Found()) {
      session_->Axes.ReplaceAxis(axis, a.points, a.scale, a.kind, a.lean);
      any = true;
    }
  }
  if (any) {
    AxesChanged();
  } else {
    ShowAxesGrid();
  }
  dialogs_.ShowMessage(
      FindAxesReport(found.Of(Axis::X), found.Of(Axis::Y), session_->UiLanguage()));
}

void TForm1::AxesFrom1Click() {
  FileRequest request;
  request.caption = AxesFromCaption(session_->UiLanguage());
  const std::string folder = FolderOf(session_->Source.fileName);
  request.folder = folder.empty() ? "." : folder;
  request.filters = AxesFromFilters(session_->UiLanguage());
  const std::optional<std::string> file = AskFileToOpen(this, request);
  if (!file) {
    return;
  }
  RawBuffer<char> bytes;
  ReadWholeFile(*file, bytes);
  // A damaged file is refused whole: the axes stay as they were.
  session_->Axes = Calibration::FromText(std::string_view(bytes.data(), bytes.size()));
  foundLabels_.clear();
  AxesChanged();
}

void TForm1::AddFoundLabels(PictureOverlay& overlay) const {
  if (!AxesWindow1 || !AxesWindow1->isVisible()) {
    return;
  }
  for (const FoundLabel& label : foundLabels_) {
    OverlayBox box;
    box.box = QRectF(label.box.left, label.box.top, label.box.Width(), label.box.Height())
                  .adjusted(-1.5, -1.5, 1.5, 1.5);
    box.color = label.use == LabelUse::Used       ? kUsedColour
                : label.use == LabelUse::Rejected ? kRejectedColour
                                                  : kUnreadColour;
    box.label = QString::fromStdString(!label.value ? std::string("?")
                                       : label.kind == AxisKind::Date
                                           ? session_->Axes.ValueText(label.axis, *label.value)
                                           : ShortestText(*label.value));
    overlay.boxes.push_back(std::move(box));
  }
}

}  // namespace vantrel
