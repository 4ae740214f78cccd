// SPDX-License-Identifier: GPL-3.0-or-later
// "Trace curve" on the picture menu: the tracer run from the pointer into the
// current line, the result told in a corner note and marked on the picture.
// "Trace all curves": every curve found traced into the lines from the
// current one on, after a question where they hold heights; one step of the
// history, and nothing changed when the user stops it.
#include <algorithm>

#include "commands/curve_tracer.h"
#include "commands/table_edits.h"
#include "commands/trace_all.h"
#include "model/line_labels_file.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/edit_history.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/progress.h"
#include "platform/ocr/tesseract_reader.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/dialogs.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

void TForm1::TraceCurve1Click() {
  const int line = CurrentLine();
  // What can fail on the table fails before the picture is touched: a row
  // below 0 cannot be addressed, a row past the cell limit cannot be added.
  Cells().Cell(0, line);
  GrowToHoldRow(Cells(), line);
  TBitmap& picture = Picture();
  // The curve is read from the picture as its file has it: the guides lie on
  // the very columns sampled, and drawn lines would pass for curves.
  LoadPlainPicture();
  const TraceReport report = TraceCurve(picture, Cells(), line, session_->PointerX,
                                        session_->PointerY, kTraceCurveOptions);
  Redraw();
  {
    const TCanvasUpdate batch(picture.Canvas());
    MarkUntracedColumns(picture.Canvas(), report, picture.Height());
  }
  PictureNotes->Show(Qt::BottomRightCorner,
                     QString::fromStdString(TraceNote(report.filled, report.skipped, report.unsure,
                                                      session_->UiLanguage())));
}

void TForm1::TraceAllCurves1Click() {
  const int first = CurrentLine();
  Cells().Cell(0, first);
  TBitmap& picture = Picture();
  LoadPlainPicture();
  // Found and traced into a table of their own first: until the lines are
  // written the table is as it was, so the user may stop at any moment.
  GridCells traced(Cells().ColCount(), 1);
  TracedCurves curves;
  // The legend's words are read as Find axes reads the tick labels.
  if (!textReader_) {
    textReader_ = std::make_unique<TesseractReader>();
  }
  const auto* tesseract = dynamic_cast<const TesseractReader*>(textReader_.get());
  TextReader* reader = tesseract && !tesseract->Ready() ? nullptr : textReader_.get();
  try {
    const StoppableWork work(Work::kTraceAll);
    curves = TraceAllCurves(picture, traced, 1, reader);
  } catch (...) {
    Redraw();
    throw;
  }
  const int count = int(curves.curves.size());
  const int last = first + count - 1;
  std::vector<int> holding;
  for (int line = first; line <= last; ++line) {
    if (LinesHoldHeights(Cells(), line, line)) {
      holding.push_back(line);
    }
  }
  if (count == 0 || (!holding.empty() &&
                     !dialogs_.Ask(TraceAllQuestion(first, last, holding, session_->UiLanguage()),
                                   DefaultAnswer::No))) {
    Redraw();
    if (count == 0) {
      PictureNotes->Show(Qt::BottomRightCorner,
                         QString::fromStdString(TraceAllNote(0, 0, 0, session_->UiLanguage())));
    }
    return;
  }
  GridCells& cells = Cells();
  GrowToHoldRow(cells, last);
  for (int k = 0; k < count; ++k) {
    for (int col = 1; col < cells.ColCount(); ++col) {
      cells.SetCell(col, first + k, std::string(traced.Cell(col, 1 + k)));
    }
  }
  // The lines take their curves' colours (and names, where read); what the
  // lines were called before goes with what they held.
  SetLabels& labels = session_->PointLabels;
  const SetLabels before = labels;
  for (int k = 0; k < count; ++k) {
    labels.Forget(first + k);
    labels.SetColor(first + k, curves.labels.Color(1 + k));
    if (const std::string name = curves.labels.Name(1 + k); !name.empty()) {
      labels.SetName(first + k, name);
    }
  }
  session_->LabelsChanged(before);

  Redraw();
  {
    const TCanvasUpdate batch(picture.Canvas());
    for (const TraceReport& report : curves.reports) {
      MarkUntracedColumns(picture.Canvas(), report, picture.Height());
    }
  }
  PictureNotes->Show(Qt::BottomRightCorner,
                     QString::fromStdString(TraceAllNote(count, curves.filled, curves.unsure,
                                                         session_->UiLanguage())));
}

void TForm1::LoadLinesFile() {
  session_->LinesFile = LineLabelsFileName(session_->DataFileName);
  // A damaged file is reported and left as it is until a command names or
  // colours lines again.
  try {
    session_->PointLabels = LoadLineLabels(session_->LinesFile);
  } catch (const ELinesFileError& error) {
    session_->LinesFileDamaged = true;
    dialogs_.ShowError(ErrorBoxText(LinesFileDamagedMessage(error.FileName(), error.Fault())));
  } catch (const Exception& error) {
    session_->LinesFileDamaged = true;
    dialogs_.ShowError(ErrorBoxText(error.Message()));
  }
}

}  // namespace vantrel
