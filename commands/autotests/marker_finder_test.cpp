// SPDX-License-Identifier: GPL-3.0-or-later
// The marker finder on markers drawn here, anti-aliased at known sub-pixel
// centres: the centre refined from one click, and the find from one marker
// over a chart with lines, a grid, error bars, overlaps, a marker of another
// shape, a half-hidden one and a legend. (The corpus of the plotting
// programs' charts is the bench's: bench/scatter_bench.cpp.)
#include "commands/marker_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "commands/autotests/drawn_markers.h"
#include "commands/marker_legend.h"
#include "platform/core/bitmap.h"

namespace vantrel {
namespace {

using namespace drawn;

void White(TBitmap& picture, int width, int height) {
  picture.SetSize(width, height);
  Fill(picture, 0xFFFFFF);
}

// The find from the first of `markers`: each of them a point within
// `within` of its centre, and no other point.
MarkerFind ExpectEachFound(const TBitmap& picture, const std::vector<Place>& markers,
                           double within) {
  const MarkerFind find =
      FindSimilarMarkers(picture, int(std::lround(markers[0].x)), int(std::lround(markers[0].y)));
  EXPECT_TRUE(find.markerThere);
  EXPECT_EQ(find.points.size(), markers.size());
  for (const Place& m : markers) {
    EXPECT_NE(Near(find.points, m, within), nullptr) << m.x << "," << m.y;
  }
  return find;
}

class MarkerShapes : public ::testing::TestWithParam<Shape> {};

// A click anywhere on the marker (or in an open one's hole) gives its centre
// to a small fraction of a pixel, also with a line through it. (A triangle's
// point is where its program puts it, matplotlib at the middle of the square
// box this one is drawn in; a small one's box tells no program, as gnuplot's
// is nearly square too, and its point lies between theirs, a pixel apart:
// within 0.8 of a pixel.)
TEST_P(MarkerShapes, OneClickGivesTheCentreFromTheMarkersPixels) {
  const Shape shape = GetParam();
  const double within = shape == Shape::Triangle ? 0.8 : 0.15;
  for (const double size : {5.0, 9.0, 12.0}) {
    for (const Place centre : {Place{40.3, 31.7}, Place{70.5, 30.0}, Place{101.86, 32.25}}) {
      TBitmap picture;
      picture.SetSize(140, 64);
      DrawMarker(picture, shape, size, centre.x, centre.y, kBlue);
      for (const Place click : {Place{0, 0}, Place{1.2, -1.0}, Place{-1.6, 0.9}}) {
        const std::optional<MarkerCentre> found = RefineMarkerCentre(
            picture, int(std::lround(centre.x + click.x)), int(std::lround(centre.y + click.y)));
        ASSERT_TRUE(found) << NameOf(shape) << " " << size;
        EXPECT_NEAR(found->x, centre.x, within) << NameOf(shape) << " " << size << " " << centre.x;
        EXPECT_NEAR(found->y, centre.y, within) << NameOf(shape) << " " << size << " " << centre.x;
      }
    }
  }
}

// Every marker of the clicked one's shape, size and colour: cut by a line of
// its colour, by a grey grid line and by an error bar, two overlapping ones
// 0.7 of a width apart, each centre to a fraction of a pixel; a marker of
// another shape, another size or another colour is not one of them, and one
// nearly half hidden under another ink is unsure, not added.
TEST_P(MarkerShapes, FindsEveryMarkerLikeTheClickedOne) {
  const Shape shape = GetParam();
  const double size = 10;
  TBitmap picture;
  picture.SetSize(420, 300);
  // The plot's frame.
  DrawLine(picture, 20, 280, 410, 280, 1.2, 0x000000);
  DrawLine(picture, 20, 10, 20, 280, 1.2, 0x000000);
  DrawLine(picture, 20, 150.4, 410, 150.4, 1.0, kGrey);  // a grid line
  std::vector<Place> markers = {{60.3, 60.2},  {120.7, 50.5}, {180.1, 80.9}, {240.4, 40.3},
                                {300.6, 70.8}, {360.2, 60.1}, {90.5, 150.6}, {210.8, 150.2}};
  const Place overlap{150.3, 220.4};
  markers.push_back(overlap);
  // A diamond of side `size` is wider across its corners.
  const double width = shape == Shape::Diamond ? size * std::sqrt(2.0) : size;
  markers.push_back({overlap.x + 0.7 * width, overlap.y + 0.2});
  const Place barred{330.4, 220.7};
  markers.push_back(barred);
  for (const Place& m : markers) {
    DrawMarker(picture, shape, size, m.x, m.y, kBlue);
  }
  // An error bar with caps, and a line of the markers' colour through two.
  DrawLine(picture, barred.x, barred.y - 25, barred.x, barred.y + 25, 1.2, kBlue);
  DrawLine(picture, barred.x - 4, barred.y - 25, barred.x + 4, barred.y - 25, 1.2, kBlue);
  DrawLine(picture, barred.x - 4, barred.y + 25, barred.x + 4, barred.y + 25, 1.2, kBlue);
  DrawLine(picture, 40, 63.46, 200, 37.76, 1.2, kBlue);
  // Not like it: another colour, another size, another shape.
  // Filled against open, a plus against a cross or a diamond, a square
  // against a triangle. (A square and a diamond of the same area, or a disc
  // and a square of the same width, are too nearly alike for this test.)
  const Shape other = shape == Shape::Disc         ? Shape::Ring
                      : shape == Shape::Ring       ? Shape::Disc
                      : shape == Shape::Square     ? Shape::OpenSquare
                      : shape == Shape::OpenSquare ? Shape::Square
                      : shape == Shape::Cross      ? Shape::Plus
                      : shape == Shape::Plus       ? Shape::Cross
                      : shape == Shape::Diamond    ? Shape::Plus
                                                   : Shape::Square;
  const std::vector<Place> others = {{60.5, 240.5}, {100.3, 250.2}, {250.6, 250.4}};
  DrawMarker(picture, shape, size, others[0].x, others[0].y, kRed);
  // Larger, or for a plus or cross smaller: the arms of a larger one go on
  // past the clicked one's as lines through it would.
  const bool arms = shape == Shape::Cross || shape == Shape::Plus;
  DrawMarker(picture, shape, arms ? size / 2 : 2 * size, others[1].x, others[1].y, kBlue);
  DrawMarker(picture, other, size, others[2].x, others[2].y, kBlue);
  // Nearly half hidden under a red blob drawn over it.
  const Place hidden{390.3, 110.6};
  DrawMarker(picture, shape, size, hidden.x, hidden.y, kBlue);
  Paint(picture, kRed, hidden.x - 8, hidden.y - 8, hidden.x + 8, hidden.y + 8,
        [&](double x, double) { return x < hidden.x - 1; });

  const MarkerFind find =
      FindSimilarMarkers(picture, int(std::lround(markers[0].x)), int(std::lround(markers[0].y)));
  ASSERT_TRUE(find.markerThere) << NameOf(shape);
  EXPECT_EQ(find.points.size(), markers.size()) << NameOf(shape);
  for (const Place& m : markers) {
    const MarkerCentre* found = Near(find.points, m, 3);
    ASSERT_NE(found, nullptr) << NameOf(shape) << " at " << m.x << "," << m.y;
    EXPECT_NEAR(found->x, m.x, 0.3) << NameOf(shape) << " at " << m.x << "," << m.y;
    EXPECT_NEAR(found->y, m.y, 0.3) << NameOf(shape) << " at " << m.x << "," << m.y;
  }
  for (const Place& o : others) {
    EXPECT_EQ(Near(find.points, o, size), nullptr) << NameOf(shape) << " at " << o.x;
  }
  EXPECT_EQ(Near(find.points, hidden, size), nullptr) << NameOf(shape);
  EXPECT_NE(Near(find.unsure, hidden, size), nullptr) << NameOf(shape);
  EXPECT_NEAR(find.clicked.x, markers[0].x, 0.3);
  EXPECT_NEAR(find.clicked.y, markers[0].y, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MarkerShapes,
                         ::testing::Values(Shape::Disc, Shape::Ring, Shape::Square,
                                           Shape::OpenSquare, Shape::Diamond, Shape::Triangle,
                                           Shape::Cross, Shape::Plus),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// A triangle's point is its program's: matplotlib's, in a square box, at the
// box's middle; R's, equilateral, at its centroid, which lies lower (a sixth
// of its height below the middle of its rows). Either is told by how its
// sides widen.
TEST(MarkerFinderTest, ATrianglesPointIsWhereItsProgramPutsIt) {
  for (const Shape shape : {Shape::Triangle, Shape::Equilateral}) {
    for (const Place centre : {Place{40.3, 31.7}, Place{70.5, 30.0}, Place{101.86, 32.25}}) {
      TBitmap picture;
      picture.SetSize(140, 64);
      DrawMarker(picture, shape, 12, centre.x, centre.y, kBlue);
      const std::optional<MarkerCentre> found =
          RefineMarkerCentre(picture, int(std::lround(centre.x)), int(std::lround(centre.y)));
      ASSERT_TRUE(found) << NameOf(shape);
      EXPECT_NEAR(found->x, centre.x, 0.15) << NameOf(shape) << " " << centre.x;
      EXPECT_NEAR(found->y, centre.y, 0.5) << NameOf(shape) << " " << centre.x;
    }
  }
}

// Every plus has its error bar; where two overlap, one bar's cap crosses
// the other's 3 pixels from its plus's middle, as wide as its arms: along
// the bar the plus fits there nearly as well. The point is the plus's own,
// or unsure, never on the cap.
TEST(MarkerFinderTest, APlusIsNotPlacedOnAnotherBarsCap) {
  TBitmap picture;
  picture.SetSize(400, 120);
  Fill(picture, 0xFFFFFF);
  constexpr std::uint32_t kBrown = 0x8C564B;
  struct Barred {
    Place at;
    double bar;  // half the bar's length
  };
  std::vector<Barred> pluses;
  for (int k = 0; k < 8; ++k) {
    pluses.push_back({{30 + 40.0 * k, 60 + 3.0 * (k % 3)}, 14.0 + k});
  }
  const Place crossed{350, 70};
  pluses.push_back({crossed, 16});
  // Its neighbour's bar, beside its own, ends 3 pixels below its middle.
  pluses.push_back({{crossed.x + 1.7, crossed.y - 10}, 13});
  for (const Barred& b : pluses) {
    DrawMarker(picture, Shape::Plus, 8, b.at.x, b.at.y, kBrown);
    DrawLine(picture, b.at.x, b.at.y - b.bar, b.at.x, b.at.y + b.bar, 2, kBrown);
    for (const double end : {-b.bar, b.bar}) {
      DrawLine(picture, b.at.x - 4.5, b.at.y + end, b.at.x + 4.5, b.at.y + end, 2, kBrown);
    }
  }
  const MarkerFind find = FindSimilarMarkers(picture, 30, 60);
  ASSERT_TRUE(find.markerThere);
  for (const MarkerCentre& c : find.points) {
    if (std::hypot(c.x - crossed.x, c.y - crossed.y) < 5) {
      EXPECT_NEAR(c.y, crossed.y, 1.0);
    }
  }
  EXPECT_GE(find.points.size(), 8u);
}

// A marker with a thin error bar lying on another's bar, whole there and
// clear of its colour around, is a marker too; the bars' caps are none.
TEST(MarkerFinderTest, AMarkerOnAnotherMarkersBarIsFound) {
  TBitmap picture;
  White(picture, 400, 160);
  std::vector<Place> discs;
  for (int k = 0; k < 8; ++k) {
    discs.push_back({30.3 + 40 * k, 100.4 + 2 * (k % 3)});
  }
  discs.push_back({discs[3].x, discs[3].y - 28});
  for (const Place& d : discs) {
    DrawMarker(picture, Shape::Disc, 9, d.x, d.y, kBlue);
    const double bar = d.y < 90 ? 12 : 36;
    DrawLine(picture, d.x, d.y - bar, d.x, d.y + bar, 1.2, kBlue);
    for (const double end : {-bar, bar}) {
      DrawLine(picture, d.x - 3, d.y + end, d.x + 3, d.y + end, 1.2, kBlue);
    }
  }
  ExpectEachFound(picture, discs, 0.3);
}

// Drawn sharp (every pixel whose middle is inside, as R draws), a dot 3
// pixels across has a few looks at the fractions of a pixel, two pixels or
// three each way: all of them are found, each once.
TEST(MarkerFinderTest, ASharpDotIsFoundInEachOfItsLooks) {
  TBitmap picture;
  picture.SetSize(360, 120);
  Fill(picture, 0xFFFFFF);
  std::vector<Place> dots;
  for (int k = 0; k < 12; ++k) {
    dots.push_back({20.0 + 27 * k + 0.1 * k, 40.0 + 0.37 * k});
  }
  for (const Place& d : dots) {
    for (int y = int(d.y) - 3; y <= int(d.y) + 3; ++y) {
      for (int x = int(d.x) - 3; x <= int(d.x) + 3; ++x) {
        if (std::hypot(x - d.x, y - d.y) <= 1.5) {
          picture.Pixels()[std::size_t(y) * picture.Width() + x] = 0xFF000000 | kBlue;
        }
      }
    }
  }
  const MarkerFind find =
      FindSimilarMarkers(picture, int(std::lround(dots[0].x)), int(std::lround(dots[0].y)));
  ASSERT_TRUE(find.markerThere);
  EXPECT_EQ(find.points.size(), dots.size());
  for (const Place& d : dots) {
    EXPECT_NE(Near(find.points, d, 0.8), nullptr) << d.x << "," << d.y;
  }
}

// A thin open square (R's, its stroke a pixel wide) drawn on whole pixels
// and half a pixel off, across or down or both: its stroke is one full
// pixel or two half ones, the one look the other blurred by half a pixel,
// and all are found from one drawn on whole pixels.
TEST(MarkerFinderTest, AThinStrokeIsFoundAtEveryFractionOfAPixel) {
  TBitmap picture;
  White(picture, 400, 80);
  std::vector<Place> squares;
  for (int k = 0; k < 12; ++k) {
    squares.push_back({20.5 + 30 * k + (k % 2 == 1 ? 0.5 : 0), 30.5 + (k % 4 >= 2 ? 0.5 : 0)});
  }
  for (const Place& c : squares) {
    Paint(picture, kBlue, c.x - 8, c.y - 8, c.x + 8, c.y + 8, [&](double x, double y) {
      const double d = std::max(std::abs(x - c.x), std::abs(y - c.y));
      return d <= 4 && d >= 3;
    });
  }
  EXPECT_TRUE(ExpectEachFound(picture, squares, 0.3).unsure.empty());
}

// A grey grid line a pixel past a small coloured marker is no part of its
// colour (a grey pixel is no blend of a coloured ink with the paper): it
// pulls no centre its way, and every marker is sure.
TEST(MarkerFinderTest, AGreyGridLineBesideAColouredMarkerIsNotItsInk) {
  for (const Shape shape : {Shape::Plus, Shape::Disc}) {
    TBitmap picture;
    White(picture, 300, 60);
    // The plot's frame, and a grid line across it.
    DrawLine(picture, 5, 55, 295, 55, 1.2, 0x000000);
    DrawLine(picture, 5, 5, 5, 55, 1.2, 0x000000);
    DrawLine(picture, 5, 30.5, 295, 30.5, 1.1, kGrey);
    std::vector<Place> markers;
    const std::vector<double> from = {-4.5, -4.0, -3.5, 4.0, 3.5, 4.5, -4.0, 4.0, -3.5};
    for (std::size_t k = 0; k < from.size(); ++k) {
      markers.push_back({20.0 + 30 * double(k), 30.5 + from[k]});
    }
    for (const Place& c : markers) {
      DrawMarker(picture, shape, 5, c.x, c.y, 0x2CA02C);
    }
    EXPECT_TRUE(ExpectEachFound(picture, markers, 0.3).unsure.empty()) << NameOf(shape);
  }
}

// A thin stroke drawn between pixels covers none of them whole: clicked at
// any fraction of a pixel, the marker's colour is nearly its full one (a
// blend of half of it would take the markers drawn on whole pixels for
// another ink), and every marker is found. (A thin marker's centre is
// found to a third of a pixel: the template is cut at the clicked one's
// fraction.)
TEST(MarkerFinderTest, AThinMarkerBetweenPixelsGivesItsFullColour) {
  for (const Shape shape : {Shape::Ring, Shape::Cross, Shape::Plus, Shape::OpenSquare}) {
    TBitmap picture;
    White(picture, 400, 80);
    std::vector<Place> markers;
    for (int k = 0; k < 12; ++k) {
      markers.push_back({20.0 + 30 * k + 0.25 * (k % 4), 30.0 + 0.25 * ((k / 4 + k) % 4)});
    }
    for (const Place& c : markers) {
      Paint(picture, kBlue, c.x - 8, c.y - 8, c.x + 8, c.y + 8, [&](double x, double y) {
        const double dx = x - c.x;
        const double dy = y - c.y;
        switch (shape) {
          case Shape::Ring:
            return std::abs(std::hypot(dx, dy) - 4) <= 0.5;
          case Shape::Cross:
            return std::max(std::abs(dx), std::abs(dy)) <= 4 &&
                   std::min(std::abs(dx - dy), std::abs(dx + dy)) <= 0.5;
          case Shape::Plus:
            return std::min(std::abs(dx), std::abs(dy)) <= 0.5 &&
                   std::max(std::abs(dx), std::abs(dy)) <= 4.5;
          default:
            return std::abs(std::max(std::abs(dx), std::abs(dy)) - 4) <= 0.5;
        }
      });
    }
    for (std::size_t k = 0; k < markers.size(); ++k) {
      std::rotate(markers.begin(), markers.begin() + 1, markers.end());
      const MarkerFind find = ExpectEachFound(picture, markers, 0.35);
      double off2 = 0;
      double ink2 = 0;
      for (const int shift : {16, 8, 0}) {
        off2 += std::pow(double((find.color >> shift) & 0xFF) - double((kBlue >> shift) & 0xFF), 2);
        ink2 += std::pow(255.0 - double((kBlue >> shift) & 0xFF), 2);
      }
      EXPECT_LT(std::sqrt(off2), 0.3 * std::sqrt(ink2)) << NameOf(shape) << " " << k;
    }
  }
}

// Two small squares a pixel apart (gnuplot's, drawn on whole pixels) each
// spill onto the other, and neither is sure alone: each fitted with the
// other's ink taken as the other's, both are, as are three in a row. A blot
// of two squares' size is no pair of them.
TEST(MarkerFinderTest, MarkersAPixelApartAreEachFound) {
  TBitmap picture;
  White(picture, 420, 80);
  std::vector<Place> squares;
  for (int k = 0; k < 8; ++k) {
    squares.push_back({20.0 + 25 * k, 20.0});
  }
  for (int k = 0; k < 3; ++k) {
    squares.push_back({20.0 + 50 * k, 55.0});
    squares.push_back({26.0 + 50 * k, 55.0 + k});
  }
  squares.push_back({290.0, 55.0});
  squares.push_back({293.0, 57.0});
  squares.push_back({330.0, 55.0});
  squares.push_back({334.0, 52.0});
  for (const double x : {170.0, 176.0, 182.0}) {
    squares.push_back({x, 55.0});
  }
  for (const Place& c : squares) {
    DrawMarker(picture, Shape::Square, 5, c.x, c.y, kBlue);
  }
  DrawMarker(picture, Shape::Square, 11, 250.0, 55.0, kBlue);
  EXPECT_EQ(Near(ExpectEachFound(picture, squares, 0.3).points, {250.0, 55.0}, 6), nullptr);
}

// Two small markers overlapping each put all of the other's ink in the
// paper around them: each is fitted again with the other's ink taken away,
// and both are found (5 px pluses and crosses 0.7 to 0.9 of a width apart).
TEST(MarkerFinderTest, SmallOverlappingMarkersAreEachFound) {
  for (const Shape shape : {Shape::Plus, Shape::Cross}) {
    TBitmap picture;
    White(picture, 260, 80);
    std::vector<Place> markers = {{20.3, 20.2}, {60.6, 30.4}, {100.2, 20.7}, {140.4, 30.1}};
    const std::vector<Place> steps = {{3.5, 2.1}, {-2.8, 3.0}, {4.4, 0.3}};
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const Place first{40.0 + 70 * double(k), 55.4};
      markers.push_back(first);
      markers.push_back({first.x + steps[k].x, first.y + steps[k].y});
    }
    for (const Place& c : markers) {
      DrawMarker(picture, shape, 5, c.x, c.y, kBlue);
    }
    ExpectEachFound(picture, markers, 0.4);
  }
}

// Diamonds are kept apart by their width across their sides, as squares
// are: two that overlap along a side, or across their corners, 0.7 of a
// side apart (half their width) are two points. A plus as wide is no
// diamond: two pluses 0.46 of their width apart are one.
TEST(MarkerFinderTest, DiamondsAreKeptApartByTheirSides) {
  TBitmap picture;
  White(picture, 300, 120);
  const double side = 10;
  const double d = 0.7 * side;
  const std::vector<Place> diamonds = {
      {40.3, 40.2},  {100.6, 30.4},     {100.6 + d / std::sqrt(2.0), 30.4 + d / std::sqrt(2.0)},
      {170.2, 40.7}, {170.2 + d, 40.7}, {250.4, 30.1},
      {60.5, 90.3}};
  for (const Place& c : diamonds) {
    DrawMarker(picture, Shape::Diamond, side, c.x, c.y, kBlue);
  }
  ExpectEachFound(picture, diamonds, 0.3);

  White(picture, 300, 120);
  const double width = side * std::sqrt(2.0);
  const std::vector<Place> pluses = {{40.3, 40.2}, {170.2, 40.7}, {250.4, 30.1}, {60.5, 90.3}};
  for (const Place& c : pluses) {
    DrawMarker(picture, Shape::Plus, width, c.x, c.y, kBlue);
  }
  DrawMarker(picture, Shape::Plus, width, 120.6, 60.4, kBlue);
  DrawMarker(picture, Shape::Plus, width, 120.6 + 0.46 * width, 60.4, kBlue);
  const MarkerFind find = FindSimilarMarkers(picture, 40, 40);
  EXPECT_EQ(find.points.size(), pluses.size() + 1);
}

// Markers nearer each other than 0.6 of their width are one point; a legend's
// sample, with its label beside it, is none; nothing is found from paper.
TEST(MarkerFinderTest, CloseMarkersAreOneAndTheLegendSampleNone) {
  TBitmap picture;
  picture.SetSize(300, 200);
  const double size = 10;
  const std::vector<Place> markers = {{50.2, 50.4}, {110.6, 60.1}, {170.3, 40.8}, {80.4, 130.2}};
  for (const Place& m : markers) {
    DrawMarker(picture, Shape::Disc, size, m.x, m.y, kBlue);
  }
  // Two drawn 0.4 of a width apart.
  DrawMarker(picture, Shape::Disc, size, 200.2, 140.3, kBlue);
  DrawMarker(picture, Shape::Disc, size, 204.2, 140.3, kBlue);
  // A legend: the sample, then letters of a label.
  const Place sample{230.4, 30.3};
  DrawMarker(picture, Shape::Disc, size, sample.x, sample.y, kBlue);
  for (int letter = 0; letter < 5; ++letter) {
    const double x = sample.x + 12 + letter * 7;
    DrawLine(picture, x, sample.y - 5, x, sample.y + 5, 1.5, 0x000000);
    DrawLine(picture, x, sample.y + 5, x + 4, sample.y + 5, 1.5, 0x000000);
  }
  const MarkerFind find = FindSimilarMarkers(picture, 50, 50);
  ASSERT_TRUE(find.markerThere);
  EXPECT_EQ(find.points.size(), markers.size() + 1);
  EXPECT_EQ(find.legendSamples, 1);
  EXPECT_EQ(Near(find.points, sample, size), nullptr);
  EXPECT_NE(Near(find.points, {202.2, 140.3}, size), nullptr);
  EXPECT_NEAR(find.width, size, 1.0);

  EXPECT_FALSE(FindSimilarMarkers(picture, 150, 180).markerThere);
  EXPECT_FALSE(RefineMarkerCentre(picture, 150, 180));
}

// A legend's row: the marker alone on white, for what is drawn beside it.
constexpr Place kRowMarker{100.3, 40.4};
void RowWithMarker(TBitmap& picture, Shape shape, double size, std::uint32_t color) {
  White(picture, 200, 80);
  DrawMarker(picture, shape, size, kRowMarker.x, kRowMarker.y, color);
}

// A legend's sample has its label beside it: letters, also touching each
// other as a scan blurs them, past a tick or grid line across the row or an
// error bar's sample with caps; markers of other sets in a row are no label.
TEST(MarkerFinderTest, ALegendsSampleHasGreyLettersBesideIt) {
  struct Case {
    const char* what;
    bool legend;
    std::function<void(TBitmap&, Place)> draw;  // beside the marker at the place
  };
  auto letter = [](TBitmap& picture, double x, double y) {
    DrawLine(picture, x, y - 5, x, y + 5, 1.5, 0x000000);
    DrawLine(picture, x, y + 5, x + 4, y + 5, 1.5, 0x000000);
  };
  const std::vector<Case> cases = {
      {"letters", true,
       [&](TBitmap& p, Place m) {
         for (int k = 0; k < 4; ++k) {
           letter(p, m.x + 12 + 7 * k, m.y);
         }
       }},
      {"letters touching", true,
       [&](TBitmap& p, Place m) {
         Paint(p, 0x303030, m.x + 10, m.y - 4, m.x + 28, m.y + 4,
               [&](double x, double y) { return std::fmod(x - m.x, 4.0) < 2.2 || y > m.y + 2; });
       }},
      {"past a tick", true,
       [&](TBitmap& p, Place m) {
         DrawLine(p, m.x - 9, m.y - 30, m.x - 9, m.y + 2, 1.0, 0x000000);
         for (int k = 0; k < 3; ++k) {
           letter(p, m.x - 44 + 7 * k, m.y);
         }
       }},
      {"past an error bar's sample", true,
       [&](TBitmap& p, Place m) {
         DrawLine(p, m.x - 18, m.y, m.x, m.y, 1.2, kBlue);
         DrawLine(p, m.x - 18, m.y - 4, m.x - 18, m.y + 4, 1.2, kBlue);
         for (int k = 0; k < 3; ++k) {
           letter(p, m.x - 48 + 7 * k, m.y);
         }
       }},
      {"other sets' markers", false,
       [&](TBitmap& p, Place m) {
         for (int k = 0; k < 3; ++k) {
           DrawMarker(p, Shape::Disc, 10, m.x + 14 + 11 * k, m.y + 1, kRed);
         }
       }},
  };
  for (const Case& c : cases) {
    TBitmap picture;
    RowWithMarker(picture, Shape::Square, 8, kBlue);
    const Place marker = kRowMarker;
    c.draw(picture, marker);
    EXPECT_EQ(markers::BesideText(picture, 0xFFFFFF, kBlue, {marker.x, marker.y}, 8, {}), c.legend)
        << c.what;
  }
}

// On a scan, markers with error bars stand beside each other: bars of the
// set's own washed-out colour, or of another set's washed out below a
// sharp chart's coloured run, with markers left unsure on them, blurred as
// wide as letters, are no label; black letters beside the same marker are.
TEST(MarkerFinderTest, AScansBarsBesideAMarkerAreNoLabel) {
  constexpr std::uint32_t kWashedPurple = 0x9A8AB0;
  struct Case {
    const char* what;
    std::uint32_t ink;  // of the four things beside the marker
    bool letters;       // else bars with markers on them
  };
  const std::vector<Case> cases = {
      {"letters", 0x000000, true},
      {"its set's bars", kWashedPurple, false},
      {"another set's washed-out bars", 0x80B080, false},
  };
  for (const Case& c : cases) {
    TBitmap picture;
    RowWithMarker(picture, Shape::Disc, 5, kWashedPurple);
    const Place marker = kRowMarker;
    for (int k = 0; k < 4; ++k) {
      const double x = marker.x + 11 + 8 * k;
      if (c.letters) {
        DrawLine(picture, x, marker.y - 5, x, marker.y + 5, 1.5, c.ink);
        DrawLine(picture, x, marker.y + 5, x + 4, marker.y + 5, 1.5, c.ink);
      } else {
        const double at = marker.y + (k % 2 == 0 ? -4 : 5);
        DrawLine(picture, x, at - 25, x, at + 25, 1.5, c.ink);
        DrawMarker(picture, Shape::Disc, 5, x, at, c.ink);
      }
    }
    Blur(picture);
    Mottle(picture, 4);
    EXPECT_EQ(markers::BesideText(picture, 0xFFFFFF, kWashedPurple, {marker.x, marker.y}, 5, {}),
              c.letters)
        << c.what;
  }
}

}  // namespace
}  // namespace vantrel
