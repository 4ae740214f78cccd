// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/axes_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/round_values.h"

namespace vantrel {

namespace {

struct Point {
  double x;
  double y;
};

double Transformed(AxisScale scale, double value) {
  return scale == AxisScale::Logarithmic ? std::log10(value) : value;
}

// The fit's pixel coordinates of a picture point: pixel x from the left,
// height from 1 at the bottom row, both at pixel centres.
double FitX(double pictureX) {
  return pictureX - 0.5;
}
double FitHeight(double pictureY, int height) {
  return height - pictureY + 0.5;
}

// The ends of the line of `value` across the picture, if it crosses it.
std::vector<Point> LineEnds(const AxisFit& fit, double value, int width, int height) {
  const double t = Transformed(fit.scale, value);
  std::vector<Point> ends;
  if (!fit.plane) {
    // As ValueAt takes an aligned fit's value: from its two points.
    const double at =
        fit.from + (t - fit.fromValue) * (fit.to - fit.from) / (fit.toValue - fit.fromValue);
    if (fit.alongHeight) {
      const double y = height - at + 0.5;
      if (y >= 0 && y <= height) {
        ends = {{0, y}, {double(width), y}};
      }
    } else {
      const double x = at + 0.5;
      if (x >= 0 && x <= width) {
        ends = {{x, 0}, {x, double(height)}};
      }
    }
    return ends;
  }
  // (a + bx * x + bh * h) / (1 + dx * x + dh * h) = t is the line
  // a + bx' * x + bh' * h = t with bx' = bx - t * dx and bh' = bh - t * dh;
  // a + bx' * (px - 0.5) + bh' * (height + 0.5 - py) = t, as bx' * px - bh' * py = c.
  AxisFit line = fit;
  line.bx = fit.bx - t * fit.dx;
  line.bh = fit.bh - t * fit.dh;
  const double c = t - line.a + 0.5 * line.bx - line.bh * (height + 0.5);
  const auto add = [&ends, width, height](double x, double y) {
    if (x >= 0 && x <= width && y >= 0 && y <= height) {
      ends.push_back({x, y});
    }
  };
  if (line.bh != 0) {
    for (const double x : {0.0, double(width)}) {
      add(x, (line.bx * x - c) / line.bh);
    }
  }
  if (line.bx != 0) {
    for (const double y : {0.0, double(height)}) {
      add((c + line.bh * y) / line.bx, y);
    }
  }
  // Through a corner the same point comes twice: keep the two farthest apart.
  std::vector<Point> farthest;
  double best = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    for (std::size_t j = i + 1; j < ends.size(); ++j) {
      const double d = std::hypot(ends[i].x - ends[j].x, ends[i].y - ends[j].y);
      if (d > best) {
        best = d;
        farthest = {ends[i], ends[j]};
      }
    }
  }
  return farthest;
}

}  // namespace

std::vector<GridLine> AxesGridLines(const Calibration& calibration, int width, int height) {
  std::vector<GridLine> lines;
  for (const Axis axis : {Axis::X, Axis::Y}) {
    const AxisFit* fit = calibration.Fit(axis);
    if (fit == nullptr) {
      throw EAxesError(calibration.Problem(axis));
    }
    if (width <= 0 || height <= 0) {
      continue;
    }
    // A fit is linear in the pixels, so its extremes lie at the corners.
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (const double x : {0.0, double(width)}) {
      for (const double y : {0.0, double(height)}) {
        const double value = fit->ValueAt(FitX(x), FitHeight(y, height));
        low = std::min(low, value);
        high = std::max(high, value);
      }
    }
    const std::vector<double> values = RoundValuesOf(*fit, low, high);
    for (const double value : values) {
      std::vector<Point> ends = LineEnds(*fit, value, width, height);
      if (ends.size() != 2) {
        continue;
      }
      GridLine line;
      line.axis = axis;
      line.value = value;
      line.x1 = ends[0].x;
      line.y1 = ends[0].y;
      line.x2 = ends[1].x;
      line.y2 = ends[1].y;
      const bool firstCarries =
          axis == Axis::X ? std::pair(ends[0].y, -ends[0].x) > std::pair(ends[1].y, -ends[1].x)
                          : std::pair(ends[0].x, -ends[0].y) < std::pair(ends[1].x, -ends[1].y);
      const Point& label = firstCarries ? ends[0] : ends[1];
      line.labelX = label.x;
      line.labelY = label.y;
      line.label = RoundValueText(*fit, value, values);
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace vantrel
