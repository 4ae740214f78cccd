// SPDX-License-Identifier: GPL-3.0-or-later
// How the user chooses a picture: the Open dialog, shared by `vantrel
// --choose` and the window, and the recent pictures kept per user in the
// program's settings (QSettings: ~/.config/vantrel/vantrel.conf).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/recent_pictures.h"
#include "ui/texts.h"

class QWidget;

namespace vantrel {

// The Open dialog, opening in `folder`, or where that is empty in the last
// picture's folder (or the home folder), offering the pictures the program
// reads, then all files. The chosen file's absolute path; nullopt when
// cancelled.
std::optional<std::string> ChoosePicture(QWidget* parent, Language language,
                                         const std::string& folder = {});

// The recent pictures, most recent first.
std::vector<RecentPicture> RecentPictures();
// `opened` goes first in the list kept.
void RememberPicture(const RecentPicture& opened);
// `gone` leaves the list kept.
void ForgetRecentPicture(const RecentPicture& gone);

// The user's home folder, where a dialog opens when nothing else is known.
std::string HomeFolder();

}  // namespace vantrel
