// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/line_labels_file.h"

#include <filesystem>

#include "model/axes.h"
#include "platform/core/file_io.h"
#include "platform/core/numbers.h"
#include "platform/core/raw_buffer.h"

namespace vantrel {

namespace {

// Turns the names and colours of lines into CSV text and back, and keeps that text in a file
// beside the table. Loading parses the whole file into a SetLabels; a fault drops what was read so
// far and is thrown with the file's name and the place. Saving writes the header and quoting that
// the reader expects, so writer and reader have to change together.
constexpr std::string_view kHeader = "line,color,name";

// Takes four bits at a time from the top, so leading zeros stay: 0x00ff80 gives "#00ff80". Bits
// above the lowest 24 are ignored. The reader insists on exactly six digits.
std::string ColorText(std::uint32_t color) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (int shift = 20; shift >= 0; shift -= 4) {
    text += kDigits[(color >> shift) & 0xF];
  }
  return text;
}

}  // namespace

// With a comma as separator, x,y becomes "x,y"; with a tab it stays as it is. A quote inside is
// doubled: a"b becomes "a""b".
std::string QuotedField(std::string_view text, char separator) {
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

SetLabels ReadLineLabelsText(std::string_view text, LinesFault& fault) {
  fault = {};
  SetLabels labels;
  std::size_t at = 0;
  int lineNumber = 0;
  bool header = true;
  // Turns offsets in the text into a column counted in bytes from 1, and returns empty labels so
  // that no earlier line survives a fault.
  auto fail = [&](LinesProblem problem, std::size_t lineStart, std::size_t where) {
    fault = {problem, lineNumber, int(where - lineStart) + 1};
    return SetLabels();
  };
  while (at < text.size()) {
    ++lineNumber;
    const std::size_t lineStart = at;
    // The line's fields: two plain ones, then the name, plain or quoted.
    const std::size_t firstComma = text.find(',', at);
    const std::size_t lineEnd = text.find('\n', at);
    const std::size_t plainEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd;
    // The line up to its first break, without a CR. A quoted name may run on past it, so that case
    // below reads from `text` instead.
    std::string_view plain = text.substr(at, plainEnd - at);
    if (!plain.empty() && plain.back() == '\r') {
      plain.remove_suffix(1);
    }
    if (header) {
      header = false;
      if (plain != kHeader) {
        return fail(LinesProblem::NoHeader, lineStart, lineStart);
      }
      // After a last line without a break this lies one past the end, which the loop's condition
      // allows for.
      at = plainEnd + 1;
      continue;
    }
    if (plain.empty()) {
      at = plainEnd + 1;
      continue;
    }
    // The comma was searched for in the whole text, so it may belong to a later line.
    if (firstComma == std::string_view::npos || firstComma > plainEnd) {
      return fail(LinesProblem::FieldCount, lineStart, lineStart + plain.size());
    }
    const std::size_t secondComma = text.find(',', firstComma + 1);
    if (secondComma == std::string_view::npos || secondComma > plainEnd) {
      return fail(LinesProblem::FieldCount, lineStart, lineStart + plain.size());
    }
    const std::string_view number = text.substr(at, firstComma - at);
    const std::optional<int> line = PlainDecimal(number);
    if (!line || *line < 1) {
      return fail(LinesProblem::BadLine, lineStart, at);
    }
    const std::string_view color = text.substr(firstComma + 1, secondComma - firstComma - 1);
    if (!color.empty()) {
      bool good = color.size() == 7 && color[0] == '#';
      std::uint32_t value = 0;
      for (std::size_t i = 1; good && i < color.size(); ++i) {
        const int digit = HexDigit(color[i]);
        good = digit >= 0;
        // Folds in four bits a digit, so "#00ff80" gives 0x00ff80. After a bad digit the value is
        // not used.
        value = value << 4 | std::uint32_t(digit);
      }
      if (!good) {
        return fail(LinesProblem::BadColor, lineStart, firstComma + 1);
      }
      labels.SetColor(*line, value);
    }
    std::size_t nameAt = secondComma + 1;
    std::string name;
    if (nameAt < text.size() && text[nameAt] == '"') {
      std::size_t i = nameAt + 1;
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == '"') {
          // Two quotes in a row stand for one in the name; a single one closes it.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            name += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        name += text[i++];
      }
      std::size_t end = i;
      if (end < text.size() && text[end] == '\r') {
        ++end;
      }
      // Only a line end or the end of the text may follow the closing quote.
      if (!closed || (end < text.size() && text[end] != '\n')) {
        return fail(LinesProblem::BadName, lineStart, nameAt);
      }
      at = end + 1;
      // A name's line breaks count as lines of the file.
      for (const char c : name) {
        lineNumber += c == '\n' ? 1 : 0;
      }
    } else {
      // Measured against `plain`, so a CR before the line break stays out of the name.
      name = std::string(text.substr(nameAt, lineStart + plain.size() - nameAt));
      if (name.find('"') != std::string::npos) {
        return fail(LinesProblem::BadName, lineStart, nameAt);
      }
      at = plainEnd + 1;
    }
    if (!name.empty()) {
      labels.SetName(*line, std::move(name));
    }
  }
  if (header) {
    ++lineNumber;
    return fail(LinesProblem::NoHeader, 0, 0);
  }
  return labels;
}

std::string BuildLineLabelsText(const SetLabels& labels) {
  std::string text = std::string(kHeader) + "\r\n";
  for (const int line : labels.Given()) {
    text += std::to_string(line) + ",";
    // Without a colour the field stays empty but keeps its comma, as in "3,,Rate".
    if (labels.HasColor(line)) {
      text += ColorText(labels.Color(line));
    }
    text += "," + QuotedField(labels.Name(line), ',') + "\r\n";
  }
  return text;
}

SetLabels LoadLineLabels(const std::string& fileName) {
  // No file means no labels, not an error.
  if (!FileExists(fileName)) {
    return {};
  }
  RawBuffer<char> bytes;
  ConcerningFile(fileName, FileRole::kFile, [&] { ReadWholeFile(fileName, bytes); });
  LinesFault fault;
  SetLabels labels = ReadLineLabelsText(std::string_view(bytes.data(), bytes.size()), fault);
  if (fault.problem != LinesProblem::None) {
    throw ELinesFileError(fileName, fault);
  }
  return labels;
}

void SaveLineLabels(const SetLabels& labels, const std::string& fileName) {
  if (labels.Given().empty()) {
    std::error_code error;
    std::filesystem::remove(fileName, error);
    return;
  }
  WriteFileAtomically(fileName, BuildLineLabelsText(labels));
}

std::string LineLabelsFileName(std::string_view dataFileName) {
  std::string name = AxesFileName(dataFileName);
  // Relies on AxesFileName ending its result in ".axes": "scan.axes" is cut to "scan" and gives
  // "scan-lines.csv".
  name.resize(name.size() - std::string_view(".axes").size());
  return name + "-lines.csv";
}

}  // namespace vantrel
