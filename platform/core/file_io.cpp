// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/core/errors.h"

namespace vantrel {

namespace {

// Closes on every path out, so a failure in the middle leaks no descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // close() can report a deferred write error (NFS), so its result counts.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A name that links to a file is replaced at the link's target, so the link survives.
std::string ResolveTarget(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    return name;
  }
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) {
    return name;  // a dangling link is replaced itself
  }
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// A fresh, unused name beside `target` for the new content.
std::string TemporaryName(const std::string& target) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = FolderOf(target) + "/." + BaseNameOf(target) + ".tmp";
  for (int i = 0; i < 8; ++i) {
    name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  }
  return name;
}

// Opens a fresh file beside `target`. Created with mode 0666 so the umask
// applies as for any newly created file.
int CreateTemporary(const std::string& target, std::string& tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      tempName = std::move(name);
      return fd;
    }
    if (errno != EEXIST) {
      return -1;
    }
  }
  return -1;
}

// An unnamed file in the folder of `target`: a process killed while writing
// it leaves nothing behind. -1 where the filesystem has no unnamed files, or
// where /proc is missing and the file could not be given a name afterwards.
int CreateUnnamed(const std::string& target) {
  static const bool procThere = ::access("/proc/self/fd", X_OK) == 0;
  if (!procThere) {
    return -1;
  }
  return ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Links the finished unnamed file under a fresh name beside `target`, so
// that rename can put it in place.
bool NameUnnamed(int fd, const std::string& target, std::string& tempName) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      tempName = std::move(name);
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;  // ENOSPC, EFBIG, EIO, ...
    }
    if (written == 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool WriteAllFrom(int fd, const std::function<std::string_view()>& next) {
  for (std::string_view piece = next(); !piece.empty(); piece = next()) {
    if (!WriteAll(fd, piece)) {
      return false;
    }
  }
  return true;
}

// Gives the new file the old one's owner and group where they differ, so that
// the rename does not hand the file to the user who saved it. False where
// that is not permitted (an ordinary user saving another user's file).
bool KeepOwner(int fd, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) {
    return false;
  }
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) {
    return true;
  }
  const uid_t owner = made.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
  const gid_t group = made.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
  return ::fchown(fd, owner, group) == 0;
}

// Makes room for the file to grow from `oldSize` to `newSize` bytes before any
// old byte is overwritten, so that a full disk or the file size limit fails
// here, with the old content untouched. True also where the filesystem cannot
// reserve space: the writes then find out.
bool ReserveGrowth(int fd, off_t oldSize, std::size_t newSize) {
  if (newSize <= static_cast<std::size_t>(oldSize)) {
    return true;
  }
  const off_t grow = static_cast<off_t>(newSize) - oldSize;
  int error = 0;
  do {
    error = ::posix_fallocate(fd, oldSize, grow);
  } while (error == EINTR);
  if (error == 0 || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
    return true;
  }
  // A partial reservation may have lengthened the file: the old bytes are
  // still all there, and the old length comes back. The caller is told of the
  // failed reservation whether this works or not. (A cast to void does not
  // quiet warn_unused_result, which glibc's fortified headers set.)
  [[maybe_unused]] const int restored = ::ftruncate(fd, oldSize);
  return false;
}

// Writes the new content into the old file itself: same inode, every name,
// owner, group, mode and link stays. The whole content is gathered first, so
// an exception from `next` leaves the old file untouched and the new length is
// known before the first old byte is overwritten. A failure after that, or a
// kill, can leave the file partly written.
void RewriteInPlace(const std::string& name, const std::string& target,
                    const std::function<std::string_view()>& next) {
  std::string bytes;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) {
    bytes.append(piece);
  }
  // Not truncated on opening: the old content stays until it is overwritten.
  // Non-blocking, so a named pipe put in the file's place is not waited on.
  Descriptor file(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw EFCreateError(name);
  }
  const bool ok = ReserveGrowth(file.Get(), info.st_size, bytes.size()) &&
                  WriteAll(file.Get(), bytes) &&
                  ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) == 0 &&
                  ::fsync(file.Get()) == 0 && file.Close();
  if (!ok) {
    throw EFCreateError(name);
  }
}

}  // namespace

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int OpenForReading(const std::string& name, struct stat* info) {
  // Non-blocking so that opening a named pipe returns at once instead of
  // waiting for a writer; regular files read the same either way.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    throw EFOpenError(name, OpenFailure(errno));
  }
  struct stat own {};
  struct stat& st = info != nullptr ? *info : own;
  // Only regular files: a folder cannot be read, and a pipe could block forever.
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw EFOpenError(name, ReadFailure(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError(name, NotARegularFile(st.st_mode));
  }
  return fd;
}

void RequireReadableFile(const std::string& name) {
  ::close(OpenForReading(name));
}

void ReadWholeFile(const std::string& name, RawBuffer<char>& into) {
  struct stat info {};
  Descriptor file(OpenForReading(name, &info));
  // The size is a hint only; the file may change while it is read.
  into.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == into.size()) {
      into.resize(into.size() * 2);
    }
    const ssize_t got = ::read(file.Get(), into.data() + used, into.size() - used);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw EFOpenError(name, ReadFailure(errno));
    }
    if (got == 0) {
      break;
    }
    used += static_cast<std::size_t>(got);
  }
  into.resize(used);
}

void WriteFileAtomically(const std::string& name, std::string_view bytes) {
  bool given = false;
  WriteFileAtomically(name, [&]() -> std::string_view {
    if (given) {
      return {};
    }
    given = true;
    return bytes;
  });
}

void WriteFileAtomically(const std::string& name, const std::function<std::string_view()>& next) {
  if (name.empty()) {
    throw EFCreateError(name);
  }
  const std::string target = ResolveTarget(name);
  struct stat old {};
  const bool hasOld = ::stat(target.c_str(), &old) == 0;
  // A file the user may not write stays protected, although the folder would
  // let the rename replace it.
  if (hasOld && ::access(target.c_str(), W_OK) != 0) {
    throw EFCreateError(name);
  }
  const bool oldIsFile = hasOld && S_ISREG(old.st_mode);
  // A rename would give only this name the new content; the other names of
  // the file must see it too.
  if (oldIsFile && old.st_nlink > 1) {
    RewriteInPlace(name, target, next);
    return;
  }
  // The new content goes to an unnamed file where the filesystem has them, so
  // that a save killed midway leaves no part of a table anywhere; it gets a
  // name only once it is whole, just before the rename.
  std::string tempName;
  int fd = CreateUnnamed(target);
  const bool unnamed = fd >= 0;
  if (!unnamed) {
    fd = CreateTemporary(target, tempName);
  }
  Descriptor file(fd);
  const auto removeTemporary = [&] {
    if (file.Valid()) {
      file.Close();
    }
    if (!tempName.empty()) {
      ::unlink(tempName.c_str());
      tempName.clear();
    }
  };
  // No new file can be made beside the old one (a read-only folder), or it
  // could not be given the old file's owner and group: the old file itself
  // takes the new content.
  if (oldIsFile && (!file.Valid() || !KeepOwner(file.Get(), old))) {
    removeTemporary();
    RewriteInPlace(name, target, next);
    return;
  }
  if (!file.Valid()) {
    throw EFCreateError(name);
  }
  bool ok = false;
  try {
    ok = (!hasOld || ::fchmod(file.Get(), old.st_mode & 07777) == 0) &&
         WriteAllFrom(file.Get(), next) && ::fsync(file.Get()) == 0 &&
         (!unnamed || NameUnnamed(file.Get(), target, tempName)) && file.Close() &&
         ::rename(tempName.c_str(), target.c_str()) == 0;
  } catch (...) {
    removeTemporary();
    throw;
  }
  if (!ok) {
    removeTemporary();
    throw EFCreateError(name);
  }
  SyncFolder(FolderOf(target));
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string BaseNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // File systems without the flag: looked up first, which leaves a moment
    // in which another program could take the name.
    if (errno != EINVAL && errno != ENOSYS) {
      return errno;
    }
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0) {
      return EEXIST;
    }
    if (errno != ENOENT) {
      return errno;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
      return errno;
    }
  }
  SyncFolder(FolderOf(to));
  if (FolderOf(from) != FolderOf(to)) {
    SyncFolder(FolderOf(from));
  }
  return 0;
}

std::string NameFromWorkingFolder(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty() || std::filesystem::equivalent(folder, ".", error)) {
    return BaseNameOf(path);
  }
  return path;
}

void SyncFolder(const std::string& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) {
    ::fsync(dir.Get());
  }
}

}  // namespace vantrel
