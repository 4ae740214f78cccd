// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --auto [--axes-from FILE] PICTURE...`: from a folder of charts to
// numbers without a window. Each picture's axes come from its NAME.axes, else
// from --axes-from; every curve is traced into its table NAME.csv, the values
// go to NAME-values.csv and the lines' colours to NAME-lines.csv. The
// pictures are worked on in parallel, one thread a core, and each prints one
// line, in the order given.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/command_line.h"
#include "commands/trace_all.h"
#include "ui/texts.h"

namespace vantrel {

// One picture, named as given (relative to the working folder, or absolute);
// its files are named in its folder, so that pictures can be worked on side
// by side. Nothing is written for a picture that cannot be read, whose table
// already holds traced lines, that has no axes fitted or no curve. A PDF
// gives its page `pdfPage` at `pdfDpi`.
// Its problems are told in `language`.
AutoReport AutoPicture(const std::string& picture, const std::optional<std::string>& axesFrom,
                       int pdfPage, int pdfDpi, Language language);

// Every picture of the command line: their lines on `out` in order, the
// progress of a long run on `err`. kExitOk when no picture needs a person,
// else kExitNeedsPerson.
int RunAuto(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

}  // namespace vantrel
