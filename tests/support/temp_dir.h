// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh temporary folder that a test works in, removed afterwards; optionally
// made the current working directory (the program works on fixed file names
// in the current directory).
#pragma once

#include <filesystem>
#include <string>

namespace vantrel::testing {

class TempDir {
 public:
  explicit TempDir(bool enter = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool entered_ = false;
};

// Whole-file helpers for fixtures: exact bytes in, exact bytes out.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace vantrel::testing
