// SPDX-License-Identifier: GPL-3.0-or-later
// The axes file (NAME.axes): any bytes read by Calibration::FromText, which
// reads them or refuses them with the fault of one line (or of a value at or
// below 0 on a logarithmic axis, or of a logarithmic date axis), never
// anything else. What it reads loses nothing: written again with ToText, it reads back
// to the same points and scales, and writes the same text again.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "model/axes.h"

namespace vantrel::fuzz {

namespace {

VANTREL_NO_COVERAGE std::size_t LineCount(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find('\n', start);
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

VANTREL_NO_COVERAGE bool SameAxes(const Calibration& a, const Calibration& b) {
  for (const Axis axis : {Axis::X, Axis::Y}) {
    if (a.Scale(axis) != b.Scale(axis) || a.Kind(axis) != b.Kind(axis) ||
        a.Lean(axis) != b.Lean(axis) || a.Points(axis) != b.Points(axis) ||
        (a.Fit(axis) == nullptr) != (b.Fit(axis) == nullptr) ||
        a.Problem(axis).problem != b.Problem(axis).problem) {
      return false;
    }
  }
  return true;
}

}  // namespace

int FuzzAxesFile(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  Calibration read;
  try {
    read = Calibration::FromText(text);
  } catch (const EAxesError& error) {
    const AxesFault& fault = error.Fault();
    if (fault.problem == AxesProblem::UnreadableLine) {
      Check(fault.line >= 1 && std::size_t(fault.line) <= LineCount(text),
            "the unreadable line is not a line of the file");
      Check(fault.lineText.size() <= 80, "the unreadable line's text is longer than 80 bytes");
    } else {
      Check(fault.problem == AxesProblem::NotAboveZero || fault.problem == AxesProblem::LogDate,
            "a file is refused for something else than a line, a value at or below 0 or a "
            "logarithmic date axis");
    }
    return 0;
  }
  const std::string written = read.ToText();
  Calibration again;
  try {
    again = Calibration::FromText(written);
  } catch (const EAxesError&) {
    Fail("the axes written again are refused");
  }
  Check(SameAxes(read, again), "the axes written again read back otherwise");
  Check(again.ToText() == written, "the axes written twice differ");
  return 0;
}

}  // namespace vantrel::fuzz

#ifndef VANTREL_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vantrel::fuzz::FuzzAxesFile(data, size);
}
#endif
