// SPDX-License-Identifier: GPL-3.0-or-later
// The lines' names and colours, NAME-lines.csv beside the table NAME.csv: a
// header line "line,color,name", then one line a traced line that has a name
// or a colour, its number, its colour as #rrggbb (empty where none was
// given) and its name (quoted as a spreadsheet quotes a field with a comma,
// a quote or a line break in it), lines ending in CR LF. The table file
// itself stays as it is; a table without names or colours has no such file.
// No Qt.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "model/set_labels.h"
#include "platform/core/errors.h"

namespace vantrel {

// Why a lines file was refused. The words are ui/texts'.
enum class LinesProblem {
  None,
  NoHeader,    // the first line is not "line,color,name"
  BadLine,     // not a whole number from 1 up
  BadColor,    // neither empty nor #rrggbb
  BadName,     // a quote left open, or text after a closing quote
  FieldCount,  // not three fields
};

struct LinesFault {
  LinesProblem problem = LinesProblem::None;
  int line = 0;    // from 1
  int column = 0;  // of the field's first character, from 1
};

// Reads a lines file's text: every line or none. Blank lines are passed over;
// "\r\n" and "\n" end a line (inside quotes they are the name's). On a fault
// nothing is read.
SetLabels ReadLineLabelsText(std::string_view text, LinesFault& fault);

// The file's text: the header, then each line given a name or a colour.
std::string BuildLineLabelsText(const SetLabels& labels);

// A lines file that could not be read: its name and where it is damaged.
class ELinesFileError : public Exception {
 public:
  ELinesFileError(std::string fileName, LinesFault fault)
      : Exception(std::string()), fileName_(std::move(fileName)), fault_(fault) {}
  const std::string& FileName() const { return fileName_; }
  const LinesFault& Fault() const { return fault_; }

 private:
  std::string fileName_;
  LinesFault fault_;
};

// The names and colours of the file (none when there is no file). Raises
// EFOpenError for a file that cannot be read and ELinesFileError for a
// damaged one.
SetLabels LoadLineLabels(const std::string& fileName);

// Writes the file atomically; with no name or colour it is removed instead,
// so that none comes back at the next start. Raises EFCreateError.
void SaveLineLabels(const SetLabels& labels, const std::string& fileName);

// NAME-lines.csv for the table file NAME.csv.
std::string LineLabelsFileName(std::string_view dataFileName);

// A name as one field of a comma- (or tab-) separated line: as it is, or in
// quotes with its quotes doubled where it holds the separator, a quote or a
// line break.
std::string QuotedField(std::string_view text, char separator);

}  // namespace vantrel
