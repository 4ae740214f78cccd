// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

#include "model/journal_payload.h"
#include "platform/core/byte_fields.h"
#include "platform/core/crc32.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

using journal::DecodePayload;
using journal::EncodePayload;
using journal::HasPoints;
using journal::kVersionPoints;
using journal::Put;
using journal::Reader;

constexpr std::string_view kMagic = "VANTRELJ";
// Version 2 adds blocks of rows, version 3 points; a journal of version 1 or 2
// is read as before. A journal holding no point stays of version 2.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kVersion1 = 1;
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kRecordHeader = 12;

// The version a journal's header says; 0 when it cannot be read.
std::uint32_t VersionOf(const std::string& path) {
  std::uint8_t field[4] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  const bool read = ::pread(fd, field, sizeof field, off_t(kVersionAt)) == ssize_t(sizeof field);
  ::close(fd);
  return read ? Le32(field) : 0;
}

[[noreturn]] void Fail(const std::string& path) {
  throw EFCreateError(path);
}

// pwrite may take only part of the bytes, so the loop moves on by what was written. A result of 0
// counts as failure, or the loop might never end. The explicit offset lets Append write a record's
// head last.
void WriteAll(int fd, std::string_view bytes, std::size_t offset, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      Fail(path);
    }
    bytes.remove_prefix(std::size_t(written));
    offset += std::size_t(written);
  }
}

// The checksum covers the name's length and bytes but not the version, so Append can change the
// version without redoing it. Only the base name is kept, so the folder plays no part in the
// match. For "a.csv" the header is 8 + 4 + 4 + 5 + 4 = 25 bytes.
std::string HeaderOfVersion(const std::string& tableFileName, std::uint32_t version) {
  std::string out(kMagic);
  Put<std::uint32_t>(out, version);
  std::string named;
  const std::string name = BaseNameOf(tableFileName);
  Put<std::uint32_t>(named, std::uint32_t(name.size()));
  named += name;
  out += named;
  Put<std::uint32_t>(out, Crc32(named));
  return out;
}

}  // namespace

std::string EncodeJournalHeader(const std::string& tableFileName) {
  return HeaderOfVersion(tableFileName, kVersion);
}

std::string EncodeJournalHeaderV1(const std::string& tableFileName) {
  return HeaderOfVersion(tableFileName, kVersion1);
}

std::string EncodeJournalRecord(std::span<const TableChange> step) {
  std::string payload;
  EncodePayload(step, [&payload](std::string_view piece) { payload.append(piece); });
  std::string out;
  out.reserve(payload.size() + kRecordHeader);
  Put<std::uint64_t>(out, payload.size());
  Put<std::uint32_t>(out, Crc32(payload));
  out += payload;
  return out;
}

JournalContents ReadJournal(std::string_view bytes, const std::string& tableFileName) {
  JournalContents contents;
  Reader in(bytes);
  const auto magic = in.Bytes(kMagic.size());
  const auto version = in.Get<std::uint32_t>();
  const std::size_t namedStart = in.Position();
  const auto nameSize = in.Get<std::uint32_t>();
  const auto name = nameSize ? in.Bytes(*nameSize) : std::nullopt;
  const std::size_t namedEnd = in.Position();
  const auto crc = in.Get<std::uint32_t>();
  if (!magic || *magic != kMagic ||
      (version != kVersion && version != kVersion1 && version != kVersionPoints) || !name ||
      *name != BaseNameOf(tableFileName) || !crc ||
      *crc != Crc32(bytes.substr(namedStart, namedEnd - namedStart))) {
    contents.damaged = !bytes.empty();
    return contents;
  }
  contents.headerValid = true;
  contents.wholeLength = in.Position();
  while (!in.AtEnd()) {
    const auto size = in.Get<std::uint64_t>();
    const auto sum = in.Get<std::uint32_t>();
    const auto payload = size && sum ? in.Bytes(*size) : std::nullopt;
    if (!payload || Crc32(*payload) != *sum) {
      contents.damaged = true;
      break;
    }
    std::optional<TableStep> step = DecodePayload(*payload, *version);
    if (!step) {
      contents.damaged = true;
      break;
    }
    contents.steps.push_back(std::move(*step));
    contents.wholeLength = in.Position();
  }
  return contents;
}

JournalWriter::~JournalWriter() {
  Close();
}

// Keeps the path, length_ and known_, so the next Append for the same table reopens the file and
// goes on after the last whole record.
void JournalWriter::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// Opens nothing; the file is touched at the next Append. A length of 0 means there is nothing to
// go on from, and Append then starts a new journal and chooses its path itself.
void JournalWriter::Continue(const std::string& tableFileName, const std::string& journalFileName,
                             std::size_t wholeLength) {
  Close();
  tableFileName_ = tableFileName;
  path_ = journalFileName;
  length_ = wholeLength;
  known_ = wholeLength > 0;
}

bool JournalWriter::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

void JournalWriter::Append(const std::string& tableFileName, std::span<const TableChange> step) {
  if (fd_ < 0 || tableFileName != tableFileName_) {
    Close();
    const bool resume = known_ && tableFileName == tableFileName_;
    known_ = resume;
    tableFileName_ = tableFileName;
    if (!resume) {
      length_ = 0;
      path_ = JournalFileName(tableFileName);
    }
    if (!Open(path_)) {
      // A folder that refuses the journal (read-only) sends a new one to the
      // state folder; a continued one is not started anew elsewhere.
      const std::string state = StateJournalFileName(tableFileName);
      if (resume || state.empty()) {
        Fail(path_);
      }
      std::error_code error;
      std::filesystem::create_directories(FolderOf(state), error);
      if (!Open(state)) {
        Fail(path_);
      }
      path_ = state;
    }
    version_ = kVersion;
    if (resume && length_ > 0) {
      // The version the continued journal's header has: 1 is made 2 before
      // the next record, as blocks of rows may follow; 3 stays.
      version_ = std::max(kVersion, VersionOf(path_));
      resumed_ = true;
    } else {
      resumed_ = false;
    }
    // Whatever lies past the whole records (a cut-off tail, or an older
    // journal when starting anew) goes.
    if (::ftruncate(fd_, off_t(length_)) != 0) {
      Close();
      Fail(path_);
    }
    if (length_ == 0) {
      const std::string header = EncodeJournalHeader(tableFileName);
      try {
        WriteAll(fd_, header, 0, path_);
      } catch (...) {
        Close();
        throw;
      }
      length_ = header.size();
      known_ = true;
      // The new journal's name must last through a crash.
      SyncFolder(FolderOf(path_));
    }
  }
  // The payload goes to the file as it is encoded, its length and checksum in
  // front of it last: a record of millions of cells is never held whole, and
  // one cut off by a crash fails its checksum.
  std::size_t payloadSize = 0;
  Crc32Stream crc;
  try {
    const std::uint32_t needed = HasPoints(step) ? kVersionPoints : kVersion;
    if (resumed_ || needed > version_) {
      // Blocks of rows, or points, may follow: the journal is of this version
      // from here.
      version_ = std::max(version_, needed);
      std::string version;
      Put<std::uint32_t>(version, version_);
      WriteAll(fd_, version, kVersionAt, path_);
      resumed_ = false;
    }
    EncodePayload(step, [&](std::string_view piece) {
      WriteAll(fd_, piece, length_ + kRecordHeader + payloadSize, path_);
      crc.Add(piece);
      payloadSize += piece.size();
    });
    std::string head;
    Put<std::uint64_t>(head, payloadSize);
    Put<std::uint32_t>(head, crc.Value());
    WriteAll(fd_, head, length_, path_);
    if (::fdatasync(fd_) != 0) {
      Fail(path_);
    }
  } catch (...) {
    // A part-written record would be taken for a damaged tail; drop it so
    // the next record follows the last whole one.
    if (::ftruncate(fd_, off_t(length_)) != 0) {
      Close();
    }
    throw;
  }
  length_ += kRecordHeader + payloadSize;
}

// Forgets the current journal, then deletes the table's journal in both places, since Append may
// have put it in either. A file that does not exist is no error, and an empty name only forgets.
void JournalWriter::Remove(const std::string& tableFileName) {
  Close();
  known_ = false;
  length_ = 0;
  tableFileName_.clear();
  path_.clear();
  if (!tableFileName.empty()) {
    ::unlink(JournalFileName(tableFileName).c_str());
    const std::string state = StateJournalFileName(tableFileName);
    if (!state.empty()) {
      ::unlink(state.c_str());
    }
  }
}

}  // namespace vantrel
