// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures opened last, most recent first, as the picture menu's "Open
// recent" lists them and the Open dialog starts from them. The list is kept
// per user by the window (ui/picture_choice); this is its order. No Qt.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel {

struct RecentPicture {
  std::string path;  // absolute
  int pdfPage = 0;   // the page last opened of a PDF; 0 for other pictures
  friend bool operator==(const RecentPicture&, const RecentPicture&) = default;
};

constexpr std::size_t kRecentPictureCount = 10;

// `opened` first, then the others in their order; an earlier entry of the
// same file (another page of a PDF) goes, and the list keeps the first
// kRecentPictureCount.
std::vector<RecentPicture> WithOpened(std::vector<RecentPicture> recent,
                                      const RecentPicture& opened);

// The list without the entries of `gone`'s file.
std::vector<RecentPicture> Without(std::vector<RecentPicture> recent, const RecentPicture& gone);

// The folder an Open dialog starts in: the most recent picture's while that
// folder is there, else `home`.
std::string LastPictureFolder(const std::vector<RecentPicture>& recent, const std::string& home);

}  // namespace vantrel
