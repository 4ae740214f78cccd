// SPDX-License-Identifier: GPL-3.0-or-later
// The values of tick labels as plotting programs print them, from the text
// that was read off the picture: signs (also U+2212), decimal points or
// commas with thousands separators, exponents (1e3, 10^3, 10³, 2×10^3),
// percent signs and dates; and the factor or offset printed at an axis' end
// (×10⁴, 1e6, +1.5e3). A text read wrongly gives a wrong value here: the fit
// of the axis is what rejects it. No window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/axes.h"

namespace vantrel {

// Which of "." and "," is the decimal mark; the other one then separates
// thousands.
enum class DecimalMark { Point, Comma };

struct LabelValue {
  double value = 0;
  AxisKind kind = AxisKind::Number;
};

// The text with the look-alikes plotting programs and text readers give
// made plain: minus signs and dashes as "-", "×", "·" and "*" as "x",
// superscript digits and signs as "^" and the digits, spaces dropped where
// they stand inside a number and typographic spaces as " ".
std::string PlainLabelText(std::string_view text);

// The value of a label's text with `mark` as the decimal mark; nullopt when
// the text is no value so. A number's digits may be grouped by thousands
// ("12,500" or "12 500" with the point, "12.500" with the comma), and the
// group after a separator must hold three digits: "1,5" is no number with
// the point. A date as ParseDateValue reads it is a date whatever the mark;
// a year alone ("2024") is a number.
std::optional<LabelValue> ReadLabelValue(std::string_view text, DecimalMark mark);

// True when the text holds a "." or "," that the two marks read differently:
// "1,000" (1000 or 1) and "1.500" (1.5 or 1500), but not "1,5" or "0.25",
// which only one mark reads.
bool MarkMatters(std::string_view text);

// What an axis' end says of its labels: value = label * factor + offset.
struct AxisFactor {
  double factor = 1;
  double offset = 0;
};

// "1e6", "×10^4", "x10⁻³", "1e-3" (a factor), "+1.5e3" or "-2e2" (an offset,
// with its sign), "1e6+2.5e3" (both). Nullopt for anything else.
std::optional<AxisFactor> ReadAxisFactor(std::string_view text, DecimalMark mark);

}  // namespace vantrel
