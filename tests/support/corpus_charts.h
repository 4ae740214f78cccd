// SPDX-License-Identifier: GPL-3.0-or-later
// The chart corpus (bench/corpus): each chart's truth as its file holds it,
// its picture, and one trace judged against the truth guide by guide, as the
// corpus bench and the corpus slice test both judge it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/curve_tracer.h"

namespace vantrel {
class TBitmap;
}

namespace vantrel::corpus {

// A filled height further than this from the heights the curve takes across
// the guide's pixel column is wrong.
constexpr double kWrongPx = 1.5;

struct GuideTruth {
  int x = 0;
  double lo = 0;  // the lowest and highest height across the column
  double hi = 0;
  bool legend = false;  // inside a legend's box
};

enum class LineKind { Solid, Dashed, Marker };

struct CurveTruth {
  std::string label;
  std::string color;
  std::string style;  // solid, dashed, dotted, dashdot
  std::string kind;
  double width = 1;
  bool marker = false;
  bool markerGap = false;
  bool errorbars = false;
  std::vector<GuideTruth> guides;
  std::vector<std::pair<int, double>> starts;  // x, row
  LineKind Kind() const;
};

// An axis' map: values lie at pixels by straight interpolation (of their
// log10 on a log axis), in the original picture's coordinates.
struct AxisTruth {
  bool log = false;
  double data[2] = {0, 1};
  double pixel[2] = {0, 1};  // x for the X axis, the row for the Y axis
  // The value at a pixel coordinate along the axis.
  double ValueAt(double at) const;
};

struct LegendTruth {
  bool outside = false;
  std::vector<std::string> texts;   // its entries, in order
  std::vector<std::string> colors;  // #rrggbb, beside them
};

struct ChartTruth {
  std::string truthFile;
  std::string pictureFile;
  std::string name;  // the picture's name without its folder
  std::string program;
  std::string style;
  bool scanned = false;
  int width = 0;
  int height = 0;
  std::vector<CurveTruth> curves;
  AxisTruth x;
  AxisTruth y;
  double plotBox[4] = {0, 0, 0, 0};  // left, top, right, bottom, in the original's coordinates
  // A scanned copy's map from the original's pixel coordinates to its own.
  double homography[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::vector<LegendTruth> legends;
  // A point of the original in this picture's coordinates.
  std::pair<double, double> Map(double x, double row) const;
  // "matplotlib default", "gnuplot png"...
  std::string Group() const { return program + " " + style; }
};

// The truth files under `folder`, sorted.
std::vector<std::string> TruthFiles(const std::string& folder);
// The chart of a truth file; nothing where it cannot be read.
std::optional<ChartTruth> ReadChart(const std::string& truthFile);
// The chart's picture, as the program reads it; false where it cannot.
bool LoadPicture(const ChartTruth& chart, TBitmap& picture);

// `count` of the curve's starts, chosen by `seed`.
std::vector<std::pair<int, double>> PickStarts(const CurveTruth& curve, int count,
                                               std::uint32_t seed);

enum class Verdict { Filled, Wrong, Skipped, Unsure, Unreached };

struct GuideVerdict {
  int x = 0;
  Verdict verdict = Verdict::Unreached;
  int height = 0;  // the height written, or the mark's
  // The truth; none where the curve does not cross the guide.
  std::optional<GuideTruth> truth;
};

struct TraceScore {
  int guides = 0;  // the guides the curve crosses visibly (outside legends)
  int filled = 0;
  int skipped = 0;  // inside the span or not reached
  int unsure = 0;
  int wrong = 0;  // anywhere, also past the curve's ends or inside a legend
  double milliseconds = 0;
  std::vector<GuideVerdict> verdicts;  // every guide that is wrong, skipped or unsure
};

// Traces the curve from the start into an empty line and judges it.
TraceScore TraceAndScore(const CurveTruth& curve, const TBitmap& picture,
                         std::pair<int, double> start, const TraceOptions& options = {});

// A traced line is of a curve when this share of its heights lie on it.
constexpr double kOfCurveShare = 0.8;

// How many of a line's heights (by the guide's x) lie within kWrongPx of the
// heights the curve takes across the guide's column.
int HeightsOnCurve(const std::map<int, int>& line, const CurveTruth& curve);

// A cut-out of the picture around a guide, four times enlarged, with the
// guide, the height written (magenta) and the truth's range (green) marked.
void SaveCutOut(const TBitmap& picture, int x, std::optional<int> height,
                std::optional<GuideTruth> truth, const std::string& file);

}  // namespace vantrel::corpus
