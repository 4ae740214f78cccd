// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --find-markers X,HEIGHT PICTURE`: "Find similar markers" without a
// window. Finds every marker like the one at the pixel given and writes them
// to the points file beside the picture as set 1.
#pragma once

#include <ostream>

#include "app/command_line.h"

namespace vantrel {

// Enters the picture's folder as the window does, reads the picture and the
// points file beside its table, replaces set 1 with the markers found, writes
// the points file and prints "N points found, M unsure: FILE" to `out`,
// returning kExitOk. No marker at the pixel, or a picture or points file that
// cannot be read, prints one line to `err`, writes nothing and returns
// kExitFailed.
int RunFindMarkers(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

}  // namespace vantrel
