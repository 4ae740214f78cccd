// SPDX-License-Identifier: GPL-3.0-or-later
// The chart corpus (bench/corpus): each chart's truth as its file holds it,
// its picture, and one trace judged against the truth guide by guide, as the
// corpus bench and the corpus slice test both judge it.
#pragma once

#include <cstdint>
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

// A cut-out of the picture around a guide, four times enlarged, with the
// guide, the height written (magenta) and the truth's range (green) marked.
void SaveCutOut(const TBitmap& picture, int x, std::optional<int> height,
                std::optional<GuideTruth> truth, const std::string& file);

}  // namespace vantrel::corpus
