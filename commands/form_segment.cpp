// Begin and End marks on the table and the straight fill between them.
#include <QLabel>

#include "commands/table_edits.h"
#include "model/conventions.h"
#include "platform/core/numbers.h"
#include "ui/Unit1.h"

namespace vantrel {

namespace {

QString Text(std::int64_t value) {
  return QString::fromStdString(IntToStr(value));
}

// Puts a mark on the selected cell and shows its x and row.
void PlaceMark(int selCol, int selRow, QLabel& xReadout, QLabel& rowReadout, int& markCol,
               int& markRow) {
  xReadout.setText(Text(ColumnX(selCol)));
  markCol = selCol;
  rowReadout.setText(Text(selRow));
  markRow = selRow;
}

}  // namespace

void TForm1::Button5Click() {
  MarkBegin();
}

void TForm1::MarkBegin() {
  PlaceMark(session_->SelCol, session_->SelRow, *Panel3, *Panel4, session_->BeginCol,
            session_->BeginRow);
}

void TForm1::Button6Click() {
  MarkEnd();
}

void TForm1::MarkEnd() {
  PlaceMark(session_->SelCol, session_->SelRow, *Panel5, *Panel6, session_->EndCol,
            session_->EndRow);
}

void TForm1::Button4Click() {
  FillBetweenMarks();
}

void TForm1::FillBetweenMarks() {
  // The row readouts decide whether both marks lie on one line.
  if (Panel4->text() != Panel6->text()) {
    return;
  }
  InterpolateSegment(Cells(), {session_->BeginCol, session_->BeginRow},
                     {session_->EndCol, session_->EndRow});
  Redraw();
}

void TForm1::Begin1Click() {
  MarkBegin();
}

void TForm1::End1Click() {
  MarkEnd();
}

void TForm1::EndCulcBegin1Click() {
  MarkEnd();
  FillBetweenMarks();
  MarkBegin();
}

}  // namespace vantrel
