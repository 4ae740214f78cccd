// SPDX-License-Identifier: GPL-3.0-or-later
// TBitmap's own state: what a failed load keeps, when the pixel buffer is
// reused, what loading and resizing reset, and the size limit.
#include "platform/core/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/allocation_probe.h"
#include "support/bitmap_checks.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// The BMP writer and the picture checks.
using namespace testing;
namespace field = testing::bmp_field;

// ---------------------------------------------------------------------------
// State kept and reset

class BitmapState : public ::testing::Test {
 protected:
  // Returns the full path, so a call can stand directly as the argument of LoadFromFile.
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = (dir_ / name).string();
    testing::WriteBmp(path, bytes);
    return path;
  }
  testing::TempDir dir_;
};

// The failing loads run one after another on the same bitmap, so damage done by one would also
// show in the checks after the next.
TEST_F(BitmapState, FailedLoadsKeepThePictureItsDrawingAndThePen) {
  TBitmap bitmap;
  bitmap.LoadFromFile(Write("good.bmp", MakeBmp24(6, 4, Scene)));
  bitmap.Canvas().SetPenColor(clRed);
  bitmap.Canvas().MoveTo(0, 1);
  bitmap.Canvas().LineTo(6, 1);
  const std::vector<std::uint32_t> before = PixelsOf(bitmap);
  // Makes sure the line is in `before`: without it, a failed load that lost the drawing could go
  // unnoticed.
  ASSERT_EQ(bitmap.Pixel(3, 1), 0xFFFF0000);

  // Two rows, then the data ends.
  const BmpLayout rle = Rle8Layout(6, 4, {0x00FF00}, Bytes({6, 0, 0, 0, 6, 0}));
  // Same 6 x 4 size as the good picture, so a load that overwrites the existing buffer before it
  // fails shows in the pixels. A row is 18 bytes padded to 20, so cutting 10 bytes for short.bmp
  // takes at least 8 bytes of real pixel data, not just padding.
  const std::string same = MakeBmp24(6, 4, [](int, int) { return 0x123456u; });
  const std::vector<std::string> failing = {
      Write("rle.bmp", testing::BuildBmp(rle)),
      Write("short.bmp", same.substr(0, same.size() - 10)),
      Write("invalid.bmp", Patched16(same, field::kBitCount, 2)),
      (dir_ / "missing.bmp").string(),
  };
  for (const std::string& path : failing) {
    EXPECT_NE(LoadOutcome(bitmap, path), "loaded") << path;
    EXPECT_EQ(bitmap.Width(), 6);
    EXPECT_EQ(bitmap.Height(), 4);
    EXPECT_EQ(PixelsOf(bitmap), before) << path;
    EXPECT_EQ(bitmap.Canvas().PenColor(), clRed);
    // LineTo left the pen at its end point, x = 6; a canvas reset would have put it back to 0.
    EXPECT_EQ(bitmap.Canvas().PenX(), 6);
  }
}

TEST_F(BitmapState, SameSizeReusesTheBufferOtherSizesResize) {
  TBitmap bitmap;
  bitmap.LoadFromFile(Write("a.bmp", MakeBmp24(8, 5, Scene)));
  // Kept only to compare addresses, never read through, since a later load may free this memory.
  const std::uint32_t* buffer = bitmap.Pixels();

  // Inverting the colour bits makes pixel (0, 0) differ from the first picture's, so stale
  // contents in the reused buffer cannot pass.
  const auto other = [](int x, int y) { return Scene(y, x) ^ 0x00FFFFFFu; };
  bitmap.LoadFromFile(Write("b.bmp", MakeBmp24(8, 5, other)));
  EXPECT_EQ(bitmap.Pixels(), buffer);
  EXPECT_EQ(bitmap.Pixel(7, 4), Opaque(other(7, 4)));
  EXPECT_EQ(bitmap.Pixel(0, 0), Opaque(other(0, 0)));

  // Same pixel count, other shape, then a larger picture.
  bitmap.LoadFromFile(Write("c.bmp", MakeBmp24(5, 8, Scene)));
  // 8 x 5 and 5 x 8 both make 40 pixels, so comparing counts alone would miss the new shape.
  EXPECT_EQ(PixelsOf(bitmap), ScenePixels(5, 8));
  bitmap.LoadFromFile(Write("d.bmp", MakeBmp24(30, 20, Scene)));
  EXPECT_EQ(PixelsOf(bitmap), ScenePixels(30, 20));
  bitmap.LoadFromFile(Write("e.bmp", MakeBmp24(3, 2, Scene)));
  EXPECT_EQ(PixelsOf(bitmap), ScenePixels(3, 2));
}

TEST_F(BitmapState, LoadAndSetSizeResetTheCanvas) {
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  EXPECT_EQ(PixelsOf(bitmap), std::vector<std::uint32_t>(6, 0xFFFFFFFF));

  // Both coordinates are nonzero, so the PenX and PenY checks can each fail.
  const auto dirty = [&] {
    bitmap.Canvas().SetPenColor(clLime);
    bitmap.Canvas().MoveTo(2, 1);
  };
  const auto expectReset = [&](const char* after) {
    EXPECT_EQ(bitmap.Canvas().PenColor(), clBlack) << after;
    EXPECT_EQ(bitmap.Canvas().BrushColor(), clWhite) << after;
    EXPECT_EQ(bitmap.Canvas().PenX(), 0) << after;
    EXPECT_EQ(bitmap.Canvas().PenY(), 0) << after;
  };
  dirty();
  bitmap.LoadFromFile(Write("a.bmp", MakeBmp24(4, 4, Scene)));
  expectReset("load");
  dirty();
  // The size the bitmap already has: the canvas reset and the white fill must happen even then.
  bitmap.SetSize(4, 4);
  expectReset("set size");
  EXPECT_EQ(PixelsOf(bitmap), std::vector<std::uint32_t>(16, 0xFFFFFFFF));
}

TEST_F(BitmapState, SetSizeRefusesSizesBeyondTheLimit) {
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  // Placed after the small SetSize, so that only the refused calls are measured.
  testing::ResetLargestAllocation();
  // The product is 10,000,000,000, more than 32 bits hold.
  EXPECT_THROW(bitmap.SetSize(100000, 100000), EInvalidGraphic);
  EXPECT_THROW(bitmap.SetSize(-1, 5), EInvalidGraphic);
  // Shows that the size is refused before a pixel buffer is allocated, not after.
  EXPECT_LE(testing::LargestAllocation(), std::size_t{4096});
  EXPECT_EQ(bitmap.Width(), 2);
}

}  // namespace
}  // namespace vantrel
