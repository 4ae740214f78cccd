#include "commands/curve_tracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <cstdio>

#include "commands/table_edits.h"
#include "commands/trace_check.h"
#include "commands/trace_inks.h"
#include "commands/trace_path.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

using tracing::ColumnRuns;
using tracing::InkClassifier;
using tracing::PathPoint;
using tracing::Walker;
using tracing::WalkGuides;
using tracing::WalkStart;

// A guide the curve does not cross visibly (a dash's gap, a marker, a grid
// line of the curve's own colour on the guide) takes its height from the
// curve's pixels at most this far either side.
constexpr int kBridgeReach = 6;
// Each side's straight line is fitted to the heights this far back from its
// nearest one.
constexpr int kSideSpan = 5;
// Two sides' lines whose slopes differ by more than this meet in a kink.
constexpr double kKinkSlopes = 0.2;
// Where the path and the greedy walk read heights this many rows apart, the
// user looks.
constexpr double kSecondOpinion = 1.5;

int HeightOfRow(int pictureHeight, double row) {
  return static_cast<int>(RoundHalfEven(static_cast<long double>(pictureHeight) - row));
}

// The greedy walk's reading: its rows, its runs' lengths, the columns it
// reached either side.
struct WalkReading {
  std::map<int, double> rows;
  std::map<int, tracing::WalkedPoint> points;
  int left = 0;
  int right = 0;
};

// What the path found: the curve's row at each pixel column taken, the guide
// columns left unsure, and the columns reached either side.
struct Walked {
  std::map<int, double> rows;
  std::map<int, tracing::WalkedPoint> points;
  std::set<int> unsure;
  // The greedy walk's, the second reading.
  WalkReading walk;
  int left = 0;
  int right = 0;
};

// The greedy walk, column by column from the start: a second reading of the
// curve that the path's heights are held against, and that gives a height
// where the path has none.
WalkReading WalkBothWays(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start) {
  std::vector<PathPoint> path = {{start.x, start.run.Centre(), start.run.Length()}};
  WalkReading reading;
  for (const int dir : {1, -1}) {
    Walker walker(runs, guides, start, dir, &path, nullptr);
    while (walker.Step()) {
    }
    (dir > 0 ? reading.right : reading.left) = walker.Reached();
  }
  for (const PathPoint& point : path) {
    reading.rows.emplace(point.x, point.row);
    reading.points.emplace(point.x, tracing::WalkedPoint{point.row, point.length});
  }
  return reading;
}

Walked FollowPath(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start) {
  const tracing::TracedPath path = tracing::FindPath(runs, guides, start);
  Walked walked;
  walked.left = std::min(path.left, start.x);
  walked.right = std::max(path.right, start.x);
  for (const PathPoint& point : path.points) {
    walked.rows.emplace(point.x, point.row);
    walked.points.emplace(point.x, tracing::WalkedPoint{point.row, point.length});
  }
  walked.unsure = path.unsure;
  return walked;
}

// The least-squares line through the rows from `first` to `last` (inclusive,
// either order), at x; the row itself where there is one.
double LineAt(const std::map<int, double>& rows, int first, int last, int x) {
  double n = 0;
  double sumX = 0;
  double sumRow = 0;
  for (auto it = rows.lower_bound(std::min(first, last));
       it != rows.end() && it->first <= std::max(first, last); ++it) {
    n += 1;
    sumX += it->first;
    sumRow += it->second;
  }
  const double meanX = sumX / n;
  const double meanRow = sumRow / n;
  double sxx = 0;
  double sxy = 0;
  for (auto it = rows.lower_bound(std::min(first, last));
       it != rows.end() && it->first <= std::max(first, last); ++it) {
    sxx += (it->first - meanX) * (it->first - meanX);
    sxy += (it->first - meanX) * (it->second - meanRow);
  }
  return sxx > 0 ? meanRow + sxy / sxx * (x - meanX) : meanRow;
}

// The row at a guide x the curve does not show at: the curve's line on each
// side carried to x, the nearer side weighing more. Each side is judged
// alone, so that a kink under a marker on the guide is where both lines
// meet, not cut off between them.
std::optional<double> BridgedRow(const std::map<int, double>& rows, int x) {
  const auto right = rows.upper_bound(x);
  if (right == rows.begin() || right == rows.end() || right->first - x > kBridgeReach) {
    return std::nullopt;
  }
  const int leftX = std::prev(right)->first;
  const int rightX = right->first;
  if (x - leftX > kBridgeReach) {
    return std::nullopt;
  }
  const double fromLeft = LineAt(rows, leftX - kSideSpan, leftX, x);
  const double fromRight = LineAt(rows, rightX, rightX + kSideSpan, x);
  const double toLeft = x - leftX;
  const double toRight = rightX - x;
  // Where the two lines cross inside the gap (a kink under a marker), the
  // curve is the left one up to the crossing and the right one after it.
  const double leftSlope = LineAt(rows, leftX - kSideSpan, leftX, leftX + 1) -
                           LineAt(rows, leftX - kSideSpan, leftX, leftX);
  const double rightSlope = LineAt(rows, rightX, rightX + kSideSpan, rightX + 1) -
                            LineAt(rows, rightX, rightX + kSideSpan, rightX);
  if (std::abs(leftSlope - rightSlope) > kKinkSlopes) {
    // Both lines at x, written as values at x plus slope times the offset.
    const double crossing = x + (fromRight - fromLeft) / (leftSlope - rightSlope);
    if (crossing > leftX && crossing < rightX) {
      return x <= crossing ? fromLeft : fromRight;
    }
  }
  return (toRight * fromLeft + toLeft * fromRight) / (toLeft + toRight);
}

// The line with the heights found, written as one row of texts: its history
// step holds the row once, not two texts per guide.
void WriteLine(GridCells& cells, int line, int lastCol, const std::vector<TracedColumn>& columns) {
  std::vector<std::string> texts(std::size_t(lastCol) + 1);
  bool filled = false;
  for (int col = 0; col <= lastCol; ++col) {
    texts[std::size_t(col)] = cells.Cell(col, line);
  }
  for (const TracedColumn& column : columns) {
    if (column.outcome == TraceOutcome::Filled) {
      texts[std::size_t(column.col)] = IntToStr(column.height);
      filled = true;
    }
  }
  if (!filled) {
    return;
  }
  PackedRowsBuilder row(lastCol + 1, 1);
  for (const std::string& text : texts) {
    row.AddCell(text);
  }
  row.EndRow();
  cells.SetRows(line, row.Take());
}

// The outcome of every guide column the walks reached; the heights found are
// written into the line.
std::vector<TracedColumn> FillGuides(GridCells& cells, int line, int lastCol, int pictureHeight,
                                     const Walked& walked, ColumnRuns& runs) {
  std::vector<TracedColumn> columns;
  tracing::HeightCheck check(runs, walked.points);
  tracing::HeightCheck walkCheck(runs, walked.walk.points);
  for (int col = 1; col <= lastCol; ++col) {
    const int x = static_cast<int>(ColumnX(col));
    if (x < walked.left || x > walked.right) {
      continue;
    }
    if (const std::string_view text = cells.Cell(col, line); !text.empty()) {
      columns.push_back({col, TraceOutcome::Kept, TryStrToInt(text).value_or(0)});
      continue;
    }
    std::optional<double> row;
    if (const auto found = walked.rows.find(x); found != walked.rows.end()) {
      row = found->second;
    } else {
      row = BridgedRow(walked.rows, x);
    }
    std::optional<double> second;
    if (const auto found = walked.walk.rows.find(x); found != walked.walk.rows.end()) {
      second = found->second;
    } else {
      second = BridgedRow(walked.walk.rows, x);
    }
    if (std::getenv("VANTREL_PATH_DEBUG") && row && second && std::abs(*row - *second) > kSecondOpinion) std::fprintf(stderr, "veto %d path %.1f walk %.1f\n", x, *row, *second);
    if (walked.unsure.count(x) || (row && second && std::abs(*row - *second) > kSecondOpinion)) {
      // Another way was about as good: the user looks.
      columns.push_back({col, TraceOutcome::Unsure, 0});
    } else if (!row && second && std::getenv("VANTREL_UNION") && walkCheck.Confirms(x, *second)) {
      // Inside the path's span, the walk read a guide the path could not.
      columns.push_back({col, TraceOutcome::Filled, HeightOfRow(pictureHeight, *second)});
    } else if (row && check.Confirms(x, *row)) {
      columns.push_back({col, TraceOutcome::Filled, HeightOfRow(pictureHeight, *row)});
    } else if (row) {
      // The ink does not bear the height out: the user looks.
      if (std::getenv("VANTREL_PATH_DEBUG")) std::fprintf(stderr, "unsure %d by the check, row %.1f\n", x, *row);
      columns.push_back({col, TraceOutcome::Unsure, 0});
    } else {
      columns.push_back({col, TraceOutcome::Skipped, 0});
    }
  }
  WriteLine(cells, line, lastCol, columns);
  return columns;
}

// Whether the walk saw the curve at a guide column: a height there, a guide
// it left unsure, or one between the first and last pixel column it followed.
bool InTracedSpan(const TracedColumn& column, const Walked& walked) {
  if (column.outcome == TraceOutcome::Filled || column.outcome == TraceOutcome::Kept ||
      column.outcome == TraceOutcome::Unsure) {
    return true;
  }
  const int x = static_cast<int>(ColumnX(column.col));
  return !walked.rows.empty() && x >= walked.rows.begin()->first &&
         x <= walked.rows.rbegin()->first;
}

// The row the walk followed nearest to x (none when it followed nothing).
std::optional<double> NearestRow(const std::map<int, double>& rows, int x) {
  if (rows.empty()) {
    return std::nullopt;
  }
  const auto after = rows.lower_bound(x);
  if (after == rows.begin()) {
    return after->second;
  }
  const auto before = std::prev(after);
  if (after == rows.end() || x - before->first <= after->first - x) {
    return before->second;
  }
  return after->second;
}

// Every guide the curve crosses, counted, with each empty column's mark
// between its traced neighbours (beside the curve's nearest pixel at the
// ends of the span, where one of them is missing).
TraceReport ReportOf(const std::vector<TracedColumn>& traced, const Walked& walked,
                     int pictureHeight) {
  TraceReport report;
  auto hasHeight = [](const TracedColumn& c) {
    return c.outcome == TraceOutcome::Filled || c.outcome == TraceOutcome::Kept;
  };
  auto inSpan = [&walked](const TracedColumn& c) { return InTracedSpan(c, walked); };
  const auto first = std::find_if(traced.begin(), traced.end(), inSpan);
  if (first == traced.end()) {
    return report;
  }
  const auto last = std::find_if(traced.rbegin(), traced.rend(), inSpan).base();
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
    const int x = static_cast<int>(ColumnX(column.col));
    if (before != nullptr && after != report.columns.end()) {
      const double t = double(column.col - before->col) / double(after->col - before->col);
      column.height = static_cast<int>(
          std::lround(before->height + t * double(after->height - before->height)));
    } else if (const std::optional<double> row = NearestRow(walked.rows, x)) {
      column.height = HeightOfRow(pictureHeight, *row);
    } else {
      const TracedColumn& neighbour = before != nullptr ? *before : *after;
      column.height = neighbour.height;
    }
  }
  return report;
}

}  // namespace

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

  const std::uint32_t background = tracing::BackgroundAround(picture, pointerX, pointerY);
  InkClassifier inks(picture, tracing::CurveColorNear(picture, pointerX, pointerY, background),
                     background);
  ColumnRuns runs(inks);
  if (std::getenv("VANTREL_PATH_DEBUG")) {
    std::fprintf(stderr, "pointer %d %d curve %06x background %06x\n", pointerX, pointerY, inks.CurveColor(), background);
    for (int y = pointerY - 5; y <= pointerY + 5; ++y) {
      if (y < 0 || y >= height) continue;
      std::fprintf(stderr, "  row %d:", y);
      for (int x = pointerX - 3; x <= pointerX + 3; ++x) {
        if (x < 0 || x >= width) continue;
        std::fprintf(stderr, " %06x%c", inks.Pixel(x, y), "BCEO"[int(inks.At(x, y))]);
      }
      std::fprintf(stderr, "\n");
    }
  }
  const WalkGuides guides{
      [lastCol](int x) {
        const bool guide = x % kColumnStep == 0 && x / kColumnStep + 1 <= lastCol;
        if (guide) {
          // The walk knows no share of its way: it goes on while the curve does.
          ReportProgress(Work::kTrace, 0, 0);
        }
        return guide;
      },
      // The user's heights win and steer what follows.
      [&cells, line, height](int x) -> std::optional<double> {
        const std::optional<std::int32_t> value =
            TryStrToInt(cells.Cell(x / kColumnStep + 1, line));
        return value ? std::optional<double>(double(height) - *value) : std::nullopt;
      },
      options.missesToStop};
  Walked walked;
  walked.left = walked.right = pointerX;
  if (const std::optional<WalkStart> start = tracing::FindStart(runs, pointerX, pointerY)) {
    walked = FollowPath(runs, guides, *start);
    walked.walk = WalkBothWays(runs, guides, *start);
    walked.left = std::min(walked.left, walked.walk.left);
    walked.right = std::max(walked.right, walked.walk.right);
  }
  return ReportOf(FillGuides(cells, line, lastCol, height, walked, runs), walked, height);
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
