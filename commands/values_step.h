// SPDX-License-Identifier: GPL-3.0-or-later
// The traced lines at a regular X step, NAME-values-step.csv: a header
// "x,LABEL1,LABEL2,...", then one row per X from the start by the step to the
// end, each line's Y interpolated linearly between its two neighbouring points
// in chart values (in log10 on a logarithmic axis), empty where the line has
// no point on one side. Numbers and line ends as the other exports. No window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/axes.h"
#include "model/set_labels.h"
#include "model/step_range.h"

namespace vantrel {

class GridCells;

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
