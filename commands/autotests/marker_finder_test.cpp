// The marker finder on markers drawn here, anti-aliased at known sub-pixel
// centres: the centre refined from one click, and the find from one marker
// over a chart with lines, a grid, error bars, overlaps, a marker of another
// shape, a half-hidden one and a legend. (The corpus of the plotting
// programs' charts is the bench's: bench/scatter_bench.cpp.)
#include "commands/marker_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "commands/marker_legend.h"
#include "commands/plot_frame.h"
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

// A scan's blur: each pixel the mean of itself and its neighbours, weighted
// 1 2 1 each way.
void Blur(TBitmap& picture) {
  const int w = picture.Width();
  const int h = picture.Height();
  const std::vector<std::uint32_t> before(picture.Pixels(), picture.Pixels() + std::size_t(w) * h);
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      std::uint32_t out = 0xFF000000;
      for (const int shift : {16, 8, 0}) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int weight = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1);
            sum += weight * int((before[std::size_t(y + dy) * w + x + dx] >> shift) & 0xFF);
          }
        }
        out |= std::uint32_t((sum + 8) / 16) << shift;
      }
      picture.Pixels()[std::size_t(y) * w + x] = out;
    }
  }
}

// A JPEG's colour: every pixel keeps its lightness (the mean of its
// channels) but takes the mean hue of its block of `block` by `block`.
void SmearHue(TBitmap& picture, int block) {
  const int w = picture.Width();
  for (int by = 0; by + block <= picture.Height(); by += block) {
    for (int bx = 0; bx + block <= w; bx += block) {
      std::array<double, 3> hue{};
      for (int y = by; y < by + block; ++y) {
        for (int x = bx; x < bx + block; ++x) {
          const std::uint32_t p = picture.Pixel(x, y);
          const double grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
          for (int k = 0; k < 3; ++k) {
            hue[std::size_t(k)] += double((p >> (16 - 8 * k)) & 0xFF) - grey;
          }
        }
      }
      for (int y = by; y < by + block; ++y) {
        for (int x = bx; x < bx + block; ++x) {
          const std::uint32_t p = picture.Pixel(x, y);
          const double grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
          std::uint32_t out = 0xFF000000;
          for (int k = 0; k < 3; ++k) {
            const double v = grey + hue[std::size_t(k)] / (block * block);
            out |= std::uint32_t(std::clamp(std::lround(v), 0L, 255L)) << (16 - 8 * k);
          }
          picture.Pixels()[std::size_t(y) * w + x] = out;
        }
      }
    }
  }
}

void Fill(TBitmap& picture, std::uint32_t color) {
  std::fill_n(picture.Pixels(), std::size_t(picture.Width()) * picture.Height(),
              0xFF000000 | color);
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
    picture.SetSize(200, 80);
    Fill(picture, 0xFFFFFF);
    const Place marker{100.3, 40.4};
    DrawMarker(picture, Shape::Square, 8, marker.x, marker.y, kBlue);
    c.draw(picture, marker);
    EXPECT_EQ(markers::BesideText(picture, 0xFFFFFF, {marker.x, marker.y}, 8, {}), c.legend)
        << c.what;
  }
}

// On a JPEG scan a small brown plus keeps its hue only spread around it, in
// the blocks of its colour; its core is as grey as a grey plus's of its
// lightness: the grey ones are not found as brown.
TEST(MarkerFinderTest, OnAJpegScanTheSetsSpreadHueTellsItsMarkers) {
  TBitmap picture;
  picture.SetSize(360, 140);
  constexpr std::uint32_t kPaper = 0xF8ECDE;
  Fill(picture, kPaper);
  std::vector<Place> brown;
  std::vector<Place> grey;
  for (int k = 0; k < 8; ++k) {
    brown.push_back({30.3 + 40 * k, 40.6 + 3 * k});
    grey.push_back({30.6 + 40 * k, 100.2 + 2 * k});
  }
  for (const Place& p : brown) {
    DrawMarker(picture, Shape::Plus, 6, p.x, p.y, 0x8C564B);
  }
  for (const Place& p : grey) {
    DrawMarker(picture, Shape::Plus, 6, p.x, p.y, 0x646464);
  }
  Blur(picture);
  SmearHue(picture, 4);
  const MarkerFind find =
      FindSimilarMarkers(picture, int(std::lround(brown[0].x)), int(std::lround(brown[0].y)));
  ASSERT_TRUE(find.markerThere);
  for (const Place& p : grey) {
    EXPECT_EQ(Near(find.points, p, 3), nullptr) << p.x << "," << p.y;
  }
  for (const Place& p : brown) {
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
