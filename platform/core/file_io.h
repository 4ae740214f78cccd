// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file access by name, for the table file and the start-up file tests,
// and the path and folder helpers that every file the program writes uses.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/raw_buffer.h"

namespace vantrel {

// True for a regular file or a link to one; a folder or anything else is not a file.
bool FileExists(const std::string& name);

// Opens a regular file for reading, without waiting on a named pipe, and
// returns its descriptor, which the caller closes. Raises EFOpenError(name)
// with the reason (missing, a folder, not a regular file, the system's error)
// when it cannot; `info`, when given, receives the file's fstat.
int OpenForReading(const std::string& name, struct stat* info = nullptr);

// Raises as OpenForReading when `name` cannot be opened for reading.
void RequireReadableFile(const std::string& name);

// The whole content, byte for byte, into `into`, whose memory is reused. Raises
// EFOpenError(name) when the file cannot be opened or read, also when the name
// is a folder or not a regular file; `into` then holds no meaningful bytes.
void ReadWholeFile(const std::string& name, RawBuffer<char>& into);

// Replaces the file with `bytes` so that it is never seen truncated or half
// written: a new temporary file in the same folder is written, flushed to disk,
// given the old file's owner, group and permission bits (when there is an old
// file) and renamed over it. A link is followed and its target replaced. An
// old file that the user may not write is not replaced. On any failure the
// temporary file is removed, the old file stays byte for byte, and
// EFCreateError(name) is raised.
//
// An old regular file is instead rewritten in place, keeping its inode, when
// no temporary file can be made beside it (a read-only folder), when it has
// more than one hard link (every name must see the new content), or when the
// temporary file could not be given its owner or group. Then the whole
// content is gathered first, the room for a longer file is reserved, the old
// file is overwritten from its start, cut to the new length and flushed. A
// failure before the first byte is written (an exception from the content,
// no room, the file size limit) leaves it byte for byte; a later failure or a
// kill can leave it partly written.
//
// The caller should ignore SIGXFSZ, so that exceeding the file size limit
// fails here instead of ending the process.
void WriteFileAtomically(const std::string& name, std::string_view bytes);

// The same with the content given piece by piece: `next` is called until it
// gives an empty piece, and each piece is written before the next call (in
// place: gathered before the first is written). An exception from `next` is
// passed on after the temporary file is removed.
void WriteFileAtomically(const std::string& name, const std::function<std::string_view()>& next);

// The folder part of a path ("." for a bare name, "/" for a file in the root)
// and the name without its folder.
std::string FolderOf(std::string_view path);
std::string BaseNameOf(std::string_view path);
// A path as a message names it: the bare name for a file of the working
// folder, the path as given otherwise.
std::string NameFromWorkingFolder(const std::string& path);

// Gives the file `from` the name `to` unless something of that name is there
// already, and makes the new name last through a crash. 0 when renamed, else
// the system's error number (EEXIST when `to` is taken); `from` then stays.
int RenameWithoutReplacing(const std::string& from, const std::string& to);

// Makes the names in `folder` (a new or renamed file's) last through a crash.
// A folder that cannot be opened or flushed is passed over: the file's
// content is already on disk.
void SyncFolder(const std::string& folder);

}  // namespace vantrel
