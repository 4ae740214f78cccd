// Begin and End marks on the table and the straight fill between them.
#include <QLabel>

#include "commands/table_edits.h"
#include "platform/core/numbers.h"
#include "ui/Unit1.h"

namespace vantrel {

namespace {

QString Text(std::int64_t value) {
  return QString::fromStdString(IntToStr(value));
}

}  // namespace

void TForm1::Button5Click() {
  Panel3->setText(Text(std::int64_t{SelCol - 1} * 10));
  BeginCol = SelCol;
  Panel4->setText(Text(SelRow));
  BeginRow = SelRow;
}

void TForm1::Button6Click() {
  Panel5->setText(Text(std::int64_t{SelCol - 1} * 10));
  EndCol = SelCol;
  Panel6->setText(Text(SelRow));
  EndRow = SelRow;
}

void TForm1::Button4Click() {
  // The row readouts decide whether both marks lie on one line.
  if (Panel4->text() != Panel6->text()) {
    return;
  }
  InterpolateSegment(Cells(), {BeginCol, BeginRow}, {EndCol, EndRow});
  Button3Click();
}

void TForm1::Begin1Click() {
  Button5Click();
}

void TForm1::End1Click() {
  Button6Click();
}

void TForm1::EndCulcBegin1Click() {
  Button6Click();
  Button4Click();
  Button5Click();
}

}  // namespace vantrel
