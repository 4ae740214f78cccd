// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/axis_labels.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "model/axis_dates.h"

namespace vantrel {

namespace {

// Turns the text of a tick label, or of the factor printed at an axis' end, into numbers. Raw text
// first goes through PlainLabelText, which folds typographic signs into ASCII, so the readers
// behind it compare plain chars. Those readers share a cursor `i` that moves past what they took;
// a number may end before its text does, and the caller decides whether the rest is allowed. A
// failed read gives nullopt and may leave the cursor moved.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The next code point of UTF-8 text at `i` (a bad byte stands for itself).
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the text is taken as a single byte, so the loop below cannot
  // read past the end.
  if (i + static_cast<std::size_t>(more) >= text.size() + (more == 0 ? 1 : 0)) {
    more = 0;
  }
  // Keeps the lead byte's own bits: five, four or three of them with one, two or three bytes to
  // follow.
  char32_t c = more == 0 ? first : first & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
  }
  i += static_cast<std::size_t>(more) + 1;
  return c;
}

// What a superscript stands for, or 0.
char Superscript(char32_t c) {
  switch (c) {
    case U'\u2070':
      return '0';
    case U'\u00B9':
      return '1';
    case U'\u00B2':
      return '2';
    case U'\u00B3':
      return '3';
    case U'\u207A':
      return '+';
    case U'\u207B':
      return '-';
    default:
      // The code points for 4 to 9 are consecutive, so U+2077 gives '4' + 3 = '7'. The 0 for no
      // superscript is the NUL char, not '0', so a superscript zero still tests true.
      return c >= U'\u2074' && c <= U'\u2079' ? static_cast<char>('4' + (c - U'\u2074')) : 0;
  }
}

bool IsDash(char32_t c) {
  return c == U'\u2212' || (c >= U'\u2010' && c <= U'\u2015') || c == U'\uFE63' || c == U'\uFF0D';
}

bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == U'\u00A0' || c == U'\u2009' || c == U'\u202F' ||
         c == U'\u2008' || c == U'\u2007';
}

// Reads a run of digits; returns how many.
int Digits(std::string_view text, std::size_t& i, std::string& out) {
  int count = 0;
  while (i < text.size() && IsDigit(text[i])) {
    out += text[i++];
    ++count;
  }
  return count;
}

std::optional<double> Number(const std::string& plain) {
  double value = 0;
  const char* end = plain.data() + plain.size();
  const auto [ptr, error] = std::from_chars(plain.data(), end, value);
  // The whole string must be used up, and a value too large for a double is refused. from_chars
  // takes no leading "+", which is why ReadNumber drops that sign.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A signed integer exponent at `i`: [+-]digits.
std::optional<int> Exponent(std::string_view text, std::size_t& i) {
  std::string digits;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i++] == '-';
  }
  // At most four digits, leading zeros counted, which also keeps std::stoi from overflowing.
  if (Digits(text, i, digits) == 0 || digits.size() > 4) {
    return std::nullopt;
  }
  const int value = std::stoi(digits);
  return negative ? -value : value;
}

// A number at `i` with its sign, grouping, decimal mark and exponent, the
// forms tick labels take. Stops where the number ends.
std::optional<double> ReadNumber(std::string_view text, std::size_t& i, DecimalMark mark) {
  const char decimal = mark == DecimalMark::Point ? '.' : ',';
  const char thousands = mark == DecimalMark::Point ? ',' : '.';
  std::string plain;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      plain += '-';
    }
    ++i;
  }
  const std::size_t digitsAt = plain.size();
  const int first = Digits(text, i, plain);
  // No program prints a number with a leading zero ("08" is 0.8 or 8 read
  // wrongly).
  if (first > 1 && plain[digitsAt] == '0') {
    return std::nullopt;
  }
  int whole = first;
  // Thousands groups: one to three digits first, then groups of exactly three.
  while (first > 0 && i < text.size() && (text[i] == thousands || text[i] == ' ')) {
    std::size_t k = i + 1;
    std::string group;
    const int size = Digits(text, k, group);
    if (size == 0) {
      break;
    }
    if (size != 3 || first > 3) {
      return std::nullopt;
    }
    plain += group;
    whole += 3;
    i = k;
  }
  int fraction = 0;
  if (i < text.size() && text[i] == decimal) {
    plain += '.';
    ++i;
    fraction = Digits(text, i, plain);
  }
  // Either side of the decimal mark may be empty (".5", "5."), but not both: a lone sign or mark
  // is no number.
  if (whole + fraction == 0) {
    return std::nullopt;
  }
  std::optional<double> value = Number(plain);
  if (!value) {
    return std::nullopt;
  }
  // 10^3 alone, 2x10^3, 1e3.
  if (i < text.size() && text[i] == '^' && plain.substr(digitsAt) == "10") {
    ++i;
    const std::optional<int> power = Exponent(text, i);
    if (!power) {
      return std::nullopt;
    }
    return (plain[0] == '-' ? -1.0 : 1.0) * std::pow(10.0, *power);
  }
  if (i < text.size() && text[i] == 'x' && text.substr(i + 1, 3) == "10^") {
    i += 4;
    const std::optional<int> power = Exponent(text, i);
    if (!power) {
      return std::nullopt;
    }
    return *value * std::pow(10.0, *power);
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const std::optional<int> power = Exponent(text, i);
    if (!power) {
      return std::nullopt;
    }
    // The exponent is joined to the digits and parsed again as one, so "1.5e3" is rounded once and
    // an overflow is refused by Number.
    plain += 'e' + std::to_string(*power);
    return Number(plain);
  }
  return value;
}

}  // namespace

std::string PlainLabelText(std::string_view text) {
  std::string plain;
  bool inSuperscript = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = NextCodePoint(text, i);
    if (const char up = Superscript(c)) {
      // One "^" opens a whole run of superscripts: "10⁻³" becomes "10^-3".
      if (!inSuperscript) {
        plain += '^';
      }
      plain += up;
      inSuperscript = true;
      continue;
    }
    inSuperscript = false;
    if (IsDash(c)) {
      plain += '-';
    } else if (c == U'\u00D7' || c == U'\u22C5' || c == U'\u00B7' || c == U'\u2715' || c == '*') {
      plain += 'x';
    } else if (IsSpace(c)) {
      plain += ' ';
    } else if (c == '{' || c == '}' || c == '$') {
      // Left by mathematical markup: 10^{3}.
    } else if (c < 0x80) {
      plain += static_cast<char>(c);
    } else {
      // An unknown character stays visible as "?", so the number reader stops there: "5°" does not
      // pass for 5.
      plain += '?';
    }
  }
  // Spaces: none at the ends, one between words, none around the signs that
  // join a number's parts ("2 x 10^3", "- 5", "50 %", "10 ^ 3").
  std::string out;
  for (std::size_t k = 0; k < plain.size(); ++k) {
    const char c = plain[k];
    if (c != ' ') {
      out += c;
      continue;
    }
    if (out.empty() || out.back() == ' ') {
      continue;
    }
    std::size_t next = k;
    while (next < plain.size() && plain[next] == ' ') {
      ++next;
    }
    if (next == plain.size()) {
      break;
    }
    const char before = out.back();
    const char after = plain[next];
    const auto joins = [](char s) { return s == 'x' || s == '^' || s == '%'; };
    // Only a sign that opens the text is pulled to its number; "3 - 5" keeps its spaces.
    const bool leadingSign = (before == '-' || before == '+') && out.size() == 1;
    if (joins(before) || joins(after) || leadingSign) {
      // The loop's own increment then lands on the next character that is not a space.
      k = next - 1;
      continue;
    }
    out += ' ';
  }
  return out;
}

std::optional<LabelValue> ReadLabelValue(std::string_view raw, DecimalMark mark) {
  const std::string text = PlainLabelText(raw);
  std::size_t i = 0;
  std::optional<double> value = ReadNumber(text, i, mark);
  // The percent sign is passed over without scaling: "50%" is 50, not 0.5.
  if (value && i < text.size() && text[i] == '%') {
    ++i;
  }
  if (value && i == text.size()) {
    return LabelValue{*value, AxisKind::Number};
  }
  // Reached also when a number was read but text remains: "2024-01-05" gives 2024 and stops at the
  // "-", so the whole text is tried as a date.
  if (const std::optional<double> date = ParseDateValue(text)) {
    return LabelValue{*date, AxisKind::Date};
  }
  return std::nullopt;
}

bool MarkMatters(std::string_view text) {
  const std::optional<LabelValue> point = ReadLabelValue(text, DecimalMark::Point);
  const std::optional<LabelValue> comma = ReadLabelValue(text, DecimalMark::Comma);
  if (!point || !comma) {
    return false;
  }
  return point->value != comma->value;
}

std::optional<AxisFactor> ReadAxisFactor(std::string_view raw, DecimalMark mark) {
  const std::string text = PlainLabelText(raw);
  AxisFactor factor;
  std::size_t i = 0;
  if (text.empty()) {
    return std::nullopt;
  }
  // Text that opens with a sign is an offset alone; the factor then keeps its default of 1.
  if (text[0] != '+' && text[0] != '-') {
    // x10^4, or 1e6: a power of ten without a sign, always with its exponent
    // (a "x10" is more likely a "x10^4" whose exponent was not read).
    if (text.find_first_of("eE^") == std::string::npos) {
      return std::nullopt;
    }
    if (text[0] == 'x') {
      i = 1;
    }
    const std::optional<double> scale = ReadNumber(text, i, mark);
    if (!scale || !(*scale > 0)) {
      return std::nullopt;
    }
    const double power = std::log10(*scale);
    // Only whole powers of ten pass: "2x10^3" has a logarithm of about 3.301 and is refused. The
    // tolerance allows for rounding in log10.
    if (std::abs(power - std::round(power)) > 1e-9) {
      return std::nullopt;
    }
    factor.factor = std::pow(10.0, std::round(power));
  }
  if (i < text.size()) {
    if (text[i] != '+' && text[i] != '-') {
      return std::nullopt;
    }
    // ReadNumber takes the sign too. In "1e6+2.5e3" the first read stops at the "+", and this one
    // gives 2500.
    const std::optional<double> offset = ReadNumber(text, i, mark);
    if (!offset || i != text.size()) {
      return std::nullopt;
    }
    factor.offset = *offset;
  }
  return factor;
}

}  // namespace vantrel
