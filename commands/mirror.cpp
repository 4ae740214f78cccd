// The safety switch and the two mirror commands, which store the completed
// figure under a new table file name and close the window.
#include <QPushButton>

#include "commands/table_edits.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

void TForm1::Button7Click() {
  const bool enable = !Button8->isEnabled();
  Button8->setEnabled(enable);
  Button9->setEnabled(enable);
}

void TForm1::Button8Click() {
  CheckHorizontalMirrorFits(Cells());
  Button2Click();
  MirrorHorizontally(Cells());
  DataFileName = "H_" + DataFileName;
  dialogs_.ShowMessage(MirrorDoneMessage(DataFileName, JapaneseMode));
  close();
}

void TForm1::Button9Click() {
  CheckVerticalMirrorFits(Cells());
  Button2Click();
  MirrorVertically(Cells(), Picture().Height());
  DataFileName = "V_" + DataFileName;
  dialogs_.ShowMessage(MirrorDoneMessage(DataFileName, JapaneseMode));
  close();
}

}  // namespace vantrel
