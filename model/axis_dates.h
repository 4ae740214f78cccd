// SPDX-License-Identifier: GPL-3.0-or-later
// Dates and times as an axis holds them: seconds from 1970-01-01 00:00, on the
// proleptic Gregorian calendar without time zones or leap seconds (a chart's
// dates are the dates printed on it). No Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The seconds of a civil date and time; months and days out of range are not
// checked here (the callers' texts are).
double DateSeconds(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  double second = 0;
};
CivilTime CivilOf(double seconds);

// The value of a date typed or printed: ISO 8601 "2024-03-15",
// "2024-03-15 12:30" or "2024-03-15T12:30:45.5", "2024-03", a year alone
// ("2024", years 1000 to 9999), and a month by its English name or its
// first three letters with the year ("Mar 2024", "March 2024", "Mar. 2024").
// Spaces around it are allowed; anything else gives nullopt.
std::optional<double> ParseDateValue(std::string_view text);

// 1 to 12 for a month's English name or its first three letters or more
// ("Jan", "Sept", "January"; any case, an ending dot allowed), else 0.
int MonthOfName(std::string_view name);

// How finely a date axis' values are written: to the day, the minute, the
// second or the millisecond.
enum class DatePrecision { Day, Minute, Second, Millisecond };

// The coarsest precision that still tells apart values a pixel apart.
DatePrecision PrecisionFor(double secondsPerPixel);

// ISO 8601: "2024-03-15", "2024-03-15T12:30", "2024-03-15T12:30:05",
// "2024-03-15T12:30:05.250", rounded to the precision.
std::string DateText(double seconds, DatePrecision precision);

}  // namespace vantrel
