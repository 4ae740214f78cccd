// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/points_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

#include "model/axes.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"

namespace vantrel {

namespace {

// Reads and writes point sets as CSV text, one point a line, with x and height as decimals in the
// file and whole hundredths in memory. Reading goes line by line: blank lines are passed over, the
// header must come first, then each line is split into fields and each field parsed. The first
// fault ends it with a line and column. Loading replaces the caller's points only after the whole
// text was read without a fault.
constexpr std::string_view kHeader = "set,x,height";

// The text is a view into the line, so a Field must not outlive the text being read.
struct Field {
  std::string_view text;  // without the spaces around it
  int column = 0;         // where the field begins, from 1
};

// The line's comma-separated fields, spaces around each taken off.
std::vector<Field> FieldsOf(std::string_view line) {
  std::vector<Field> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::size_t first = start;
    std::size_t last = end;
    while (first < last && line[first] == ' ') {
      ++first;
    }
    while (last > first && line[last - 1] == ' ') {
      --last;
    }
    // The column is that of the first character after the spaces: " 1, 25" gives "1" at column 2
    // and "25" at column 5. A trailing comma yields one more, empty field.
    fields.push_back({line.substr(first, last - first), static_cast<int>(first) + 1});
    if (comma == std::string_view::npos) {
      return fields;
    }
    start = comma + 1;
  }
}

// Digits with an optional sign, an optional "." and at most two decimals, in
// hundredths within the 32-bit range.
std::optional<std::int32_t> HundredthsOf(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::int64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    // Checked after each digit, so a long run of digits cannot overflow the 64-bit sum.
    if (whole > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
  }
  const bool anyWhole = i > 0;
  int decimals = 0;
  std::int64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (++decimals > 2) {
        return std::nullopt;
      }
      fraction = fraction * 10 + (text[i] - '0');
    }
  }
  // Anything left over is refused, as is text without a digit, such as "-" or "."; "5." and ".5"
  // both pass.
  if (i != text.size() || (!anyWhole && decimals == 0)) {
    return std::nullopt;
  }
  // Pads to two decimals: "1.5" has fraction 5, made 50, and gives 150, while "1.05" gives 105.
  for (int d = decimals; d < 2; ++d) {
    fraction *= 10;
  }
  // The sign is applied to the whole sum, so "-0.05" gives -5 although its whole part is 0.
  const std::int64_t value = (whole * 100 + fraction) * (negative ? -1 : 1);
  // The lowest 32-bit value is left out, which makes the range symmetric: any value accepted can
  // be negated.
  if (value < std::numeric_limits<std::int32_t>::min() + 1 ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<int> SetOf(std::string_view text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
  }
  // Four digits at most keep the sum far inside an int. Leading zeros count: "0007" is 7, "00007"
  // is refused.
  if (text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxPointSet) {
    return std::nullopt;
  }
  return value;
}

// Lets the reader record a fault and return in one statement; the empty result drops the points
// read so far.
std::vector<PixelPoint> Refuse(PointsFault& fault, PointsProblem problem, int line, int column) {
  fault = {problem, line, column};
  return {};
}

}  // namespace

std::vector<PixelPoint> ReadPointsText(std::string_view text, PointsFault& fault) {
  fault = {};
  std::vector<PixelPoint> points;
  int number = 0;
  bool headerSeen = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    const std::string_view line =
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // Steps over "\r\n" as one line end, and over a lone "\r" or "\n" as one too, so the line
    // count holds for all three.
    at = end == std::string_view::npos
             ? text.size()
             : end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    ++number;
    // Blank lines were already counted above, so a fault's line number matches the file.
    if (line.find_first_not_of(' ') == std::string_view::npos) {
      continue;
    }
    if (!headerSeen) {
      // A spreadsheet may add a byte-order mark.
      std::string_view head = line;
      if (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
      }
      while (!head.empty() && head.back() == ' ') {
        head.remove_suffix(1);
      }
      if (head != kHeader) {
        return Refuse(fault, PointsProblem::NoHeader, number, 1);
      }
      headerSeen = true;
      continue;
    }
    const std::vector<Field> fields = FieldsOf(line);
    if (fields.size() != 3) {
      // With too many fields the fault points at the fourth; with too few, just past the line's
      // end: "1,2" gives column 4.
      const int column = fields.size() > 3 ? fields[3].column : static_cast<int>(line.size()) + 1;
      return Refuse(fault, PointsProblem::FieldCount, number, column);
    }
    const std::optional<int> set = SetOf(fields[0].text);
    if (!set) {
      return Refuse(fault, PointsProblem::BadSet, number, fields[0].column);
    }
    const std::optional<std::int32_t> x = HundredthsOf(fields[1].text);
    if (!x) {
      return Refuse(fault, PointsProblem::BadNumber, number, fields[1].column);
    }
    const std::optional<std::int32_t> height = HundredthsOf(fields[2].text);
    if (!height) {
      return Refuse(fault, PointsProblem::BadNumber, number, fields[2].column);
    }
    points.push_back({*set, *x, *height});
  }
  // Reached when the text is empty or has only blank lines.
  if (!headerSeen) {
    return Refuse(fault, PointsProblem::NoHeader, 1, 1);
  }
  return points;
}

std::string BuildPointsText(const PointSets& points) {
  std::string text(kHeader);
  text += "\r\n";
  for (const PixelPoint& point : points.Points()) {
    text += std::to_string(point.set);
    text += ',';
    text += HundredthsText(point.x);
    text += ',';
    text += HundredthsText(point.height);
    text += "\r\n";
  }
  return text;
}

void LoadPoints(const std::string& fileName, PointSets& points) {
  // Without a file the caller's points stay as they are.
  if (!FileExists(fileName)) {
    return;
  }
  RawBuffer<char> bytes;
  ReadWholeFile(fileName, bytes);
  PointsFault fault;
  std::vector<PixelPoint> read =
      ReadPointsText(std::string_view(bytes.data(), bytes.size()), fault);
  // Thrown before Assign, so a damaged file leaves the caller's points unchanged.
  if (fault.problem != PointsProblem::None) {
    throw EPointsFileError(fileName, fault);
  }
  points.Assign(std::move(read));
}

void SavePoints(const PointSets& points, const std::string& fileName) {
  if (points.Empty()) {
    // A file that is already gone is as good as removed. Other failures are raised, since the old
    // points would otherwise come back at the next load.
    if (::unlink(fileName.c_str()) != 0 && errno != ENOENT) {
      throw EFCreateError(fileName);
    }
    return;
  }
  WriteFileAtomically(fileName, BuildPointsText(points));
}

std::string PointsFileName(std::string_view dataFileName) {
  std::string name = AxesFileName(dataFileName);
  // Relies on AxesFileName ending its result in ".axes", which is cut off before the new ending is
  // added.
  name.resize(name.size() - std::string_view(".axes").size());
  return name + "-points.csv";
}

}  // namespace vantrel
