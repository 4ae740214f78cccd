// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: `vantrel [--choose] [--page N] [--dpi D]
// [--find-axes | --axes-from FILE] [--export-values[=FORM]] [PICTURE]` and
// `vantrel --auto [--axes-from FILE] PICTURE...`, read without any window.
// (The move into the picture's folder, EnterPictureFolder, is the model's: the window makes it too
// when it opens another picture.)
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/picture_source.h"
#include "platform/core/pdf_resolution.h"

namespace vantrel {

// Exit codes of a run that ends without a window.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
// --export-values could not write its file, --find-markers found no marker
// or could not write its file, --find-axes did not find both axes, or
// --axes-from could not use its file.
constexpr int kExitFailed = 1;
// --auto: a picture needs a person (its line says which and why).
constexpr int kExitNeedsPerson = 3;

struct CommandLine {
  // False when the program ends at once with `exitCode`: after --help or
  // --version (0) or a usage error (2).
  bool openWindow = true;
  int exitCode = kExitOk;
  // The picture as given; none means image.bmp in the working folder.
  std::optional<std::string> picture;
  // --choose: without a picture, the Open dialog chooses it.
  bool choose = false;
  int pdfPage = 1;
  int pdfDpi = kDefaultPdfDpi;
  // --export-values: "short", "long" or "step:START:STEP:END" (the three
  // texts as given; app/export_values reads them). No window is opened then.
  std::optional<std::string> exportValues;
  // --find-axes: find the picture's axes from its tick labels and write
  // NAME.axes (app/find_axes). No window is opened then.
  bool findAxes = false;
  // --auto: every picture named (`pictures`, in order) worked on without a
  // window: its curves traced, its table and values written.
  bool autoTrace = false;
  std::vector<std::string> pictures;
  // --axes-from FILE: the axes file of another picture, copied to NAME.axes
  // before anything else is done with the picture; with --auto, for the
  // pictures without their own NAME.axes.
  std::optional<std::string> axesFrom;
  // --output FILE: where --export-values writes, instead of its name beside
  // the picture (relative to the working folder the program started in).
  std::optional<std::string> output;
  // --find-markers X,HEIGHT: the marker at pixel x and height (the table's
  // units) whose like are found into the points file as set 1
  // (app/find_markers). No window is opened then.
  struct MarkerPixel {
    int x = 0;
    int height = 0;
  };
  std::optional<MarkerPixel> findMarkers;
};

// Reads the arguments after the program's name. --help and --version print to
// `out`; an unknown option, a bad or missing value or a second picture print
// one usage line to `err`. Options may come before or after the picture; "--"
// ends them, so that a picture named "-x.png" can be given.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                             std::ostream& err);

}  // namespace vantrel
