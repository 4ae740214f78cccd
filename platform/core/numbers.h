// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts and the rounding and arithmetic rules the trace table relies on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Plain decimal text: a minus sign for negatives, no leading zeros, no plus.
std::string IntToStr(std::int64_t value);

// The same with its digits grouped by thousands, for messages: 100000000
// gives "100,000,000".
std::string GroupedDecimal(std::int64_t value);

// The integer a text stands for: leading spaces skipped; an optional single sign
// and decimal digits to the end within the signed 32-bit range; or a hex prefix
// ("$", "x", "X", "0x", "0X", no sign) and one to eight significant hex digits,
// wrapping to negative from 80000000 upward. Anything else: nullopt.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt, raising EConvertError with the text on failure.
std::int32_t StrToInt(std::string_view text);

// As StrToInt for the text of the table's cell (col, row): the failure's
// reason names the cell.
std::int32_t CellToInt(std::string_view text, int col, int row);

// The integer of a plain decimal text: digits with an optional leading '-' to
// the end, within the signed 32-bit range; no spaces, no '+', no hex. For
// texts the program writes itself and for its command line. Anything else:
// nullopt.
std::optional<std::int32_t> PlainDecimal(std::string_view text);

// The value of a hexadecimal digit (either case), or -1 for any other
// character.
int HexDigit(char c);

// Nearest integer, an exact half going to the even neighbour. NaN, infinities
// and values outside the 64-bit range raise EInvalidOp.
std::int64_t RoundHalfEven(long double value);

// numerator / denominator in floating point, stored as a double. A zero
// denominator raises EZeroDivide, or EInvalidOp when the numerator is zero too.
double DivideToDouble(std::int64_t numerator, std::int64_t denominator);

// (steps * slope + base) evaluated in 80-bit extended precision and rounded
// half-to-even to a 64-bit integer.
std::int64_t ExtendedLinearRounded(std::int64_t steps, double slope, std::int64_t base);

}  // namespace vantrel
