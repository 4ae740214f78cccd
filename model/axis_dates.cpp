// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/axis_dates.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vantrel {

namespace {

// Converts between date texts, calendar fields and seconds from 1970-01-01 00:00, with no time
// zones or leap seconds. Text goes through ParseDateValue, which hands it to IsoDate or MonthYear
// by its first character; both end in DateSeconds, which counts days with DaysFromCivil. CivilOf
// and DateText go the other way through CivilFromDays, its inverse. PrecisionFor chooses the unit
// that DateText rounds to. The functions share no changing state and can be called in any order.
constexpr double kDay = 86400;

// Days from 1970-01-01 of a civil date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Counts years from March, so that a leap day is the last day of its year: January and February
  // belong to the year before.
  y -= m <= 2;
  // Eras are blocks of 400 years, or 146097 days, after which the calendar repeats. Subtracting
  // 399 makes the division round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // The day of the year from 1 March; (153 * month + 2) / 5 gives the days before each month: 0
  // for March, 31 for April, 61 for May. For 2024-03-15 doy is 14 and doe 8780 in era 5, which
  // comes to day 19797.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far, so that the division by 365 does not run into the next
  // year early. Day 19797 has doe 8780, and (8780 - 6) / 365 gives year 24 of era 5, which is
  // 2024.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year, undoing the shift in
  // DaysFromCivil.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table unchecked; IsoDate tests the month before
  // it calls this.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits at `i`.
bool Digits(std::string_view text, std::size_t& i, int count, int& value) {
  value = 0;
  for (int k = 0; k < count; ++k, ++i) {
    // On failure `i` stays at the offending position and `value` holds a partial number, so
    // callers give up on the whole text.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
      return false;
    }
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "2024-03-15", "2024-03", "2024", then optionally " 12:30" or "T12:30:45.5".
std::optional<double> IsoDate(std::string_view text) {
  // `i` walks through the text once. Each stage may end it, and missing parts then take their
  // first value: "2024" is 1 January and "2024-03" is 1 March.
  std::size_t i = 0;
  int year = 0;
  if (!Digits(text, i, 4, year) || year < 1000) {
    return std::nullopt;
  }
  int month = 1;
  int day = 1;
  if (i == text.size()) {
    return DateSeconds(year, 1, 1);
  }
  if (text[i++] != '-' || !Digits(text, i, 2, month) || month < 1 || month > 12) {
    return std::nullopt;
  }
  if (i == text.size()) {
    return DateSeconds(year, month, 1);
  }
  if (text[i++] != '-' || !Digits(text, i, 2, day) || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  if (i == text.size()) {
    return DateSeconds(year, month, day);
  }
  if (text[i] != ' ' && text[i] != 'T') {
    return std::nullopt;
  }
  ++i;
  int hour = 0;
  int minute = 0;
  // Hours need minutes, so "2024-03-15 12" is refused, as is "24:00". Digits checks the length
  // itself; the separators need the tests on `i` before they are read.
  if (!Digits(text, i, 2, hour) || hour > 23 || i >= text.size() || text[i++] != ':' ||
      !Digits(text, i, 2, minute) || minute > 59) {
    return std::nullopt;
  }
  double second = 0;
  if (i < text.size()) {
    int whole = 0;
    if (text[i++] != ':' || !Digits(text, i, 2, whole) || whole > 59) {
      return std::nullopt;
    }
    second = whole;
    if (i < text.size()) {
      // The second test runs after the step past the point, so "12:30:45." with no digit behind it
      // is refused.
      if (text[i++] != '.' || i == text.size()) {
        return std::nullopt;
      }
      double scale = 0.1;
      for (; i < text.size(); ++i, scale /= 10) {
        if (text[i] < '0' || text[i] > '9') {
          return std::nullopt;
        }
        // Any number of decimals is taken: ".25" adds 2 * 0.1 and 5 * 0.01.
        second += (text[i] - '0') * scale;
      }
    }
  }
  return DateSeconds(year, month, day, hour, minute, second);
}

// "Mar 2024", "March 2024", "Mar. 2024".
std::optional<double> MonthYear(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  const int month = MonthOfName(text.substr(0, space));
  std::string_view rest = Trimmed(text.substr(space));
  std::size_t i = 0;
  int year = 0;
  // The exact length refuses anything after the year. Digits then reads `rest`, not `text`, which
  // is why `i` starts at 0 there.
  if (month == 0 || rest.size() != 4 || !Digits(rest, i, 4, year) || year < 1000) {
    return std::nullopt;
  }
  return DateSeconds(year, month, 1);
}

}  // namespace

double DateSeconds(int year, int month, int day, int hour, int minute, double second) {
  // Ranges are not checked here, so callers pass valid fields. 1970-01-02 01:30 gives 86400 + 3600
  // + 1800 = 91800.
  return static_cast<double>(DaysFromCivil(year, month, day)) * kDay + hour * 3600.0 +
         minute * 60.0 + second;
}

CivilTime CivilOf(double seconds) {
  // Rounding down keeps the time of day positive before 1970: -1 is day -1 with 86399 seconds
  // left, or 1969-12-31 23:59:59.
  const double days = std::floor(seconds / kDay);
  CivilTime time;
  CivilFromDays(static_cast<std::int64_t>(days), time.year, time.month, time.day);
  double rest = seconds - days * kDay;
  time.hour = static_cast<int>(rest / 3600);
  rest -= time.hour * 3600.0;
  time.minute = static_cast<int>(rest / 60);
  time.second = rest - time.minute * 60.0;
  return time;
}

int MonthOfName(std::string_view name) {
  static constexpr std::array<const char*, 12> kNames = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  if (!name.empty() && name.back() == '.') {
    name.remove_suffix(1);
  }
  // Three letters are the fewest that tell all months apart: "ma" fits March and May, "ju" June
  // and July.
  if (name.size() < 3) {
    return 0;
  }
  for (std::size_t m = 0; m < kNames.size(); ++m) {
    // The name or its first three letters or more ("Sept").
    const std::string_view full = kNames[m];
    if (name.size() > full.size()) {
      continue;
    }
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      same = Lower(name[i]) == full[i];
    }
    if (same) {
      return static_cast<int>(m) + 1;
    }
  }
  return 0;
}

std::optional<double> ParseDateValue(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) {
    return std::nullopt;
  }
  return text[0] >= '0' && text[0] <= '9' ? IsoDate(text) : MonthYear(text);
}

DatePrecision PrecisionFor(double secondsPerPixel) {
  const double s = std::abs(secondsPerPixel);
  if (s >= kDay) {
    return DatePrecision::Day;
  }
  if (s >= 60) {
    // There is no step for hours, since DateText writes hours and minutes together: 7200 seconds
    // per pixel gives Minute.
    return DatePrecision::Minute;
  }
  return s >= 1 ? DatePrecision::Second : DatePrecision::Millisecond;
}

std::string DateText(double seconds, DatePrecision precision) {
  // In whole units of the precision, so that a rounding never shows as 60.
  const std::int64_t perSecond = precision == DatePrecision::Millisecond ? 1000 : 1;
  const std::int64_t unit = precision == DatePrecision::Day      ? 86400
                            : precision == DatePrecision::Minute ? 60
                                                                 : 1;
  // Rounds to the nearest unit, then counts in seconds, or milliseconds for Millisecond. 59.9996
  // at Millisecond becomes 60000 and shows as 00:01:00.000. At Day, noon rounds up, so 43200 shows
  // as 1970-01-02.
  const std::int64_t ticks = std::llround(seconds * double(perSecond) / double(unit)) * unit;
  const std::int64_t perDay = 86400 * perSecond;
  std::int64_t days = ticks / perDay;
  std::int64_t rest = ticks % perDay;
  // Division and remainder round towards zero, so times before 1970 leave a negative rest: -1
  // becomes 86399 of the day before.
  if (rest < 0) {
    rest += perDay;
    --days;
  }
  int year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, year, month, day);
  const std::int64_t wholeSeconds = rest / perSecond;
  char text[48];
  int size = std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  const auto more = [&](const char* format, auto... values) {
    // Appends at `size` and moves it on, so the calls below must run from the coarsest part to the
    // finest.
    size +=
        std::snprintf(text + size, sizeof text - static_cast<std::size_t>(size), format, values...);
  };
  if (precision != DatePrecision::Day) {
    more("T%02d:%02d", int(wholeSeconds / 3600), int(wholeSeconds / 60 % 60));
  }
  if (precision == DatePrecision::Second || precision == DatePrecision::Millisecond) {
    more(":%02d", int(wholeSeconds % 60));
  }
  if (precision == DatePrecision::Millisecond) {
    more(".%03d", int(rest % perSecond));
  }
  return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace vantrel
