// SPDX-License-Identifier: GPL-3.0-or-later
// What the runs without a window share: the move into the picture's folder,
// the picture read as the window's load reads it with the table file it
// names, and the one line that tells why a run failed.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "app/command_line.h"
#include "platform/core/bitmap.h"
#include "platform/core/errors.h"

namespace vantrel {

// The file must be there: the window would have nothing to work on either.
// Raises EFOpenError with the reason, the file named in its role.
void RequireFile(const std::string& name, FileRole role);

struct BatchPicture {
  TBitmap picture;
  std::string dataFile;  // the table file the picture names, in its folder
};

// Reads the picture of `source` (its folder entered) without guides.
void LoadBatchPicture(const PictureSource& source, BatchPicture& into);

// Enters the picture's folder as the window does (EnterPictureFolder) and
// runs `body` with the source and the folder as given (for the names
// printed). Returns kExitOk, or prints why `body` failed to `err` as the
// error box would, each line after "vantrel: ", and returns kExitFailed.
int RunInPictureFolder(const CommandLine& commandLine, std::ostream& err,
                       const std::function<void(const PictureSource& source,
                                                const std::filesystem::path& folder)>& body);

}  // namespace vantrel
