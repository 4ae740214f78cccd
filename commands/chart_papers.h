// SPDX-License-Identifier: GPL-3.0-or-later
// The paper a chart is printed on and the ink on it: the picture's commonest
// colours (a figure's margin, a plot area's fill), and how far a colour is
// from them. What the curve finder and the legend finder call ink. No window.
#pragma once

#include <cstdint>
#include <vector>

namespace vantrel {

class TBitmap;

// A colour this far from every paper colour is ink (0 to 255 a channel).
constexpr int kInkDistance = 40;

// One channel of 0x..RRGGBB, by its shift (16, 8, 0).
inline int Channel(std::uint32_t color, int shift) {
  return static_cast<int>((color >> shift) & 0xFF);
}

inline int DistanceSquared(std::uint32_t a, std::uint32_t b) {
  const int dr = Channel(a, 16) - Channel(b, 16);
  const int dg = Channel(a, 8) - Channel(b, 8);
  const int db = Channel(a, 0) - Channel(b, 0);
  return dr * dr + dg * dg + db * db;
}

// The picture's paper colours, commonest first: each covers at least 4% of
// it, as the mean of the colours near it so that a scan's noisy paper is one
// colour; two papers are at least 16 apart.
std::vector<std::uint32_t> PaperColors(const TBitmap& picture);

// How far a colour is from the nearest paper (squared).
int InkStrength(std::uint32_t color, const std::vector<std::uint32_t>& papers);

inline bool IsInk(std::uint32_t color, const std::vector<std::uint32_t>& papers) {
  return InkStrength(color, papers) >= kInkDistance * kInkDistance;
}

// Whether `pale` lies between a paper and `strong`, at least 15% of the way
// from the paper and within 30 of the line between them: the colour of a thin
// line's edge, or of a curve too thin ever to show its own.
bool BlendOf(std::uint32_t pale, std::uint32_t strong, const std::vector<std::uint32_t>& papers);

}  // namespace vantrel
