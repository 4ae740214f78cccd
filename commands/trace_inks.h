// SPDX-License-Identifier: GPL-3.0-or-later
// Which pixels of a chart are the traced curve's ink: a pixel counts when it
// is nearer the curve's colour (or its blend into the background, as at an
// anti-aliased edge) than to any other ink present on the chart, so that a
// grey frame beside a navy curve, or black text beside it, is never taken for
// it however dark both are.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vantrel {
class TBitmap;
}

namespace vantrel::tracing {

enum class Ink : std::uint8_t {
  Background,  // the paper, or the curve so faint that only a trace is left
  Curve,       // clearly the curve's
  Edge,        // nearer the curve's than any other ink, but not by much: an edge
               // of it, or of a line whose grey lies on the way to it
  Other,       // another ink: a grid, a frame, text, another curve
};

// Whether the pixel may belong to the curve.
inline bool IsCurveInk(Ink ink) {
  return ink == Ink::Curve || ink == Ink::Edge;
}

// How far apart two colours (0x00RRGGBB) lie, in the RGB cube.
int DistanceSquared(std::uint32_t a, std::uint32_t b);
double Distance(std::uint32_t a, std::uint32_t b);

// The background around (x, y): the commonest colour of the square around
// it.
std::uint32_t BackgroundAround(const TBitmap& picture, int x, int y);

// How much the paper around (x, y) varies from one pixel to the next, as
// most of it does (not the faint edges of the inks; a JPEG's blocks may be
// flat for half of it): a born-digital chart's paper is flat, a scan's
// mottled: the step between pixels that `percent` of the paper's steps
// reach.
double PaperMottle(const TBitmap& picture, int x, int y, std::uint32_t background,
                   int percent = 90);
// How much a scan's paper varies between pixels at least (a born-digital
// chart's not at all).
inline constexpr double kMottledPaper = 1;

// The inks of a picture, found as the peaks of its colour histogram one tile
// at a time, as the walk reaches the tile: the colours near a curve are the
// ones that matter, and a large picture is never read whole.
class InkPalette {
 public:
  // Five bits a channel: JPEG noise spreads a flat ink over few cells, and
  // two greys 16 apart stay two inks.
  static std::uint32_t CellOf(std::uint32_t color) {
    return ((color >> 9) & 0x7C00) | ((color >> 6) & 0x3E0) | ((color >> 3) & 0x1F);
  }

  // The picture is read in square tiles of this many pixels a side.
  static constexpr int kTile = 128;

  explicit InkPalette(const TBitmap& picture);

  // The peaks of the tile holding (x, y), read on the first call for it. A
  // peak is the mean colour of its histogram cell.
  const std::vector<std::uint32_t>& PeaksAt(int x, int y);
  // Whether the tile of (x, y) was read already.
  bool Known(int x, int y) const;
  // Of the pixels in the tile of (x, y) whose colour falls in the histogram
  // cell of `peak`, the share with no pixel 2 or fewer away that `near`
  // accepts.
  template <class Near>
  double ShareAlone(int x, int y, std::uint32_t peak, Near&& near) const;

 private:
  const TBitmap& picture_;
  int tilesAcross_;
  std::vector<std::vector<std::uint32_t>> peaks_;
  std::vector<bool> known_;
  // The histogram, reused tile after tile: counts and channel sums per cell,
  // and the cells a tile touched.
  std::vector<std::uint32_t> counts_;
  std::vector<std::uint32_t> sums_;
  std::vector<std::uint32_t> touched_;
  // The runs of one colour along the last row read, colour and length.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rowRuns_;
};

// Which other inks decide whether a pixel is the curve's.
enum class InkReach {
  // Every ink of the tiles read so far, as the walk reaches them; only the
  // curve's colour and its blends with the paper are the curve's.
  Reached,
  // The inks of the pixel's own tile and the tiles around it: an ink
  // elsewhere on the chart (another curve's pale blend on a scan, a legend's
  // fill) does not decide here; and a colour a little beyond the curve's, the
  // same way from the paper, is the curve's core.
  Around,
};

// A straight line across the picture that no curve is taken along (the
// plot's frame): row = at + slope * x, or with `upright`, x = at + slope * row.
struct RuledLine {
  bool upright = false;
  double at = 0;
  double slope = 0;
};

// Sorts a pixel into the curve's ink, the background or another ink, each
// tile's other inks read as the trace reaches it.
class InkClassifier {
 public:
  InkClassifier(const TBitmap& picture, std::uint32_t curve, std::uint32_t background,
                InkReach reach = InkReach::Reached);

  // The pixels within `band` of any of the lines are another ink, whatever
  // their colour: a curve that meets the frame does not go on along it.
  void RuleOut(std::vector<RuledLine> lines, double band);

  Ink At(int x, int y);
  InkReach Reach() const { return reach_; }
  // Whether the paper is a scan's, mottled.
  void SetMottled(bool mottled) { mottled_ = mottled; }
  bool Mottled() const { return mottled_; }
  // How much of the curve's colour the pixel holds over the background, 0
  // to 1.
  double Share(int x, int y) const;
  // The picture's own pixel, for the rules that look past the ink.
  std::uint32_t Pixel(int x, int y) const;
  int Width() const;
  int Height() const;

 private:
  Ink Classify(std::uint32_t color, const std::vector<std::uint32_t>& others) const;
  const std::vector<std::uint32_t>& LearnTile(int tile);
  void BuildAround(int tile);
  void Learn(std::uint32_t peak, int x, int y, std::vector<std::uint32_t>& others);

  bool RuledOut(int x, int y) const;

  const TBitmap& picture_;
  InkPalette palette_;
  std::vector<RuledLine> ruled_;
  double ruledBand_ = 0;
  std::uint32_t curve_;
  std::uint32_t background_;
  double contrast_;  // the distance from the background to the curve's colour
  InkReach reach_;
  bool mottled_ = false;
  double beyond_;  // how far past the curve's colour its ink goes, as a share
  int tilesAcross_;
  int tilesDown_;
  // Each tile's other inks, and those of it and the tiles around it.
  std::vector<std::vector<std::uint32_t>> tileOthers_;
  std::vector<bool> tileLearnt_;
  std::vector<std::vector<std::uint32_t>> around_;
  std::vector<bool> aroundKnown_;
  // With InkReach::Reached, the other inks of every tile read so far.
  std::vector<std::uint32_t> reached_;
  // Decisions by colour and tile, direct-mapped; the key is the colour plus
  // one, so that 0 is free.
  std::vector<std::uint32_t> cacheKeys_;
  std::vector<int> cacheTiles_;
  std::vector<Ink> cacheInks_;
};

// The curve's colour for a pointer near (x, y): the pixel least like the
// background within 2 pixels, taken to the peak of the picture's inks it
// belongs to, so that a JPEG's noise does not set it.
std::uint32_t CurveColorNear(const TBitmap& picture, int x, int y, std::uint32_t background,
                             InkReach reach = InkReach::Reached);
// The pixel least like the background within 2 pixels of (x, y); with
// `sameWay`, a stronger one only where the pointer's pixel lies on its way
// from the background.
std::uint32_t StrongestNear(const TBitmap& picture, int x, int y, bool sameWay);

}  // namespace vantrel::tracing
