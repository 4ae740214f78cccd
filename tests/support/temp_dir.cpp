// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace vantrel::testing {

// Gives a test a uniquely named folder for the object's lifetime, and reads and writes whole
// files. Entering changes the working directory of the whole process, so nested entered folders
// must be destroyed in reverse order.
TempDir::TempDir(bool enter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  path_ = pattern;
  if (enter) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    entered_ = true;
  }
}

TempDir::~TempDir() {
  // The filesystem calls here report into `ec`, as an exception leaving a destructor would end the
  // process.
  std::error_code ec;
  if (entered_) {
    std::filesystem::current_path(previous_, ec);
  }
  // Undo permission changes a test may have made so the folder can be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write fixture " + path.string());
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  std::ostringstream bytes;
  // An empty file sets the failbit on `bytes`, but str() still returns an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace vantrel::testing
