// SPDX-License-Identifier: GPL-3.0-or-later
// Every entry from Qt into a handler goes through Guard: a failure raised
// anywhere below is shown in the error box and never crosses Qt's event or
// signal machinery. Handlers call each other directly, so a failure abandons
// every handler on the stack up to the guard.
#pragma once

#include <functional>
#include <string>

namespace vantrel {

class Dialogs;
struct ErrorReason;

// The words of a failure's reason, in the interface's language; given by the
// window, which holds the language and the words.
using ReasonWords = std::function<std::string(const ErrorReason&)>;

// Runs `handler`; on a vantrel::Exception or std::exception shows its message in
// the error box, with the words `explain` gives its reason below it, except
// for EAbort (the user stopped long work), which shows nothing. Returns true
// when the handler finished without failing.
bool Guard(Dialogs& dialogs, const std::function<void()>& handler, const ReasonWords& explain = {});

}  // namespace vantrel
