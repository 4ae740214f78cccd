// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/picture_naming.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "model/conventions.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

struct TableNameCase {
  const char* picture;
  int pdfPage;
  const char* table;
};

TEST(NamedTableFileName, CutsTheNameAtItsLastDotAndNumbersPdfPages) {
  const TableNameCase cases[] = {
      {"scan.png", 0, "scan.csv"},
      {"my.chart.png", 0, "my.chart.csv"},
      // Two versions of one scan must not share (and overwrite) one table.
      {"scan.v1.png", 0, "scan.v1.csv"},
      {"scan.v2.png", 0, "scan.v2.csv"},
      {"chart", 0, "chart.csv"},
      {"chart.", 0, "chart.csv"},
      {"paper.pdf", 3, "paper-p3.csv"},
      {"paper.pdf", 1, "paper-p1.csv"},
      {"paper.v2.pdf", 12, "paper.v2-p12.csv"},
      {"paper", 2, "paper-p2.csv"},
      // A dot in a folder's name is not the picture's.
      {"old.scans/chart", 0, "old.scans/chart.csv"},
      {"old.scans/chart.bmp", 0, "old.scans/chart.csv"},
      // The dot of a hidden file's name is no extension's: no table named ".csv".
      {".chart", 0, ".chart.csv"},
      {".chart.png", 0, ".chart.csv"},
      {"scans/.chart", 0, "scans/.chart.csv"},
      {".paper.pdf", 2, ".paper-p2.csv"},
  };
  for (const TableNameCase& c : cases) {
    EXPECT_EQ(NamedTableFileName(c.picture, c.pdfPage), c.table)
        << c.picture << " page " << c.pdfPage;
  }
}

TEST(NamedTableFileName, GivesTheDefaultPictureTheTableItAlwaysHad) {
  EXPECT_EQ(NamedTableFileName(kPictureFile, 0), TableFileName(kPictureFile));
  EXPECT_EQ(NamedTableFileName(kPictureFile, 0), "image.csv");
}

struct PdfCase {
  const char* name;
  std::string bytes;
  bool pdf;
};

TEST(StartsAsPdf, LooksAtTheFirstBytesOnly) {
  testing::TempDir dir;
  const PdfCase cases[] = {
      {"a.pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", true},
      // The name says nothing: content decides.
      {"scan.png", "%PDF-1.4\n", true},
      {"exact.pdf", "%PDF-", true},
      {"short.pdf", "%PDF", false},
      {"lower.pdf", "%pdf-1.7\n", false},
      {"late.pdf", " %PDF-1.7\n", false},
      {"empty.pdf", "", false},
      {"bitmap.pdf", "BM\x36\0\0\0", false},
  };
  for (const PdfCase& c : cases) {
    testing::WriteFile(dir / c.name, c.bytes);
    EXPECT_EQ(StartsAsPdf((dir / c.name).string()), c.pdf) << c.name;
  }
  EXPECT_FALSE(StartsAsPdf((dir / "missing.pdf").string()));
  std::filesystem::create_directory(dir / "folder.pdf");
  EXPECT_FALSE(StartsAsPdf((dir / "folder.pdf").string()));
}

// Zero-padded fields sort the names by time; std::tm counts the month from 0
// and the year from 1900.
TEST(PastedPictureName, IsTheLocalTimeToTheSecond) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* name;
  };
  const Case cases[] = {
      {2024, 3, 5, 7, 8, 9, "pasted-20240305-070809.png"},
      {2024, 12, 31, 23, 59, 59, "pasted-20241231-235959.png"},
  };
  for (const Case& c : cases) {
    std::tm when{};
    when.tm_year = c.year - 1900;
    when.tm_mon = c.month - 1;
    when.tm_mday = c.day;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    when.tm_sec = c.second;
    EXPECT_EQ(PastedPictureName(when), c.name);
  }
}

}  // namespace
}  // namespace vantrel
