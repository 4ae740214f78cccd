// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/curve_tracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "commands/plot_frame.h"
#include "commands/table_edits.h"
#include "commands/trace_check.h"
#include "commands/trace_inks.h"
#include "commands/trace_path.h"
#include "commands/trace_walk_rules.h"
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
// Where the curve's ink ends in paper, its last columns may be only the cap
// of its stroke, beyond the curve's last point: as many as half the curve's
// thickness (none on a thin line) give no height. Paper is looked for this
// many columns past the end, along its course, this many rows beyond the
// curve's edge: a dash's gap is not the curve's end.
constexpr int kEndPaperColumns = 10;
constexpr int kEndPaperRows = 2;
// A height on a short piece beside a mark stands where the line of this
// many columns of the path off such pieces, within this many columns of it,
// passes it within this many rows.
constexpr int kStubLine = 4;
constexpr int kStubReach = 16;
constexpr double kStubOff = 1.5;
// A curve whose colour lies less than this many times the paper's mottle
// from the paper is lost in it.
constexpr double kFaintMottle = 2;
// A scan's paper is mottled in at least this share (in percent) of its steps
// between pixels.
constexpr int kMottledPercent = 75;
// The frame's lines are this many pixels either side of where they were
// found.
constexpr double kFrameBand = 1.0;
// A guide more than this beyond the middle of the frame's side is outside
// the plot.
constexpr double kFrameOutside = 0.5;
// A side found slanted is a straight line of whole pixels where one within
// this many pixels of it is dark (this far from the background) along this
// share of the picture.
constexpr int kStraightReach = 2;
constexpr int kFrameDark = 173;
constexpr double kStraightShare = 0.45;
// A frame's side is of the curve's ink where this share of the pixels along
// it, every few pixels, are.
constexpr int kFrameSampleStep = 4;
constexpr double kFrameCurveShare = 0.5;

int HeightOfRow(int pictureHeight, double row) {
  return static_cast<int>(RoundHalfEven(static_cast<long double>(pictureHeight) - row));
}

// What a trace read: the curve's row at each pixel column taken, the guide
// columns left unsure, and the columns reached either side.
struct Walked {
  std::map<int, double> rows;
  std::map<int, tracing::WalkedPoint> points;
  std::set<int> unsure;
  // The path's columns on long pieces of the curve's ink.
  std::set<int> firm;
  std::set<int> stubs;
  int left = 0;
  int right = 0;
};

// The greedy walk, column by column from the start, right and then left.
Walked WalkBothWays(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start) {
  Walked walked;
  walked.left = walked.right = start.x;
  std::vector<PathPoint> path = {{start.x, start.run.Centre(), start.run.Length()}};
  std::vector<int> unsure;
  for (const int dir : {1, -1}) {
    Walker walker(runs, guides, start, dir, &path, &unsure);
    while (walker.Step()) {
    }
    (dir > 0 ? walked.right : walked.left) = walker.Reached();
  }
  for (const PathPoint& point : path) {
    walked.rows.emplace(point.x, point.row);
    walked.points.emplace(point.x, tracing::WalkedPoint{point.row, point.length});
  }
  walked.unsure.insert(unsure.begin(), unsure.end());
  return walked;
}

// The global path over the curve's pieces.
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
  walked.firm = path.firm;
  walked.stubs = path.stubs;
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
// meet, not cut off between them; with `kinks`, where the two lines cross
// inside the gap, the one on x's side of the crossing.
std::optional<double> BridgedRow(const std::map<int, double>& rows, int x, bool kinks) {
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
  if (kinks && std::abs(leftSlope - rightSlope) > kKinkSlopes) {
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

// The row a reading gives at guide x: its own, or bridged across a gap.
std::optional<double> RowAt(const Walked& walked, int x, bool kinks) {
  if (const auto found = walked.rows.find(x); found != walked.rows.end()) {
    return found->second;
  }
  return BridgedRow(walked.rows, x, kinks);
}

// Whether the path's height at x stands on long pieces: its own column's,
// or, bridged, those of its nearest columns either side.
bool Firm(const Walked& walked, int x) {
  if (walked.rows.count(x)) {
    return walked.firm.count(x) > 0;
  }
  const auto right = walked.rows.upper_bound(x);
  return right != walked.rows.begin() && right != walked.rows.end() &&
         walked.firm.count(right->first) && walked.firm.count(std::prev(right)->first);
}

// Whether the curve's ink ends in paper past column x (its last, going `dir`):
// nothing of it within a few columns beyond, about its row there. Not at the
// picture's edge, where the curve may go on.
bool InkEndsPast(ColumnRuns& runs, int x, double row, double slope, int dir, double thickness) {
  const int beyond = x + dir * kEndPaperColumns;
  if (beyond < 0 || beyond >= runs.Width()) {
    return false;
  }
  for (int k = 1; k <= kEndPaperColumns; ++k) {
    const int column = x + dir * k;
    const int reach = static_cast<int>(std::ceil(thickness + std::abs(slope) * k)) + kEndPaperRows;
    const int y = static_cast<int>(std::lround(row + slope * dir * k));
    for (int r = std::max(0, y - reach); r <= std::min(runs.Height() - 1, y + reach); ++r) {
      if (tracing::IsCurveInk(runs.At(column, r))) {
        return false;
      }
    }
  }
  return true;
}

// The guides at the path's ends that may hold only its stroke's cap.
std::set<int> CapGuides(const Walked& walked, ColumnRuns& runs, double thickness) {
  std::set<int> caps;
  if (walked.rows.empty()) {
    return caps;
  }
  const int cap = static_cast<int>(thickness / 2);
  const std::pair<int, double> ends[2] = {*walked.rows.begin(), *walked.rows.rbegin()};
  for (const int dir : {-1, 1}) {
    const auto& [x, row] = ends[dir > 0];
    const double slope = LineAt(walked.rows, x - dir * kSideSpan, x, x + 1) -
                         LineAt(walked.rows, x - dir * kSideSpan, x, x);
    if (InkEndsPast(runs, x, row, slope, dir, thickness)) {
      for (int k = 0; k < cap; ++k) {
        caps.insert(x - dir * k);
      }
    }
  }
  return caps;
}

// Whether the height on a short piece beside a mark lies on the curve's line
// on one side, fitted to the path's columns off such pieces nearest x: a
// stub of the line goes on as it, a marker's arm parts from both.
bool StubOnLine(const Walked& walked, int x, double row) {
  for (const int dir : {-1, 1}) {
    std::map<int, double> line;
    for (int k = x + dir; k != x + dir * (kStubReach + 1) && int(line.size()) < kStubLine;
         k += dir) {
      if (const auto found = walked.rows.find(k);
          found != walked.rows.end() && !walked.stubs.count(k)) {
        line.insert(*found);
      }
    }
    if (int(line.size()) >= kStubLine &&
        std::abs(LineAt(line, line.begin()->first, line.rbegin()->first, x) - row) <= kStubOff) {
      return true;
    }
  }
  return false;
}

// Whether x lies beyond the plot frame's left or right side at the row: a
// curve's data lie inside it, and ink beyond is a marker's arm past the
// frame at the curve's first or last point.
bool OutsideBox(const markers::PlotFrame* box, int x, double row) {
  return box != nullptr &&
         (x < box->left.At(row) - kFrameOutside || x > box->right.At(row) + kFrameOutside);
}

// The outcome of every guide column the trace reached; the heights found are
// written into the line. With a second reading (the greedy walk beside the
// path), a height the two read more than a little apart is left unsure.
std::vector<TracedColumn> FillGuides(GridCells& cells, int line, int lastCol, int pictureHeight,
                                     const Walked& walked, const Walked* second, ColumnRuns& runs,
                                     const markers::PlotFrame* box) {
  std::vector<TracedColumn> columns;
  const bool path = second != nullptr;
  tracing::HeightCheck check(runs, walked.points, path);
  const std::set<int> caps = path ? CapGuides(walked, runs, check.Thickness()) : std::set<int>{};
  for (int col = 1; col <= lastCol; ++col) {
    const int x = static_cast<int>(ColumnX(col));
    if (x < walked.left || x > walked.right) {
      continue;
    }
    if (const std::string_view text = cells.Cell(col, line); !text.empty()) {
      columns.push_back({col, TraceOutcome::Kept, TryStrToInt(text).value_or(0)});
      continue;
    }
    const std::optional<double> row = RowAt(walked, x, path);
    const std::optional<double> other = second ? RowAt(*second, x, false) : std::nullopt;
    if (path && (walked.unsure.count(x) || caps.count(x) || (row && OutsideBox(box, x, *row)) ||
                 (row && other && std::abs(*row - *other) > kSecondOpinion))) {
      // Another way was about as good, or the walk read another height: the
      // user looks.
      columns.push_back({col, TraceOutcome::Unsure, 0});
    } else if (row && path && walked.stubs.count(x) && !StubOnLine(walked, x, *row)) {
      // On a marker's arm, not a stub of the line beside it: the user looks.
      columns.push_back({col, TraceOutcome::Unsure, 0});
    } else if (row && path && !other && !Firm(walked, x)) {
      // Only the path reads a height here, and not on a long piece of the
      // curve: the user looks.
      columns.push_back({col, TraceOutcome::Unsure, 0});
    } else if (row && check.Confirms(x, *row)) {
      columns.push_back({col, TraceOutcome::Filled, HeightOfRow(pictureHeight, *row)});
    } else if (row) {
      // The ink does not bear the height out: the user looks.
      columns.push_back({col, TraceOutcome::Unsure, 0});
    } else {
      columns.push_back(
          {col, walked.unsure.count(x) ? TraceOutcome::Unsure : TraceOutcome::Skipped, 0});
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
    } else if (before != nullptr || after != report.columns.end()) {
      const TracedColumn& neighbour = before != nullptr ? *before : *after;
      column.height = neighbour.height;
    }
    // Else the span holds no height and the walk no row to place the mark
    // by (a trace that found nothing it would write): it stays at 0.
  }
  return report;
}

// The straight line of dark pixels within a pixel or two of a side found
// slanted, where one runs along most of the picture: a chart drawn by a
// program has its frame on whole pixels.
void Straighten(const TBitmap& picture, std::uint32_t background, bool upright,
                markers::FrameLine& side) {
  const int length = upright ? picture.Height() : picture.Width();
  const int across = upright ? picture.Width() : picture.Height();
  const int middle = static_cast<int>(std::lround(side.At(length / 2.0)));
  int best = -1;
  int bestCount = 0;
  for (int at = std::max(0, middle - kStraightReach);
       at <= std::min(across - 1, middle + kStraightReach); ++at) {
    int count = 0;
    for (int along = 0; along < length; ++along) {
      const std::uint32_t pixel = upright ? picture.Pixel(at, along) : picture.Pixel(along, at);
      count +=
          tracing::DistanceSquared(pixel & 0xFFFFFF, background) >= kFrameDark * kFrameDark ? 1 : 0;
    }
    if (count > bestCount) {
      best = at;
      bestCount = count;
    }
  }
  if (best >= 0 && bestCount >= kStraightShare * length) {
    side = {double(best), 0};
  }
}

// The plot's frame, the long dark lines around its area, where all four
// sides are found: two long straight lines may be a curve's flat and steep
// stretches, or a curve that runs along an axis.
std::optional<markers::PlotFrame> BoxOf(const TBitmap& picture, std::uint32_t background) {
  markers::PlotFrame frame = markers::FindPlotFrame(picture, background);
  markers::FrameLine* sides[4] = {&frame.top, &frame.bottom, &frame.left, &frame.right};
  const double edges[4] = {0, double(picture.Height() - 1), 0, double(picture.Width() - 1)};
  for (int k = 0; k < 4; ++k) {
    if (sides[k]->slope == 0 && sides[k]->at == edges[k]) {
      return std::nullopt;
    }
    Straighten(picture, background, k >= 2, *sides[k]);
  }
  return frame;
}

// The sides of the plot's frame that are of
// the curve's own ink (a black curve in a black frame): a curve that meets
// the frame does not go on along it. A frame of another ink is told apart by
// its colour already.
std::vector<tracing::RuledLine> FrameLines(const markers::PlotFrame& frame, const TBitmap& picture,
                                           tracing::InkClassifier& inks) {
  const markers::FrameLine* sides[4] = {&frame.top, &frame.bottom, &frame.left, &frame.right};
  std::vector<tracing::RuledLine> lines;
  for (int k = 0; k < 4; ++k) {
    const bool upright = k >= 2;
    const int length = upright ? picture.Height() : picture.Width();
    int samples = 0;
    int curve = 0;
    for (int along = length / 10; along < length - length / 10; along += kFrameSampleStep) {
      const int across = static_cast<int>(std::lround(sides[k]->At(along)));
      const int x = upright ? across : along;
      const int y = upright ? along : across;
      if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) {
        continue;
      }
      ++samples;
      curve += tracing::IsCurveInk(inks.At(x, y)) ? 1 : 0;
    }
    if (samples > 0 && curve >= kFrameCurveShare * samples) {
      lines.push_back({upright, sides[k]->at, sides[k]->slope});
    }
  }
  return lines;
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

  const bool path = options.method == TraceMethod::Path;
  const tracing::InkReach reach = path ? tracing::InkReach::Around : tracing::InkReach::Reached;
  const std::uint32_t background = tracing::BackgroundAround(picture, pointerX, pointerY);
  const std::uint32_t curve =
      tracing::CurveColorNear(picture, pointerX, pointerY, background, reach);
  InkClassifier inks(picture, curve, background, reach);
  // A curve no further from the paper than a scan's paper varies is not told
  // from its mottle: nothing is traced.
  const double mottle = tracing::PaperMottle(picture, pointerX, pointerY, background);
  const bool faint = path && tracing::Distance(curve, background) < kFaintMottle * mottle;
  // Mottled paper, as most of it is: not a flat chart's paper about a grid
  // line's edges.
  inks.SetMottled(tracing::PaperMottle(picture, pointerX, pointerY, background, kMottledPercent) >
                  tracing::kMottledPaper);
  const std::optional<markers::PlotFrame> box = path ? BoxOf(picture, background) : std::nullopt;
  if (box) {
    inks.RuleOut(FrameLines(*box, picture, inks), kFrameBand);
  }
  ColumnRuns runs(inks);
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
  Walked second;
  if (const std::optional<WalkStart> start =
          faint ? std::nullopt : tracing::FindStart(runs, pointerX, pointerY, path)) {
    if (path) {
      walked = FollowPath(runs, guides, *start);
      second = WalkBothWays(runs, guides, *start);
    } else {
      walked = WalkBothWays(runs, guides, *start);
    }
  }
  return ReportOf(FillGuides(cells, line, lastCol, height, walked, path ? &second : nullptr, runs,
                             box ? &*box : nullptr),
                  walked, height);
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
