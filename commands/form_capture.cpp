// SPDX-License-Identifier: GPL-3.0-or-later
// Point capture over the picture and the picture menu's commands.
#include <QAction>
#include <QLabel>
#include <QRadioButton>

#include "commands/table_edits.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "ui/Unit1.h"

namespace vantrel {

void TForm1::Image1MouseMove(int x, int y) {
  session_->PointerX = x;
  session_->PointerY = y;
  Panel7->setText(QString::fromStdString(IntToStr(ColumnX(SnapColumn(x)))));
  Panel8->setText(QString::fromStdString(IntToStr(std::int64_t{Picture().Height()} - y)));
  ShowChartValues();
}

void TForm1::Image1Click() {
  if (session_->PointsMode) {
    PointsRelease();
    return;
  }
  const int c = SnapColumn(session_->PointerX);
  const int line = CurrentLine();
  GridCells& cells = Cells();
  // The right-most pixel columns of some widths snap to a column past the
  // table, where a height would be neither shown nor saved.
  if (c > cells.ColCount() - 1) {
    return;
  }
  // A current line past the table (after a table file of one line, or a
  // typed number beyond the last row) would keep its heights out of the
  // table view and the saved file.
  GrowToHoldRow(cells, line);
  cells.SetCell(c, line, IntToStr(std::int64_t{Picture().Height()} - session_->PointerY));
  TCanvas& canvas = Picture().Canvas();
  canvas.SetPenColor(clRed);
  const int x = static_cast<int>(ColumnX(c));
  canvas.Ellipse(x - 2, session_->PointerY - 2, x + 2, session_->PointerY + 2);
  if (session_->LineAlways) {
    Redraw();
  }
}

void TForm1::CrearData1Click() {
  Cells().SetCell(SnapColumn(session_->PointerX), CurrentLine(), {});
  Redraw();
}

void TForm1::Before1Click() {
  const int line = CurrentLine();
  const int last = SnapColumn(session_->PointerX);
  for (int c = 1; c <= last; ++c) {
    Cells().SetCell(c, line, {});
  }
  Redraw();
}

void TForm1::After1Click() {
  const int line = CurrentLine();
  const int last = Cells().ColCount();
  for (int c = SnapColumn(session_->PointerX); c <= last; ++c) {
    Cells().SetCell(c, line, {});
  }
  Redraw();
}

void TForm1::RadioGroup1Click() {
  // The button the user checked is the switch's new state.
  session_->LineAlways = RadioGroup1On->isChecked();
}

void TForm1::Save1Click() {
  Save();
}

void TForm1::Line1Click() {
  Redraw();
}

void TForm1::PreviousLine1Click() {
  SetCurrentLine(CurrentLine() - 1);
}

void TForm1::NextLine1Click() {
  SetCurrentLine(CurrentLine() + 1);
}

}  // namespace vantrel
