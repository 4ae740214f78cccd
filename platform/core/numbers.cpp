// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/numbers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/core/errors.h"

namespace vantrel {

// Interpolated heights must come out as x87 extended precision gives them.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit type");

namespace {

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// Every character must be a hex digit, so a trailing space fails the whole text. Leading zeros
// cost nothing: "0000000001" gives 1, while "100000000" has nine significant digits and gives
// nullopt.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  int significant = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) {
      return std::nullopt;
    }
    // Counting starts at the first nonzero digit. Stopping at eight keeps the shift below from
    // pushing a set bit out of the 32-bit value.
    if (significant > 0 || digit != 0) {
      if (++significant > 8) {
        return std::nullopt;
      }
    }
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  // From 80000000 upward the digits are the 32-bit pattern of a negative value.
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  // The magnitude may reach 2^31 for the most negative value.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (!IsDecimalDigit(c)) {
      return std::nullopt;
    }
    // Checking the limit after each digit keeps the magnitude far inside 64 bits however long the
    // text is, so the multiplication cannot overflow.
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) {
      return std::nullopt;
    }
  }
  // Negated while still 64 bits wide: 2147483648 has no positive 32-bit form, but its negative
  // fits.
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::string IntToStr(std::int64_t value) {
  char buffer[24];
  // The longest value, the most negative one, takes 20 characters, so the buffer is always enough.
  // to_chars writes no terminating zero; result.ptr marks the end.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<std::int32_t> PlainDecimal(std::string_view text) {
  // from_chars alone would take a leading '-' but nothing else before the
  // digits; the check keeps "-" and "" out too.
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '-')) {
    return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use, so "12a" is caught only by
  // comparing the end. A lone "-" or a value out of range comes back as an error.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string GroupedDecimal(std::int64_t value) {
  const std::string digits = std::to_string(value);
  const std::size_t sign = digits[0] == '-' ? 1 : 0;
  std::string text = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three, except before the first
    // digit: "-100000" has six left at its first 1 and gets none, then three left, giving
    // "-100,000".
    if (i > sign && (digits.size() - i) % 3 == 0) {
      text.push_back(',');
    }
    text.push_back(digits[i]);
  }
  return text;
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  text.remove_prefix(start);
  // The prefixes are tried before any sign, so "-$10" reaches ParseDecimal and fails at the '$'. A
  // bare "$" or "0x" leaves ParseHex no digits and fails too.
  if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
    return ParseHex(text.substr(1));
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2));
  }
  return ParseDecimal(text);
}

std::int32_t StrToInt(std::string_view text) {
  const std::optional<std::int32_t> value = TryStrToInt(text);
  if (!value) {
    throw EConvertError(text);
  }
  return *value;
}

std::int32_t CellToInt(std::string_view text, int col, int row) {
  const std::optional<std::int32_t> value = TryStrToInt(text);
  if (!value) {
    EConvertError failure(text);
    // Set before the throw, so that the handler receives the cell's position along with the text.
    failure.Reason() = BadCell(col, row);
    throw failure;
  }
  return *value;
}

std::int64_t RoundHalfEven(long double value) {
  if (!std::isfinite(value)) {
    throw EInvalidOp();
  }
  // Not std::round (ties away from zero) and not the current FPU rounding mode:
  // the fraction above the floor is exact in binary, so the tie test is exact.
  long double whole = std::floor(value);
  const long double fraction = value - whole;
  // 2.5 has the even floor 2 and stays there; 3.5 goes up to 4. For -2.5 the floor is -3 and fmod
  // gives -1, so it goes up to -2.
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) {
    whole += 1.0L;
  }
  constexpr long double kTwoTo63 = 9223372036854775808.0L;
  // Tested after rounding, since the step up can itself reach 2^63: 2^63 - 0.5 is a tie above an
  // odd floor. The cast below is undefined outside this range; -2^63 itself still fits.
  if (whole < -kTwoTo63 || whole >= kTwoTo63) {
    throw EInvalidOp();
  }
  return static_cast<std::int64_t>(whole);
}

double DivideToDouble(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) {
    if (numerator == 0) {
      throw EInvalidOp();
    }
    throw EZeroDivide();
  }
  // Formed in extended precision, then stored: 64-bit integers convert exactly.
  const long double quotient =
      static_cast<long double>(numerator) / static_cast<long double>(denominator);
  return static_cast<double>(quotient);
}

std::int64_t ExtendedLinearRounded(std::int64_t steps, double slope, std::int64_t base) {
  const long double product = static_cast<long double>(steps) * static_cast<long double>(slope);
  // The base is added before rounding because it decides ties: 3 steps of 0.5 from base 1 make 2.5
  // and give 2, whereas rounding 1.5 first would give 3.
  const long double sum = product + static_cast<long double>(base);
  return RoundHalfEven(sum);
}

}  // namespace vantrel
