// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/journal_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/core/file_io.h"

namespace vantrel {

std::string JournalFileName(const std::string& tableFileName) {
  const std::size_t slash = tableFileName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return tableFileName.substr(0, nameStart) + "." + tableFileName.substr(nameStart) + ".journal";
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kSetAside = ".set-aside-";
constexpr const char* kJournalEnd = ".journal";

// $XDG_STATE_HOME/vantrel/journals, or the same under ~/.local/state; empty
// when neither names a folder.
fs::path StateJournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state != nullptr && fs::path(state).is_absolute()) {
    return fs::path(state) / "vantrel" / "journals";
  }
  if (home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "state" / "vantrel" / "journals";
  }
  return {};
}

// The table's absolute path with "/" and "%" escaped, at most `longest`
// bytes: a longer one keeps its end after a hash of the whole.
std::string EscapedTablePath(const std::string& tableFileName, std::size_t longest) {
  // The same table reached through a link to its folder keeps its journal.
  std::error_code error;
  fs::path table = fs::weakly_canonical(fs::absolute(tableFileName, error), error);
  if (error) {
    table = fs::absolute(tableFileName, error).lexically_normal();
  }
  std::string name;
  for (const char c : table.string()) {
    if (c == '/') {
      name += "%2F";
    } else if (c == '%') {
      name += "%25";
    } else {
      name += c;
    }
  }
  if (name.size() > longest) {
    // FNV-1a of the whole path tells apart the paths whose ends agree.
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (const char c : table.string()) {
      hash = (hash ^ std::uint8_t(c)) * 0x100000001B3u;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    name = std::string(hex) + "-" + name.substr(name.size() - (longest - 17));
  }
  return name;
}

// Below NAME_MAX with ".journal"; a set-aside name keeps room for its time.
constexpr std::size_t kLongestStateName = 240;
constexpr std::size_t kSetAsideRoom = 32;

// Where the table's set-aside journals in `place` lie: the folder to list,
// the folder as their paths begin (as the table's path gives it beside the
// table) and the start of their names. An empty folder where the place has
// none.
struct SetAsidePlace {
  fs::path folder;
  std::string pathStart;
  std::string nameStart;
};

SetAsidePlace SetAsideIn(const std::string& tableFileName, JournalPlace place) {
  if (place == JournalPlace::kBesideTable) {
    const std::size_t slash = tableFileName.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return {FolderOf(tableFileName), tableFileName.substr(0, nameAt),
            "." + tableFileName.substr(nameAt) + kSetAside};
  }
  const fs::path folder = StateJournalFolder();
  if (folder.empty()) {
    return {};
  }
  return {folder, folder.string() + "/",
          EscapedTablePath(tableFileName, kLongestStateName - kSetAsideRoom) + kSetAside};
}

// "YYYYMMDD-HHMMSS", then "-N" for N > 1: what follows the prefix up to
// ".journal" in a set-aside journal's name.
bool IsSetAsideStamp(std::string_view stamp) {
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (stamp.size() < 15 || !digits(stamp.substr(0, 8)) || stamp[8] != '-' ||
      !digits(stamp.substr(9, 6))) {
    return false;
  }
  const std::string_view more = stamp.substr(15);
  return more.empty() || (more[0] == '-' && digits(more.substr(1)));
}

}  // namespace

std::string StateJournalFileName(const std::string& tableFileName) {
  const fs::path folder = StateJournalFolder();
  if (folder.empty()) {
    return "";
  }
  return (folder / (EscapedTablePath(tableFileName, kLongestStateName) + kJournalEnd)).string();
}

std::string SetAsideJournalFileName(const std::string& tableFileName, JournalPlace place,
                                    const std::tm& when) {
  const SetAsidePlace in = SetAsideIn(tableFileName, place);
  if (in.folder.empty()) {
    return "";
  }
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  for (int n = 1;; ++n) {
    const std::string name = in.pathStart + in.nameStart + stamp +
                             (n == 1 ? std::string() : "-" + std::to_string(n)) + kJournalEnd;
    // A name that cannot be looked up is taken: setting aside under it then
    // fails and says why.
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) {
      return name;
    }
  }
}

std::vector<std::string> SetAsideJournals(const std::string& tableFileName) {
  constexpr std::size_t kEndSize = std::string_view(kJournalEnd).size();
  std::vector<std::string> found;
  for (const JournalPlace place : {JournalPlace::kBesideTable, JournalPlace::kStateFolder}) {
    const SetAsidePlace in = SetAsideIn(tableFileName, place);
    if (in.folder.empty()) {
      continue;
    }
    std::error_code error;
    for (fs::directory_iterator entry(in.folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (name.size() > in.nameStart.size() + kEndSize && name.starts_with(in.nameStart) &&
          name.ends_with(kJournalEnd) &&
          IsSetAsideStamp(std::string_view(name).substr(
              in.nameStart.size(), name.size() - in.nameStart.size() - kEndSize))) {
        found.push_back(in.pathStart + name);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vantrel
