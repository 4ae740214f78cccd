// Every entry from Qt into a handler goes through Guard: a failure raised
// anywhere below is shown in the error box and never crosses Qt's event or
// signal machinery. Handlers call each other directly, so a failure abandons
// every handler on the stack up to the guard.
#pragma once

#include <functional>

namespace vantrel {

class Dialogs;

// Runs `handler`; on a vantrel::Exception or std::exception shows its message in
// the error box, except for EAbort (the user stopped long work), which shows
// nothing. Returns true when the handler finished without failing.
bool Guard(Dialogs& dialogs, const std::function<void()>& handler);

}  // namespace vantrel
