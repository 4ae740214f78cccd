// SPDX-License-Identifier: GPL-3.0-or-later
// The guides come out the same whatever format the picture is read from: the
// same pixels, header and pen as for the BMP of the same picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/formats/picture_files.h"
#include "support/bitmap_checks.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"
#include "view/drawing.h"

namespace vantrel {
namespace {

using namespace testing;

// Writes one scene as a BMP and in another encoding, then compares what LoadPictureWithGuides
// leaves for each. The BMP, loaded by path, supplies the expected pixels, last label and pen. The
// other file goes through a PictureFiles loader twice into the same bitmap and table, so the
// second pass also has to cope with what the first left behind.
struct Case {
  const char* format;
  int width;
  int height;
};

class LoadFormatWithGuides : public ::testing::TestWithParam<Case> {};

TEST_P(LoadFormatWithGuides, SamePixelsHeaderAndPenAsTheBmp) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string bmp = (dir / "image.bmp").string();
  WriteFile(bmp, MakeBmp24(c.width, c.height, Scene));
  const std::string other = (dir / "image.other").string();
  WriteFile(other, Encoded(SceneImage(c.width, c.height), c.format, 100));

  TBitmap fromBmp;
  GridCells bmpCells(3, 2);
  LoadPictureWithGuides(fromBmp, bmpCells, bmp);

  formats::PictureFiles files;
  TBitmap picture;
  GridCells cells(3, 2);
  cells.SetCell(1, 0, "stale");
  std::vector<TRect> reports;
  picture.Canvas().SetOnChange([&](const TRect& r) { reports.push_back(r); });
  // Twice: decoded, then given back by the bitmap that holds it.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    // Lime differs from the red of the guides, so the pen check below also catches a pass that
    // leaves the pen colour alone.
    picture.Canvas().SetPenColor(clLime);
    LoadPictureWithGuides(picture, cells, files.Loader(other, 1, 150));
    EXPECT_TRUE(PixelsOf(picture) == PixelsOf(fromBmp));
    EXPECT_EQ(cells.Cell(1, 0), "0");
    // The last label: width 465 gives column 47 with "460", width 470 gives column 48 with "470".
    // Both lie past the three columns of the table.
    EXPECT_EQ(cells.Cell(c.width / 10 + 1, 0), bmpCells.Cell(c.width / 10 + 1, 0));
    EXPECT_EQ(picture.Canvas().PenColor(), fromBmp.Canvas().PenColor());
    EXPECT_EQ(picture.Canvas().PenX(), fromBmp.Canvas().PenX());
    EXPECT_EQ(picture.Canvas().PenY(), fromBmp.Canvas().PenY());
    EXPECT_EQ(picture.Canvas().BrushColor(), clWhite);
  }
  // Counted after both passes, so a second decode of the unchanged file would make it 2.
  EXPECT_EQ(files.Decodes(), 1u);
  EXPECT_TRUE(reports.empty()) << "the guides are part of the load";
}

// Guides ending inside the picture and just past it.
INSTANTIATE_TEST_SUITE_P(Formats, LoadFormatWithGuides,
                         ::testing::Values(Case{"png", 465, 7}, Case{"png", 470, 7},
                                           Case{"tiff", 71, 4}, Case{"webp", 133, 5}),
                         [](const auto& info) {
                           // The width belongs in the name because gtest needs unique names and
                           // png occurs twice.
                           return std::string(info.param.format) +
                                  std::to_string(info.param.width) + "Wide";
                         });

}  // namespace
}  // namespace vantrel
