// SPDX-License-Identifier: GPL-3.0-or-later
// The marker finder on markers drawn here, anti-aliased at known sub-pixel
// centres: the centre refined from one click, and the find from one marker
// over a chart with lines, a grid, error bars, overlaps, a marker of another
// shape, a half-hidden one and a legend. (The corpus of the plotting
// programs' charts is the bench's: bench/scatter_bench.cpp.)
#include "commands/marker_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"

namespace vantrel {
namespace {

enum class Shape { Disc, Ring, Square, OpenSquare, Diamond, Triangle, Cross, Plus };

const char* NameOf(Shape shape) {
  switch (shape) {
    case Shape::Disc:
      return "Disc";
    case Shape::Ring:
      return "Ring";
    case Shape::Square:
      return "Square";
    case Shape::OpenSquare:
      return "OpenSquare";
    case Shape::Diamond:
      return "Diamond";
    case Shape::Triangle:
      return "Triangle";
    case Shape::Cross:
      return "Cross";
    case Shape::Plus:
      return "Plus";
  }
  return "";
}

// Whether the point (dx, dy) from a marker's centre is its ink; y down.
bool Inside(Shape shape, double size, double dx, double dy) {
  const double half = size / 2;
  constexpr double kLine = 1.4;
  switch (shape) {
    case Shape::Disc:
      return std::hypot(dx, dy) <= half;
    case Shape::Ring:
      return std::abs(std::hypot(dx, dy) - (half - kLine / 2)) <= kLine / 2;
    case Shape::Square:
      return std::max(std::abs(dx), std::abs(dy)) <= half;
    case Shape::OpenSquare:
      return std::max(std::abs(dx), std::abs(dy)) <= half &&
             std::max(std::abs(dx), std::abs(dy)) >= half - kLine;
    case Shape::Diamond:
      return std::abs(dx) + std::abs(dy) <= half * std::sqrt(2.0);
    case Shape::Triangle:  // in a square box, apex up, as matplotlib draws it
      return dy <= half && dy >= -half && std::abs(dx) <= (dy + half) / 2;
    case Shape::Cross:
      return std::max(std::abs(dx), std::abs(dy)) <= half &&
             std::min(std::abs(dx - dy), std::abs(dx + dy)) <= kLine / std::sqrt(2.0);
    case Shape::Plus:
      return (std::abs(dy) <= kLine / 2 && std::abs(dx) <= half) ||
             (std::abs(dx) <= kLine / 2 && std::abs(dy) <= half);
  }
  return false;
}

// Paints what `inked` covers in `color`, each pixel by the share of its 8 by
// 8 samples inside, over what the picture holds.
void Paint(TBitmap& picture, std::uint32_t color, double x0, double y0, double x1, double y1,
           const std::function<bool(double, double)>& inked) {
  for (int y = std::max(0, int(std::floor(y0))); y <= std::min(picture.Height() - 1, int(y1));
       ++y) {
    for (int x = std::max(0, int(std::floor(x0))); x <= std::min(picture.Width() - 1, int(x1));
         ++x) {
      int hits = 0;
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          hits += inked(x - 0.5 + (i + 0.5) / 8, y - 0.5 + (j + 0.5) / 8) ? 1 : 0;
        }
      }
      if (hits == 0) {
        continue;
      }
      std::uint32_t& pixel = picture.Pixels()[std::size_t(y) * picture.Width() + x];
      std::uint32_t out = 0xFF000000;
      for (const int shift : {16, 8, 0}) {
        const double a = double((pixel >> shift) & 0xFF);
        const double b = double((color >> shift) & 0xFF);
        out |= std::uint32_t(std::lround(a + (b - a) * hits / 64.0)) << shift;
      }
      pixel = out;
    }
  }
}

void DrawMarker(TBitmap& picture, Shape shape, double size, double cx, double cy,
                std::uint32_t color) {
  Paint(picture, color, cx - size, cy - size, cx + size, cy + size,
        [&](double x, double y) { return Inside(shape, size, x - cx, y - cy); });
}

void DrawLine(TBitmap& picture, double ax, double ay, double bx, double by, double width,
              std::uint32_t color) {
  const double length = std::hypot(bx - ax, by - ay);
  Paint(picture, color, std::min(ax, bx) - width, std::min(ay, by) - width,
        std::max(ax, bx) + width, std::max(ay, by) + width, [&](double x, double y) {
          const double t = std::clamp(
              ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / (length * length), 0.0, 1.0);
          return std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) <= width / 2;
        });
}

constexpr std::uint32_t kBlue = 0x1F77B4;
constexpr std::uint32_t kRed = 0xD62728;
constexpr std::uint32_t kGrey = 0xB0B0B0;

struct Place {
  double x;
  double y;
};

// The found point nearest `p`, or none within `reach`.
const MarkerCentre* Near(const std::vector<MarkerCentre>& points, Place p, double reach) {
  const MarkerCentre* best = nullptr;
  for (const MarkerCentre& c : points) {
    const double d = std::hypot(c.x - p.x, c.y - p.y);
    if (d < reach) {
      reach = d;
      best = &c;
    }
  }
  return best;
}

class MarkerShapes : public ::testing::TestWithParam<Shape> {};

// A click anywhere on the marker (or in an open one's hole) gives its centre
// to a small fraction of a pixel, also with a line through it.
TEST_P(MarkerShapes, OneClickGivesTheCentreFromTheMarkersPixels) {
  const Shape shape = GetParam();
  for (const double size : {5.0, 9.0, 12.0}) {
    for (const Place centre : {Place{40.3, 31.7}, Place{70.5, 30.0}, Place{101.86, 32.25}}) {
      TBitmap picture;
      picture.SetSize(140, 64);
      DrawMarker(picture, shape, size, centre.x, centre.y, kBlue);
      for (const Place click : {Place{0, 0}, Place{1.2, -1.0}, Place{-1.6, 0.9}}) {
        const std::optional<MarkerCentre> found = RefineMarkerCentre(
            picture, int(std::lround(centre.x + click.x)), int(std::lround(centre.y + click.y)));
        ASSERT_TRUE(found) << NameOf(shape) << " " << size;
        EXPECT_NEAR(found->x, centre.x, 0.15) << NameOf(shape) << " " << size << " " << centre.x;
        EXPECT_NEAR(found->y, centre.y, 0.15) << NameOf(shape) << " " << size << " " << centre.x;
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

}  // namespace
}  // namespace vantrel
