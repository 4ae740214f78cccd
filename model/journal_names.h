// SPDX-License-Identifier: GPL-3.0-or-later
// Where a table's journal lies: beside the table, or in the user's state
// folder when the table's folder refuses a new file.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace vantrel {

// The two places a table's journal may lie.
enum class JournalPlace { kBesideTable, kStateFolder };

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

// A journal the user chose not to restore is set aside in its place under a
// name no start offers: the journal's name with ".set-aside-" and the local
// time `when` (YYYYMMDD-HHMMSS) before ".journal", as in
// .chart.csv.set-aside-20250301-101500.journal, and "-2", "-3"... after the
// time where that name is taken: the first name no file holds. "" where the
// place has no name (no state folder).
std::string SetAsideJournalFileName(const std::string& tableFileName, JournalPlace place,
                                    const std::tm& when);

// Every journal of the table set aside so far, in both places, sorted.
std::vector<std::string> SetAsideJournals(const std::string& tableFileName);

}  // namespace vantrel
