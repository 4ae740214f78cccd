// SPDX-License-Identifier: GPL-3.0-or-later
// The points file, NAME-points.csv beside the table NAME.csv: a header line
// "set,x,height", then one point per line, its set's number and its x and
// height in pixels with two decimals, comma-separated, lines ending in CR LF,
// so that a spreadsheet reads it and it reads back as the very points. A
// picture without points has no points file. No Qt.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/point_sets.h"

namespace vantrel {

// Why a points file was refused. The words are ui/texts' (PointsFaultMessage).
enum class PointsProblem {
  None,
  NoHeader,    // the first line is not "set,x,height"
  BadSet,      // not a whole number from 1 to kMaxPointSet
  BadNumber,   // not a number with at most two decimals, or out of range
  FieldCount,  // not three fields
};

struct PointsFault {
  PointsProblem problem = PointsProblem::None;
  int line = 0;    // from 1
  int column = 0;  // of the field's first character, from 1
};

// Reads a points file's text: every line or none. Blank lines are passed
// over, "\r\n", "\r" and "\n" all end a line; a field may have spaces around
// it and "+" before it; x and height take at most two decimals. The points
// come back as the file orders them, the fault stays None; on a fault
// nothing is read.
std::vector<PixelPoint> ReadPointsText(std::string_view text, PointsFault& fault);

// The file's text: the header, then every point in order.
std::string BuildPointsText(const PointSets& points);

// A points file that could not be read: its name and where it is damaged.
// The words are ui/texts' (PointsFileDamagedMessage).
class EPointsFileError : public Exception {
 public:
  EPointsFileError(std::string fileName, PointsFault fault)
      : Exception(std::string()), fileName_(std::move(fileName)), fault_(fault) {}
  const std::string& FileName() const { return fileName_; }
  const PointsFault& Fault() const { return fault_; }

 private:
  std::string fileName_;
  PointsFault fault_;
};

// The points of the file into `points` (none when there is no file). Raises
// EFOpenError for a file that cannot be read and EPointsFileError for a
// damaged one; `points` is left as it was then.
void LoadPoints(const std::string& fileName, PointSets& points);

// Writes the points as the table is saved (atomically); with no point the
// file is removed instead, so that none comes back at the next start.
// Raises EFCreateError.
void SavePoints(const PointSets& points, const std::string& fileName);

// NAME-points.csv for the table file NAME.csv.
std::string PointsFileName(std::string_view dataFileName);

}  // namespace vantrel
