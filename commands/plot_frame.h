// SPDX-License-Identifier: GPL-3.0-or-later
// The plot area of a chart: inside the frame its axes draw, found as the
// outermost long dark straight lines across the picture (slanted by up to a
// degree and a half, as on a scan; light grid lines are not taken). Tick labels, axis titles and
// whatever else lies outside are not the data's. No window.
#pragma once

#include <cstdint>

namespace vantrel {
class TBitmap;
}

namespace vantrel::markers {

// A line across the picture: y = at + slope * x (a top or bottom edge), or
// x = at + slope * y (a left or right edge).
struct FrameLine {
  double at = 0;
  double slope = 0;
  double At(double along) const { return at + slope * along; }
};

struct PlotFrame {
  FrameLine top;  // the picture's edges where no line was found
  FrameLine bottom;
  FrameLine left;
  FrameLine right;
  // Strictly inside, a pixel or more from every edge found.
  bool Inside(double x, double y) const;
};

PlotFrame FindPlotFrame(const TBitmap& picture, std::uint32_t background);

}  // namespace vantrel::markers
