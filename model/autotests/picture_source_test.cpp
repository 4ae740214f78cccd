// SPDX-License-Identifier: GPL-3.0-or-later
// Which picture the window works on: the move into a named picture's folder,
// for the command line and for each picture opened in the window.
#include "model/picture_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/conventions.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Each case runs in a fresh folder holding charts/scan.png; the working
// folder afterwards is given relative to it.
struct FolderCase {
  const char* argument;
  const char* fileName;  // the source's name afterwards
  const char* folder;    // the working folder afterwards
};

TEST(EnterPictureFolder, WorksInThePictureFolderOnTheBareName) {
  const FolderCase cases[] = {
      {"charts/scan.png", "scan.png", "charts"},
      {"./charts/scan.png", "scan.png", "charts"},
      {"charts/../charts/scan.png", "scan.png", "charts"},
      {"scan.png", "scan.png", "."},
      // The missing are left as given, to be reported as missing.
      {"gone/scan.png", "gone/scan.png", "."},
      {"charts/scan.png/x.png", "charts/scan.png/x.png", "."},
      {"charts/", "charts/", "."},
  };
  for (const FolderCase& c : cases) {
    testing::TempDir dir(/*enter=*/true);
    fs::create_directory(dir / "charts");
    testing::WriteFile(dir / "charts" / "scan.png", "");

    const PictureSource source = EnterPictureFolder(c.argument, 4, 600);

    EXPECT_TRUE(source.named) << c.argument;
    EXPECT_EQ(source.fileName, c.fileName) << c.argument;
    EXPECT_EQ(source.pdfPage, 4) << c.argument;
    EXPECT_EQ(source.pdfDpi, 600) << c.argument;
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir.path() / c.folder))
        << c.argument;
  }
}

TEST(EnterPictureFolder, TakesAnAbsolutePath) {
  testing::TempDir dir(/*enter=*/true);
  fs::create_directory(dir / "charts");
  const fs::path picture = fs::canonical(dir.path()) / "charts" / "my.chart.bmp";
  testing::WriteFile(picture, "");
  fs::current_path("/");

  const PictureSource source = EnterPictureFolder(picture.string(), 1, 150);

  EXPECT_EQ(source.fileName, "my.chart.bmp");
  EXPECT_EQ(fs::current_path(), picture.parent_path());
}

TEST(PictureSource, WithoutAnArgumentIsTheDefaultPictureUnnamed) {
  const PictureSource source;
  EXPECT_EQ(source.fileName, kPictureFile);
  EXPECT_FALSE(source.named);
  EXPECT_EQ(source.pdfPage, 1);
  EXPECT_EQ(source.pdfDpi, 150);
}

}  // namespace
}  // namespace vantrel
