#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vantrel::fuzz {

namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp");
    pattern += "/vantrel-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      Fail("cannot create a scratch folder under " + pattern);
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void Fail(const std::string& what) {
#ifdef VANTREL_FUZZ_NO_MAIN
  throw CheckFailure(what);
#else
  std::fprintf(stderr, "\n==== fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
#endif
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
  static const ScratchFolder folder;
  std::string path = folder.Path() + "/" + std::string(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail("cannot create " + path);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      ::close(fd);
      Fail("cannot write " + path);
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::close(fd) != 0) {
    Fail("cannot close " + path);
  }
  return path;
}

}  // namespace vantrel::fuzz
