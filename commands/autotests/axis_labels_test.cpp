// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/axis_labels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/axis_dates.h"

namespace vantrel {
namespace {

// Runs tables of label texts through ReadLabelValue and ReadAxisFactor and compares what comes
// back with the expected values. Number labels are read under both decimal marks, since one text
// can give two values, while date labels must give the same value under either. A refused text
// must come back as an empty optional. In the number table kNone stands for that refusal, so no
// row can use it as a real expected value.
constexpr double kNone = -12345.678;  // no value under that mark

struct LabelCase {
  const char* text;
  double point;  // read with "." as the decimal mark
  double comma;  // read with ","
};

TEST(ReadLabelValue, ReadsTheLabelsPlottingProgramsPrint) {
  const LabelCase cases[] = {
      {"0", 0, 0},
      {"15", 15, 15},
      {"-5", -5, -5},
      {"\u22125", -5, -5},          // matplotlib's minus sign
      {"\u2212 0.5", -0.5, kNone},  // a space read after it
      {"\u20132.5", -2.5, kNone},   // a dash read for it
      {"+3", 3, 3},
      {"0.25", 0.25, kNone},
      {"0,25", kNone, 0.25},
      {".5", 0.5, kNone},
      {"1,000", 1000, 1},  // the mark decides
      {"1.000", 1, 1000},
      {"12,500", 12500, 12.5},
      {"1,234,567", 1234567, kNone},
      {"1.234.567", kNone, 1234567},
      {"1,234.5", 1234.5, kNone},
      {"1.234,5", kNone, 1234.5},
      {"12 500", 12500, 12500},       // grouped by a space
      {"12\u2009500", 12500, 12500},  // a thin space
      {"1,5", kNone, 1.5},
      {"1234,567", kNone, 1234.567},  // no group after four digits
      {"1e3", 1000, 1000},
      {"1E+03", 1000, 1000},
      {"2.5e-3", 0.0025, kNone},
      {"1e\u22126", 1e-6, 1e-6},
      {"10^3", 1000, 1000},
      {"10^{-2}", 0.01, 0.01},
      {"10\u00b3", 1000, 1000},        // 10³
      {"10\u207b\u00b2", 0.01, 0.01},  // 10⁻²
      {"2\u00d710^3", 2000, 2000},     // 2×10^3
      {"2 x 10^3", 2000, 2000},
      {"1.5\u00d710\u2074", 15000, kNone},
      {"50%", 50, 50},
      {"12.5 %", 12.5, kNone},
      {"2024", 2024, 2024},  // a year alone is a number
  };
  for (const LabelCase& c : cases) {
    const std::optional<LabelValue> point = ReadLabelValue(c.text, DecimalMark::Point);
    const std::optional<LabelValue> comma = ReadLabelValue(c.text, DecimalMark::Comma);
    // Exact comparison works here because kNone is copied into the table, never computed.
    if (c.point == kNone) {
      EXPECT_EQ(point, std::nullopt) << c.text;
    } else {
      // The assertion ends the whole test at the first missing value, because the lines after it
      // dereference the optional.
      ASSERT_TRUE(point.has_value()) << c.text;
      EXPECT_DOUBLE_EQ(point->value, c.point) << c.text;
      EXPECT_EQ(point->kind, AxisKind::Number) << c.text;
    }
    if (c.comma == kNone) {
      EXPECT_EQ(comma, std::nullopt) << c.text;
    } else {
      ASSERT_TRUE(comma.has_value()) << c.text;
      EXPECT_DOUBLE_EQ(comma->value, c.comma) << c.text;
    }
    // MarkMatters must hold only when both readings exist and differ: "1,000" gives 1000 and 1, so
    // true; "15" gives 15 twice and "0.25" has no comma reading, so both false. The && order keeps
    // an empty optional from being dereferenced.
    EXPECT_EQ(MarkMatters(c.text), point && comma && point->value != comma->value) << c.text;
  }
}

TEST(ReadLabelValue, ReadsDatesWhateverTheMark) {
  const std::pair<const char*, double> cases[] = {
      {"2024-03-15", DateSeconds(2024, 3, 15)},
      {"2024\u201303", DateSeconds(2024, 3, 1)},  // a dash read for the hyphen
      {"Mar 2024", DateSeconds(2024, 3, 1)},
      {"2024-03-15 12:30", DateSeconds(2024, 3, 15, 12, 30)},
  };
  for (const auto& [text, seconds] : cases) {
    for (const DecimalMark mark : {DecimalMark::Point, DecimalMark::Comma}) {
      const std::optional<LabelValue> value = ReadLabelValue(text, mark);
      ASSERT_TRUE(value.has_value()) << text;
      EXPECT_EQ(value->kind, AxisKind::Date) << text;
      EXPECT_EQ(value->value, seconds) << text;
    }
  }
}

TEST(ReadLabelValue, RefusesWhatIsNoValue) {
  // Many are near misses of accepted labels: "2x10" lacks the exponent that "2 x 10^3" has, and
  // "12,50" fails under the point mark because a comma there must be followed by a group of three
  // digits.
  for (const char* text : {"",    " ",   "-",     "abc",  "1O",      "l0",     "5-",    "1..5",
                           "1e",  "10^", "x10^3", "2x10", "1,00",    "12,50",  "1 00",  "0.5.",
                           "--5", "Mar", "12:30", "5%%",  "1e99999", "\u2212", "10^3.5"}) {
    EXPECT_EQ(ReadLabelValue(text, DecimalMark::Point), std::nullopt) << text;
  }
}

TEST(ReadAxisFactor, ReadsTheFactorsAndOffsetsAtAnAxisEnd) {
  // An unsigned power of ten sets the factor and leaves the offset 0; a leading sign makes the
  // number an offset with factor 1, so "+1.5e3" gives 1 and 1500. "1e6+2.5e3" sets both.
  const struct {
    const char* text;
    double factor;
    double offset;
  } cases[] = {
      {"1e6", 1e6, 0},          {"1e\u22123", 1e-3, 0},
      {"\u00d710^4", 1e4, 0},   {"\u00d710\u2074", 1e4, 0},
      {"x10^{-2}", 1e-2, 0},    {"+1.5e3", 1, 1500},
      {"\u22122e2", 1, -200},   {"+2024", 1, 2024},
      {"1e6+2.5e3", 1e6, 2500},
  };
  for (const auto& c : cases) {
    const std::optional<AxisFactor> factor = ReadAxisFactor(c.text, DecimalMark::Point);
    ASSERT_TRUE(factor.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(factor->factor, c.factor) << c.text;
    EXPECT_DOUBLE_EQ(factor->offset, c.offset) << c.text;
  }
  // "2e6" and "5" are readable numbers but carry no sign and are not written as a power of ten, so
  // they are refused here.
  for (const char* text : {"", "2e6", "Time (s)", "5", "x10", "1e6+", "1e6 2"}) {
    EXPECT_EQ(ReadAxisFactor(text, DecimalMark::Point), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vantrel
