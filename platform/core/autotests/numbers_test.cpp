// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/errors.h"
#include "support/expect_error.h"

namespace vantrel {
namespace {
using testing::ErrorMessage;

// One text and what it must read as. ReadsAsTheRulesSay puts each through both conversion
// functions, so a single entry covers the optional result as well as the exception.
struct NumberTextCase {
  // A std::string and not a C string, so that the case with an embedded NUL keeps both its bytes.
  std::string text;
  std::optional<std::int32_t> value;  // nullopt: a conversion failure
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of the type. The quotes make leading and trailing spaces visible.
void PrintTo(const NumberTextCase& c, std::ostream* os) {
  *os << "'" << c.text << "'";
}

class NumberOfText : public ::testing::TestWithParam<NumberTextCase> {};

// TryStrToInt and StrToInt must agree on every text: where the first gives no value, the second
// must throw EConvertError.
TEST_P(NumberOfText, ReadsAsTheRulesSay) {
  const NumberTextCase& c = GetParam();
  EXPECT_EQ(TryStrToInt(c.text), c.value);
  if (c.value) {
    EXPECT_EQ(StrToInt(c.text), *c.value);
  } else {
    EXPECT_THROW(StrToInt(c.text), EConvertError);
  }
}

// Hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1 and 0X80000000 is the
// smallest int. Leading zeros do not count towards the eight digits: $000000001 reads as 1, while
// $100000000 has nine significant digits and fails. Decimal texts never wrap, so 2147483648 fails.
// Leading spaces are skipped, but not tabs or trailing spaces, and a sign does not go with a
// hexadecimal prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberOfText,
    ::testing::Values(
        // decimal, with leading spaces and a sign
        NumberTextCase{"12", 12}, NumberTextCase{" 12", 12}, NumberTextCase{"   -12", -12},
        NumberTextCase{"+12", 12}, NumberTextCase{"00012", 12}, NumberTextCase{"-0", 0},
        NumberTextCase{"2147483647", 2147483647},
        NumberTextCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
        NumberTextCase{"2147483648", std::nullopt}, NumberTextCase{"-2147483649", std::nullopt},
        NumberTextCase{"99999999999999999999999", std::nullopt},
        NumberTextCase{"0000000000002147483647", 2147483647},
        // hexadecimal prefixes, significant digits and the 32-bit wrap
        NumberTextCase{"$C", 12}, NumberTextCase{"$c", 12}, NumberTextCase{"0x0C", 12},
        NumberTextCase{" $C", 12}, NumberTextCase{"x7FFFFFFF", 2147483647},
        NumberTextCase{"X10", 16}, NumberTextCase{"0X80000000", -2147483647 - 1},
        NumberTextCase{"$FFFFFFFF", -1}, NumberTextCase{"$000000001", 1},
        NumberTextCase{"$0000000000", 0}, NumberTextCase{"$100000000", std::nullopt},
        NumberTextCase{"0x", std::nullopt}, NumberTextCase{"$", std::nullopt},
        NumberTextCase{"$-1", std::nullopt}, NumberTextCase{"-$1", std::nullopt},
        NumberTextCase{"+0x1", std::nullopt}, NumberTextCase{"$1G", std::nullopt},
        NumberTextCase{"$C ", std::nullopt},
        // everything else fails
        NumberTextCase{"", std::nullopt}, NumberTextCase{"   ", std::nullopt},
        NumberTextCase{"-", std::nullopt}, NumberTextCase{"+", std::nullopt},
        NumberTextCase{"+-1", std::nullopt}, NumberTextCase{"- 1", std::nullopt},
        NumberTextCase{"12 ", std::nullopt}, NumberTextCase{"1.5", std::nullopt},
        NumberTextCase{"\t12", std::nullopt}, NumberTextCase{"1e3", std::nullopt},
        NumberTextCase{std::string("1\0", 2), std::nullopt},
        NumberTextCase{"\xEF\xBC\x91", std::nullopt}));  // a full-width digit one

// The message quotes the text with its leading space, so it must be built from the original input
// and not from what is left after skipping spaces.
TEST(StrToInt, ReportsTheWholeTextAsGiven) {
  EXPECT_EQ(ErrorMessage<EConvertError>([] { StrToInt(" 1.5"); }), "' 1.5' は整数ではありません");
}

// The files' and the command line's numbers: plain digits and a minus only.
TEST(PlainDecimal, TakesDigitsWithAnOptionalMinusWithinTheIntRange) {
  // Several of these are accepted by StrToInt, namely "+2", " 2", "0x10" and "$1F", so one
  // function cannot stand in for the other. Leading zeros are fine in both.
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"0", 0},
      {"007", 7},
      {"-12", -12},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+2", std::nullopt},
      {" 2", std::nullopt},
      {"2 ", std::nullopt},
      {"2.5", std::nullopt},
      {"0x10", std::nullopt},
      {"$1F", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(PlainDecimal(text), value) << "'" << text << "'";
  }
}

TEST(IntToStr, WritesPlainDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(300), "300");
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(2147483648LL), "2147483648");
  // The magnitude of this value does not fit in a signed 64-bit integer, so negating it first and
  // then writing the digits would overflow.
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// Both ends of the 32-bit range are included, since they are where a sign or overflow slip would
// break the round trip.
TEST(IntToStr, ReadsBackAsTheSameNumber) {
  for (const std::int32_t value : {0, 1, -1, 9, 10, 2147483647, -2147483647 - 1, 123456789}) {
    EXPECT_EQ(StrToInt(IntToStr(value)), value) << value;
  }
}

class RoundHalfEvenCase : public ::testing::TestWithParam<std::pair<long double, std::int64_t>> {};

TEST_P(RoundHalfEvenCase, GoesToTheNearestAndTiesToEven) {
  EXPECT_EQ(RoundHalfEven(GetParam().first), GetParam().second);
}

// Ties go to the even neighbour, so 0.5 and 2.5 round down to 0 and 2 while 1.5 and 3.5 round up
// to 2 and 4. The value 4503599627370496.5 is 2^52 plus a half, which a double cannot hold because
// its steps there are 1. The last two entries are the exact ends of the 64-bit range and must
// still convert.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundHalfEvenCase,
    ::testing::Values(std::pair{0.5L, 0}, std::pair{1.5L, 2}, std::pair{2.5L, 2},
                      std::pair{3.5L, 4}, std::pair{-0.5L, 0}, std::pair{-1.5L, -2},
                      std::pair{-2.5L, -2}, std::pair{100.5L, 100}, std::pair{101.5L, 102},
                      std::pair{0.49L, 0}, std::pair{0.51L, 1}, std::pair{-0.51L, -1},
                      std::pair{7.0L, 7}, std::pair{-7.0L, -7},
                      // just above a tie only in 80 bits: a double would hold 0.5
                      std::pair{0.5L + LDBL_EPSILON, 1},
                      std::pair{4503599627370496.5L, 4503599627370496},
                      std::pair{-9223372036854775808.0L, std::numeric_limits<std::int64_t>::min()},
                      std::pair{9223372036854775807.0L, std::numeric_limits<std::int64_t>::max()}));

TEST(RoundHalfEven, RaisesInvalidOpForValuesWithoutAnInteger) {
  const long double infinity = std::numeric_limits<long double>::infinity();
  // The two finite values are 2^63, one above the largest 64-bit integer, and -2^63 - 1, one below
  // the smallest. They have to be refused before any conversion, since casting an out-of-range
  // value is undefined in C++.
  for (const long double value : {std::numeric_limits<long double>::quiet_NaN(), infinity,
                                  -infinity, 9223372036854775808.0L, -9223372036854775809.0L}) {
    EXPECT_THROW(RoundHalfEven(value), EInvalidOp) << static_cast<double>(value);
  }
}

TEST(DivideToDouble, DividesInFloatingPoint) {
  EXPECT_EQ(DivideToDouble(7, 2), 3.5);
  EXPECT_EQ(DivideToDouble(-7, 2), -3.5);
  EXPECT_EQ(DivideToDouble(1, 3), 1.0 / 3.0);
  EXPECT_EQ(DivideToDouble(0, 5), 0.0);
}

// The exact quotient is 3858952620209936 with remainder 124, so its fraction is about 0.208.
// Doubles of this size are 0.5 apart, which makes the whole number the nearest one.
TEST(DivideToDouble, UsesTheExactIntegersNotTheirDoubles) {
  // As doubles, the numerator loses its low bits and the quotient ends in .5.
  EXPECT_EQ(DivideToDouble(2303794714265331916LL, 597), 3858952620209936.0);
}

// A zero numerator is a separate case: 0 / 0 has no defined value and raises EInvalidOp, while any
// other number over zero raises EZeroDivide.
TEST(DivideToDouble, ZeroDenominatorRaises) {
  EXPECT_THROW(DivideToDouble(1, 0), EZeroDivide);
  EXPECT_THROW(DivideToDouble(-3, 0), EZeroDivide);
  EXPECT_THROW(DivideToDouble(0, 0), EInvalidOp);
}

TEST(ExtendedLinearRounded, EvaluatesInExtendedPrecision) {
  // 3 * (1/6 as a double) is 0.5 - 2^-55: kept in 80 bits, the sum stays below
  // 1.5; a double sum would round to exactly 1.5 and then to 2.
  EXPECT_EQ(ExtendedLinearRounded(3, 1.0 / 6.0, 1), 1);
  // The result is the first argument times the second plus the third, rounded once at the end: 4 *
  // 0.5 + 100 is 102.
  EXPECT_EQ(ExtendedLinearRounded(4, 0.5, 100), 102);
  EXPECT_EQ(ExtendedLinearRounded(1, 0.5, 100), 100);  // 100.5 ties to even
  EXPECT_EQ(ExtendedLinearRounded(3, 0.5, 100), 102);  // 101.5 ties to even
  EXPECT_EQ(ExtendedLinearRounded(-3, 2.25, 10), 3);   // 3.25
  EXPECT_EQ(ExtendedLinearRounded(0, 123.0, -7), -7);
}

// Zero times infinity is NaN, so even a zero factor does not hide a non-finite one.
TEST(ExtendedLinearRounded, NonFiniteResultRaisesInvalidOp) {
  EXPECT_THROW(ExtendedLinearRounded(0, std::numeric_limits<double>::infinity(), 1), EInvalidOp);
  EXPECT_THROW(ExtendedLinearRounded(2, std::numeric_limits<double>::quiet_NaN(), 1), EInvalidOp);
}

}  // namespace
}  // namespace vantrel
