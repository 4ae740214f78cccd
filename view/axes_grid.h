// SPDX-License-Identifier: GPL-3.0-or-later
// The fitted grid: the lines of round values of both fitted axes across the
// picture, where the calibration puts them, for the screen to draw over the
// picture. A plane fit gives slanted lines. No Qt.
#pragma once

#include <string>
#include <vector>

#include "model/axes.h"

namespace vantrel {

// A line of one value, in picture coordinates: (0, 0) is the top-left corner
// of the top-left pixel, so a pixel's centre lies at .5. Its ends lie on the
// picture's edges.
struct GridLine {
  Axis axis = Axis::X;
  double value = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The end that carries the label: an X line's lower end, a Y line's left.
  double labelX = 0, labelY = 0;
  std::string label;
};

// Every grid line of both axes across a picture of `width` by `height`, the X
// axis' first (RoundValues over the values the picture's corners take).
// Raises EAxesError when an axis has no fit.
std::vector<GridLine> AxesGridLines(const Calibration& calibration, int width, int height);

}  // namespace vantrel
