/*
 * Derives the two paths a table's journal can have, from the table's path and, for the second, the
 * environment. The first is pure text work; the second resolves the path and flattens it into one
 * file name, so that tables from different folders can share a single journals folder. Neither
 * creates a file or folder.
 */
#include "model/journal_names.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vantrel {

std::string JournalFileName(const std::string& tableFileName) {
  const std::size_t slash = tableFileName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return tableFileName.substr(0, nameStart) + "." + tableFileName.substr(nameStart) + ".journal";
}

std::string StateJournalFileName(const std::string& tableFileName) {
  namespace fs = std::filesystem;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  fs::path folder;
  if (state != nullptr && fs::path(state).is_absolute()) {
    folder = state;
  } else if (home != nullptr && *home != '\0') {
    folder = fs::path(home) / ".local" / "state";
  } else {
    return "";
  }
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
      // Escaping the escape sign keeps names distinct: /a/b gives %2Fa%2Fb, while /a%2Fb gives
      // %2Fa%252Fb.
      name += "%25";
    } else {
      name += c;
    }
  }
  constexpr std::size_t kLongestName = 240;  // below NAME_MAX with ".journal"
  if (name.size() > kLongestName) {
    // FNV-1a of the whole path tells apart the paths whose ends agree.
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (const char c : table.string()) {
      hash = (hash ^ std::uint8_t(c)) * 0x100000001B3u;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // Sixteen hex digits and the dash take 17 of the 240 bytes, so the last 223 of the escaped
    // name remain.
    name = std::string(hex) + "-" + name.substr(name.size() - (kLongestName - 17));
  }
  return (folder / "vantrel" / "journals" / (name + ".journal")).string();
}

}  // namespace vantrel
