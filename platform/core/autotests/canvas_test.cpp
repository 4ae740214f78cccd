// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"

namespace vantrel {

// Found by argument-dependent lookup for TRect in expectations.
bool operator==(const TRect& a, const TRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// gtest calls this to print a failed TRect comparison; without it the message would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, const TRect& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// These are the values Pixel returns, with the alpha byte set, so the pen colour clRed has to read
// back as kRed.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF808080;

struct Point {
  int x, y;
};

// A picture of one colour with a red pen, recording every change report.
class Picture {
 public:
  // The fill writes straight to the pixel memory and comes before the callback is set, so reports_
  // starts empty. The callback captures this, so a Picture has to stay at the address where it was
  // built. The cast to size_t makes the product of width and height a 64-bit one where size_t is.
  Picture(int width, int height, std::uint32_t background = kWhite) : background_(background) {
    bitmap_.SetSize(width, height);
    std::fill(bitmap_.Pixels(), bitmap_.Pixels() + std::size_t(width) * height, background);
    bitmap_.Canvas().SetPenColor(clRed);
    bitmap_.Canvas().SetOnChange([this](const TRect& r) { reports_.push_back(r); });
  }

  TCanvas& Canvas() { return bitmap_.Canvas(); }
  TBitmap& Bitmap() { return bitmap_; }
  const std::vector<TRect>& Reports() const { return reports_; }

  // Leaves the pen at `to`, so a test can carry on with a bare LineTo from there.
  void Line(Point from, Point to) {
    Canvas().MoveTo(from.x, from.y);
    Canvas().LineTo(to.x, to.y);
  }

  // '.' untouched, 'X' pen (red), 'o' brush (white) when the background is not white.
  std::vector<std::string> Art() const {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap_.Height(); ++y) {
      std::string row;
      for (int x = 0; x < bitmap_.Width(); ++x) {
        const std::uint32_t p = bitmap_.Pixel(x, y);
        // The background is tested first, so the order decides what a white pixel means: on the
        // default white picture it reads '.', on a kGrey one it reads 'o'. Tests that look at the
        // brush therefore pass kGrey. Any fourth colour becomes '?', which no expected art
        // contains.
        row += p == background_ ? '.' : p == kRed ? 'X' : p == kWhite ? 'o' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The pixels (x, y) that differ from the background, row by row.
  std::vector<Point> Drawn() const {
    std::vector<Point> points;
    for (int y = 0; y < bitmap_.Height(); ++y) {
      for (int x = 0; x < bitmap_.Width(); ++x) {
        // A pixel painted in the background colour counts as untouched, so a white brush on a
        // white picture would not show up here.
        if (bitmap_.Pixel(x, y) != background_) {
          points.push_back({x, y});
        }
      }
    }
    return points;
  }

  // The smallest rectangle around everything drawn, if anything is.
  std::optional<TRect> DrawnBounds() const {
    const std::vector<Point> points = Drawn();
    if (points.empty()) {
      return std::nullopt;
    }
    // The start value is inside out, so the first point replaces all four sides. Right and bottom
    // get one added because they are exclusive: a single pixel at (10, 5) gives (10,5)-(11,6).
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Point& p : points) {
      r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x + 1),
           std::max(r.bottom, p.y + 1)};
    }
    return r;
  }

  // Pixels of the window (left, top) of the size of `small` match small's pixels.
  bool WindowEquals(const Picture& small, int left, int top) const {
    for (int y = 0; y < small.bitmap_.Height(); ++y) {
      for (int x = 0; x < small.bitmap_.Width(); ++x) {
        if (bitmap_.Pixel(left + x, top + y) != small.bitmap_.Pixel(x, y)) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  TBitmap bitmap_;
  std::uint32_t background_;
  std::vector<TRect> reports_;
};

// Small deterministic pseudo-random numbers for generated cases.
class Random {
 public:
  // Needs lo <= hi, and hi - lo + 1 has to fit an int. The state wraps modulo 2^64, and the shift
  // keeps the upper 31 bits because the low bits of such a generator repeat after short periods.
  // Next(0, 299) takes the remainder by 300, so both ends can come up.
  int Next(int lo, int hi) {  // [lo, hi]
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + int((state_ >> 33) % std::uint64_t(hi - lo + 1));
  }

 private:
  // The fixed start gives the same cases in each run, so a failing one can be repeated.
  std::uint64_t state_ = 12345;
};

// ---------------------------------------------------------------------------
// Lines

struct LineCase {
  // Becomes the last part of the gtest name, so it has to be unique and made of letters, digits or
  // underscores.
  std::string name;
  Point from, to;
  // Also sets the size of the picture, so it needs at least one row, and all rows need the same
  // length.
  std::vector<std::string> art;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
  return out << c.name;
}

class LineShape : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineShape, DrawsFromThePenAndLeavesTheEndPixel) {
  const LineCase& c = GetParam();
  Picture picture(int(c.art[0].size()), int(c.art.size()));
  picture.Line(c.from, c.to);
  EXPECT_EQ(picture.Art(), c.art);
  // The pen stands on the requested end point although that pixel is not drawn; a following LineTo
  // starts by drawing it.
  EXPECT_EQ(picture.Canvas().PenX(), c.to.x);
  EXPECT_EQ(picture.Canvas().PenY(), c.to.y);
}

// ShallowHalfways runs from (0, 0) to (4, 2): at x = 1 the true y is 0.5 and goes to 0, at x = 3
// it is 1.5 and goes to 1. Run backwards, the same points go to 1 and 2, so the two directions
// give different pixels and both need a case.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LineShape,
    ::testing::Values(
        LineCase{"Right", {1, 1}, {4, 1}, {"......", ".XXX..", "......"}},
        LineCase{"Left", {4, 1}, {0, 1}, {"......", ".XXXX.", "......"}},
        LineCase{"Down", {2, 0}, {2, 3}, {"..X..", "..X..", "..X..", "....."}},
        LineCase{"Up", {2, 3}, {2, 0}, {".....", "..X..", "..X..", "..X.."}},
        // A guide: from the top row to the picture's height, the whole column.
        LineCase{"GuideFullHeight", {2, 0}, {2, 4}, {"..X..", "..X..", "..X..", "..X.."}},
        // Halfway points round towards the start of the line.
        LineCase{"ShallowHalfways", {0, 0}, {4, 2}, {"XX...", "..XX.", "....."}},
        LineCase{"ShallowHalfwaysBack", {4, 2}, {0, 0}, {".....", ".XX..", "...XX"}},
        LineCase{"ShallowThird", {0, 2}, {6, 0}, {".....X.", "..XXX..", "XX....."}},
        LineCase{"Steep", {0, 0}, {2, 5}, {"X..", "X..", ".X.", ".X.", "..X", "..."}},
        LineCase{"SteepBack", {2, 5}, {0, 0}, {"...", "X..", ".X.", ".X.", "..X", "..X"}},
        LineCase{"Diagonal", {0, 0}, {3, 3}, {"X...", ".X..", "..X.", "...."}},
        LineCase{"AntiDiagonal", {3, 0}, {0, 3}, {"...X", "..X.", ".X..", "...."}}),
    [](const auto& info) { return info.param.name; });

// In every direction: one pixel per step along the longer axis, the start
// drawn, the end not, each pixel within half a pixel of the true line.
TEST(Line, EveryDirectionStaysOnTheTrueLine) {
  // The centre of a 41 by 41 picture leaves 20 pixels each way, so offsets up to 15 are not
  // clipped and the pixel count has to be exact.
  const Point c{20, 20};
  for (int dx = -15; dx <= 15; ++dx) {
    for (int dy = -15; dy <= 15; ++dy) {
      if (dx == 0 && dy == 0) {
        continue;
      }
      SCOPED_TRACE(::testing::Message() << "to (" << c.x + dx << "," << c.y + dy << ")");
      Picture picture(41, 41);
      picture.Line(c, {c.x + dx, c.y + dy});
      const std::vector<Point> drawn = picture.Drawn();
      // At 45 degrees both axes are equally long and either one numbers the pixels alike, so the
      // tie may go to x.
      const bool xMajor = std::abs(dx) >= std::abs(dy);
      const int length = std::max(std::abs(dx), std::abs(dy));
      ASSERT_EQ(int(drawn.size()), length);
      EXPECT_EQ(picture.Bitmap().Pixel(c.x, c.y), kRed);
      EXPECT_NE(picture.Bitmap().Pixel(c.x + dx, c.y + dy), kRed);
      // With exactly `length` pixels drawn and no step seen twice, each step has its one pixel.
      std::vector<bool> stepSeen(std::size_t(length), false);
      for (const Point& p : drawn) {
        // Distance from the start in the direction of travel: for dx = -15 a pixel at x = 17 is
        // step 3. The assertion below keeps it a valid index into stepSeen.
        const int step = xMajor ? (p.x - c.x) * (dx > 0 ? 1 : -1) : (p.y - c.y) * (dy > 0 ? 1 : -1);
        ASSERT_TRUE(step >= 0 && step < length) << p.x << "," << p.y;
        EXPECT_FALSE(stepSeen[std::size_t(step)]);
        stepSeen[std::size_t(step)] = true;
        // |minor - true minor| <= 1/2, in integers.
        const int minor = xMajor ? p.y - c.y : p.x - c.x;
        const int slopeUp = xMajor ? dy : dx;
        // The true minor offset is step * slopeUp / length; multiplying by 2 * length removes the
        // fractions. For a line by (4, 2), step 1 with minor 0 gives |0 - 4| <= 4, which is
        // exactly half a pixel and still allowed.
        EXPECT_LE(std::abs(2 * minor * length - 2 * step * slopeUp), length) << p.x << "," << p.y;
      }
    }
  }
}

TEST(Line, ToThePensOwnPositionDrawsNothing) {
  Picture picture(5, 5);
  // This line has no length, so the next LineTo starts at (2, 2) and draws columns 2 and 3.
  // Repeating it finds the pen already at (4, 2), which leaves one report in all.
  picture.Line({2, 2}, {2, 2});
  picture.Canvas().LineTo(4, 2);
  picture.Canvas().LineTo(4, 2);
  EXPECT_EQ(picture.Art(), (std::vector<std::string>{".....", ".....", "..XX.", ".....", "....."}));
  EXPECT_EQ(picture.Reports().size(), 1u);
}

TEST(Line, PolylineJoinsWithoutGapsOrDoubleEnds) {
  Picture picture(6, 4);
  // The corner (3, 0) is left out by this line and drawn as the start of the next one, so each
  // joint is painted once. The last end, (5, 3), stays empty.
  picture.Line({0, 0}, {3, 0});
  picture.Canvas().LineTo(3, 3);
  picture.Canvas().LineTo(5, 3);
  EXPECT_EQ(picture.Art(), (std::vector<std::string>{"XXXX..", "...X..", "...X..", "...XX."}));
}

// Lines with ends anywhere around a small picture give exactly the pixels the
// same lines give inside a large picture that holds them whole.
TEST(Line, ClippedLinesMatchTheWholeLine) {
  constexpr int kLeft = 130, kTop = 100;
  Random random;
  for (int n = 0; n < 3000; ++n) {
    // Braces evaluate their arguments from left to right, so x takes its number before y and the
    // sequence is the same with each compiler.
    const Point a{random.Next(0, 299), random.Next(0, 249)};
    Point b{random.Next(0, 299), random.Next(0, 249)};
    // Every third line is made straight: n = 6 copies a.y and is horizontal, n = 3 copies a.x and
    // is vertical.
    if (n % 3 == 0) {  // many horizontal and vertical ones too
      (n % 2 ? b.x : b.y) = n % 2 ? a.x : a.y;
    }
    Picture large(300, 250);
    large.Line(a, b);
    Picture small(37, 23);
    // Both ends move by the same amount, so slope and rounding stay as they were and clipping
    // alone can make a difference.
    small.Line({a.x - kLeft, a.y - kTop}, {b.x - kLeft, b.y - kTop});
    ASSERT_TRUE(large.WindowEquals(small, kLeft, kTop))
        << "(" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
  }
}

// Coordinates near the ends of the int range: the line is clipped without
// walking to the picture, and shows what the same line started nearby shows.
TEST(Line, FarCoordinatesDrawWhatTheSameLineDrawsFromNearby) {
  struct Case {
    const char* name;
    Point farFrom, farTo, nearFrom, nearTo;
  };
  // Each near line lies on its far line and runs the same way, so halfway points round alike.
  // Shallow climbs 200000000 over 600000000, a third, and passes (0, 5); its near line climbs 100
  // over 300 from there. Several spans, such as the 4000000000 of Steep, do not fit an int.
  const Case cases[] = {
      {"Horizontal", {-2000000000, 5}, {2000000000, 5}, {0, 5}, {60, 5}},
      {"Vertical", {5, 2147483647}, {5, -2000000000}, {5, 50}, {5, -1}},
      {"Diagonal", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {0, 0}, {100, 100}},
      {"Shallow", {-300000000, -99999995}, {300000000, 100000005}, {0, 5}, {300, 105}},
      {"Steep", {-499999990, -2000000000}, {500000010, 2000000000}, {10, 0}, {60, 200}},
      {"ShallowLeftwards",
       {2000000020, -999999995},
       {-1999999980, 1000000005},
       {120, -45},
       {-180, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture far(50, 40);
    far.Line(c.farFrom, c.farTo);
    Picture nearby(50, 40);
    nearby.Line(c.nearFrom, c.nearTo);
    // Two empty pictures would also be equal, so the near line has to have drawn something.
    EXPECT_FALSE(nearby.Drawn().empty());
    EXPECT_EQ(far.Art(), nearby.Art());
    // Clipping must not move the pen to the picture's edge; it keeps the end point as given.
    EXPECT_EQ(far.Canvas().PenX(), c.farTo.x);
    EXPECT_EQ(far.Canvas().PenY(), c.farTo.y);
  }
}

TEST(Line, OutsideThePictureDrawsNothingAndReportsNothing) {
  Picture picture(20, 10);
  // The first line stays at y = -1 or above, and the second runs down x = 20, one column past the
  // right edge. On the fourth, the last column, x = 19, would need y = -81.
  picture.Line({-5, -5}, {30, -1});
  picture.Line({20, 0}, {20, 10});
  picture.Line({INT_MIN, INT_MAX}, {INT_MAX, INT_MAX});
  picture.Line({INT_MIN + 100, INT_MIN}, {INT_MAX, INT_MAX - 100});  // y = x - 100
  picture.Line({-10, 9}, {9, -10});  // x + y = -1 passes the top-left corner
  EXPECT_TRUE(picture.Drawn().empty());
  EXPECT_TRUE(picture.Reports().empty());
  EXPECT_EQ(picture.Canvas().PenX(), 9);
  EXPECT_EQ(picture.Canvas().PenY(), -10);
}

TEST(Line, EmptyPictureTakesLinesAndMovesThePen) {
  // SetSize is not called, so the line runs on a bitmap as constructed, and the pen position is
  // what can be checked.
  TBitmap bitmap;
  bitmap.Canvas().MoveTo(1, 1);
  bitmap.Canvas().LineTo(5, 9);
  EXPECT_EQ(bitmap.Canvas().PenX(), 5);
  EXPECT_EQ(bitmap.Canvas().PenY(), 9);
}

// ---------------------------------------------------------------------------
// Ellipses

TEST(Ellipse, ClickMarkerIsARoundedFourByFourBox) {
  Picture picture(8, 7, kGrey);
  // Right and bottom are exclusive: the box covers columns 2 to 5 and rows 1 to 4.
  picture.Canvas().Ellipse(2, 1, 6, 5);
  EXPECT_EQ(picture.Art(), (std::vector<std::string>{
                               "........",
                               "...XX...",
                               "..XooX..",
                               "..XooX..",
                               "...XX...",
                               "........",
                               "........",
                           }));
  EXPECT_EQ(picture.Canvas().BrushColor(), clWhite);
}

TEST(Ellipse, FiveByFiveAndCornersGivenInReverse) {
  const std::vector<std::string> expected = {
      ".XXX.", "XoooX", "XoooX", "XoooX", ".XXX.",
  };
  Picture picture(5, 5, kGrey);
  picture.Canvas().Ellipse(0, 0, 5, 5);
  EXPECT_EQ(picture.Art(), expected);
  Picture reversed(5, 5, kGrey);
  // Swapped corners have to give the same half-open box, columns and rows 0 to 4, not one shifted
  // by a pixel.
  reversed.Canvas().Ellipse(5, 5, 0, 0);
  EXPECT_EQ(reversed.Art(), expected);
}

// Boxes of many shapes: the ellipse stays in its box, touches all four
// sides, is symmetric both ways, and its outline closes the brush in.
TEST(Ellipse, StaysInItsBoxSymmetricAndClosed) {
  struct Box {
    int width, height;
  };
  for (const Box box : {Box{1, 1}, Box{2, 2}, Box{3, 3}, Box{4, 4}, Box{6, 3}, Box{11, 7},
                        Box{7, 11}, Box{30, 8}, Box{2, 40}, Box{63, 64}}) {
    SCOPED_TRACE(::testing::Message() << box.width << " by " << box.height);
    // The margin makes anything drawn outside the box visible and gives each pixel in the box
    // neighbours to look at.
    constexpr int kMargin = 3;
    Picture picture(box.width + 2 * kMargin, box.height + 2 * kMargin, kGrey);
    picture.Canvas().Ellipse(kMargin, kMargin, kMargin + box.width, kMargin + box.height);
    const std::vector<std::string> art = picture.Art();
    const std::optional<TRect> bounds = picture.DrawnBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(*bounds, (TRect{kMargin, kMargin, kMargin + box.width, kMargin + box.height}));
    for (std::size_t y = 0; y < art.size(); ++y) {
      // The margins are equal on opposite sides, so mirroring the whole picture also mirrors the
      // box.
      std::string mirrored = art[y];
      std::reverse(mirrored.begin(), mirrored.end());
      EXPECT_EQ(art[y], mirrored) << "row " << y;
      EXPECT_EQ(art[y], art[art.size() - 1 - y]) << "row " << y;
      for (std::size_t x = 0; x < art[y].size(); ++x) {
        if (art[y][x] == 'o') {
          // The indices are unsigned, but a brush pixel within the box has x and y of at least 3,
          // so subtracting one does not wrap.
          for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
            EXPECT_NE(art[ny][nx], '.') << "brush leaks at " << x << "," << y;
          }
        }
      }
    }
    // A narrower box may be all outline. For 6 by 3 the pixel looked at is column 3 + 3 = 6, row 3
    // + 1 = 4.
    if (box.width >= 3 && box.height >= 3) {
      EXPECT_EQ(art[std::size_t(kMargin + box.height / 2)][std::size_t(kMargin + box.width / 2)],
                'o');
    }
  }
}

TEST(Ellipse, ClippedEllipsesMatchTheWholeEllipse) {
  constexpr int kLeft = 40, kTop = 30;
  Random random;
  for (int n = 0; n < 400; ++n) {
    // The corners come in any order and may share a coordinate, so reversed and empty boxes can
    // turn up among the cases.
    const int x1 = random.Next(0, 119), y1 = random.Next(0, 99);
    const int x2 = random.Next(0, 119), y2 = random.Next(0, 99);
    Picture large(120, 100, kGrey);
    large.Canvas().Ellipse(x1, y1, x2, y2);
    Picture small(25, 17, kGrey);
    small.Canvas().Ellipse(x1 - kLeft, y1 - kTop, x2 - kLeft, y2 - kTop);
    ASSERT_TRUE(large.WindowEquals(small, kLeft, kTop))
        << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
}

TEST(Ellipse, HugeBoxFillsThePictureWithTheBrush) {
  Picture picture(10, 6, kGrey);
  // The sides are 4294967295 long, more than an int holds, and the outline is far outside the
  // picture.
  picture.Canvas().Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(picture.Art(), std::vector<std::string>(6, "oooooooooo"));
  // Its outline, far to the left, crosses the picture's rows only there.
  Picture edge(10, 6, kGrey);
  // The leftmost point of this ellipse is at x = 0, level with row 0. With a radius of 1000000000
  // the outline bends far less than a pixel over six rows, so it stays in column 0.
  edge.Canvas().Ellipse(0, -1000000000, 2000000000, 1000000000);
  for (const std::string& row : edge.Art()) {
    EXPECT_EQ(row, "Xooooooooo");
  }
}

TEST(Ellipse, EmptyBoxDrawsNothing) {
  Picture picture(6, 6, kGrey);
  // No width here and no height in the next call; the third box has a size but lies wholly
  // outside.
  picture.Canvas().Ellipse(2, 2, 2, 5);
  picture.Canvas().Ellipse(1, 4, 5, 4);
  picture.Canvas().Ellipse(-10, -10, -2, -2);
  EXPECT_TRUE(picture.Drawn().empty());
  EXPECT_TRUE(picture.Reports().empty());
}

// ---------------------------------------------------------------------------
// Change reports

TEST(Changes, EachOperationReportsExactlyTheAreaItChanged) {
  struct Case {
    const char* name;
    std::function<void(TCanvas&)> draw;
    // Already clipped to the picture, with right and bottom exclusive.
    std::optional<TRect> area;  // none: no report
  };
  // ShallowUpwardsClipped shows how clipping and rounding meet. The line falls half a row per
  // column from (-4, 14): at x = 1 the true y is 11.5, which rounds towards the start to 12, below
  // the last row, so the area begins at x = 2. At x = 15 it is 4.5 and rounds to 5, which is the
  // top.
  const Case cases[] = {
      {"Horizontal",
       [](TCanvas& c) {
         c.MoveTo(2, 3);
         c.LineTo(7, 3);
       },
       TRect{2, 3, 7, 4}},
      {"HorizontalLeftClipped",
       [](TCanvas& c) {
         c.MoveTo(5, 3);
         c.LineTo(-9, 3);
       },
       TRect{0, 3, 6, 4}},
      {"GuidePastTheBottom",
       [](TCanvas& c) {
         c.MoveTo(10, 0);
         c.LineTo(10, 500);
       },
       TRect{10, 0, 11, 12}},
      {"Steep",
       [](TCanvas& c) {
         c.MoveTo(4, 1);
         c.LineTo(1, 10);
       },
       TRect{1, 1, 5, 10}},
      {"ShallowUpwardsClipped",
       [](TCanvas& c) {
         c.MoveTo(-4, 14);
         c.LineTo(16, 4);
       },
       TRect{2, 5, 16, 12}},
      {"Ellipse", [](TCanvas& c) { c.Ellipse(3, 4, 7, 8); }, TRect{3, 4, 7, 8}},
      {"EllipseAtTheCorner", [](TCanvas& c) { c.Ellipse(13, -2, 17, 2); }, TRect{13, 0, 16, 2}},
      {"ZeroLength",
       [](TCanvas& c) {
         c.MoveTo(3, 3);
         c.LineTo(3, 3);
       },
       std::nullopt},
      {"Outside",
       [](TCanvas& c) {
         c.MoveTo(-3, -3);
         c.LineTo(40, -1);
       },
       std::nullopt},
      {"MoveOnly", [](TCanvas& c) { c.MoveTo(5, 5); }, std::nullopt},
      {"EllipseOutside", [](TCanvas& c) { c.Ellipse(16, 0, 20, 4); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Grey lets DrawnBounds count the brush too, and a new picture for each case keeps earlier
    // reports out of it.
    Picture picture(16, 12, kGrey);
    c.draw(picture.Canvas());
    EXPECT_EQ(picture.DrawnBounds().has_value(), c.area.has_value());
    if (c.area) {
      // The expected area is checked against the pixels first and then against the report, so a
      // wrong number in the table cannot pass by matching the report alone.
      EXPECT_EQ(*picture.DrawnBounds(), *c.area);
      ASSERT_EQ(picture.Reports().size(), 1u);
      EXPECT_EQ(picture.Reports()[0], *c.area);
    } else {
      EXPECT_TRUE(picture.Reports().empty());
    }
  }
}

TEST(Changes, ResetRestoresPenBrushAndPosition) {
  Picture picture(4, 4);
  // The pen is already red from the constructor; moving it as well makes colour and position
  // differ from what Reset has to bring back.
  picture.Canvas().MoveTo(3, 2);
  picture.Canvas().Reset();
  EXPECT_EQ(picture.Canvas().PenColor(), clBlack);
  EXPECT_EQ(picture.Canvas().BrushColor(), clWhite);
  EXPECT_EQ(picture.Canvas().PenX(), 0);
  EXPECT_EQ(picture.Canvas().PenY(), 0);
  // Without a MoveTo the line starts where Reset put the pen, and its two pixels show that the
  // black pen is really used for drawing.
  picture.Canvas().LineTo(2, 0);
  EXPECT_EQ(picture.Bitmap().Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(picture.Bitmap().Pixel(1, 0), 0xFF000000u);
}

}  // namespace
}  // namespace vantrel
