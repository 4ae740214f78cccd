// SPDX-License-Identifier: GPL-3.0-or-later
// The marker finder on charts as a scan gives them, drawn here: blurred,
// washed out, the paper tinted and mottled, JPEG's colour in blocks. What
// only the set's own hue or a second shape of its colour tells apart is not
// taken, and the plot's thin grey frame is still found.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "commands/autotests/drawn_markers.h"
#include "commands/marker_finder.h"
#include "commands/plot_frame.h"
#include "platform/core/bitmap.h"

namespace vantrel {
namespace {

using namespace drawn;

// Every marker of the clicked set is a point, within a pixel; no other
// marker is one.
void ExpectTheSetOnly(const MarkerFind& find, const std::vector<Place>& own,
                      const std::vector<Place>& other, const char* what) {
  for (const Place& p : other) {
    EXPECT_EQ(Near(find.points, p, 3), nullptr) << what << " at " << p.x << "," << p.y;
  }
  for (const Place& p : own) {
    EXPECT_NE(Near(find.points, p, 1), nullptr) << what << " at " << p.x << "," << p.y;
  }
}

// On a JPEG scan a small plus keeps its hue only spread around it, in the
// blocks of its colour: a brown plus's core is as grey as a grey plus's of
// its lightness, and an orange-red one is nearly as red as a red one. The
// others are not found as the clicked set's.
TEST(MarkerScanTest, OnAJpegScanTheSetsHueTellsItsMarkers) {
  struct Case {
    const char* what;
    std::uint32_t set;
    std::uint32_t other;
  };
  for (const Case& c :
       {Case{"brown, grey", 0x8C564B, 0x646464}, Case{"red, orange-red", 0xC8283C, 0xC86428}}) {
    TBitmap picture;
    picture.SetSize(360, 140);
    Fill(picture, 0xF8ECDE);
    // Fewer of the others, as an error bar's caps or a few letters are.
    std::vector<Place> own;
    std::vector<Place> other;
    for (int k = 0; k < 8; ++k) {
      own.push_back({30.3 + 40 * k, 40.6 + 3 * k});
      (k % 2 == 0 ? other : own).push_back({30.6 + 40 * k, 100.2 + 2 * k});
    }
    for (const Place& p : own) {
      DrawMarker(picture, Shape::Plus, 6, p.x, p.y, c.set);
    }
    for (const Place& p : other) {
      DrawMarker(picture, Shape::Plus, 6, p.x, p.y, c.other);
    }
    Blur(picture);
    SmearHue(picture, 4);
    const MarkerFind find =
        FindSimilarMarkers(picture, int(std::lround(own[0].x)), int(std::lround(own[0].y)));
    ASSERT_TRUE(find.markerThere) << c.what;
    ExpectTheSetOnly(find, own, other, c.what);
  }
}

// On a scan two sets of one colour, diamonds and discs of the same side,
// blur until each nearly fits the other's template: from either, the other
// set's markers are not points (at most unsure), and two overlapping
// diamonds are two points of the diamonds'.
TEST(MarkerScanTest, ASecondShapeOfTheColourIsNotTheClickedSet) {
  TBitmap picture;
  picture.SetSize(420, 240);
  Fill(picture, 0xF8EEDA);
  std::vector<Place> diamonds;
  std::vector<Place> discs;
  for (int k = 0; k < 9; ++k) {
    diamonds.push_back({30.3 + 42 * k, 40.6 + 2.3 * (k % 3)});
    discs.push_back({30.7 + 42 * k, 120.2 - 1.7 * (k % 4)});
  }
  diamonds.push_back({60.4, 195.3});
  diamonds.push_back({60.4 + 0.8 * 12.7, 195.9});
  constexpr std::uint32_t kViolet = 0x9467BD;
  for (const Place& p : diamonds) {
    DrawMarker(picture, Shape::Diamond, 9, p.x, p.y, kViolet);
  }
  for (const Place& p : discs) {
    DrawMarker(picture, Shape::Disc, 9, p.x, p.y, kViolet);
  }
  Blur(picture);
  Mottle(picture, 4);
  for (const bool fromDiamond : {true, false}) {
    const std::vector<Place>& own = fromDiamond ? diamonds : discs;
    const std::vector<Place>& other = fromDiamond ? discs : diamonds;
    const MarkerFind find =
        FindSimilarMarkers(picture, int(std::lround(own[0].x)), int(std::lround(own[0].y)));
    ASSERT_TRUE(find.markerThere);
    ExpectTheSetOnly(find, own, other, fromDiamond ? "from a diamond" : "from a disc");
  }
  // Two overlapping discs, each explained by the discs' template hardly
  // better than by the diamonds' until the other's ink is taken away, are
  // two points of the discs'.
  const std::vector<Place> pair = {{240.6, 194.8}, {240.6 + 0.8 * 9, 196.1}};
  for (const Place& p : pair) {
    DrawMarker(picture, Shape::Disc, 9, p.x, p.y, kViolet);
  }
  Blur(picture);
  const MarkerFind find =
      FindSimilarMarkers(picture, int(std::lround(discs[0].x)), int(std::lround(discs[0].y)));
  for (const Place& p : pair) {
    EXPECT_NE(Near(find.points, p, 1), nullptr) << p.x << "," << p.y;
  }
}

// The plot area's frame: the outermost long lines that carry about as much
// ink across them as the darkest long line, at their slant.
TEST(PlotFrameTest, TheFrameIsTheOutermostDarkLongLines) {
  struct Case {
    const char* what;
    std::uint32_t paper;
    std::uint32_t frame;
    std::uint32_t grid;
    std::uint32_t letters;
    double top;  // where the frame's lines are drawn (none at -1)
    double left;
    bool blurred;
  };
  const std::vector<Case> cases = {
      // Black, drawn between two rows: both share its ink.
      {"black between rows", 0xFFFFFF, 0x000000, kGrey, 0x000000, 39.5, 50.5, false},
      // A washed-out scan: a thin frame lighter than the letters beside it,
      // blurred over three rows, over lighter grid lines.
      {"washed-out scan", 0xF8ECDE, 0xB0A69E, 0xE2D8CC, 0x786E68, 40.2, 50.4, true},
      // No box: the bottom and left axes only, the bottom one is no top.
      {"axes only", 0xFFFFFF, 0x000000, kGrey, 0x000000, -1, 50.0, false},
  };
  for (const Case& c : cases) {
    TBitmap picture;
    picture.SetSize(400, 300);
    Fill(picture, c.paper);
    const double bottom = 260.3;
    const double right = 380.2;
    const double left = c.left;
    const double top = c.top < 0 ? 10 : c.top;
    for (const double y : {100.0, 150.0, 200.0}) {
      DrawLine(picture, left, y, right, y, 1.0, c.grid);
    }
    DrawLine(picture, left, bottom, right, bottom, 1.0, c.frame);
    DrawLine(picture, left, top, left, bottom, 1.0, c.frame);
    if (c.top >= 0) {
      DrawLine(picture, left, top, right, top, 1.0, c.frame);
      DrawLine(picture, right, top, right, bottom, 1.0, c.frame);
    }
    // Tick labels, thick and dark, outside.
    for (int k = 0; k < 5; ++k) {
      DrawLine(picture, 10, 60 + 40 * k, 10, 70 + 40 * k, 2.5, c.letters);
      DrawLine(picture, 30 + 60 * k, 280, 38 + 60 * k, 280, 2.5, c.letters);
    }
    if (c.blurred) {
      Blur(picture);
    }
    const markers::PlotFrame frame = markers::FindPlotFrame(picture, c.paper);
    EXPECT_NEAR(frame.bottom.At(200), bottom, 1.0) << c.what;
    EXPECT_NEAR(frame.left.At(150), left, 1.0) << c.what;
    EXPECT_NEAR(frame.bottom.slope, 0, 0.002) << c.what;
    EXPECT_NEAR(frame.left.slope, 0, 0.002) << c.what;
    if (c.top >= 0) {
      EXPECT_NEAR(frame.top.At(200), top, 1.0) << c.what;
      EXPECT_NEAR(frame.right.At(150), right, 1.0) << c.what;
    } else {
      EXPECT_EQ(frame.top.At(200), 0) << c.what;
      EXPECT_EQ(frame.right.At(150), picture.Width() - 1) << c.what;
    }
    EXPECT_TRUE(frame.Inside(200, 150)) << c.what;
    EXPECT_FALSE(frame.Inside(200, 270)) << c.what;
    EXPECT_FALSE(frame.Inside(20, 150)) << c.what;
  }
}

}  // namespace
}  // namespace vantrel
