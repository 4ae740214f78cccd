// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/recent_pictures.h"

#include <filesystem>
#include <system_error>

namespace vantrel {

// Pure operations on the recent list: nothing is changed in place, so a caller has to keep the
// returned list. Opening a picture drops its earlier entry before inserting at the front, and cuts
// the tail last.
std::vector<RecentPicture> WithOpened(std::vector<RecentPicture> recent,
                                      const RecentPicture& opened) {
  recent = Without(std::move(recent), opened);
  recent.insert(recent.begin(), opened);
  if (recent.size() > kRecentPictureCount) {
    recent.resize(kRecentPictureCount);
  }
  return recent;
}

std::vector<RecentPicture> Without(std::vector<RecentPicture> recent, const RecentPicture& gone) {
  // Compares paths alone, as the struct's own equality would also need the same PDF page.
  std::erase_if(recent, [&gone](const RecentPicture& entry) { return entry.path == gone.path; });
  return recent;
}

std::string LastPictureFolder(const std::vector<RecentPicture>& recent, const std::string& home) {
  if (!recent.empty()) {
    const std::filesystem::path folder = std::filesystem::path(recent.front().path).parent_path();
    // With an error code, a failed folder check counts as no folder instead of throwing.
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
      return folder.string();
    }
  }
  return home;
}

}  // namespace vantrel
