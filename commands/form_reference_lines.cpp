// SPDX-License-Identifier: GPL-3.0-or-later
// The offer, at start-up, of evenly spaced horizontal lines for a new picture.
#include "commands/table_edits.h"
#include "platform/core/bitmap.h"
#include "platform/core/file_io.h"
#include "platform/core/numbers.h"
#include "platform/widgets/dialogs.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

void TForm1::Action1Execute() {
  OfferReferenceLines();
}

void TForm1::OfferReferenceLines() {
  if (FileExists(session_->DataFileName)) {
    return;
  }
  InputRequest request;
  request.caption = MessageText(Message::HorizontalLinesCaption, session_->UiLanguage());
  request.prompt = MessageText(Message::HorizontalLinesPrompt, session_->UiLanguage());
  const std::optional<std::string> answer = dialogs_.Input(request);
  if (!answer || answer->empty()) {
    return;
  }
  FillReferenceLines(Cells(), Picture().Height(), StrToInt(*answer));
  Redraw();
}

}  // namespace vantrel
