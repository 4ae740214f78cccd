// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel_auto_bench: "Trace all curves" and `vantrel --auto` judged end to end on the chart corpus
// (bench/corpus): every chart worked on as `vantrel --auto` works on a picture, the lines it
// writes held against the programs' own truth.
//
//   vantrel_auto_bench [--corpus DIR] [--only TEXT] [--jobs N] [--work DIR] [--truth-axes]
//                      [--verbose]
//
// The axes are found from the tick labels (Find axes), as --auto finds them for a picture without
// its own axes file; with --truth-axes each chart gets an axes file from the truth instead, to
// judge the curves alone. The columns: charts, calibrated, curves, found, false curves, lines in
// legend order (of the charts with a legend of two entries or more), right end to end, values off
// by more than 1% of their axis' range, guides filled and unsure (of those the true curves cross),
// charts that needed a person (the line --auto prints says why; --verbose lists them), and lines
// named by the legend's words as they are printed (of those given a name).
//
// For each chart: the curves found against the true curves (a line is of a curve when at least
// 80% of its heights lie within 1.5 px of the heights the curve takes across the guide's column),
// the false curves (a line of no curve, or a second line of one: a grid line, the frame, a
// legend's sample, text), whether the lines came in the legend's order, and whether the chart is
// right end to end: calibrated, every curve found, no false curve and every value written within
// 1% of its axis' range from the truth at its guide. The time is the wall time of the whole run
// over `--jobs` threads (2 by default, as on the CI machine), in charts a minute.
//
// Exit status 1 when a goal is missed: fewer than 95% of the curves found on born-digital charts
// or 85% on scanned ones, a false curve, fewer than 90% of the born-digital charts right end to
// end, or fewer than 60 charts a minute.
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/auto_run.h"
#include "model/axes.h"
#include "model/conventions.h"
#include "model/line_labels_file.h"
#include "model/table_file.h"
#include "platform/core/bitmap.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/raw_buffer.h"
#include "support/corpus_charts.h"
#include "ui/texts.h"

namespace vantrel::corpus {
namespace {

struct ChartResult {
  std::string name;
  std::string group;
  bool scanned = false;
  int curves = 0;
  int found = 0;
  int falseCurves = 0;
  bool legendOrder = true;  // where the chart has a legend
  bool hasLegend = false;
  bool right = false;
  long filled = 0;
  long guides = 0;
  long unsure = 0;
  long offValues = 0;  // written more than 1% of the axis' range from the truth
  bool needsPerson = false;
  bool calibrated = false;
  int named = 0;       // lines given a name
  int namedRight = 0;  // that name the legend's text
  double seconds = 0;
  std::string line;  // as --auto prints it
  std::string why;   // what kept it from being right
};

std::string Stem(const std::string& name) {
  return name.substr(0, name.find_last_of('.'));
}

// The inverse of a 3 by 3 matrix.
void Invert(const double m[3][3], double out[3][3]) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int r1 = (c + 1) % 3;
      const int r2 = (c + 2) % 3;
      const int c1 = (r + 1) % 3;
      const int c2 = (r + 2) % 3;
      out[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  }
}

// The chart's pixel (x, row) of this picture in the original's coordinates.
std::pair<double, double> Original(const ChartTruth& chart, double x, double row) {
  double inverse[3][3];
  Invert(chart.homography, inverse);
  const double u = inverse[0][0] * x + inverse[0][1] * row + inverse[0][2];
  const double v = inverse[1][0] * x + inverse[1][1] * row + inverse[1][2];
  const double w = inverse[2][0] * x + inverse[2][1] * row + inverse[2][2];
  return {u / w, v / w};
}

// The truth's axes as an axes file would hold them: each axis' values at the
// plot's corners (through a scan's map), on whole pixels, so that a turned
// scan gets a plane.
std::string TruthAxesText(const ChartTruth& chart) {
  std::string text = std::string("scale x ") + (chart.x.log ? "log" : "linear") + "\n" +
                     "scale y " + (chart.y.log ? "log" : "linear") + "\n";
  const double* box = chart.plotBox;
  for (const double x : {box[0], box[2]}) {
    for (const double row : {box[1], box[3]}) {
      const auto [u, v] = chart.Map(x, row);
      const long px = std::lround(u);
      const long height = chart.height - std::lround(v);
      // The value at the whole pixel the point is put on.
      const auto [ox, orow] = Original(chart, double(px), double(chart.height - height));
      char line[160];
      std::snprintf(line, sizeof line, "x %ld %ld %.17g\ny %ld %ld %.17g\n", px, height,
                    chart.x.ValueAt(ox), px, height, chart.y.ValueAt(orow));
      text += line;
    }
  }
  // Axes file lines are grouped by axis only in the program's own writing;
  // it reads them in any order.
  return text;
}

// An axis' range as the chart shows it, on its scale.
double Range(const AxisTruth& axis) {
  return axis.log ? std::abs(std::log10(axis.data[1]) - std::log10(axis.data[0]))
                  : std::abs(axis.data[1] - axis.data[0]);
}

double OnScale(const AxisTruth& axis, double value) {
  return axis.log ? std::log10(std::max(value, 1e-300)) : value;
}

ChartResult Judge(const ChartTruth& chart, const std::filesystem::path& work, bool truthAxes) {
  ChartResult result;
  result.name = chart.name;
  result.group = chart.Group();
  result.scanned = chart.scanned;
  result.curves = int(chart.curves.size());
  const std::filesystem::path folder = work / Stem(chart.name);
  std::filesystem::create_directories(folder);
  const std::filesystem::path picture = folder / chart.name;
  std::filesystem::copy_file(chart.pictureFile, picture,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string table = (folder / (Stem(chart.name) + ".csv")).string();
  if (truthAxes) {
    std::ofstream axes(AxesFileName(table));
    axes << TruthAxesText(chart);
  }
  const auto began = std::chrono::steady_clock::now();
  const AutoReport report = AutoPicture(picture.string(), std::nullopt, 1, 150, Language::English);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  result.unsure = report.unsure;
  result.needsPerson = report.problem != AutoProblem::None;
  result.line = AutoLine(report, Language::English);
  result.calibrated = report.calibrated;
  if (!report.calibrated) {
    result.why = "not calibrated: " + result.line;
    return result;
  }
  TBitmap bitmap;
  LoadPicture(chart, bitmap);
  GridCells cells(ColumnCountForWidth(bitmap.Width()), 1);
  if (std::filesystem::exists(table)) {
    LoadTable(cells, table, ColumnCountForWidth(bitmap.Width()));
  }
  const SetLabels labels = LoadLineLabels(LineLabelsFileName(table));
  // No file where no curve was found.
  Calibration axes;
  if (std::filesystem::exists(AxesFileName(table))) {
    RawBuffer<char> bytes;
    ReadWholeFile(AxesFileName(table), bytes);
    axes = Calibration::FromText(std::string_view(bytes.data(), bytes.size()));
  }
  const AxisFit* xFit = axes.Fit(Axis::X);
  const AxisFit* yFit = axes.Fit(Axis::Y);
  const double xRange = Range(chart.x);
  const double yRange = Range(chart.y);

  std::vector<int> lineOf(chart.curves.size(), 0);
  bool valuesRight = true;
  for (int line = 1; line < cells.RowCount(); ++line) {
    std::map<int, int> heights;  // x to height
    for (int col = 1; col < cells.ColCount(); ++col) {
      if (const auto h = TryStrToInt(cells.Cell(col, line))) {
        heights[int(ColumnX(col))] = *h;
      }
    }
    if (heights.empty()) {
      continue;
    }
    int best = -1;
    int bestOn = 0;
    for (std::size_t c = 0; c < chart.curves.size(); ++c) {
      const int on = HeightsOnCurve(heights, chart.curves[c]);
      if (on > bestOn) {
        bestOn = on;
        best = int(c);
      }
    }
    const bool ofCurve = best >= 0 && bestOn >= kOfCurveShare * double(heights.size());
    char text[160];
    std::snprintf(text, sizeof text, "line %d (#%06x from x %d)", line, labels.Color(line),
                  heights.begin()->first);
    if (!ofCurve || lineOf[std::size_t(best)] != 0) {
      ++result.falseCurves;
      result.why +=
          std::string(text) + (ofCurve ? " a second line of a curve; " : " of no curve; ");
      if (std::getenv("AUTO_BENCH_HEIGHTS")) {
        for (const auto& [x, h] : heights) {
          result.why += std::to_string(x) + ":" + std::to_string(h) + " ";
        }
        result.why += "; ";
      }
      valuesRight = false;
      continue;
    }
    lineOf[std::size_t(best)] = line;
    result.filled += long(heights.size());
    // The line's name, where the legend gave it, against the legend's text.
    if (!chart.legends.empty() && !labels.Name(line).empty()) {
      ++result.named;
      result.namedRight += labels.Name(line) == chart.curves[std::size_t(best)].label ? 1 : 0;
    }
    // Every value within 1% of its axis' range from the truth at its guide.
    std::map<int, const GuideTruth*> truth;
    for (const GuideTruth& g : chart.curves[std::size_t(best)].guides) {
      truth[g.x] = &g;
    }
    int off = 0;
    for (const auto& [x, height] : heights) {
      const auto t = truth.find(x);
      if (t == truth.end()) {
        ++off;
        continue;
      }
      const double ours = OnScale(chart.y, yFit->ValueAt(x, height));
      const auto [ox, lowRow] = Original(chart, x, chart.height - t->second->lo);
      const auto [ox2, highRow] = Original(chart, x, chart.height - t->second->hi);
      const double a = OnScale(chart.y, chart.y.ValueAt(lowRow));
      const double b = OnScale(chart.y, chart.y.ValueAt(highRow));
      const double yOff = std::max({0.0, std::min(a, b) - ours, ours - std::max(a, b)});
      const double xOff = std::abs(OnScale(chart.x, xFit->ValueAt(x, height)) -
                                   OnScale(chart.x, chart.x.ValueAt((ox + ox2) / 2)));
      off += yOff > 0.01 * yRange || xOff > 0.01 * xRange ? 1 : 0;
    }
    result.offValues += off;
    if (off > 0) {
      valuesRight = false;
      result.why += std::string(text) + " " + std::to_string(off) + " values off; ";
    }
  }
  for (std::size_t c = 0; c < chart.curves.size(); ++c) {
    for (const GuideTruth& g : chart.curves[c].guides) {
      result.guides += g.legend ? 0 : 1;
    }
    if (lineOf[c] != 0) {
      ++result.found;
    } else {
      result.why += "curve " + chart.curves[c].label + " (" + chart.curves[c].color + ", " +
                    chart.curves[c].style + (chart.curves[c].marker ? ", markers" : "") +
                    ") not found; ";
    }
  }
  // The legend's order: the lines of the curves it names come in its order.
  if (!chart.legends.empty() && chart.legends.front().texts.size() > 1) {
    result.hasLegend = true;
    int last = 0;
    for (const std::string& text : chart.legends.front().texts) {
      for (std::size_t c = 0; c < chart.curves.size(); ++c) {
        if (chart.curves[c].label == text && lineOf[c] != 0) {
          if (lineOf[c] < last) {
            result.legendOrder = false;
          }
          last = lineOf[c];
        }
      }
    }
    if (!result.legendOrder) {
      result.why += "not in legend order; ";
    }
  }
  result.right = result.found == result.curves && valuesRight;
  return result;
}

struct Tally {
  int charts = 0;
  int curves = 0;
  int found = 0;
  int falseCurves = 0;
  int legends = 0;
  int inOrder = 0;
  int right = 0;
  int person = 0;
  int calibrated = 0;
  int named = 0;
  int namedRight = 0;
  long offValues = 0;
  long filled = 0;
  long guides = 0;
  long unsure = 0;
  void Add(const ChartResult& r) {
    ++charts;
    curves += r.curves;
    found += r.found;
    falseCurves += r.falseCurves;
    legends += r.hasLegend ? 1 : 0;
    inOrder += r.hasLegend && r.legendOrder ? 1 : 0;
    right += r.right ? 1 : 0;
    person += r.needsPerson ? 1 : 0;
    calibrated += r.calibrated ? 1 : 0;
    named += r.named;
    namedRight += r.namedRight;
    offValues += r.offValues;
    filled += r.filled;
    guides += r.guides;
    unsure += r.unsure;
  }
};

double Percent(double part, double whole) {
  return whole > 0 ? 100.0 * part / whole : 0;
}

void PrintHeader(const char* first) {
  std::printf("%-30s %6s %6s %6s %7s %6s %7s %7s %6s %7s %7s %6s %9s\n", first, "charts", "calib",
              "curves", "found", "false", "order", "right", "off", "filled", "unsure", "person",
              "names");
}

void PrintRow(const std::string& name, const Tally& t) {
  std::printf("%-30s %6d %6d %6d %6.1f%% %6d %3d/%-3d %6.1f%% %6ld %6.1f%% %6.1f%% %6d %4d/%-4d\n",
              name.c_str(), t.charts, t.calibrated, t.curves, Percent(t.found, t.curves),
              t.falseCurves, t.inOrder, t.legends, Percent(t.right, t.charts), t.offValues,
              Percent(double(t.filled), double(t.guides)),
              Percent(double(t.unsure), double(t.guides)), t.person, t.namedRight, t.named);
}

int Run(int argc, char** argv) {
  std::string corpus = VANTREL_CORPUS_DIR;
  std::string only;
  std::filesystem::path work = std::filesystem::temp_directory_path() / "vantrel-auto-bench";
  int jobs = 2;
  bool verbose = false;
  bool truthAxes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--corpus" && hasValue) {
      corpus = argv[++i];
    } else if (arg == "--only" && hasValue) {
      only = argv[++i];
    } else if (arg == "--work" && hasValue) {
      work = argv[++i];
    } else if (arg == "--jobs" && hasValue) {
      jobs = std::max(1, std::stoi(argv[++i]));
    } else if (arg == "--truth-axes") {
      truthAxes = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--corpus DIR] [--only TEXT] [--jobs N] [--work DIR] [--truth-axes] "
                   "[--verbose]\n",
                   argv[0]);
      return 2;
    }
  }
  std::vector<ChartTruth> charts;
  for (const std::string& file : TruthFiles(corpus)) {
    if (!only.empty() && file.find(only) == std::string::npos) {
      continue;
    }
    if (std::optional<ChartTruth> chart = ReadChart(file)) {
      charts.push_back(std::move(*chart));
    }
  }
  std::filesystem::remove_all(work);
  std::vector<ChartResult> results(charts.size());
  std::atomic<std::size_t> next{0};
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < charts.size(); i = next++) {
        results[i] = Judge(charts[i], work, truthAxes);
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  std::map<std::string, Tally> byGroup;
  Tally born;
  Tally scanned;
  for (const ChartResult& r : results) {
    byGroup[r.group + (r.scanned ? ", scanned" : "")].Add(r);
    (r.scanned ? scanned : born).Add(r);
    if (verbose && !r.why.empty()) {
      std::printf("%s: %s\n", r.name.c_str(), r.why.c_str());
    }
    if (verbose && r.needsPerson) {
      std::printf("  %s\n", r.line.c_str());
    }
  }
  PrintHeader("program and style");
  for (const auto& [name, tally] : byGroup) {
    PrintRow(name, tally);
  }
  PrintRow("born-digital", born);
  PrintRow("scanned", scanned);
  const double perMinute = seconds > 0 ? 60.0 * double(charts.size()) / seconds : 0;
  std::printf("%zu charts in %.1f s on %d threads: %.0f charts a minute\n", charts.size(), seconds,
              jobs, perMinute);

  bool met = true;
  auto goal = [&](bool ok, const char* text) {
    std::printf("%s %s\n", ok ? "met   " : "MISSED", text);
    met = met && ok;
  };
  goal(Percent(born.found, born.curves) >= 95, "95% of the curves found, born-digital");
  goal(Percent(scanned.found, scanned.curves) >= 85, "85% of the curves found, scanned");
  goal(born.falseCurves + scanned.falseCurves == 0, "no false curve");
  goal(Percent(born.right, born.charts) >= 90, "90% of the born-digital charts right end to end");
  goal(perMinute >= 60, "60 charts a minute");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace vantrel::corpus

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  return vantrel::corpus::Run(argc, argv);
}
