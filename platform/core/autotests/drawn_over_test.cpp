// SPDX-License-Identifier: GPL-3.0-or-later
// A decoded picture taken by the bitmap (TakeDecoded) and given back
// (RestoreDecoded) against the plain way of keeping it: a copy loaded again
// with LoadPixels before every redraw, as the kept picture was before. Both
// bitmaps get the same loads and the same drawings; their pixels must never
// differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/drawn_over.h"
#include "support/bitmap_checks.h"

namespace vantrel {
namespace {

using testing::PixelsOf;
using testing::ScenePixels;

constexpr std::uint32_t kRedMark = 0xFFFF0000u;

// The two bitmaps side by side, the taken one holding `decoded`.
class TwoWays {
 public:
  TwoWays(int width, int height)
      : width_(width),
        height_(height),
        decoded_(std::make_shared<std::vector<std::uint32_t>>(ScenePixels(width, height))),
        copy_(*decoded_) {}

  void Take(const ColumnMarks& marks) {
    id_ = TBitmap::NewDecodedId();
    taken_.TakeDecoded(width_, height_, decoded_->data(), decoded_, id_, marks);
    plain_.LoadPixels(width_, height_, copy_.data(), width_, marks);
  }

  // The redraw's load: given back, or loaded from the copy.
  void Load(const ColumnMarks& marks) {
    ASSERT_TRUE(taken_.RestoreDecoded(id_, marks));
    plain_.LoadPixels(width_, height_, copy_.data(), width_, marks);
  }

  // Lines, single steps, lines along a row or a column, ellipses, partly or
  // wholly outside the picture, in changing colours: what the redraw, a
  // click's circle and a trace's marks draw.
  void DrawAtRandom(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> coordinate(-8, std::max(width_, height_) + 8);
    std::uniform_int_distribution<int> shape(0, 5);
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    for (int i = 0; i < count; ++i) {
      const int kind = shape(random);
      const int x1 = coordinate(random);
      const int y1 = coordinate(random);
      int x2 = coordinate(random);
      int y2 = coordinate(random);
      if (kind == 1) {
        y2 = y1;  // along a row
      } else if (kind == 2) {
        x2 = x1;  // along a column
      } else if (kind == 3) {
        x2 = x1 + 1;  // one step
        y2 = y1 - 1;
      }
      const std::uint32_t pen = colour(random);
      for (TBitmap* bitmap : {&taken_, &plain_}) {
        TCanvas& canvas = bitmap->Canvas();
        canvas.SetPenColor(pen);
        if (kind == 4) {
          canvas.Ellipse(x1, y1, x1 + (x2 % 9), y1 + (y2 % 7));
        } else {
          canvas.MoveTo(x1, y1);
          canvas.LineTo(x2, y2);
        }
      }
    }
  }

  TBitmap& Taken() { return taken_; }
  TBitmap& Plain() { return plain_; }

 private:
  int width_;
  int height_;
  std::shared_ptr<std::vector<std::uint32_t>> decoded_;
  std::vector<std::uint32_t> copy_;
  std::uint64_t id_ = 0;
  TBitmap taken_;
  TBitmap plain_;
};

// The marks a redraw sets (guides), none (a trace's load), the guides in
// another colour and marks of another step.
const ColumnMarks kMarks[] = {{10, kRedMark}, {0, 0}, {10, 0xFF00FF00u}, {7, 0xFF0000FFu}};

TEST(DecodedPicture, ComesBackAsTheDecodedPictureWithTheMarksAfterAnyDrawing) {
  std::mt19937 random(33);
  // Widths that end on a mark and beside one; a single column and row.
  for (const auto& [width, height] : {std::pair{41, 23}, {40, 9}, {1, 17}, {29, 1}}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    TwoWays ways(width, height);
    ways.Take(kMarks[0]);
    ASSERT_EQ(PixelsOf(ways.Taken()), PixelsOf(ways.Plain()));
    for (int round = 0; round < 60; ++round) {
      ways.DrawAtRandom(random, round % 7 * 3);
      ASSERT_EQ(PixelsOf(ways.Taken()), PixelsOf(ways.Plain())) << "drawn, round " << round;
      ways.Load(kMarks[random() % 4]);
      ASSERT_EQ(PixelsOf(ways.Taken()), PixelsOf(ways.Plain())) << "given back, round " << round;
    }
  }
}

// Covered by more lines than an eighth of the picture holds, the record
// becomes a whole copy, and the picture still comes back.
TEST(DecodedPicture, ComesBackWhenDrawnOverMoreThanTheRecordHolds) {
  std::mt19937 random(7);
  TwoWays ways(300, 200);
  ways.Take(kMarks[0]);
  const std::size_t picture = 300 * 200 * 4;
  for (int round = 0; round < 6; ++round) {
    ways.DrawAtRandom(random, 400);
    ways.Load(kMarks[round % 2]);
    ASSERT_EQ(PixelsOf(ways.Taken()), PixelsOf(ways.Plain())) << "round " << round;
  }
  EXPECT_EQ(ways.Taken().DecodedRecordBytes(), picture) << "one whole copy, nothing more";
}

// The guides and the lines of a redraw fit in the record: it stays far from
// a second copy.
TEST(DecodedPicture, KeepsLittleMoreThanThePixelsUnderTheGuidesAndLines) {
  TwoWays ways(400, 300);
  ways.Take(kMarks[0]);
  const std::size_t guides = 40 * 300 * 4;
  EXPECT_EQ(ways.Taken().DecodedRecordBytes(), guides);
  TCanvas& canvas = ways.Taken().Canvas();
  for (int line = 0; line < 20; ++line) {
    canvas.MoveTo(0, 10 + line * 13);
    for (int x = 10; x < 400; x += 10) {
      canvas.LineTo(x, 10 + line * 13 + (x / 10) % 5);
    }
  }
  // 20 lines of 400 pixels, 4 bytes each, and the runs they make.
  EXPECT_LT(ways.Taken().DecodedRecordBytes(), guides + 20 * 400 * 4 * 2);
}

// Another load, a new size or another picture's id: nothing to give back.
TEST(DecodedPicture, IsNotGivenBackOnceThePixelsAreAnotherPictures) {
  TwoWays ways(20, 10);
  ways.Take(kMarks[0]);
  const std::vector<std::uint32_t> before = PixelsOf(ways.Taken());
  EXPECT_FALSE(ways.Taken().RestoreDecoded(TBitmap::NewDecodedId(), kMarks[0]));
  EXPECT_FALSE(ways.Taken().RestoreDecoded(0, kMarks[0]));
  EXPECT_EQ(PixelsOf(ways.Taken()), before) << "a refusal changes nothing";

  const std::uint64_t id = TBitmap::NewDecodedId();
  std::vector<std::uint32_t> other(20 * 10, 0xFF123456u);
  ways.Taken().TakeDecoded(20, 10, other.data(), nullptr, id, {});
  ways.Taken().SetSize(20, 10);
  EXPECT_FALSE(ways.Taken().RestoreDecoded(id, {}));
  EXPECT_EQ(ways.Taken().DecodedRecordBytes(), 0u);

  ways.Taken().TakeDecoded(20, 10, other.data(), nullptr, id, {});
  const std::uint32_t pixel = 0xFF000000u;
  ways.Taken().LoadPixels(1, 1, &pixel, 1, {});
  EXPECT_FALSE(ways.Taken().RestoreDecoded(id, {}));
}

}  // namespace
}  // namespace vantrel
