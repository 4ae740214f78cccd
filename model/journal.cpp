#include "model/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "platform/core/byte_fields.h"
#include "platform/core/crc32.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"

namespace vantrel {

namespace {

constexpr std::string_view kMagic = "VANTRELJ";
constexpr std::uint32_t kVersion = 1;

// A field in T's width, a signed one as its two's complement bits.
template <typename T>
void Put(std::string& out, T value) {
  AppendLe(out, static_cast<std::make_unsigned_t<T>>(value));
}

void PutText(std::string& out, std::string_view text) {
  Put<std::uint64_t>(out, text.size());
  out.append(text);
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

}  // namespace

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
    name = std::string(hex) + "-" + name.substr(name.size() - (kLongestName - 17));
  }
  return (folder / "vantrel" / "journals" / (name + ".journal")).string();
}

std::string EncodeJournalHeader(const std::string& tableFileName) {
  std::string out(kMagic);
  Put<std::uint32_t>(out, kVersion);
  std::string named;
  const std::string name = BaseNameOf(tableFileName);
  Put<std::uint32_t>(named, std::uint32_t(name.size()));
  named += name;
  out += named;
  Put<std::uint32_t>(out, Crc32(named));
  return out;
}

std::string EncodeJournalRecord(std::span<const TableChange> step) {
  std::string payload;
  Put<std::uint64_t>(payload, step.size());
  for (const TableChange& change : step) {
    if (change.kind == TableChange::Kind::kExtent) {
      Put<std::uint8_t>(payload, 1);
      Put<std::int32_t>(payload, change.col);
      Put<std::int32_t>(payload, change.row);
      Put<std::int32_t>(payload, change.newColCount);
      Put<std::int32_t>(payload, change.newRowCount);
    } else {
      Put<std::uint8_t>(payload, 0);
      Put<std::int32_t>(payload, change.col);
      Put<std::int32_t>(payload, change.row);
      PutText(payload, change.before);
      PutText(payload, change.after);
    }
  }
  std::string out;
  out.reserve(payload.size() + 12);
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
  if (!magic || *magic != kMagic || version != kVersion || !name ||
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
  const std::string record = EncodeJournalRecord(step);
  try {
    WriteAll(fd_, record, length_, path_);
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
  length_ += record.size();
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
