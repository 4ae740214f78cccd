// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --find-axes` and `--axes-from FILE` without a window: the axes of
// the picture found from its tick labels, or copied from another picture's
// axes file, into NAME.axes beside it.
#pragma once

#include <ostream>

#include "app/command_line.h"

namespace vantrel {

// Enters the picture's folder, finds its axes (Tesseract), writes those found
// into NAME.axes (keeping what the file held for an axis not found) and
// prints one line per axis: its scale, the labels used and the worst
// residual, or the reason it was not found; then the file's path when it was
// written. Returns kExitOk when both axes were found, kExitFailed otherwise
// (also when the picture cannot be read: one line on `err`). The working
// folder is left as it was found.
int RunFindAxes(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

// Copies the axes file --axes-from names (read and checked first, so that a
// damaged one is refused) to NAME.axes of the picture, both named from the
// working folder, which it leaves as it found it. Returns kExitOk, or
// kExitFailed with one line on `err` and nothing written.
int CopyAxesFrom(const CommandLine& commandLine, std::ostream& err);

}  // namespace vantrel
