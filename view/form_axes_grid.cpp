// SPDX-License-Identifier: GPL-3.0-or-later
// "Axes grid": the lines of round values of both fitted axes over the shown
// picture, on the screen only (the picture's buffer, which the tracer reads,
// never holds them).
#include <QAction>
#include <QColor>

#include "platform/core/bitmap.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/image_view.h"
#include "ui/Unit1.h"
#include "ui/texts.h"
#include "view/axes_grid.h"
#include "view/axes_grid_overlay.h"

namespace vantrel {

namespace {

// A translucent blue: none of the guides' or lines' red, the current line's
// lime, or the trace marks' orange and magenta.
const QColor kGridColour(0, 90, 255, 150);

}  // namespace

PictureOverlay AxesGridOverlay(const Calibration& calibration, int width, int height) {
  PictureOverlay overlay;
  overlay.color = kGridColour;
  for (const GridLine& line : AxesGridLines(calibration, width, height)) {
    overlay.lines.push_back({QPointF(line.x1, line.y1), QPointF(line.x2, line.y2),
                             QString::fromStdString(line.label),
                             QPointF(line.labelX, line.labelY)});
  }
  return overlay;
}

void TForm1::AxesGrid1Click() {
  // The item's check is what the user asked for.
  session_->AxesGridShown = AxesGrid1->isChecked();
  if (session_->AxesGridShown) {
    for (const Axis axis : {Axis::X, Axis::Y}) {
      if (!session_->Axes.Fit(axis)) {
        session_->AxesGridShown = false;
        AxesGrid1->setChecked(false);
        dialogs_.ShowMessage(AxesGridUnfitMessage(AxesFaultMessage(session_->Axes.Problem(axis)),
                                                  session_->UiLanguage()));
        break;
      }
    }
  }
  ShowAxesGrid();
}

void TForm1::ShowAxesGrid() {
  AxesGrid1->setChecked(session_->AxesGridShown);
  PictureOverlay overlay =
      session_->AxesGridShown && session_->Axes.BothFitted()
          ? AxesGridOverlay(session_->Axes, Picture().Width(), Picture().Height())
          : PictureOverlay{};
  // And the labels Find axes read, while the Axes window is open.
  AddFoundLabels(overlay);
  Image1->SetOverlay(std::move(overlay));
}

}  // namespace vantrel
