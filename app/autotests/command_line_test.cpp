// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Feeds argument lists to ParseCommandLine and checks the CommandLine it returns together with
// what it printed on either stream. Parse gathers the three into one value with fresh streams for
// each call, so no case depends on another. Many of the tests are tables of cases walked by a
// loop, and ExpectRefused does the same for usage errors wherever the wording matters but the
// layout does not. The argument lists start with the first real argument, without the program's
// name.
struct Parsed {
  CommandLine line;
  std::string out;
  std::string err;
};

Parsed Parse(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  // The texts start empty and are taken from the streams only after the parser has returned.
  Parsed parsed{ParseCommandLine(arguments, out, err), "", ""};
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

// Lines refused as usage errors, each with words its message must hold: the
// exit code of a usage error and no window, whatever else the line holds.
using Refusal = std::pair<std::vector<std::string>, const char*>;
void ExpectRefused(const std::vector<Refusal>& refused) {
  // The checks do not stop at a failure, so one bad row does not hide those after it; `says` marks
  // the row in the output.
  for (const auto& [arguments, says] : refused) {
    const Parsed parsed = Parse(arguments);
    EXPECT_EQ(parsed.line.exitCode, kExitUsage) << says;
    EXPECT_FALSE(parsed.line.openWindow) << says;
    // Looks for the words anywhere in the message, so the rest of it may be reworded freely.
    EXPECT_NE(parsed.err.find(says), std::string::npos) << parsed.err;
  }
}

// A run that opens the window: nothing printed, the picture and PDF settings,
// and whether --choose was given (main shows the Open dialog only when no
// picture came with it).
struct RunCase {
  // The rows below fill these fields by position, so a new field belongs at the end with a
  // default, as `choose` has.
  std::vector<std::string> arguments;
  std::optional<std::string> picture;
  int page;
  int dpi;
  bool choose = false;
};

// Every row states page and resolution, so the defaults of 1 and 150 are checked wherever an
// option is absent. The accepted ends of the ranges are here: 30 and 1200 for --dpi, and
// 2147483647, the largest 32-bit int, for --page. "007" must read as 7, leading zeros and all.
TEST(ParseCommandLine, ArgumentsThatOpenTheWindow) {
  const RunCase cases[] = {
      // Today's start: image.bmp in the working folder.
      {{}, std::nullopt, 1, 150},
      {{"scan.png"}, "scan.png", 1, 150},
      {{"../charts/my.chart.bmp"}, "../charts/my.chart.bmp", 1, 150},
      {{"paper.pdf", "--page", "3", "--dpi", "300"}, "paper.pdf", 3, 300},
      {{"--page=3", "--dpi=300", "paper.pdf"}, "paper.pdf", 3, 300},
      {{"--page", "2", "paper.pdf", "--page", "7"}, "paper.pdf", 7, 150},  // the last one counts
      {{"--dpi", "30"}, std::nullopt, 1, 30},
      {{"--dpi", "1200", "x.pdf"}, "x.pdf", 1, 1200},
      {{"--page", "007", "x.pdf"}, "x.pdf", 7, 150},
      {{"--page", "2147483647", "x.pdf"}, "x.pdf", 2147483647, 150},
      // "--" ends the options: what follows is a picture, however it looks.
      {{"--", "--help"}, "--help", 1, 150},
      {{"--page", "2", "--", "-scan.png"}, "-scan.png", 2, 150},
      {{"--", "--"}, "--", 1, 150},
      // A lone dash is a file name, not an option.
      {{"-"}, "-", 1, 150},
      // --choose is a flag of its own, before or after the rest.
      {{"--choose"}, std::nullopt, 1, 150, true},
      {{"--choose", "scan.png"}, "scan.png", 1, 150, true},
      {{"scan.png", "--choose"}, "scan.png", 1, 150, true},
      {{"--page", "3", "--choose"}, std::nullopt, 3, 150, true},
      {{"--choose", "--choose"}, std::nullopt, 1, 150, true},
      {{"--", "--choose"}, "--choose", 1, 150, false},
  };
  for (const RunCase& c : cases) {
    const Parsed parsed = Parse(c.arguments);
    // Added to each failure, since the line number is the same for all rows.
    const std::string where = ::testing::PrintToString(c.arguments);
    EXPECT_TRUE(parsed.line.openWindow) << where;
    // Compares optionals: no picture given is different from a picture with any name, and the
    // parser must leave it unset.
    EXPECT_EQ(parsed.line.picture, c.picture) << where;
    EXPECT_EQ(parsed.line.pdfPage, c.page) << where;
    EXPECT_EQ(parsed.line.pdfDpi, c.dpi) << where;
    EXPECT_EQ(parsed.line.choose, c.choose) << where;
    EXPECT_EQ(parsed.out, "") << where;
    EXPECT_EQ(parsed.err, "") << where;
  }
}

// --help counts before and after other arguments. In the last list it comes ahead of --bogus,
// which alone is a usage error, and the run must still end with 0 and an empty error stream.
TEST(ParseCommandLine, HelpAndVersionPrintToStandardOutputAndEndWithZero) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"scan.png", "--help"}, {"--help", "--bogus"}}) {
    const Parsed parsed = Parse(arguments);
    const std::string where = ::testing::PrintToString(arguments);
    EXPECT_FALSE(parsed.line.openWindow) << where;
    EXPECT_EQ(parsed.line.exitCode, 0) << where;
    EXPECT_EQ(parsed.err, "") << where;
    // Searching backwards from position 0 can match only at the start, so this means "begins
    // with". The usage line is pinned down to its line break.
    EXPECT_EQ(parsed.out.rfind("usage: vantrel [--choose] [--page N] [--dpi D] [PICTURE]\n", 0), 0u)
        << parsed.out;
    // Words the help must keep when it is rewritten: the options, the picture formats and examples
    // of file names.
    for (const char* mentioned : {"--choose", "--page", "--dpi", "--version", "PDF", "PNG",
                                  "scan.csv", "paper-p3.csv", "image.bmp"}) {
      EXPECT_NE(parsed.out.find(mentioned), std::string::npos) << mentioned << " in " << where;
    }
  }

  const Parsed version = Parse({"--version"});
  EXPECT_FALSE(version.line.openWindow);
  EXPECT_EQ(version.line.exitCode, 0);
  // Compared as a whole, so nothing else may be printed. The number comes from VANTREL_VERSION, so
  // a new version needs no change here.
  EXPECT_EQ(version.out, std::string("vantrel ") + VANTREL_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

// A usage error: one line on standard error naming the problem, exit code 2.
struct ErrorCase {
  std::vector<std::string> arguments;
  const char* named;  // what the message must quote
};

// The refused neighbours of the values accepted above: 29 and 1201 for --dpi, 0 and 2147483648 for
// --page, the latter one more than a 32-bit int holds. A sign, a blank, a fraction or a hex prefix
// is refused as well, so "+2" is an error although its value would be in range. The last row shows
// that --page takes the next argument, "--dpi", as its value before judging it.
TEST(ParseCommandLine, UsageErrorsPrintOneLineToStandardErrorAndEndWithTwo) {
  const ErrorCase cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"-h"}, "'-h'"},
      {{"--help=all"}, "'--help=all'"},
      {{"--pages", "3"}, "'--pages'"},
      {{"a.png", "b.png"}, "'b.png'"},
      {{"a.png", "--", "b.png"}, "'b.png'"},
      {{""}, "empty"},
      {{"--page"}, "--page needs a value"},
      {{"x.pdf", "--dpi"}, "--dpi needs a value"},
      {{"--page", "0"}, "'0'"},
      {{"--page=-1"}, "'-1'"},
      {{"--page", "+2"}, "'+2'"},
      {{"--page", " 2"}, "' 2'"},
      {{"--page", "2.5"}, "'2.5'"},
      {{"--page", "two"}, "'two'"},
      {{"--page="}, "''"},
      {{"--page", "2147483648"}, "'2147483648'"},
      {{"--dpi", "29"}, "'29'"},
      {{"--dpi", "1201"}, "'1201'"},
      {{"--dpi=0x96"}, "'0x96'"},
      {{"--choose=yes"}, "'--choose=yes'"},  // a flag takes no value
      // A value is taken whatever it looks like, and then refused.
      {{"--page", "--dpi", "300"}, "'--dpi'"},
  };
  for (const ErrorCase& c : cases) {
    const Parsed parsed = Parse(c.arguments);
    const std::string where = ::testing::PrintToString(c.arguments);
    EXPECT_FALSE(parsed.line.openWindow) << where;
    // The number itself and not kExitUsage, so that changing the constant fails here: scripts see
    // the number.
    EXPECT_EQ(parsed.line.exitCode, 2) << where;
    EXPECT_EQ(parsed.out, "") << where;
    // With a single line break, at the very end, the problem and the usage reminder checked below
    // must share one line.
    EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 1) << parsed.err;
    EXPECT_EQ(parsed.err.back(), '\n') << where;
    EXPECT_EQ(parsed.err.rfind("vantrel: ", 0), 0u) << parsed.err;
    EXPECT_NE(parsed.err.find(c.named), std::string::npos) << parsed.err;
    EXPECT_NE(parsed.err.find("usage: vantrel"), std::string::npos) << parsed.err;
  }
}

// One value below each range. The page's message names a lower end only, although the table above
// shows that too large a number is refused too.
TEST(ParseCommandLine, RangeOfAValueIsNamedInItsError) {
  EXPECT_NE(Parse({"--dpi", "10"}).err.find("from 30 to 1200"), std::string::npos);
  EXPECT_NE(Parse({"--page", "0"}).err.find("from 1 up"), std::string::npos);
}

TEST(ParseCommandLine, ExportValuesNamesItsFormAndStillOpensNoWindowOfItsOwn) {
  struct ExportCase {
    std::vector<std::string> arguments;
    std::optional<std::string> form;  // nullopt: a usage error naming `refused`
    // Left empty in the accepted rows, where it is not looked at.
    std::string refused;
  };
  // A form is given only after "=": in the first row scan.png stays the picture and the form falls
  // back to "short". A step needs exactly three parts after its name, so "step:0:1" with two and
  // "step:0:1:2:3" with four are refused, while "step:a::1e9" has three, one of them empty, and
  // passes.
  const ExportCase cases[] = {
      {{"--export-values", "scan.png"}, "short", ""},
      {{"scan.png", "--export-values=short"}, "short", ""},
      {{"--export-values=long", "scan.png"}, "long", ""},
      {{"--export-values=step:0:0.5:10", "doc.pdf", "--page", "2"}, "step:0:0.5:10", ""},
      // The step's texts are read as numbers later, with their own errors.
      {{"--export-values=step:a::1e9"}, "step:a::1e9", ""},
      {{"--export-values=wide"}, std::nullopt, "'wide'"},
      {{"--export-values="}, std::nullopt, "''"},
      {{"--export-values=step:0:1"}, std::nullopt, "'step:0:1'"},
      {{"--export-values=step:0:1:2:3"}, std::nullopt, "'step:0:1:2:3'"},
      {{"--export-valuesx"}, std::nullopt, "'--export-valuesx'"},
  };
  for (const ExportCase& c : cases) {
    const Parsed parsed = Parse(c.arguments);
    const std::string where = ::testing::PrintToString(c.arguments);
    // The form is kept as the text that was given; a row without one must end as a usage error
    // with no window.
    if (c.form) {
      EXPECT_EQ(parsed.line.exportValues, c.form) << where;
      EXPECT_EQ(parsed.err, "") << where;
    } else {
      EXPECT_EQ(parsed.line.exitCode, kExitUsage) << where;
      EXPECT_FALSE(parsed.line.openWindow) << where;
      EXPECT_NE(parsed.err.find(c.refused), std::string::npos) << parsed.err;
    }
  }
  // The bare option leaves the argument after it alone and does not disturb a page given earlier.
  // Without the option the form is unset, which tells "no export" from an export in the short
  // form.
  EXPECT_EQ(Parse({"--page", "2", "--export-values", "doc.pdf"}).line.pdfPage, 2);
  EXPECT_EQ(Parse({"scan.png"}).line.exportValues, std::nullopt);
}

TEST(ParseCommandLine, OutputNamesTheExportsFileAndGoesOnlyWithIt) {
  // Both spellings of the value are tried, after a space and after "=".
  EXPECT_EQ(Parse({"--export-values", "--output", "out/v.csv", "scan.png"}).line.output,
            "out/v.csv");
  EXPECT_EQ(Parse({"scan.png", "--output=v.csv", "--export-values=long"}).line.output, "v.csv");
  // An empty value counts as a missing one, with the same message. In the last row the option is
  // complete but has no export to go with.
  const std::vector<Refusal> refused = {
      {{"--export-values", "--output"}, "--output needs a file"},
      {{"--export-values", "--output="}, "--output needs a file"},
      {{"--output", "v.csv", "scan.png"}, "--output goes with --export-values"},
  };
  ExpectRefused(refused);
}

TEST(ParseCommandLine, AutoTakesManyPicturesInOrderAndAnAxesFile) {
  // Pictures stand before, between and after the options, and the order they were given in must
  // survive. "-c.png" is a picture only because it follows "--".
  const Parsed parsed =
      Parse({"a.png", "--auto", "b.jpg", "--axes-from", "ref.axes", "--", "-c.png"});
  EXPECT_TRUE(parsed.line.autoTrace);
  EXPECT_EQ(parsed.line.pictures, (std::vector<std::string>{"a.png", "b.jpg", "-c.png"}));
  EXPECT_EQ(parsed.line.axesFrom, "ref.axes");
  EXPECT_EQ(parsed.err, "");
  EXPECT_EQ(Parse({"--auto", "--axes-from=r.axes", "x.png"}).line.axesFrom, "r.axes");
  // "--" ends the options: a picture named --auto is no switch.
  EXPECT_FALSE(Parse({"--", "--auto"}).line.autoTrace);
  // --auto needs at least one picture and excludes the options that ask for another kind of run.
  // The words looked for name the other option, so a general refusal would not be enough.
  const std::vector<Refusal> refused = {
      {{"--auto"}, "--auto needs a picture"},
      {{"--auto", "a.png", "--axes-from"}, "--axes-from needs an axes file"},
      {{"--auto", "a.png", "--find-axes"}, "--auto goes with neither --find-axes"},
      {{"--auto", "a.png", "--export-values"}, "--auto goes with neither --export-values"},
      {{"--auto", "--choose", "a.png"}, "--auto goes with neither --choose"},
      {{"a.png", "b.png"}, "one picture only"},  // without --auto, as before
  };
  ExpectRefused(refused);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Stands in a second unnamed namespace, which within one source file is the same as the first, so
// Parse is in reach here.
TEST(ParseCommandLine, FindAxesAndAxesFromTakeThePicture) {
  const Parsed find = Parse({"--find-axes", "scan.png", "--page", "2"});
  EXPECT_TRUE(find.line.findAxes);
  EXPECT_EQ(find.line.picture, std::optional<std::string>("scan.png"));
  EXPECT_EQ(find.line.pdfPage, 2);
  EXPECT_EQ(find.err, "");
  // Axes from a file and an export may share one run, whereas --find-axes together with
  // --axes-from is refused below.
  const Parsed from = Parse({"scan2.png", "--axes-from", "scan1.axes", "--export-values"});
  EXPECT_EQ(from.line.axesFrom, std::optional<std::string>("scan1.axes"));
  EXPECT_EQ(from.line.exportValues, std::optional<std::string>("short"));
  EXPECT_EQ(Parse({"--axes-from=a.axes", "b.png"}).line.axesFrom,
            std::optional<std::string>("a.axes"));
  EXPECT_FALSE(Parse({"scan.png"}).line.findAxes);
  EXPECT_EQ(Parse({"scan.png"}).line.axesFrom, std::nullopt);
  // A clash of two options, a value missing, a value left empty, and a flag given a value. Only
  // the exit code and the window are checked here, so the wording is free.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--find-axes", "--axes-from", "a.axes", "b.png"},
                                             {"b.png", "--axes-from"},
                                             {"--axes-from=", "b.png"},
                                             {"--find-axes=yes", "b.png"}}) {
    const Parsed parsed = Parse(bad);
    EXPECT_EQ(parsed.line.exitCode, kExitUsage) << ::testing::PrintToString(bad);
    EXPECT_FALSE(parsed.line.openWindow);
  }
}

TEST(ParseCommandLine, FindMarkersTakesAPixelAndGoesAlone) {
  const Parsed found = Parse({"--find-markers", "120,35", "scan.png"});
  // Ends the test when nothing was parsed, since the next lines reach into the optional.
  ASSERT_TRUE(found.line.findMarkers);
  EXPECT_EQ(found.line.findMarkers->x, 120);
  EXPECT_EQ(found.line.findMarkers->height, 35);
  // The smallest pair accepted: x counts from 0 and the height from 1, which is why "12,0" and
  // "-1,5" are refused below.
  EXPECT_TRUE(Parse({"scan.png", "--find-markers=0,1"}).line.findMarkers);
  EXPECT_FALSE(Parse({"scan.png"}).line.findMarkers);
  const std::vector<Refusal> refused = {
      {{"--find-markers"}, "--find-markers needs X,HEIGHT"},
      {{"--find-markers", "12"}, "'12'"},
      {{"--find-markers", "12,0"}, "'12,0'"},
      {{"--find-markers", "-1,5"}, "'-1,5'"},
      {{"--find-markers=1.5,2"}, "'1.5,2'"},
      {{"--find-markers", "1,2", "--export-values"}, "two runs"},
      {{"--find-markers", "1,2", "--find-axes"}, "two runs"},
  };
  ExpectRefused(refused);
}

}  // namespace
}  // namespace vantrel
