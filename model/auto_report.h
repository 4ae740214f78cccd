// SPDX-License-Identifier: GPL-3.0-or-later
// What `vantrel --auto` tells about a picture: the curves found and traced,
// and where the picture needs a person, why, as a code and its values. The
// words are ui/texts' (AutoLine). No Qt.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

// Why `vantrel --auto` leaves a picture to a person. The words are ui/texts'
// (AutoLine).
enum class AutoProblem {
  None,
  PictureUnreadable,  // `detail`: why, as the error box would say
  TableHoldsLines,    // its table already holds traced lines: nothing written
  UnsavedChanges,     // the journal beside its table (`detail`) holds unsaved changes
  AxesUnreadable,     // its axes file (or --axes-from's) is damaged: `detail`
  NoAxes,             // no NAME.axes, no --axes-from, and Find axes found not both:
                      // `detail` names the axes file and what Find axes said
  AxisNotFitted,      // an axis without a fit: `detail` says why
  NoCurves,           // no curve found: nothing written
  Unsure,             // guides left unsure, on `unsureLines`
  LooseAxes,          // a reference point missed by more than kLooseResidual
  NotWritten,         // a file could not be written: `detail`
};

// A calibration missing a point by more than this many pixels wants a look.
constexpr double kLooseResidual = 1.0;

struct AutoReport {
  std::string picture;  // as given on the command line
  AutoProblem problem = AutoProblem::None;
  std::string detail;
  bool calibrated = false;
  int curves = 0;
  int filled = 0;
  int unsure = 0;
  std::vector<int> unsureLines;
  double worstResidual = 0;
  std::vector<std::string> written;  // the files written, as named beside the picture
};

}  // namespace vantrel
