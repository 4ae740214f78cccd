// SPDX-License-Identifier: GPL-3.0-or-later
// "Trace curve" on the picture menu: the tracer run from the pointer into the
// current line, the result told in a corner note and marked on the picture.
#include "commands/curve_tracer.h"
#include "commands/table_edits.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/corner_notes.h"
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
  // The global path, held against the walk: fewer wrong heights on the chart corpus.
  const TraceReport report = TraceCurve(picture, Cells(), line, session_->PointerX,
                                        session_->PointerY, {TraceMethod::Path});
  Redraw();
  {
    const TCanvasUpdate batch(picture.Canvas());
    MarkUntracedColumns(picture.Canvas(), report, picture.Height());
  }
  PictureNotes->Show(Qt::BottomRightCorner,
                     QString::fromStdString(TraceNote(report.filled, report.skipped, report.unsure,
                                                      session_->UiLanguage())));
}

}  // namespace vantrel
