#include "commands/curve_tracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "commands/table_edits.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel {

namespace {

int Red(std::uint32_t c) {
  return int((c >> 16) & 0xFF);
}
int Green(std::uint32_t c) {
  return int((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c) {
  return int(c & 0xFF);
}

int DistanceSquared(std::uint32_t a, std::uint32_t b) {
  const int r = Red(a) - Red(b);
  const int g = Green(a) - Green(b);
  const int bl = Blue(a) - Blue(b);
  return r * r + g * g + bl * bl;
}

// The background around (x, y): the per-channel median of the ring of pixels
// 4 away, where a thin curve through the point covers only a few.
std::uint32_t BackgroundAround(const TBitmap& picture, int x, int y) {
  constexpr int kRing = 4;
  std::array<std::vector<int>, 3> channels;
  for (int dy = -kRing; dy <= kRing; ++dy) {
    for (int dx = -kRing; dx <= kRing; ++dx) {
      if (std::max(std::abs(dx), std::abs(dy)) != kRing) {
        continue;
      }
      const int px = x + dx;
      const int py = y + dy;
      if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
        continue;
      }
      const std::uint32_t c = picture.Pixel(px, py);
      channels[0].push_back(Red(c));
      channels[1].push_back(Green(c));
      channels[2].push_back(Blue(c));
    }
  }
  if (channels[0].empty()) {
    return clWhite;
  }
  std::uint32_t result = 0;
  for (std::vector<int>& channel : channels) {
    const auto middle = channel.begin() + std::ptrdiff_t(channel.size() / 2);
    std::nth_element(channel.begin(), middle, channel.end());
    result = (result << 8) | std::uint32_t(*middle);
  }
  return result;
}

// A run of curve pixels down one pixel column, rows top to bottom inclusive.
struct Run {
  int top = 0;
  int bottom = 0;
  double Centre() const { return (top + bottom) / 2.0; }
  int Length() const { return bottom - top + 1; }
};

class CurveMatcher {
 public:
  CurveMatcher(const TBitmap& picture, std::uint32_t color, int tolerance)
      : picture_(picture), color_(color & 0xFFFFFF), toleranceSquared_(tolerance * tolerance) {}

  int Width() const { return picture_.Width(); }

  bool Matches(int x, int y) const {
    return DistanceSquared(picture_.Pixel(x, y), color_) <= toleranceSquared_;
  }

  // The runs of column x that reach into rows lo to hi, each followed past
  // those rows to its real ends.
  void FindRuns(int x, int lo, int hi, std::vector<Run>& runs) const {
    runs.clear();
    const int height = picture_.Height();
    lo = std::max(lo, 0);
    hi = std::min(hi, height - 1);
    int y = lo;
    while (y <= hi) {
      if (!Matches(x, y)) {
        ++y;
        continue;
      }
      Run run{y, y};
      if (run.top == lo) {
        while (run.top > 0 && Matches(x, run.top - 1)) {
          --run.top;
        }
      }
      while (run.bottom + 1 < height && Matches(x, run.bottom + 1)) {
        ++run.bottom;
      }
      runs.push_back(run);
      y = run.bottom + 1;
    }
  }

 private:
  const TBitmap& picture_;
  std::uint32_t color_;
  int toleranceSquared_;
};

enum class Measure { Found, Miss, Unsure };

struct Measurement {
  Measure kind = Measure::Miss;
  double y = 0;  // Found: the run's centre row
};

// Where the walk has been: the heights (as rows) found or kept so far on this
// side, nearest last.
struct Track {
  std::vector<std::pair<double, double>> points;  // x, row

  // The predicted row at x and the slope it follows, in rows per pixel.
  std::pair<double, double> Predict(double x) const {
    const auto& [x1, y1] = points.back();
    if (points.size() < 2) {
      return {y1, 0.0};
    }
    const auto& [x0, y0] = points[points.size() - 2];
    const double slope = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0.0;
    return {y1 + slope * (x - x1), slope};
  }
};

class Walker {
 public:
  static constexpr int kReach = 2;
  static constexpr int kResumeReach = 4;

  Walker(const CurveMatcher& matcher, const TraceOptions& options, int thickness)
      : matcher_(matcher), options_(options), thickness_(thickness) {}

  // The run of column x nearest the predicted row, when it is clearly the
  // nearest and not so long that the curve could lie anywhere inside it.
  // `forward` is the walk's direction (1 right, -1 left, 0 for the start).
  Measurement MeasureAt(int x, double predicted, double slope, int columnsSince, int forward) {
    const int jump = options_.jumpPerColumn * std::max(columnsSince, 1);
    // A run as long as the curve is thick at this slope, with room for a curve
    // crossing or touching it; anything longer hides where the curve is.
    const double longest = 2.0 * thickness_ + 2.0 * std::abs(slope) + 2.0;
    const int lo = int(std::floor(predicted)) - jump - 1;
    const int hi = int(std::ceil(predicted)) + jump + 1;
    matcher_.FindRuns(x, lo, hi, runs_);
    struct Candidate {
      double distance;
      bool tooLong;
      double centre;
    };
    std::vector<Candidate> candidates;
    for (const Run& run : runs_) {
      const bool tooLong = run.Length() > longest;
      // A long run counts from its nearest end (or as 0 when the prediction
      // lies inside it): the curve may be anywhere in it.
      const double distance = tooLong ? std::max({0.0, run.top - predicted, predicted - run.bottom})
                                      : std::abs(run.Centre() - predicted);
      if (distance <= jump) {
        candidates.push_back({distance, tooLong, run.Centre()});
      }
    }
    if (candidates.empty()) {
      return {};
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (candidates[0].tooLong) {
      return {};
    }
    if (candidates.size() > 1 &&
        candidates[1].distance - candidates[0].distance <= options_.ambiguityMargin) {
      return {Measure::Unsure, 0};
    }
    // Where the walk takes up the curve again after a miss, it must run on
    // ahead for a while: the marks that hid it (a label's letters) do not.
    const bool resumed = columnsSince > 1 && forward != 0;
    if (!Continues(x, candidates[0].centre, slope, resumed ? kResumeReach : kReach,
                   resumed ? forward : 0)) {
      return {};
    }
    return {Measure::Found, candidates[0].centre};
  }

  // The centre of the run of column x nearest the row y, within 3 rows of
  // it, whatever its length.
  std::optional<double> NearestRun(int x, int y) {
    if (x < 0 || x >= matcher_.Width()) {
      return std::nullopt;
    }
    matcher_.FindRuns(x, y - 3, y + 3, neighbours_);
    std::optional<double> nearest;
    for (const Run& run : neighbours_) {
      if (!nearest || std::abs(run.Centre() - y) < std::abs(*nearest - y)) {
        nearest = run.Centre();
      }
    }
    return nearest;
  }

 private:
  // Whether the curve goes on through the run at (x, row) along `slope`: runs
  // on the slope's line in every pixel column up to `reach` away, on both
  // sides or, with `forward` not 0, on that side only (and where the picture
  // ends, on the side inside it). A letter's stroke, a dot or a dash's last
  // pixels end sooner.
  bool Continues(int x, double row, double slope, int reach, int forward) {
    for (const int side : {-1, 1}) {
      if (forward != 0 && side != forward) {
        continue;
      }
      // `reach` is along the curve: a steep curve covers fewer pixel columns.
      const int columns = std::max(1, int(reach / std::sqrt(1 + slope * slope)));
      for (int step = 1; step <= columns; ++step) {
        const int dx = side * step;
        if (x + dx < 0 || x + dx >= matcher_.Width()) {
          break;
        }
        const double expected = row + slope * dx;
        matcher_.FindRuns(x + dx, int(std::floor(expected - 1.5)), int(std::ceil(expected + 1.5)),
                          neighbours_);
        if (neighbours_.empty()) {
          return false;
        }
      }
    }
    return true;
  }

  const CurveMatcher& matcher_;
  const TraceOptions& options_;
  int thickness_;
  std::vector<Run> runs_;
  std::vector<Run> neighbours_;
};

// The vertical length of the curve's run through the pointer's own pixel
// column (the nearest run within 3 rows), or 1 when there is none.
int ThicknessAt(const CurveMatcher& matcher, int x, int y) {
  std::vector<Run> runs;
  matcher.FindRuns(x, y - 3, y + 3, runs);
  int best = 1;
  double nearest = 1e9;
  for (const Run& run : runs) {
    const double distance = std::abs(run.Centre() - y);
    if (distance < nearest) {
      nearest = distance;
      best = run.Length();
    }
  }
  return best;
}

int HeightOfRow(int pictureHeight, double row) {
  return static_cast<int>(RoundHalfEven(static_cast<long double>(pictureHeight) - row));
}

}  // namespace

std::uint32_t CurveColorAt(const TBitmap& picture, int x, int y) {
  x = std::clamp(x, 0, picture.Width() - 1);
  y = std::clamp(y, 0, picture.Height() - 1);
  const std::uint32_t background = BackgroundAround(picture, x, y);
  std::uint32_t best = picture.Pixel(x, y) & 0xFFFFFF;
  int bestDistance = DistanceSquared(best, background);
  // Nearer pixels first, so that of equally strong ones the pointer's own wins.
  for (int radius = 1; radius <= 2; ++radius) {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != radius) {
          continue;
        }
        const int px = x + dx;
        const int py = y + dy;
        if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
          continue;
        }
        const std::uint32_t c = picture.Pixel(px, py) & 0xFFFFFF;
        const int distance = DistanceSquared(c, background);
        if (distance > bestDistance) {
          best = c;
          bestDistance = distance;
        }
      }
    }
  }
  return best;
}

TraceReport TraceCurve(const TBitmap& picture, GridCells& cells, int line, int pointerX,
                       int pointerY, const TraceOptions& options) {
  GrowToHoldRow(cells, line);
  const int width = picture.Width();
  const int height = picture.Height();
  // Columns inside both the table and the picture.
  const int lastCol = std::min(cells.ColCount() - 1, (width - 1) / kColumnStep + 1);
  if (width <= 0 || height <= 0 || lastCol < 1) {
    return {};
  }
  pointerX = std::clamp(pointerX, 0, width - 1);
  pointerY = std::clamp(pointerY, 0, height - 1);

  const std::uint32_t color = CurveColorAt(picture, pointerX, pointerY);
  int tolerance = options.colorTolerance;
  if (tolerance <= 0) {
    const double contrast =
        std::sqrt(double(DistanceSquared(color, BackgroundAround(picture, pointerX, pointerY))));
    tolerance = std::max(24, int(contrast / 2));
  }
  const CurveMatcher matcher(picture, color, tolerance);
  Walker walker(matcher, options, ThicknessAt(matcher, pointerX, pointerY));

  std::map<int, TracedColumn> outcomes;
  // A kept cell's row, when it holds a number.
  auto keptRow = [&](int col) -> std::optional<double> {
    const std::string_view text = cells.Cell(col, line);
    if (text.empty()) {
      return std::nullopt;
    }
    const std::optional<std::int32_t> value = TryStrToInt(text);
    outcomes[col] = {col, TraceOutcome::Kept, value.value_or(0)};
    if (!value) {
      return std::nullopt;
    }
    return double(height) - *value;
  };

  // The slope at the pointer, from the curve 3 pixels either side: a steep
  // curve leaves the start row by more than the largest jump within a column.
  double startSlope = 0;
  {
    const std::optional<double> left = walker.NearestRun(pointerX - 3, pointerY);
    const std::optional<double> right = walker.NearestRun(pointerX + 3, pointerY);
    if (left && right) {
      startSlope = (*right - *left) / 6;
    } else if (left) {
      startSlope = (pointerY - *left) / 3;
    } else if (right) {
      startSlope = (*right - pointerY) / 3;
    }
  }

  // The start column, measured from the pointer itself.
  const int startCol = std::clamp(SnapColumn(pointerX), 1, lastCol);
  Track start;
  const int startX = static_cast<int>(ColumnX(startCol));
  if (!cells.Cell(startCol, line).empty()) {
    if (const std::optional<double> row = keptRow(startCol)) {
      start.points.push_back({startX, *row});
    }
  } else {
    const Measurement m =
        walker.MeasureAt(startX, pointerY + startSlope * (startX - pointerX), startSlope, 1, 0);
    if (m.kind == Measure::Found) {
      const int h = HeightOfRow(height, m.y);
      cells.SetCell(startCol, line, IntToStr(h));
      outcomes[startCol] = {startCol, TraceOutcome::Filled, h};
      start.points.push_back({startX, m.y});
    } else {
      outcomes[startCol] = {
          startCol, m.kind == Measure::Unsure ? TraceOutcome::Unsure : TraceOutcome::Skipped, 0};
    }
  }
  if (start.points.empty()) {
    start.points.push_back({pointerX, pointerY});
  }
  // A point one pixel back along the slope: the first predictions follow it.
  const auto [x0, y0] = start.points.back();
  start.points.insert(start.points.begin(), {x0 - 1, y0 - startSlope});

  for (const int step : {1, -1}) {
    Track track = start;
    int misses = 0;
    for (int col = startCol + step; col >= 1 && col <= lastCol; col += step) {
      const int x = static_cast<int>(ColumnX(col));
      if (!cells.Cell(col, line).empty()) {
        // The user's height wins and steers what follows.
        if (const std::optional<double> row = keptRow(col)) {
          track.points.push_back({x, *row});
          misses = 0;
        }
        continue;
      }
      const auto [predicted, slope] = track.Predict(x);
      const int since =
          static_cast<int>(std::lround(std::abs(x - track.points.back().first) / kColumnStep));
      const Measurement m = walker.MeasureAt(x, predicted, slope, since, step);
      if (m.kind == Measure::Found) {
        const int h = HeightOfRow(height, m.y);
        cells.SetCell(col, line, IntToStr(h));
        outcomes[col] = {col, TraceOutcome::Filled, h};
        track.points.push_back({x, m.y});
        misses = 0;
        continue;
      }
      outcomes[col] = {col,
                       m.kind == Measure::Unsure ? TraceOutcome::Unsure : TraceOutcome::Skipped, 0};
      if (++misses >= options.missesToStop) {
        break;
      }
    }
  }

  // The span between the first and last column with a height.
  TraceReport report;
  std::vector<TracedColumn> traced;
  for (const auto& [col, column] : outcomes) {
    traced.push_back(column);
  }
  auto hasHeight = [](const TracedColumn& c) {
    return c.outcome == TraceOutcome::Filled || c.outcome == TraceOutcome::Kept;
  };
  const auto first = std::find_if(traced.begin(), traced.end(), hasHeight);
  if (first == traced.end()) {
    return report;
  }
  const auto last = std::find_if(traced.rbegin(), traced.rend(), hasHeight).base();
  report.columns.assign(first, last);
  const TracedColumn* before = nullptr;
  for (std::size_t i = 0; i < report.columns.size(); ++i) {
    TracedColumn& column = report.columns[i];
    if (hasHeight(column)) {
      before = &column;
      report.filled += column.outcome == TraceOutcome::Filled ? 1 : 0;
      continue;
    }
    (column.outcome == TraceOutcome::Unsure ? report.unsure : report.skipped) += 1;
    const auto after = std::find_if(report.columns.begin() + std::ptrdiff_t(i) + 1,
                                    report.columns.end(), hasHeight);
    const double t = double(column.col - before->col) / double(after->col - before->col);
    column.height =
        static_cast<int>(std::lround(before->height + t * double(after->height - before->height)));
  }
  return report;
}

void MarkUntracedColumns(TCanvas& canvas, const TraceReport& report, int pictureHeight) {
  constexpr int kArm = 3;
  for (const TracedColumn& column : report.columns) {
    if (column.outcome != TraceOutcome::Skipped && column.outcome != TraceOutcome::Unsure) {
      continue;
    }
    canvas.SetPenColor(column.outcome == TraceOutcome::Unsure ? kUnsureMarkColor
                                                              : kSkippedMarkColor);
    const int x = static_cast<int>(ColumnX(column.col));
    const int y = pictureHeight - column.height;
    canvas.MoveTo(x - kArm, y - kArm);
    canvas.LineTo(x + kArm + 1, y + kArm + 1);
    canvas.MoveTo(x + kArm, y - kArm);
    canvas.LineTo(x - kArm - 1, y + kArm + 1);
  }
}

}  // namespace vantrel
