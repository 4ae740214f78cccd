// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --export-values`: the values export of "Export values..." without
// a window. Reads the picture (for its size), NAME.csv and NAME.axes beside
// it, as the window's load does, and writes the same file the window would.
#pragma once

#include <ostream>

#include "app/command_line.h"

namespace vantrel {

// Enters the picture's folder as the window does (EnterPictureFolder), writes
// the export, prints the written file's path to `out` and returns kExitOk. A
// picture, table or axes file that cannot be read, an axis without a fit, a
// cell that is not a number or a bad step range print one line to `err`,
// write nothing and return kExitFailed.
int RunExportValues(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

}  // namespace vantrel
