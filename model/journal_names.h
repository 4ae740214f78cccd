// Where a table's journal lies: beside the table, or in the user's state
// folder when the table's folder refuses a new file.
#pragma once

#include <string>

namespace vantrel {

// The journal's path for a table file's path: the same folder, the name
// with a dot before it and ".journal" after it.
std::string JournalFileName(const std::string& tableFileName);

// The journal's path in the user's state folder, for a table whose own folder
// refuses it: $XDG_STATE_HOME/vantrel/journals/ (~/.local/state/vantrel/journals/
// when that is unset or not absolute), named from the table file's absolute
// path with its "/" and "%" escaped ("%2F", "%25"), then ".journal"; a name
// too long for the file system keeps the path's end after a hash of the
// whole. "" when neither variable names a folder.
std::string StateJournalFileName(const std::string& tableFileName);

}  // namespace vantrel
