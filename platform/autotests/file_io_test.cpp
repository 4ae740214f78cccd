/*
 * Exercises the file functions against real files in temporary folders: the existence check, the
 * whole-file read and the atomic write. The write tests mostly follow one pattern: prepare a
 * target, write or provoke a failure, then compare both the content and the folder's listing,
 * since a leftover temporary file would show up there as an extra name. Failures are provoked by
 * bad target names, a throwing data source, file permissions and a file size limit. Some of these
 * touch state of the whole process, such as the umask or the user id, and so restore it or work in
 * a child process.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Every byte value, so nothing is taken for a terminator or a line break.
std::string AllBytes() {
  std::string bytes;
  // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
  // not end.
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(static_cast<char>(i));
  }
  return bytes;
}

// The iterator leaves out "." and "..", and does not descend into subfolders, so a folder holding
// one file gives exactly one name.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets two listings be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileExists, IsTrueForRegularFilesAndLinksToThemOnly) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file", dir / "link_to_file");
  fs::create_symlink(dir / "folder", dir / "link_to_folder");
  // The link itself exists but its target does not, so a check that looked at the link without
  // following it would wrongly succeed.
  fs::create_symlink(dir / "missing", dir / "dangling");
  EXPECT_TRUE(FileExists((dir / "file").string()));
  EXPECT_TRUE(FileExists((dir / "link_to_file").string()));
  EXPECT_FALSE(FileExists((dir / "folder").string()));
  EXPECT_FALSE(FileExists((dir / "link_to_folder").string()));
  EXPECT_FALSE(FileExists((dir / "dangling").string()));
  EXPECT_FALSE(FileExists((dir / "missing").string()));
  EXPECT_FALSE(FileExists(""));
}

TEST(FileExists, WorksOnRelativeNamesInTheWorkingFolder) {
  TempDir dir(/*enter=*/true);
  WriteFile(dir / "jp.txt", "");
  EXPECT_TRUE(FileExists("jp.txt"));
  EXPECT_FALSE(FileExists("jp.doc"));
}

std::string ReadWhole(const std::string& name, RawBuffer<char>& into) {
  ReadWholeFile(name, into);
  // Built from pointer and size, so zero bytes inside the data do not end the string.
  return std::string(into.data(), into.size());
}

// Reading into a buffer that held a longer or shorter file must give exactly
// the new file's bytes.
TEST(ReadWholeFile, ReturnsEveryByteWhateverTheBufferHeldBefore) {
  TempDir dir;
  const std::string bytes = AllBytes() + AllBytes();
  WriteFile(dir / "data", bytes);
  WriteFile(dir / "short", "ab");
  WriteFile(dir / "empty", "");
  RawBuffer<char> buffer;
  // The same buffer goes through 2, 512, 2 and 0 bytes: it has to grow once, and afterwards its
  // size must follow the file and not what it once held.
  EXPECT_EQ(ReadWhole((dir / "short").string(), buffer), "ab");
  EXPECT_EQ(ReadWhole((dir / "data").string(), buffer), bytes);
  EXPECT_EQ(ReadWhole((dir / "short").string(), buffer), "ab");
  EXPECT_EQ(ReadWhole((dir / "empty").string(), buffer), "");
}

TEST(ReadWholeFile, RaisesOpenErrorNamingTheFile) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // A named pipe with no writer must be refused at once, not waited on.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const std::string& name :
       {(dir / "missing").string(), (dir / "folder").string(), (dir / "pipe").string()}) {
    try {
      RawBuffer<char> buffer;
      ReadWholeFile(name, buffer);
      // ADD_FAILURE records the failure and lets the loop go on to the remaining names, where FAIL
      // would leave the test.
      ADD_FAILURE() << "read " << name;
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), "ファイル " + name + " は開けません");
    }
  }
}

TEST(WriteFileAtomically, CreatesAFileWithTheBytesAndNothingElse) {
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  WriteFileAtomically(name, AllBytes());
  EXPECT_EQ(ReadFile(name), AllBytes());
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, PiecesAreWrittenInOrderAndAFailingSourceKeepsTheOldFile) {
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  const std::vector<std::string> pieces = {"1,2,\r\n", AllBytes(), "3,\r\n"};
  std::size_t given = 0;
  // An empty view tells the writer that the source has ended. The index advances as each piece is
  // handed out, so the three pieces are followed by an empty view.
  WriteFileAtomically(name, [&]() -> std::string_view {
    return given < pieces.size() ? std::string_view(pieces[given++]) : std::string_view();
  });
  EXPECT_EQ(ReadFile(name), pieces[0] + pieces[1] + pieces[2]);

  // Starting again at 0, the source hands out pieces 0 and 1 and throws on the third call, when
  // some data has already been given. The old content includes "3,\r\n", so a file holding just
  // the first two pieces would fail the comparison below.
  given = 0;
  EXPECT_THROW(WriteFileAtomically(name,
                                   [&]() -> std::string_view {
                                     if (given == 2) {
                                       throw std::bad_alloc();
                                     }
                                     return pieces[given++];
                                   }),
               std::bad_alloc);
  EXPECT_EQ(ReadFile(name), pieces[0] + pieces[1] + pieces[2]);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, NewFileGetsTheUsualModeUnderTheUmask) {
  TempDir dir;
  // A new file's usual mode 0666 with the bits of 027 removed is 0640: read and write for the
  // owner, read for the group. The umask belongs to the whole process, so the old one is put back
  // before the checks.
  const mode_t old = ::umask(027);
  WriteFileAtomically((dir / "new").string(), "x");
  ::umask(old);
  EXPECT_EQ(fs::status(dir / "new").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(WriteFileAtomically, ReplacesTheWholeOldContentAndKeepsItsPermissions) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  // Far longer than the 7 bytes that replace it, so an overwrite without truncation would leave a
  // visible tail.
  WriteFile(file, std::string(10000, 'o'));
  // Mode 0604 gives others a right the group lacks, which common umasks would not produce for a
  // new file; finding it afterwards shows that it was carried over.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  WriteFileAtomically(file.string(), "short\r\n");
  EXPECT_EQ(ReadFile(file), "short\r\n");
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  WriteFileAtomically(file.string(), "");
  EXPECT_EQ(ReadFile(file), "");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, RelativeNameWritesInTheWorkingFolder) {
  TempDir dir(/*enter=*/true);
  WriteFileAtomically("image.csv", "1,\r\n");
  EXPECT_EQ(ReadFile(dir / "image.csv"), "1,\r\n");
}

TEST(WriteFileAtomically, ReplacesTheTargetOfALinkAndKeepsTheLink) {
  TempDir dir;
  fs::create_directory(dir / "data");
  WriteFile(dir / "data" / "real.csv", "old");
  // Renaming a new file onto the link's own name would replace the link and leave real.csv old.
  // The checks therefore look at the link, at its target's content and at the target's folder.
  fs::create_symlink(dir / "data" / "real.csv", dir / "image.csv");
  WriteFileAtomically((dir / "image.csv").string(), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "image.csv"));
  EXPECT_EQ(ReadFile(dir / "data" / "real.csv"), "new");
  EXPECT_EQ(NamesIn(dir / "data"), std::vector<std::string>{"real.csv"});
}

struct FailingTarget {
  const char* what;
  // A plain function pointer is enough because the lambdas below capture nothing. It runs inside
  // the test, once the temporary folder exists.
  fs::path (*prepare)(const TempDir& dir);  // returns the name to write
};

void PrintTo(const FailingTarget& c, std::ostream* os) {
  *os << c.what;
}

class WriteFailure : public ::testing::TestWithParam<FailingTarget> {};

TEST_P(WriteFailure, RaisesCreateErrorAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path target = GetParam().prepare(dir);
  // Taken after prepare, so what the case itself created counts as expected and only additions or
  // losses by the write show up.
  const std::vector<std::string> before = NamesIn(dir.path());
  try {
    WriteFileAtomically(target.string(), "1,2,\r\n");
    FAIL() << "wrote " << target;
  } catch (const EFCreateError& e) {
    // The message must carry the name exactly as passed in, including a trailing slash.
    EXPECT_EQ(e.Message(), "ファイル " + target.string() + " を作成できません");
  }
  EXPECT_EQ(NamesIn(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailure,
    ::testing::Values(FailingTarget{"folder_does_not_exist",
                                    [](const TempDir& dir) {
                                      return dir / "no_such_folder" / "image.csv";
                                    }},
                      FailingTarget{"target_is_a_folder",
                                    [](const TempDir& dir) {
                                      fs::create_directory(dir / "image.csv");
                                      // A folder with something in it cannot be removed by a plain
                                      // rmdir, nor replaced by a rename.
                                      WriteFile(dir / "image.csv" / "inside", "kept");
                                      return dir / "image.csv";
                                    }},
                      FailingTarget{"name_ends_in_a_slash",
                                    [](const TempDir& dir) {
                                      // A path ending in a slash must resolve to a folder, so the
                                      // name is invalid although a regular file image.csv exists.
                                      WriteFile(dir / "image.csv", "old");
                                      return fs::path((dir / "image.csv").string() + "/");
                                    }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(WriteFileAtomically, EmptyNameRaisesCreateError) {
  // Entering the folder means that a stray file created under a relative name would appear in the
  // listing below.
  TempDir dir(/*enter=*/true);
  EXPECT_THROW(WriteFileAtomically("", "x"), EFCreateError);
  EXPECT_TRUE(NamesIn(dir.path()).empty());
}

TEST(WriteFileAtomically, FileTheUserMayNotWriteIsNotReplaced) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  WriteFile(file, "protected");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The folder is open to everyone, so only the file's own mode protects it.
  fs::permissions(dir.path(), fs::perms::all);
  // Giving up root cannot be undone by the process, so it happens in a child. The group is changed
  // first, since after setuid the right to change it would be gone. The child leaves through
  // _exit, which skips destructors and exit handlers; otherwise it could delete the temporary
  // folder that the parent still checks.
  const pid_t child = ::fork();
  if (child == 0) {
    // Root may write anything: act as an ordinary user.
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(4);
    }
    try {
      WriteFileAtomically(file.string(), "replaced");
    } catch (const EFCreateError&) {
      ::_exit(0);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Code 4 means that the user switch failed, so the write was not tried and the test has nothing
  // to judge.
  if (WEXITSTATUS(status) == 4) {
    GTEST_SKIP() << "cannot switch to an ordinary user";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: another failure";
  EXPECT_EQ(ReadFile(file), "protected");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, FileSizeLimitKeepsTheOldFileByteForByte) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  const std::string old = AllBytes();
  WriteFile(file, old);
  {
    // The inner braces end this object's life before the checks, which then run outside its scope.
    // The write asks for 100000 bytes against a limit of 1000, so it fails with part of the data
    // at most, while the old file has just 256 bytes.
    testing::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(WriteFileAtomically(file.string(), std::string(100000, '7')), EFCreateError);
  }
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

}  // namespace
}  // namespace vantrel
