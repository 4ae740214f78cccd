// "Trace curve" on the picture menu: the tracer run from the pointer into the
// current line, the result told in a corner note and marked on the picture.
#include "commands/curve_tracer.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/widgets/corner_notes.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

void TForm1::TraceCurve1Click() {
  TBitmap& picture = Picture();
  // The curve is read from the picture as its file has it: the guides lie on
  // the very columns sampled, and drawn lines would pass for curves.
  picture.LoadFromFile(Source.fileName);
  const TraceReport report = TraceCurve(picture, Cells(), CurrentLine(), PointerX, PointerY);
  Redraw();
  {
    const TCanvasUpdate batch(picture.Canvas());
    MarkUntracedColumns(picture.Canvas(), report, picture.Height());
  }
  PictureNotes->Show(Qt::BottomRightCorner,
                     QString::fromStdString(
                         TraceNote(report.filled, report.skipped, report.unsure, JapaneseMode)));
}

}  // namespace vantrel
