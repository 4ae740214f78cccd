// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs: choosing a file to open and a name to save under. Always
// Qt's own dialog, never the desktop's: it looks and answers the same on
// every desktop, keyboard included, and tests can drive it as a user does.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vantrel {

struct FileRequest {
  std::string caption;
  std::string folder;                // where the dialog opens
  std::string fileName;              // the name offered (a save)
  std::vector<std::string> filters;  // "Pictures (*.png *.bmp)", the first one chosen
  std::string defaultSuffix;         // added to a name typed without one (a save)
};

// The modal dialog over `parent`; the chosen file's path in the system's
// encoding of file names, nullopt when cancelled. The open dialog takes only
// a file that is there; the save dialog asks before replacing one.
std::optional<std::string> AskFileToOpen(QWidget* parent, const FileRequest& request);
std::optional<std::string> AskFileToSave(QWidget* parent, const FileRequest& request);

}  // namespace vantrel
