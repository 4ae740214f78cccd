// SPDX-License-Identifier: GPL-3.0-or-later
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

// A mark's x and row in its readouts; nothing before it is placed.
void ShowMark(bool placed, int col, int row, QLabel& xReadout, QLabel& rowReadout) {
  xReadout.setText(placed ? Text(ColumnX(col)) : QString());
  rowReadout.setText(placed ? Text(row) : QString());
}

}  // namespace

void TForm1::Button5Click() {
  MarkBegin();
}

void TForm1::MarkBegin() {
  session_->BeginCol = session_->SelCol;
  session_->BeginRow = session_->SelRow;
  session_->BeginPlaced = true;
  ShowMarks();
}

void TForm1::Button6Click() {
  MarkEnd();
}

void TForm1::MarkEnd() {
  session_->EndCol = session_->SelCol;
  session_->EndRow = session_->SelRow;
  session_->EndPlaced = true;
  ShowMarks();
}

void TForm1::ShowMarks() {
  const Session& marks = *session_;
  ShowMark(marks.BeginPlaced, marks.BeginCol, marks.BeginRow, *Panel3, *Panel4);
  ShowMark(marks.EndPlaced, marks.EndCol, marks.EndRow, *Panel5, *Panel6);
}

void TForm1::Button4Click() {
  FillBetweenMarks();
}

void TForm1::FillBetweenMarks() {
  // As the two row readouts would tell: the same row, or neither placed.
  if (!session_->MarksOnOneLine()) {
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
