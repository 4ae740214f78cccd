// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/values_step.h"

#include "model/line_labels_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "commands/chart_points.h"
#include "commands/fit_texts.h"
#include "commands/values_export.h"
#include "model/axis_dates.h"
#include "model/round_values.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"
#include "platform/core/raw_buffer.h"

namespace vantrel {

namespace {

constexpr std::size_t kPiece = std::size_t{256} << 10;
// One line ready for the sweep: its points in ascending X, in the scale the
// interpolation works in.
struct SweptLine {
  std::vector<double> xs;
  std::vector<double> ys;      // as the point has it
  std::vector<double> scaled;  // in the interpolation's scale
  std::size_t next = 0;        // the first point whose X is above the last row's
};

SweptLine Sweepable(const ChartLine& line, bool logX, bool logY) {
  std::vector<ChartPoint> points = line.points;
  // Column order is X order on most charts; a reversed or folded line is
  // sorted, so that neighbours in X are taken.
  const auto byX = [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; };
  if (!std::is_sorted(points.begin(), points.end(), byX)) {
    std::reverse(points.begin(), points.end());
    if (!std::is_sorted(points.begin(), points.end(), byX)) {
      // The points are still reversed here, so those of equal X end up in the opposite of their
      // first order.
      std::stable_sort(points.begin(), points.end(), byX);
    }
  }
  SweptLine swept;
  swept.xs.reserve(points.size());
  swept.ys.reserve(points.size());
  swept.scaled.reserve(points.size());
  for (const ChartPoint& p : points) {
    swept.xs.push_back(logX ? std::log10(p.x) : p.x);
    swept.ys.push_back(p.y);
    swept.scaled.push_back(logY ? std::log10(p.y) : p.y);
  }
  return swept;
}

}  // namespace

StepRange DefaultStepRange(const GridCells& cells, const Calibration& calibration) {
  double low = HUGE_VAL;
  double high = -HUGE_VAL;
  for (const ChartLine& line : ChartLines(cells, calibration, NonNumberCells::Skip)) {
    for (const ChartPoint& p : line.points) {
      low = std::min(low, p.x);
      high = std::max(high, p.x);
    }
  }
  if (!(low <= high)) {
    return {0, 1, 0};
  }
  if (low == high) {
    return {low, 1, high};
  }
  if (calibration.Kind(Axis::X) == AxisKind::Date) {
    // A round number of days, from midnights.
    const RoundStep days = StepNear((high - low) / kDaySeconds, 100);
    const double unit = days.Value() * kDaySeconds;
    return {std::ceil(low / unit - 1e-9) * unit, unit, std::floor(high / unit + 1e-9) * unit};
  }
  const RoundStep step = StepNear(high - low, 100);
  const double unit = step.Value();
  return {step.Times(static_cast<long long>(std::ceil(low / unit - 1e-9))), unit,
          step.Times(static_cast<long long>(std::floor(high / unit + 1e-9)))};
}

class StepText {
 public:
  StepText(const GridCells& cells, const Calibration& calibration, const StepRange& range,
           char separator, const SetLabels* lineNames)
      : range_(range), rows_(StepRowCount(range)), separator_(separator) {
    const std::vector<ChartLine> lines =
        ChartLines(cells, calibration, NonNumberCells::Raise, lineNames);
    logX_ = calibration.Scale(Axis::X) == AxisScale::Logarithmic;
    dates_ = calibration.Kind(Axis::X) == AxisKind::Date;
    logY_ = calibration.Scale(Axis::Y) == AxisScale::Logarithmic;
    header_ += 'x';
    for (const ChartLine& line : lines) {
      header_ += separator_;
      header_ += line.name.empty() ? line.label : QuotedField(line.name, separator_);
      lines_.push_back(Sweepable(line, logX_, logY_));
    }
    header_ += "\r\n";
  }

  // The header with the first rows, then rows until a piece is full; empty
  // once every row was given.
  std::string_view Next() {
    text_.clear();
    if (!started_) {
      started_ = true;
      text_.resize(header_.size());
      std::memcpy(text_.data(), header_.data(), header_.size());
    }
    const std::size_t line = 2 + (lines_.size() + 1) * (kNumberRoom + 1);
    for (; row_ < rows_ && text_.size() < kPiece; ++row_) {
      // Nothing is written before the last piece: the export can stop.
      ReportStoppable(Work::kExport, std::uint64_t(row_), std::uint64_t(rows_));
      const double x = StepX(range_, row_);
      const double at = logX_ ? std::log10(x) : x;
      const std::size_t used = text_.size();
      text_.resize(used + line);
      char* out = text_.data() + used;
      if (dates_) {
        const std::string date = DateText(x, DateStepPrecision(range_.step));
        std::memcpy(out, date.data(), std::min(date.size(), kNumberRoom));
        out += std::min(date.size(), kNumberRoom);
      } else {
        out = std::to_chars(out, out + kNumberRoom, x).ptr;
      }
      for (SweptLine& swept : lines_) {
        *out++ = separator_;
        out = PutY(out, swept, at);
      }
      *out++ = '\r';
      *out++ = '\n';
      text_.resize(static_cast<std::size_t>(out - text_.data()));
    }
    return {text_.data(), text_.size()};
  }

 private:
  // Y at `at` (in the interpolation's scale) between the neighbouring points;
  // nothing without a point on both sides. The rows come in ascending X, so
  // each line's position only moves forward.
  char* PutY(char* out, SweptLine& line, double at) const {
    const std::vector<double>& xs = line.xs;
    std::size_t i = line.next;
    while (i < xs.size() && xs[i] <= at) {
      ++i;
    }
    line.next = i;
    double y = 0;
    // A row exactly on a point takes its stored Y, free of the rounding of log10 and back. This
    // also serves the last point, which has no right neighbour; among points of equal X the last
    // one counts.
    if (i > 0 && xs[i - 1] == at) {
      y = line.ys[i - 1];
    } else if (i == 0 || i == xs.size()) {
      return out;
    } else {
      const double x0 = xs[i - 1];
      const double x1 = xs[i];
      const double t0 = line.scaled[i - 1];
      // Here x0 < at < x1, so the divisor is above 0. On a logarithmic Y axis, halfway between 1
      // and 100 the scaled value is 1 and Y is 10, not 50.5.
      const double t = t0 + (line.scaled[i] - t0) * ((at - x0) / (x1 - x0));
      y = logY_ ? std::pow(10.0, t) : t;
    }
    return std::to_chars(out, out + kNumberRoom, y).ptr;
  }

  StepRange range_;
  std::int64_t rows_;
  char separator_;
  bool logX_ = false;
  bool logY_ = false;
  bool dates_ = false;
  bool started_ = false;
  std::vector<SweptLine> lines_;
  std::int64_t row_ = 0;
  std::string header_;
  RawBuffer<char> text_;
};

std::string BuildStepValuesText(const GridCells& cells, const Calibration& calibration,
                                const StepRange& range, char separator,
                                const SetLabels* lineNames) {
  StepText pieces(cells, calibration, range, separator, lineNames);
  std::string text;
  for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
    text += piece;
  }
  return text;
}

void SaveStepValues(const GridCells& cells, const Calibration& calibration, const StepRange& range,
                    const std::string& fileName, const SetLabels* lineNames) {
  StepText pieces(cells, calibration, range, ',', lineNames);
  WriteFileAtomically(fileName, [&pieces] { return pieces.Next(); });
}

std::string StepValuesFileName(std::string_view dataFileName) {
  std::string name = ValuesFileName(dataFileName, ValuesForm::Short);
  // Relies on the short form's name ending in ".csv": NAME-values.csv becomes NAME-values, then
  // NAME-values-step.csv.
  name.resize(name.size() - std::string_view(".csv").size());
  return name + "-step.csv";
}

}  // namespace vantrel
