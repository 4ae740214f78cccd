// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/plot_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/trace_inks.h"
#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

constexpr double kMaxSlant = 0.026;  // tan of 1.5 degrees
constexpr int kSlants = 13;
// A frame line crosses most of the picture.
constexpr double kLongShare = 0.45;

// A frame is dark (black, or a scan's dark grey); the light grid lines
// across the plot are not one.
bool Inked(std::uint32_t color, std::uint32_t background) {
  return tracing::DistanceSquared(color & 0xFFFFFF, background) >= 3 * 100 * 100;
}

// The outermost long lines along one direction: `length` pixels along it,
// `across` pixels across. ink(a, b) tells whether the pixel at `a` along and
// `b` across is inked.
template <class Ink>
void OutermostLines(int length, int across, const Ink& ink, FrameLine& first, FrameLine& last) {
  first = {0, 0};
  last = {double(across - 1), 0};
  if (length < 8 || across < 8) {
    return;
  }
  const double middle = (length - 1) / 2.0;
  // Every other pixel along the line, every slant.
  std::vector<int> counts(std::size_t(kSlants) * std::size_t(across), 0);
  for (int a = 0; a < length; a += 2) {
    for (int b = 0; b < across; ++b) {
      if (!ink(a, b)) {
        continue;
      }
      for (int k = 0; k < kSlants; ++k) {
        const double slope = kMaxSlant * (2.0 * k / (kSlants - 1) - 1);
        const int bin = int(std::lround(b - slope * (a - middle)));
        if (bin >= 0 && bin < across) {
          ++counts[std::size_t(k) * across + std::size_t(bin)];
        }
      }
    }
  }
  const int needed = int(kLongShare * length / 2);
  int lowest = across;
  int highest = -1;
  double lowSlope = 0;
  double highSlope = 0;
  for (int k = 0; k < kSlants; ++k) {
    const double slope = kMaxSlant * (2.0 * k / (kSlants - 1) - 1);
    for (int bin = 0; bin < across; ++bin) {
      if (counts[std::size_t(k) * across + std::size_t(bin)] < needed) {
        continue;
      }
      if (bin < lowest) {
        lowest = bin;
        lowSlope = slope;
      }
      if (bin > highest) {
        highest = bin;
        highSlope = slope;
      }
    }
  }
  if (highest < 0) {
    return;
  }
  first = {lowest - lowSlope * middle, lowSlope};
  if (highest - lowest >= across / 4) {
    last = {highest - highSlope * middle, highSlope};
  }
}

}  // namespace

bool PlotFrame::Inside(double x, double y) const {
  return y > top.At(x) + 1 && y < bottom.At(x) - 1 && x > left.At(y) + 1 && x < right.At(y) - 1;
}

PlotFrame FindPlotFrame(const TBitmap& picture, std::uint32_t background) {
  const int w = picture.Width();
  const int h = picture.Height();
  PlotFrame frame;
  OutermostLines(
      w, h, [&](int x, int y) { return Inked(picture.Pixel(x, y), background); }, frame.top,
      frame.bottom);
  OutermostLines(
      h, w, [&](int y, int x) { return Inked(picture.Pixel(x, y), background); }, frame.left,
      frame.right);
  return frame;
}

}  // namespace vantrel::markers
