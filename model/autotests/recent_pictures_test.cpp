// SPDX-License-Identifier: GPL-3.0-or-later
// The recent pictures' order: the one opened goes first, once per file (a
// PDF with the page last opened), ten at most; and the folder an Open dialog
// starts in.
#include "model/recent_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

using List = std::vector<RecentPicture>;

// Index 0 is the front of the list, so /p/0.png stands for the picture opened last and the highest
// number for the oldest.
List Numbered(int count) {
  List list;
  for (int i = 0; i < count; ++i) {
    list.push_back({"/p/" + std::to_string(i) + ".png", 0});
  }
  return list;
}

// Each row compares the whole list, so the entries that are not opened must also keep their order
// among themselves.
TEST(RecentPictures, TheOpenedPictureGoesFirstOncePerFileAndTheListKeepsTen) {
  struct Case {
    const char* what;
    List before;
    RecentPicture opened;
    List after;
  };
  const Case cases[] = {
      {"into an empty list", {}, {"/a.png", 0}, {{"/a.png", 0}}},
      {"a new one before the others",
       {{"/a.png", 0}, {"/b.pdf", 2}},
       {"/c.png", 0},
       {{"/c.png", 0}, {"/a.png", 0}, {"/b.pdf", 2}}},
      {"one from the middle moves to the front",
       {{"/a.png", 0}, {"/b.png", 0}, {"/c.png", 0}},
       {"/b.png", 0},
       {{"/b.png", 0}, {"/a.png", 0}, {"/c.png", 0}}},
      {"another page of a PDF replaces its entry",
       {{"/a.png", 0}, {"/paper.pdf", 3}},
       {"/paper.pdf", 4},
       {{"/paper.pdf", 4}, {"/a.png", 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithOpened(c.before, c.opened), c.after) << c.what;
  }

  // The eleventh drops the oldest.
  List full = Numbered(10);
  // Ten entries with a new one in front would be eleven. /p/9.png falls out, so /p/0.png to
  // /p/8.png are what remains behind the new one.
  List expected = Numbered(9);
  expected.insert(expected.begin(), {"/p/new.png", 0});
  EXPECT_EQ(WithOpened(full, {"/p/new.png", 0}), expected);
  // One already in a full list only moves.
  List moved = Numbered(10);
  // Rotating by nine brings the tenth entry, /p/9.png, to the front and moves 0 to 8 back one
  // place. The length stays ten, so nothing may be dropped.
  std::rotate(moved.begin(), moved.begin() + 9, moved.end());
  EXPECT_EQ(WithOpened(full, {"/p/9.png", 0}), moved);
}

TEST(RecentPictures, WithoutTakesAwayTheFilesEntryWhateverItsPage) {
  const List list{{"/a.png", 0}, {"/paper.pdf", 3}, {"/c.png", 0}};
  // The entry is stored with page 3 and asked for with page 1, so a match on the whole entry would
  // miss it.
  EXPECT_EQ(Without(list, {"/paper.pdf", 1}), (List{{"/a.png", 0}, {"/c.png", 0}}));
  EXPECT_EQ(Without(list, {"/other.png", 0}), list);
}

TEST(RecentPictures, TheDialogStartsInTheLastPicturesFolderWhileItIsThere) {
  const testing::TempDir dir;
  const std::string folder = dir.path().string();
  EXPECT_EQ(LastPictureFolder({}, "/home/u"), "/home/u");
  // The first entry alone decides: /elsewhere stands second and must not be chosen.
  EXPECT_EQ(LastPictureFolder({{folder + "/gone.png", 0}, {"/elsewhere/b.png", 0}}, "/home/u"),
            folder)
      << "the folder counts, whether or not the picture is still in it";
  // The folder "missing" is never created in the temporary one, so the fallback is expected.
  EXPECT_EQ(LastPictureFolder({{folder + "/missing/a.png", 0}}, "/home/u"), "/home/u");
}

}  // namespace
}  // namespace vantrel
