// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/guard.h"

#include <new>

#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "platform/widgets/dialogs.h"

namespace vantrel {

bool Guard(Dialogs& dialogs, const std::function<void()>& handler, const ReasonWords& explain) {
  std::string message;
  ErrorReason reason;
  try {
    handler();
    return true;
  } catch (const EAbort&) {
    return false;  // the user stopped it: nothing to report
  } catch (const Exception& e) {
    message = e.Message();
    reason = e.Reason();
  } catch (const std::bad_alloc&) {
    message = "Out of memory";
  } catch (const std::exception& e) {
    message = e.what();
  }
  // Showing the box may itself fail (for example while the application is
  // shutting down); nothing must escape into Qt.
  try {
    dialogs.ShowError(ErrorBoxText(message), explain ? explain(reason) : std::string());
  } catch (...) {
  }
  return false;
}

}  // namespace vantrel
