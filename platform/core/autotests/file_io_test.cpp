// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing whole files: refusals, atomic replacement and the
// faults a replacement must survive. One file, as the cases share the file and
// folder set-ups and the child-process checks.
#include "platform/core/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/child_process.h"
#include "support/expect_error.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ChildUser;
using testing::ErrorMessage;
using testing::ReadFile;
using testing::RunInChild;
using testing::TempDir;
using testing::WriteFile;

// Every byte value, so nothing is taken for a terminator or a line break.
std::string AllBytes() {
  std::string bytes;
  // The counter is an int because an eight-bit one could never reach 256 and the loop would not
  // end. The result is 256 bytes long and starts with a NUL, so users must go by its length.
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(static_cast<char>(i));
  }
  return bytes;
}

// Lists one level only, hidden names included, so a temporary file left behind by a write shows up
// in the comparisons below.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no specified order; sorting makes the list comparable with
  // a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

// Links are judged by what they lead to: a link to a folder and a link to nothing both count as no
// file.
TEST(FileExists, IsTrueForRegularFilesAndLinksToThemOnly) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file", dir / "link_to_file");
  fs::create_symlink(dir / "folder", dir / "link_to_folder");
  fs::create_symlink(dir / "missing", dir / "dangling");
  EXPECT_TRUE(FileExists((dir / "file").string()));
  EXPECT_TRUE(FileExists((dir / "link_to_file").string()));
  EXPECT_FALSE(FileExists((dir / "folder").string()));
  EXPECT_FALSE(FileExists((dir / "link_to_folder").string()));
  EXPECT_FALSE(FileExists((dir / "dangling").string()));
  EXPECT_FALSE(FileExists((dir / "missing").string()));
  EXPECT_FALSE(FileExists(""));
}

// An empty file counts as existing too: jp.txt has no content.
TEST(FileExists, WorksOnRelativeNamesInTheWorkingFolder) {
  TempDir dir(/*enter=*/true);
  WriteFile(dir / "jp.txt", "");
  EXPECT_TRUE(FileExists("jp.txt"));
  EXPECT_FALSE(FileExists("jp.doc"));
}

// The caller passes the buffer so that one can be reused over several reads. The copy is built
// from data and size, so NUL bytes do not cut it short.
std::string ReadWhole(const std::string& name, RawBuffer<char>& into) {
  ReadWholeFile(name, into);
  return std::string(into.data(), into.size());
}

// Reading into a buffer that held a longer or shorter file must give exactly
// the new file's bytes.
TEST(FolderOfAndBaseNameOf, SplitAPathAtItsLastSlash) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  // A name without a slash belongs to ".", and a file directly under the root keeps "/" as its
  // folder instead of an empty string. A trailing slash leaves an empty base name.
  const Case cases[] = {
      {"image.csv", ".", "image.csv"},
      {"charts/image.csv", "charts", "image.csv"},
      {"/a/b/.image.csv.journal", "/a/b", ".image.csv.journal"},
      {"/image.csv", "/", "image.csv"},
      {"charts/", "charts", ""},
      {"", ".", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(BaseNameOf(c.path), c.name) << c.path;
  }
}

TEST(ReadWholeFile, ReturnsEveryByteWhateverTheBufferHeldBefore) {
  TempDir dir;
  const std::string bytes = AllBytes() + AllBytes();
  WriteFile(dir / "data", bytes);
  WriteFile(dir / "short", "ab");
  WriteFile(dir / "empty", "");
  RawBuffer<char> buffer;
  // One buffer goes through 2, 512, 2 and 0 bytes, so it has to grow, shrink and end up empty. A
  // size left over from the 512-byte read would show in the third or fourth result.
  EXPECT_EQ(ReadWhole((dir / "short").string(), buffer), "ab");
  EXPECT_EQ(ReadWhole((dir / "data").string(), buffer), bytes);
  EXPECT_EQ(ReadWhole((dir / "short").string(), buffer), "ab");
  EXPECT_EQ(ReadWhole((dir / "empty").string(), buffer), "");
}

TEST(ReadWholeFile, RaisesOpenErrorNamingTheFile) {
  TempDir dir;
  // On Linux a folder can be opened for reading, so a successful open alone does not prove that
  // there is a file to read.
  fs::create_directory(dir / "folder");
  // A named pipe with no writer must be refused at once, not waited on.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const std::string& name :
       {(dir / "missing").string(), (dir / "folder").string(), (dir / "pipe").string()}) {
    RawBuffer<char> buffer;
    EXPECT_EQ(ErrorMessage<EFOpenError>([&] { ReadWholeFile(name, buffer); }),
              "ファイル " + name + " は開けません");
  }
}

// A free name is taken; a taken one, a file or a dangling link, is never
// replaced, and both files stay as they were.
TEST(RenameWithoutReplacing, MovesToAFreeNameOnlyAndSaysWhyNot) {
  // The function reports through its return value, 0 or an errno code, and does not throw in these
  // cases. The order matters: the refusals come first, while "a" still exists.
  const TempDir dir;
  const std::string from = (dir / "a").string();
  WriteFile(dir / "a", "journal");
  WriteFile(dir / "taken", "other");
  // The link's target does not exist, yet the name itself is taken. A check that follows links
  // would call it free.
  fs::create_symlink(dir / "nowhere", dir / "link");
  for (const char* taken : {"taken", "link"}) {
    EXPECT_EQ(RenameWithoutReplacing(from, (dir / taken).string()), EEXIST) << taken;
  }
  EXPECT_EQ(ReadFile(dir / "a"), "journal");
  EXPECT_EQ(ReadFile(dir / "taken"), "other");
  // Nothing may have been created through the dangling link either.
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(RenameWithoutReplacing(from, (dir / "b").string()), 0);
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_EQ(ReadFile(dir / "b"), "journal");
  // The source was moved to "b" just before, so the error is now about the missing source,
  // although "c" is free.
  EXPECT_EQ(RenameWithoutReplacing(from, (dir / "c").string()), ENOENT);
}

TEST(WriteFileAtomically, CreatesAFileWithTheBytesAndNothingElse) {
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  WriteFileAtomically(name, AllBytes());
  EXPECT_EQ(ReadFile(name), AllBytes());
  // The target must be the only name left, so a temporary file that was not renamed or removed
  // fails here.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, PiecesAreWrittenInOrderAndAFailingSourceKeepsTheOldFile) {
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  const std::vector<std::string> pieces = {"1,2,\r\n", AllBytes(), "3,\r\n"};
  // Both sources below share this index by reference; it counts the pieces handed out so far.
  std::size_t given = 0;
  // The source is called repeatedly, and an empty view means the end. Each view points into
  // pieces, which outlives the call.
  WriteFileAtomically(name, [&]() -> std::string_view {
    return given < pieces.size() ? std::string_view(pieces[given++]) : std::string_view();
  });
  EXPECT_EQ(ReadFile(name), pieces[0] + pieces[1] + pieces[2]);

  // Starts the source again from the first piece. Without this the index would still be 3.
  given = 0;
  EXPECT_THROW(WriteFileAtomically(name,
                                   [&]() -> std::string_view {
                                     // Two pieces are delivered before the throw. The file must
                                     // still hold all three afterwards, so a partly written result
                                     // would be noticed by its missing last line. The source's own
                                     // exception type has to come through unchanged.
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
  // The umask belongs to the whole process, so it is put back before the checks and later tests.
  // The usual creation mode 0666 without the bits of 027 gives 0640, the mode expected below.
  const mode_t old = ::umask(027);
  WriteFileAtomically((dir / "new").string(), "x");
  ::umask(old);
  EXPECT_EQ(fs::status(dir / "new").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(WriteFileAtomically, ReplacesTheWholeOldContentAndKeepsItsPermissions) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  // The old content is far longer than the new, so a tail left by a missing truncation would show.
  WriteFile(file, std::string(10000, 'o'));
  // Mode 0604 differs from the 0644 that a new file gets under the common umask 022, so a match
  // shows that the old mode was carried over.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  WriteFileAtomically(file.string(), "short\r\n");
  EXPECT_EQ(ReadFile(file), "short\r\n");
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // Empty content must give an empty file, not a refusal and not an unchanged one.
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
  // The real file lies in a folder of its own, so the listing at the end looks for leftovers
  // beside the target and not beside the link.
  WriteFile(dir / "data" / "real.csv", "old");
  fs::create_symlink(dir / "data" / "real.csv", dir / "image.csv");
  WriteFileAtomically((dir / "image.csv").string(), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "image.csv"));
  EXPECT_EQ(ReadFile(dir / "data" / "real.csv"), "new");
  EXPECT_EQ(NamesIn(dir / "data"), std::vector<std::string>{"real.csv"});
}

// A row describes a name that cannot be written. The set-up is a plain function pointer, which the
// lambdas below convert to because they capture nothing.
struct FailingTarget {
  const char* what;
  fs::path (*prepare)(const TempDir& dir);  // returns the name to write
};

// Found by googletest through the namespace of FailingTarget, like its counterpart for other
// parameter types.
void PrintTo(const FailingTarget& c, std::ostream* os) {
  *os << c.what;
}

class WriteFailure : public ::testing::TestWithParam<FailingTarget> {};

TEST_P(WriteFailure, RaisesCreateErrorAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path target = GetParam().prepare(dir);
  // Taken after the set-up, so files the case makes itself are part of the expected listing.
  const std::vector<std::string> before = NamesIn(dir.path());
  // The message quotes the name exactly as passed, including a trailing slash.
  EXPECT_EQ(ErrorMessage<EFCreateError>([&] { WriteFileAtomically(target.string(), "1,2,\r\n"); }),
            "ファイル " + target.string() + " を作成できません");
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
                                      WriteFile(dir / "image.csv" / "inside", "kept");
                                      return dir / "image.csv";
                                    }},
                      FailingTarget{"name_ends_in_a_slash",
                                    [](const TempDir& dir) {
                                      WriteFile(dir / "image.csv", "old");
                                      // The slash makes the path name a folder, while image.csv is
                                      // a regular file. The write must be refused, not redirected
                                      // to the name without the slash.
                                      return fs::path((dir / "image.csv").string() + "/");
                                    }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(WriteFileAtomically, EmptyNameRaisesCreateError) {
  // Working inside the empty folder makes a file created there under some relative name visible to
  // the check.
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
  // Root may write anything: act as an ordinary user.
  const ChildOutcome outcome = RunInChild(ChildUser::kNobody, [&]() -> std::string {
    try {
      WriteFileAtomically(file.string(), "replaced");
    } catch (const EFCreateError&) {
      return "";
    }
    return "replaced";
  });
  // Must come before the check of problems, since a skipped run has tested nothing.
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  // Renaming over a file needs write permission for the folder only, so a plain rename would have
  // replaced this 0444 file. The function has to respect the file's own mode as well.
  EXPECT_EQ(ReadFile(file), "protected");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, FileSizeLimitKeepsTheOldFileByteForByte) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  const std::string old = AllBytes();
  WriteFile(file, old);
  {
    // The old 256 bytes fit under the limit of 1000 and the new 100,000 do not, so the failure
    // comes during writing and not at opening. The limit object lives only in this block and is
    // gone before the checks.
    testing::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(WriteFileAtomically(file.string(), std::string(100000, '7')), EFCreateError);
  }
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

// ---------------------------------------------------------------------------
// Rewritten in place: where a rename cannot or must not replace the file

constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;  // 555
// Lets the unprivileged child write a file that belongs to the user running the tests.
constexpr fs::perms kEveryoneReadsAndWrites =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;  // 666

// The word struct is needed because a function of the same name hides the type. Links are
// followed. An ASSERT cannot be used in a function that returns a value, so a failed call is
// recorded and the zeroed structure is returned.
struct stat StatOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// Longer and shorter than the old content, empty, and in several pieces.
const std::vector<std::string>& NewContents() {
  // Static because a reference is returned. The sizes are 70,512, 7, 0 and 256 bytes. Written in
  // this order over the 5,256 old bytes, they make the file grow, shrink, become empty and grow
  // again from nothing.
  static const std::vector<std::string> contents = {
      AllBytes() + AllBytes() + std::string(70000, 'g'), "short\r\n", "", AllBytes()};
  return contents;
}

// 5,256 bytes, ending in every byte value, so that both a changed start and a lost tail are
// noticed.
std::string OldContent() {
  return std::string(5000, 'o') + AllBytes();
}

TEST(WriteFileAtomically, ReadOnlyFolderWithAWritableFileIsRewrittenInPlace) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  WriteFile(file, OldContent());
  fs::permissions(file, kEveryoneReadsAndWrites);
  // Without write permission for the folder no temporary file can be created beside the target,
  // which leaves rewriting the file itself as the only way.
  fs::permissions(dir.path(), kReadOnlyFolder);
  const struct stat before = StatOf(file);
  const ChildOutcome outcome = RunInChild(ChildUser::kNobody, [&]() -> std::string {
    // Confirms the premise from inside the child: if the folder were writable, a rename could
    // succeed and the test would not exercise the in-place route.
    if (::access(dir.path().c_str(), W_OK) == 0) {
      return "the folder is writable for this user";
    }
    for (const std::string& bytes : NewContents()) {
      try {
        // Given in pieces of at most 1000 bytes.
        std::size_t at = 0;
        WriteFileAtomically(file.string(), [&]() -> std::string_view {
          // Once at equals the size, substr returns an empty view and so ends the input; it throws
          // only beyond that. The 70,512 bytes go out as 70 pieces of 1000 and one of 512, and the
          // empty content ends at the first call.
          const std::string_view piece = std::string_view(bytes).substr(at, 1000);
          at += piece.size();
          return piece;
        });
      } catch (const EFCreateError& e) {
        return "not written: " + e.Message();
      }
      // Read back after each content, because the next round overwrites it and a wrong length
      // would be lost.
      if (ReadFile(file) != bytes) {
        return "image.csv holds " + std::to_string(ReadFile(file).size()) + " bytes, not " +
               std::to_string(bytes.size());
      }
    }
    return "";
  });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  EXPECT_EQ(ReadFile(file), NewContents().back());
  const struct stat after = StatOf(file);
  // The same inode shows that the file was rewritten and not replaced by a new one under the same
  // name.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, ReadOnlyFolderAndReadOnlyFileStayUnwritten) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  WriteFile(file, OldContent());
  // Now neither route is open: the folder takes no new file and the file takes no writing. The
  // outcome must be the ordinary creation error with the old content whole.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir.path(), kReadOnlyFolder);
  const ChildOutcome outcome = RunInChild(ChildUser::kNobody, [&]() -> std::string {
    // The helper hands back the message of the expected exception type, and the child compares it
    // there, so a different text travels to the parent as the problem.
    const std::string message =
        ErrorMessage<EFCreateError>([&] { WriteFileAtomically(file.string(), "replaced"); });
    return message == "ファイル " + file.string() + " を作成できません" ? ""
                                                                        : "instead: " + message;
  });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  EXPECT_EQ(ReadFile(file), OldContent());
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, HardLinkedFileKeepsItsInodeAndEveryNameSeesTheNewContent) {
  TempDir dir;
  fs::create_directory(dir / "other");
  const fs::path file = dir / "image.csv";
  // The second name is in another folder. A rename onto image.csv would give that name a new inode
  // and leave copy.csv with the old content, so the link would be silently broken.
  const fs::path link = dir / "other" / "copy.csv";
  WriteFile(file, OldContent());
  fs::create_hard_link(file, link);
  const struct stat before = StatOf(file);
  for (const std::string& bytes : NewContents()) {
    WriteFileAtomically(file.string(), bytes);
    EXPECT_EQ(ReadFile(file), bytes);
    // Reading through the other name is what tells a rewrite from a replacement.
    EXPECT_EQ(ReadFile(link), bytes);
  }
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Two names still share the inode, so neither was detached on the way.
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(StatOf(link).st_ino, before.st_ino);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"image.csv", "other"}));
  EXPECT_EQ(NamesIn(dir / "other"), std::vector<std::string>{"copy.csv"});
}

TEST(WriteFileAtomically, ALinkToAHardLinkedFileRewritesTheTargetInPlace) {
  TempDir dir;
  const fs::path real = dir / "real.csv";
  WriteFile(real, OldContent());
  fs::create_hard_link(real, dir / "second.csv");
  // The symbolic link itself has a single name; it is the target's link count of 2 that must
  // decide for rewriting in place.
  fs::create_symlink(real, dir / "image.csv");
  const ino_t inode = StatOf(real).st_ino;
  WriteFileAtomically((dir / "image.csv").string(), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "image.csv"));
  EXPECT_EQ(ReadFile(real), "new");
  EXPECT_EQ(ReadFile(dir / "second.csv"), "new");
  EXPECT_EQ(StatOf(real).st_ino, inode);
}

TEST(WriteFileAtomically, FileOfAnotherOwnerThatCannotBeKeptIsRewrittenInPlace) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  WriteFile(file, OldContent());
  // Owned by root, writable by all, in a folder where anyone may create files.
  fs::permissions(file, kEveryoneReadsAndWrites);
  // Here a temporary file could be created, unlike in the read-only folder. But an ordinary user
  // cannot give it to the old owner, so a rename would change the file's ownership. Rewriting in
  // place avoids that.
  fs::permissions(dir.path(), fs::perms::all);
  const struct stat before = StatOf(file);
  // The longest content, 70,512 bytes, so the file has to grow while it is rewritten.
  const std::string bytes = NewContents().front();
  const ChildOutcome outcome = RunInChild(ChildUser::kNobody, [&]() -> std::string {
    try {
      WriteFileAtomically(file.string(), bytes);
    } catch (const EFCreateError& e) {
      return "not written: " + e.Message();
    }
    return "";
  });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  EXPECT_EQ(ReadFile(file), bytes);
  const struct stat after = StatOf(file);
  // Owner, group, inode and mode together show that only the content changed.
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, AnOwnerThatCanBeKeptIsGivenToTheReplacement) {
  // The counterpart of the case above: a privileged process can pass the old owner on, so no
  // rewriting in place is needed.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  TempDir dir;
  const fs::path file = dir / "image.csv";
  WriteFile(file, OldContent());
  // Uses numeric ids, so no matching account has to exist on the machine.
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileAtomically(file.string(), "new");
  EXPECT_EQ(ReadFile(file), "new");
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  // The mask removes the file type bits that st_mode also holds. The inode is not compared, since
  // a replacement may have a new one.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.csv"});
}

TEST(WriteFileAtomically, InPlaceASourceThatFailsLeavesTheOldFileByteForByte) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  WriteFile(file, OldContent());
  // The second name forces the in-place route, where no untouched old file remains to fall back on
  // once overwriting starts.
  fs::create_hard_link(file, dir / "second.csv");
  int given = 0;
  EXPECT_THROW(WriteFileAtomically(file.string(),
                                   [&]() -> std::string_view {
                                     // Two pieces, eight bytes in all, are delivered before the
                                     // third call throws. Since the old bytes must survive, the
                                     // source has to be read to its end before the first of them
                                     // is overwritten.
                                     if (++given == 3) {
                                       throw std::bad_alloc();
                                     }
                                     return "new,";
                                   }),
               std::bad_alloc);
  EXPECT_EQ(ReadFile(file), OldContent());
  EXPECT_EQ(ReadFile(dir / "second.csv"), OldContent());
}

// Room for the longer file is reserved before the first old byte is
// overwritten, so the size limit stops the save with the old file whole.
TEST(WriteFileAtomically, InPlaceFileSizeLimitKeepsTheOldFileByteForByte) {
  TempDir dir;
  const fs::path file = dir / "image.csv";
  WriteFile(file, OldContent());
  fs::create_hard_link(file, dir / "second.csv");
  {
    // The limit is 5,256 + 1000 = 6,256 bytes: enough for the old content but not for 100,000. A
    // rewrite that simply began at the start would destroy all the old bytes before it met the
    // limit.
    testing::FileSizeLimit limit(OldContent().size() + 1000);
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(WriteFileAtomically(file.string(), std::string(100000, '7')), EFCreateError);
  }
  EXPECT_EQ(ReadFile(file), OldContent());
  EXPECT_EQ(ReadFile(dir / "second.csv"), OldContent());
}

TEST(WriteFileAtomically, InPlaceFullDiskKeepsTheOldFileByteForByte) {
  TempDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  // A private 64 KiB filesystem can be filled without touching the real disk. Mounting needs
  // privileges, so a refusal skips the test instead of failing it.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); it needs root with CAP_SYS_ADMIN";
  }
  const fs::path file = disk / "image.csv";
  WriteFile(file, OldContent());
  // Made before the disk is filled, and again the reason why the file is rewritten in place.
  fs::create_hard_link(file, disk / "second.csv");
  {
    // Fills the filesystem: afterwards no new block fits.
    FILE* filler = std::fopen((disk / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    // A short count from fwrite means that the data no longer fits, and this ends the loop.
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  // With blocks of 4096 bytes the old file occupies two and 20,000 bytes need five, so the save
  // cannot go through on the space the file already has.
  EXPECT_THROW(WriteFileAtomically(file.string(), std::string(20000, '7')), EFCreateError);
  // The results are copied into strings because the files are out of reach after the unmount, and
  // the checks run only after it.
  const std::string kept = ReadFile(file);
  fs::remove(disk / "filler");
  // With the filler gone the same file must be writable again, so the failed attempt left nothing
  // that blocks a later one. The result is read through the second name to show that the link
  // still holds.
  WriteFileAtomically(file.string(), "afterwards");
  const std::string afterwards = ReadFile(disk / "second.csv");
  ::umount2(disk.c_str(), MNT_DETACH);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not thousands of raw bytes.
  EXPECT_TRUE(kept == OldContent()) << kept.size() << " bytes kept";
  EXPECT_EQ(afterwards, "afterwards");
}

}  // namespace
}  // namespace vantrel
