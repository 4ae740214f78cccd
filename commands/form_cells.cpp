// SPDX-License-Identifier: GPL-3.0-or-later
// The table menu's cell commands, on the last selected cell.
#include "platform/core/grid_cells.h"
#include "platform/widgets/dialogs.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// Copies cell `from` into cell `to`; a negative address fails before anything
// is written.
void CopyCell(GridCells& cells, int fromCol, int fromRow, int toCol, int toRow) {
  std::string text(cells.Cell(fromCol, fromRow));
  cells.SetCell(toCol, toRow, std::move(text));
}

}  // namespace

void TForm1::StringGrid1SelectCell(int col, int row) {
  session_->SelCol = col;
  session_->SelRow = row;
}

void TForm1::Clear1Click() {
  Cells().SetCell(session_->SelCol, session_->SelRow, {});
  Redraw();
}

void TForm1::Inputdirect1Click() {
  if (session_->SelCol <= 0 || session_->SelRow <= 0) {
    return;
  }
  InputRequest request;
  request.caption = MessageText(Message::InputCaption, session_->UiLanguage());
  request.prompt = MessageText(Message::InputPrompt, session_->UiLanguage());
  // A comma would split the cell when the table file is read back, a line
  // break the row.
  request.rejectComma = true;
  request.rejectLineBreaks = true;
  std::optional<std::string> text = dialogs_.Input(request);
  // Cancelling keeps the cell; confirming an empty field empties it.
  if (text) {
    Cells().SetCell(session_->SelCol, session_->SelRow, std::move(*text));
  }
}

void TForm1::Upsameas1Click() {
  CopyCell(Cells(), session_->SelCol, session_->SelRow - 1, session_->SelCol, session_->SelRow);
}

void TForm1::Downsameas1Click() {
  CopyCell(Cells(), session_->SelCol, session_->SelRow + 1, session_->SelCol, session_->SelRow);
}

void TForm1::Leftsameas1Click() {
  CopyCell(Cells(), session_->SelCol - 1, session_->SelRow, session_->SelCol, session_->SelRow);
}

void TForm1::Rightsameas1Click() {
  CopyCell(Cells(), session_->SelCol + 1, session_->SelRow, session_->SelCol, session_->SelRow);
}

}  // namespace vantrel
