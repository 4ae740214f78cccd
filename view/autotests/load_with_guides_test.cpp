// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the picture with its guides drawn while the rows are decoded gives
// what loading it and then drawing the guides gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"
#include "support/bitmap_checks.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"
#include "view/autotests/guides_oracle.h"
#include "view/drawing.h"

namespace vantrel {
namespace {

// Builds small BMPs in memory, writes them to a temporary directory and loads each by two routes
// into separate bitmaps and header grids. The reference route is a plain load followed by
// DrawGuides; the other is a single call to LoadPictureWithGuides. Both start from the same
// leftover header, so the comparison covers labels that are replaced as well as those left alone.
// A second test sends unreadable files to a picture that is already loaded and checks that its
// pixels, the header and the pen stay put.
struct Picture {
  int bits;
  int width;
  int height;
};

std::string PictureFile(const Picture& p) {
  testing::BmpLayout layout;
  layout.bits = std::uint16_t(p.bits);
  layout.width = p.width;
  layout.height = p.height;
  if (p.bits == 8) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      // The multiplier is odd, so the 256 entries stay distinct after masking: index 1 gives
      // 0x010203, index 2 gives 0x020406.
      layout.palette.push_back(i * 0x010203u & 0xFFFFFF);
    }
  }
  return testing::MakeBmp(layout, [&](int x, int y) {
    // A misplaced pixel must show, so neighbours differ: (0, 0) gives 5, (1, 0) gives 136 and (0,
    // 1) gives 76.
    const std::uint32_t v = std::uint32_t(x * 131 + y * 71 + 5);
    return p.bits == 8 ? v & 0xFF : v * 0x9E3779B1u & 0xFFFFFF;
  });
}

// The header as a redraw finds it: labels from an earlier, other picture.
GridCells StaleHeader() {
  GridCells cells(5, 3);
  cells.SetCell(1, 0, "stale");
  // Already the right label for column 3 when the picture is at least 20 wide, so labelling meets
  // a matching cell as well as a wrong one.
  cells.SetCell(3, 0, "20");
  cells.SetCell(2, 1, "7");
  return cells;
}

std::vector<std::string> HeaderOf(const GridCells& cells) {
  // Takes the stored row rather than counting to ColCount: a picture 465 wide labels cells 1 to 47
  // while the grid keeps its 5 columns.
  const StoredCells header = cells.StoredRow(0);
  std::vector<std::string> texts;
  for (std::size_t c = 0; c < header.size(); ++c) {
    texts.emplace_back(header[c]);
  }
  return texts;
}

using testing::PixelsOf;

class LoadWithGuides : public ::testing::TestWithParam<Picture> {};

TEST_P(LoadWithGuides, SamePixelsHeaderAndPenAsLoadingThenDrawingTheGuides) {
  testing::TempDir dir;
  const std::string path = (dir / "image.bmp").string();
  testing::WriteFile(path, PictureFile(GetParam()));

  TBitmap drawn;
  GridCells drawnCells = StaleHeader();
  drawn.LoadFromFile(path);
  DrawGuides(drawn.Canvas(), drawnCells, drawn.Width(), drawn.Height());

  TBitmap fused;
  GridCells fusedCells = StaleHeader();
  std::vector<TRect> reports;
  // Set before the load, so that a report made during it would be caught.
  fused.Canvas().SetOnChange([&](const TRect& r) { reports.push_back(r); });
  LoadPictureWithGuides(fused, fusedCells, path);

  EXPECT_TRUE(PixelsOf(fused) == PixelsOf(drawn));
  EXPECT_EQ(HeaderOf(fusedCells), HeaderOf(drawnCells));
  EXPECT_EQ(fusedCells.Cell(2, 1), "7");
  EXPECT_EQ(fusedCells.ColCount(), 5);
  EXPECT_EQ(fused.Canvas().PenColor(), drawn.Canvas().PenColor());
  EXPECT_EQ(fused.Canvas().PenX(), drawn.Canvas().PenX());
  EXPECT_EQ(fused.Canvas().PenY(), drawn.Canvas().PenY());
  EXPECT_EQ(fused.Canvas().BrushColor(), clWhite);
  EXPECT_TRUE(reports.empty()) << "the guides are part of the load";
}

// 465 and 470 end their guides inside and just past the picture; 8 and 32
// bits take other decoding paths than 24.
INSTANTIATE_TEST_SUITE_P(Pictures, LoadWithGuides,
                         ::testing::Values(Picture{24, 465, 7}, Picture{24, 470, 7},
                                           Picture{24, 1, 1}, Picture{24, 9, 3}, Picture{24, 10, 3},
                                           Picture{8, 133, 5}, Picture{32, 71, 4}),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                           // Test names must be unique within the suite, and the height is not
                           // part of them: two cases with equal bits and width would clash.
                           return std::to_string(info.param.bits) + "Bits" +
                                  std::to_string(info.param.width) + "Wide";
                         });

TEST(LoadWithGuidesFailure, KeepsPictureHeaderAndPenWhenTheFileCannotBeRead) {
  testing::TempDir dir;
  const std::string good = (dir / "good.bmp").string();
  testing::WriteFile(good, PictureFile({24, 30, 6}));
  const std::string bytes = PictureFile({24, 30, 6});
  const std::string cut = (dir / "cut.bmp").string();
  // A row of 30 pixels takes 90 bytes, padded to 92, so losing 3 bytes costs the padding and one
  // byte of a pixel.
  testing::WriteFile(cut, bytes.substr(0, bytes.size() - 3));

  TBitmap picture;
  GridCells cells = StaleHeader();
  LoadPictureWithGuides(picture, cells, good);
  // Lime at (4, 2) differs from what a successful load leaves, red at (30, 6), so a pen touched by
  // a failed load would show.
  picture.Canvas().SetPenColor(clLime);
  picture.Canvas().MoveTo(4, 2);
  const std::vector<std::uint32_t> before = PixelsOf(picture);
  GridCells other = StaleHeader();

  EXPECT_THROW(LoadPictureWithGuides(picture, other, (dir / "missing.bmp").string()), EFOpenError);
  EXPECT_THROW(LoadPictureWithGuides(picture, other, cut), EReadError);
  EXPECT_TRUE(PixelsOf(picture) == before);
  EXPECT_EQ(HeaderOf(other), HeaderOf(StaleHeader()));
  EXPECT_EQ(picture.Canvas().PenColor(), clLime);
  EXPECT_EQ(picture.Canvas().PenX(), 4);
  EXPECT_EQ(picture.Canvas().PenY(), 2);
}

}  // namespace
}  // namespace vantrel
