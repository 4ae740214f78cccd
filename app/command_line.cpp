// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "platform/core/numbers.h"
#include "platform/core/pdf_resolution.h"

#ifndef VANTREL_VERSION
#error "VANTREL_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace vantrel {

namespace {

// Turns the argument list into a CommandLine that tells the caller what to run; help and version
// are printed on the way. ParseCommandLine first looks for --auto, then goes through the arguments
// in order, where each option stores its value or ends the parse. Marker pixels and export forms
// have small helpers to check them, and whole-number options are driven by the kValueOptions
// table. Options that cannot go together are refused after the loop. Refusals go through
// UsageError, whose result holds nothing of what was read before.
constexpr std::string_view kUsage = "usage: vantrel [--choose] [--page N] [--dpi D] [PICTURE]";
constexpr std::string_view kAutoUsage = "       vantrel --auto [--axes-from FILE] PICTURE...";
constexpr std::string_view kFindAxes = "--find-axes";
constexpr std::string_view kAxesFrom = "--axes-from";

// The resolution limits come from the same constants the parser checks against, so help and check
// cannot drift apart.
void PrintHelp(std::ostream& out) {
  out << kUsage << "\n"
      << kAutoUsage << "\n"
      << "\n"
         "Trace curves on a picture into a table of heights.\n"
         "\n"
         "PICTURE      the picture to open: BMP, PNG, JPEG, GIF (first frame), TIFF,\n"
         "             WebP or PDF. The program works in the picture's folder and\n"
         "             keeps the table there, named after the picture (scan.png gives\n"
         "             scan.csv, page 3 of paper.pdf gives paper-p3.csv).\n"
         "             Without it: image.bmp in the working folder, table image.csv.\n"
         "--choose     without PICTURE: choose the picture in an Open dialog instead\n"
         "             (the desktop entry starts the program so); Cancel ends it\n"
         "--page N     the page of a PDF to open, from 1 (default 1)\n"
         "--dpi D      the resolution a PDF page is drawn at, "
      << kMinPdfDpi << " to " << kMaxPdfDpi << " (default " << kDefaultPdfDpi
      << ")\n"
         "--export-values[=short|long|step:START:STEP:END]\n"
         "             write the table in chart values from NAME.csv and NAME.axes\n"
         "             beside the picture, as \"Export values...\" does: NAME-values.csv\n"
         "             (short, the default), NAME-values-long.csv (long) or\n"
         "             NAME-values-step.csv (X from START by STEP to END); print the\n"
         "             file's name and exit. No window, no display.\n"
         "--find-axes  find the picture's axes from its tick labels (read on this\n"
         "             machine with Tesseract), write NAME.axes beside it with the\n"
         "             axes found and print, per axis, its scale, the labels used\n"
         "             and the worst residual; exit 0 when both axes are found, 1\n"
         "             with the reason otherwise. No window, no display.\n"
         "--axes-from FILE\n"
         "             copy the axes of another picture (its .axes file) to\n"
         "             NAME.axes beside PICTURE first, for a series of charts drawn\n"
         "             alike; then open the window or export as asked (with --auto:\n"
         "             for the pictures without their own NAME.axes)\n"
         "--output FILE\n"
         "             with --export-values: write FILE instead (replaced if it is there)\n"
         "--auto PICTURE...\n"
         "             for each picture: its axes from NAME.axes (else --axes-from, else\n"
         "             found as --find-axes finds them), every curve traced into\n"
         "             NAME.csv (which must hold no traced\n"
         "             line yet), the values into NAME-values.csv, the lines' colours\n"
         "             into NAME-lines.csv; one line a picture, the pictures worked on\n"
         "             in parallel. Exit 0 when every picture was calibrated and every\n"
         "             curve traced with no unsure guide, 3 when one needs a person (its\n"
         "             line says why; an uncalibrated picture gets no file at all).\n"

         "--find-markers X,HEIGHT\n"
         "             find every marker like the one at pixel X and HEIGHT (from 1 at\n"
         "             the picture's bottom row, as the table counts) and write them to\n"
         "             NAME-points.csv beside the picture as set 1, replacing an earlier\n"
         "             set 1; print how many were found and how many are unsure (not\n"
         "             written) and exit, 1 when no marker is there. No window.\n"
         "--help       show this help and exit\n"
         "--version    show the version and exit\n";
}

// Returns a new CommandLine, so nothing read before the problem reaches the caller, who finds
// openWindow false and kExitUsage. The parser must return it at once.
CommandLine UsageError(std::ostream& err, const std::string& problem) {
  err << "vantrel: " << problem << " (" << kUsage << "; vantrel --help tells more)\n";
  CommandLine result;
  result.openWindow = false;
  result.exitCode = kExitUsage;
  return result;
}

// Stands for no upper limit: no int is above it, so that half of the range check cannot fail, and
// ValueProblem prints "up" in its place.
constexpr int kNoMax = std::numeric_limits<int>::max();

// A whole-number option as data: its name, the range allowed with both ends included, and the
// field to fill, so that one piece of code parses them all.
struct ValueOption {
  std::string_view name;
  int min;
  int max;
  int CommandLine::*target;
};

constexpr ValueOption kValueOptions[] = {
    {"--page", 1, kNoMax, &CommandLine::pdfPage},
    {"--dpi", kMinPdfDpi, kMaxPdfDpi, &CommandLine::pdfDpi},
};

constexpr std::string_view kExportOption = "--export-values";
constexpr std::string_view kFindMarkersOption = "--find-markers";

// "X,HEIGHT": two whole numbers, x from 0 and the height from 1.
std::optional<CommandLine::MarkerPixel> MarkerPixelOf(std::string_view text) {
  // Splits at the first comma: 71,41 gives x 71 and height 41, while 1,2,3 leaves 2,3 for
  // PlainDecimal to judge as the height.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<int> x = PlainDecimal(std::string(text.substr(0, comma)));
  const std::optional<int> height = PlainDecimal(std::string(text.substr(comma + 1)));
  // Both values are tested for presence before they are read. The height starts at 1 because the
  // picture's bottom row counts as 1.
  if (!x || !height || *x < 0 || *height < 1) {
    return std::nullopt;
  }
  return CommandLine::MarkerPixel{*x, *height};
}
constexpr std::string_view kOutputOption = "--output";
constexpr std::string_view kAutoOption = "--auto";

// short, long, or step: and three texts separated by ':' (read as numbers
// later, where their problems are told apart).
bool IsExportForm(std::string_view form) {
  if (form == "short" || form == "long") {
    return true;
  }
  // Three colons are the one after step and the two between the numbers, as in step:5:2.5:97. The
  // texts may even be empty here: step::: passes and is left to the run.
  return form.starts_with("step:") && std::count(form.begin(), form.end(), ':') == 3;
}

// For --page with the value x this gives: --page takes a whole number from 1 up, not 'x'. With an
// upper limit, "up" becomes "to" and that limit.
std::string ValueProblem(const ValueOption& option, std::string_view value) {
  std::string range = "a whole number from " + std::to_string(option.min);
  range += option.max == kNoMax ? " up" : " to " + std::to_string(option.max);
  return std::string(option.name) + " takes " + range + ", not '" + std::string(value) + "'";
}

}  // namespace

// Read by hand, in argument order, because the first problem or request met
// decides: "--help --bogus" prints the help, "--bogus --help" is a usage error,
// "a.png b.png --help" refuses the second picture. QCommandLineParser::parse
// keeps known options, unknown ones and pictures in separate lists, which
// lose that order (both pairs above give it the same state), and it reports
// "-h" and "--h" alike as the unknown name "h", and "-platform" as eight
// unknown letters, so the error could not quote what was typed.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                             std::ostream& err) {
  CommandLine result;
  // --auto takes many pictures, wherever it stands among the options.
  for (const std::string& argument : arguments) {
    // After -- an argument is a picture's name even if it reads --auto, so the search ends here.
    if (argument == "--") {
      break;
    }
    // Has to be known before the main loop: in a.png b.png --auto the second picture would
    // otherwise be refused before --auto is met.
    result.autoTrace = result.autoTrace || argument == kAutoOption;
  }
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone - is too short to be an option and counts as a picture's name, as does a second --
    // after the first.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      if (argument.empty()) {
        return UsageError(err, "the picture's name is empty");
      }
      if (result.autoTrace) {
        result.pictures.push_back(argument);
        continue;
      }
      if (result.picture) {
        return UsageError(err, "one picture only, not also '" + argument + "'");
      }
      result.picture = argument;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Ends the parse at once: later arguments are not looked at and the combination checks below
    // are skipped.
    if (argument == "--help") {
      PrintHelp(out);
      result.openWindow = false;
      return result;
    }
    if (argument == "--choose") {
      result.choose = true;
      continue;
    }
    if (argument == "--version") {
      out << "vantrel " << VANTREL_VERSION << "\n";
      result.openWindow = false;
      return result;
    }
    if (argument == kFindAxes) {
      result.findAxes = true;
      continue;
    }
    // The character after the name must be an equals sign, so a longer word that merely starts
    // with the name falls through to the unknown option error.
    if (argument == kAxesFrom ||
        (argument.starts_with(kAxesFrom) && argument.size() > kAxesFrom.size() &&
         argument[kAxesFrom.size()] == '=')) {
      std::optional<std::string> file;
      if (argument == kAxesFrom) {
        if (i + 1 < arguments.size()) {
          // Moves past the value so that the loop does not take it for a picture. The next
          // argument is taken as it stands, even if it begins with a dash.
          file = arguments[++i];
        }
      } else {
        file = argument.substr(kAxesFrom.size() + 1);
      }
      if (!file || file->empty()) {
        return UsageError(err, "--axes-from needs an axes file");
      }
      result.axesFrom = *file;
      continue;
    }
    if (argument == kExportOption ||
        (argument.starts_with(kExportOption) && argument[kExportOption.size()] == '=')) {
      // The form comes after an equals sign and not from the next argument, so in --export-values
      // chart.bmp the second word is the picture.
      const std::string form = argument == kExportOption
                                   ? std::string("short")
                                   : argument.substr(kExportOption.size() + 1);
      if (!IsExportForm(form)) {
        return UsageError(
            err, "--export-values takes short, long or step:START:STEP:END, not '" + form + "'");
      }
      result.exportValues = form;
      continue;
    }
    // Already noted by the first loop; without this branch it would end as an unknown option.
    if (argument == kAutoOption) {
      continue;
    }
    if (argument == kFindMarkersOption ||
        argument.starts_with(std::string(kFindMarkersOption) + "=")) {
      std::optional<std::string> value;
      if (argument != kFindMarkersOption) {
        value = argument.substr(kFindMarkersOption.size() + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      // No value means the option came last. An empty one after the equals sign goes on to
      // MarkerPixelOf, which refuses it for want of a comma.
      if (!value) {
        return UsageError(err, "--find-markers needs X,HEIGHT");
      }
      const std::optional<CommandLine::MarkerPixel> pixel = MarkerPixelOf(*value);
      if (!pixel) {
        return UsageError(err,
                          "--find-markers takes X,HEIGHT, two whole numbers (HEIGHT from 1), "
                          "not '" +
                              *value + "'");
      }
      result.findMarkers = pixel;
      continue;
    }
    if (argument == kOutputOption || argument.starts_with(std::string(kOutputOption) + "=")) {
      std::optional<std::string> file;
      if (argument != kOutputOption) {
        file = argument.substr(kOutputOption.size() + 1);
      } else if (i + 1 < arguments.size()) {
        file = arguments[++i];
      }
      if (!file || file->empty()) {
        return UsageError(err, "--output needs a file");
      }
      // Kept without asking for --export-values yet, since that may come later in the line.
      result.output = *file;
      continue;
    }
    const ValueOption* matched = nullptr;
    std::optional<std::string> value;
    for (const ValueOption& option : kValueOptions) {
      const std::string_view text = argument;
      if (text == option.name) {
        matched = &option;
        if (i + 1 < arguments.size()) {
          value = arguments[++i];
        }
      } else if (text.size() > option.name.size() && text.starts_with(option.name) &&
                 text[option.name.size()] == '=') {
        // For --dpi=100 the name is five characters long, the sixth is the equals sign, and the
        // value is 100.
        matched = &option;
        value = std::string(text.substr(option.name.size() + 1));
      }
      if (matched) {
        break;
      }
    }
    if (!matched) {
      return UsageError(err, "unknown option '" + argument + "'");
    }
    // A match without a value happens when the option is the last argument.
    if (!value) {
      return UsageError(err, std::string(matched->name) + " needs a value");
    }
    // A value with a sign is refused too: every option's range starts above 0.
    const std::optional<int> number = PlainDecimal(*value);
    if (!number || *number < matched->min || *number > matched->max) {
      return UsageError(err, ValueProblem(*matched, *value));
    }
    // Writes through the member pointer of the table row, so --page fills pdfPage and --dpi fills
    // pdfDpi. A repeated option keeps the last number.
    result.*(matched->target) = *number;
  }
  // Combinations are checked after the loop, when all options are known, so their order on the
  // line does not matter.
  if (result.findAxes && result.axesFrom) {
    return UsageError(err, "--find-axes and --axes-from both set the axes: give one");
  }
  if (result.output && !result.exportValues) {
    return UsageError(err, "--output goes with --export-values");
  }
  if (result.findMarkers && result.exportValues) {
    return UsageError(err, "--find-markers and --export-values are two runs");
  }
  if (result.findMarkers && result.findAxes) {
    return UsageError(err, "--find-markers and --find-axes are two runs");
  }
  if (result.autoTrace) {
    // The message names one clash, in the order --choose, --find-axes, --export-values. --output
    // needs no test of its own: the check above ties it to --export-values, which is refused here.
    if (result.exportValues || result.choose || result.findAxes) {
      return UsageError(err, std::string("--auto goes with neither ") +
                                 (result.choose     ? "--choose"
                                  : result.findAxes ? "--find-axes (it finds the axes itself)"
                                                    : "--export-values"));
    }
    if (result.pictures.empty()) {
      return UsageError(err, "--auto needs a picture");
    }
    if (result.findMarkers) {
      return UsageError(err, "--auto and --find-markers are two runs");
    }
  }
  return result;
}

}  // namespace vantrel
