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

#include "platform/core/byte_fields.h"
#include "platform/core/crc32.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

constexpr std::string_view kMagic = "VANTRELJ";
// Version 2 adds blocks of rows; a journal of version 1 is read as before.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kVersion1 = 1;
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kRecordHeader = 12;

// A field in T's width, a signed one as its two's complement bits.
template <typename T>
void Put(std::string& out, T value) {
  AppendLe(out, static_cast<std::make_unsigned_t<T>>(value));
}

// Reads little-endian values from a run of bytes; every read checks that the
// bytes are there.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  template <typename T>
  std::optional<T> Get() {
    if (bytes_.size() - pos_ < sizeof(T)) {
      return std::nullopt;
    }
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes_.data() + pos_);
    pos_ += sizeof(T);
    if constexpr (sizeof(T) == 1) {
      return static_cast<T>(*at);
    } else if constexpr (sizeof(T) == 4) {
      return static_cast<T>(Le32(at));
    } else {
      static_assert(sizeof(T) == 8, "the journal's fields are of 1, 4 or 8 bytes");
      return static_cast<T>(Le64(at));
    }
  }

  std::optional<std::string_view> Bytes(std::uint64_t count) {
    if (bytes_.size() - pos_ < count) {
      return std::nullopt;
    }
    const std::string_view out = bytes_.substr(pos_, std::size_t(count));
    pos_ += std::size_t(count);
    return out;
  }

  std::optional<std::string_view> Text() {
    const std::optional<std::uint64_t> size = Get<std::uint64_t>();
    return size ? Bytes(*size) : std::nullopt;
  }

  std::size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// A block of rows as the payload holds it (see journal.h).
std::optional<SharedRows> DecodeRows(Reader& in) {
  const auto fields = in.Get<std::int32_t>();
  const auto count = in.Get<std::uint64_t>();
  // Every row takes at least 13 bytes.
  if (!fields || !count || *fields < 0 || *count > std::uint64_t(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  PackedRowsBuilder rows(*fields);
  for (std::uint64_t r = 0; r < *count; ++r) {
    ReportProgress(Work::kJournal, r, *count);
    const auto form = in.Get<std::uint8_t>();
    const auto cells = in.Get<std::uint32_t>();
    if (!form || !cells || *form > 1 || *cells > std::uint32_t(*fields)) {
      return std::nullopt;
    }
    if (*form == 0) {
      const std::optional<std::string_view> joined = in.Text();
      if (!joined || (*cells == 0 && !joined->empty())) {
        return std::nullopt;
      }
      std::string_view rest = *joined;
      for (std::uint32_t c = 0; c < *cells; ++c) {
        const std::size_t comma = rest.find(',');
        const bool last = c + 1 == *cells;
        if (last != (comma == std::string_view::npos)) {
          return std::nullopt;
        }
        rows.AddCell(rest.substr(0, comma));
        rest.remove_prefix(last ? rest.size() : comma + 1);
      }
    } else {
      for (std::uint32_t c = 0; c < *cells; ++c) {
        const std::optional<std::string_view> text = in.Text();
        if (!text) {
          return std::nullopt;
        }
        rows.AddCell(*text);
      }
    }
    rows.EndRow();
  }
  return rows.Take();
}

std::optional<TableStep> DecodePayload(std::string_view payload) {
  Reader in(payload);
  const std::optional<std::uint64_t> count = in.Get<std::uint64_t>();
  // Every change takes at least 17 bytes: no count beyond what could fit.
  if (!count || *count > payload.size() / 17) {
    return std::nullopt;
  }
  TableStep step;
  step.reserve(std::size_t(*count));
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::optional<std::uint8_t> kind = in.Get<std::uint8_t>();
    TableChange change;
    if (kind == 0) {
      const auto col = in.Get<std::int32_t>();
      const auto row = in.Get<std::int32_t>();
      const auto before = in.Text();
      const auto after = in.Text();
      if (!col || !row || !before || !after || *col < 0 || *row < 0) {
        return std::nullopt;
      }
      change.col = *col;
      change.row = *row;
      change.before = *before;
      change.after = *after;
    } else if (kind == 1) {
      const auto cols = in.Get<std::int32_t>();
      const auto rows = in.Get<std::int32_t>();
      const auto newCols = in.Get<std::int32_t>();
      const auto newRows = in.Get<std::int32_t>();
      if (!cols || !rows || !newCols || !newRows || *cols < 1 || *rows < 1 || *newCols < 1 ||
          *newRows < 1) {
        return std::nullopt;
      }
      change.kind = TableChange::Kind::kExtent;
      change.col = *cols;
      change.row = *rows;
      change.newColCount = *newCols;
      change.newRowCount = *newRows;
    } else if (kind == 2) {
      const auto row = in.Get<std::int32_t>();
      if (!row || *row < 0) {
        return std::nullopt;
      }
      std::optional<SharedRows> before = DecodeRows(in);
      std::optional<SharedRows> after = before ? DecodeRows(in) : std::nullopt;
      if (!after || (*before)->fieldCount != (*after)->fieldCount ||
          (*before)->RowCount() != (*after)->RowCount() ||
          std::int64_t{*row} + std::int64_t((*after)->RowCount()) >
              std::numeric_limits<int>::max()) {
        return std::nullopt;
      }
      change.kind = TableChange::Kind::kRows;
      change.row = *row;
      change.beforeRows = std::move(*before);
      change.afterRows = std::move(*after);
    } else {
      return std::nullopt;
    }
    step.push_back(std::move(change));
  }
  if (!in.AtEnd()) {
    return std::nullopt;
  }
  return step;
}

// Hands the payload's bytes to `sink` in pieces of a few hundred kilobytes,
// and the joined texts of long rows as they lie in the table.
using Sink = std::function<void(std::string_view)>;

class PayloadWriter {
 public:
  explicit PayloadWriter(const Sink& sink) : sink_(sink) { buffer_.reserve(kPiece + 64); }
  ~PayloadWriter() = default;
  PayloadWriter(const PayloadWriter&) = delete;
  PayloadWriter& operator=(const PayloadWriter&) = delete;

  std::string& Buffer() { return buffer_; }
  void Bytes(std::string_view bytes) {
    if (bytes.size() >= kPiece) {
      Flush();
      sink_(bytes);
      return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kPiece) {
      Flush();
    }
  }
  void Flush() {
    if (!buffer_.empty()) {
      sink_(buffer_);
      buffer_.clear();
    }
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{256} << 10;
  const Sink& sink_;
  std::string buffer_;
};

void EncodeRows(PayloadWriter& out, const PackedRows& rows) {
  Put<std::int32_t>(out.Buffer(), rows.fieldCount);
  Put<std::uint64_t>(out.Buffer(), rows.RowCount());
  for (std::size_t r = 0; r < rows.RowCount(); ++r) {
    const StoredCells cells = rows.Cells(r);
    const std::optional<std::string_view> joined =
        cells.empty() ? std::optional<std::string_view>(std::string_view())
                      : cells.Joined(cells.size());
    // The joined form only where the commas are exactly the separators.
    const bool plain = joined && std::size_t(std::count(joined->begin(), joined->end(), ',')) ==
                                     (cells.empty() ? 0 : cells.size() - 1);
    Put<std::uint8_t>(out.Buffer(), plain ? 0 : 1);
    Put<std::uint32_t>(out.Buffer(), std::uint32_t(cells.size()));
    if (plain) {
      Put<std::uint64_t>(out.Buffer(), joined->size());
      out.Bytes(*joined);
      continue;
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      Put<std::uint64_t>(out.Buffer(), cells[c].size());
      out.Bytes(cells[c]);
    }
  }
}

void EncodePayload(std::span<const TableChange> step, const Sink& sink) {
  PayloadWriter out(sink);
  std::string& head = out.Buffer();
  Put<std::uint64_t>(head, step.size());
  for (const TableChange& change : step) {
    switch (change.kind) {
      case TableChange::Kind::kExtent:
        Put<std::uint8_t>(out.Buffer(), 1);
        Put<std::int32_t>(out.Buffer(), change.col);
        Put<std::int32_t>(out.Buffer(), change.row);
        Put<std::int32_t>(out.Buffer(), change.newColCount);
        Put<std::int32_t>(out.Buffer(), change.newRowCount);
        break;
      case TableChange::Kind::kRows:
        Put<std::uint8_t>(out.Buffer(), 2);
        Put<std::int32_t>(out.Buffer(), change.row);
        EncodeRows(out, *change.beforeRows);
        EncodeRows(out, *change.afterRows);
        break;
      case TableChange::Kind::kCell:
        Put<std::uint8_t>(out.Buffer(), 0);
        Put<std::int32_t>(out.Buffer(), change.col);
        Put<std::int32_t>(out.Buffer(), change.row);
        Put<std::uint64_t>(out.Buffer(), change.before.size());
        out.Bytes(change.before);
        Put<std::uint64_t>(out.Buffer(), change.after.size());
        out.Bytes(change.after);
        break;
    }
  }
  out.Flush();
}

[[noreturn]] void Fail(const std::string& path) {
  throw EFCreateError(path);
}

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
  if (!magic || *magic != kMagic || (version != kVersion && version != kVersion1) || !name ||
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
    std::optional<TableStep> step = DecodePayload(*payload);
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

void JournalWriter::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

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
    resumed_ = resume && length_ > 0;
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
    if (resumed_) {
      // Blocks of rows may follow: the journal is of this version from here.
      std::string version;
      Put<std::uint32_t>(version, kVersion);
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
