// The traced lines at a regular X step, NAME-values-step.csv: a header
// "x,LABEL1,LABEL2,...", then one row per X from the start by the step to the
// end, each line's Y interpolated linearly between its two neighbouring points
// in chart values (in log10 on a logarithmic axis), empty where the line has
// no point on one side. Numbers and line ends as the other exports. No window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/axes.h"
#include "model/set_labels.h"

namespace vantrel {

class GridCells;

constexpr std::int64_t kMaxStepRows = 1000000;

struct StepRange {
  double start = 0;
  double step = 1;
  double end = 0;
};

enum class StepProblem {
  None,
  NotANumber,     // `text` is no number
  StepNotAbove0,  // a step of 0 or less
  EndBeforeStart,
  TooManyRows,  // more than kMaxStepRows
};

// Why a range was refused; the words are ui/texts' (StepFaultMessage).
struct StepFault {
  StepProblem problem = StepProblem::None;
  std::string text;
};

class EStepError : public Exception {
 public:
  explicit EStepError(StepFault fault) : Exception(std::string()), fault_(std::move(fault)) {}
  const StepFault& Fault() const { return fault_; }

 private:
  StepFault fault_;
};

// Reads the three texts as the axes' values are read (ParseAxisValue) and
// checks the range; raises EStepError.
StepRange ReadStepRange(std::string_view start, std::string_view step, std::string_view end);

// The rows' X values: start + k * step up to the end (a hair of rounding
// allowed), each cut to 15 significant digits so that steps of 0.1 give 0.3
// and not 0.30000000000000004. Raises EStepError for a bad range.
std::int64_t StepRowCount(const StepRange& range);
double StepX(const StepRange& range, std::int64_t row);

// The defaults offered: the traced span in X, from its first multiple of a
// round step (1, 2 or 5 times a power of ten) giving about 100 rows to its
// last. Raises EAxesError when an axis has no fit; {0, 1, 0} with no point.
StepRange DefaultStepRange(const GridCells& cells, const Calibration& calibration);

// The file's text; `separator` ',' for the file. Raises EStepError,
// EAxesError, and the table's conversion error for a cell that is not a
// number, before anything is built.
// A line's name, where `lineNames` gives one, heads its column in its label's
// place.
std::string BuildStepValuesText(const GridCells& cells, const Calibration& calibration,
                                const StepRange& range, char separator = ',',
                                const SetLabels* lineNames = nullptr);
// Writes it as the other exports are written: atomically, nothing on failure.
void SaveStepValues(const GridCells& cells, const Calibration& calibration, const StepRange& range,
                    const std::string& fileName, const SetLabels* lineNames = nullptr);

// NAME-values-step.csv for the table file NAME.csv.
std::string StepValuesFileName(std::string_view dataFileName);

}  // namespace vantrel
