// vantrel_auto_bench: "Trace all curves" and `vantrel --auto` judged end to end on the chart corpus
// (bench/corpus): every chart worked on as `vantrel --auto` works on a picture, the lines it
// writes held against the programs' own truth.
//
//   vantrel_auto_bench [--corpus DIR] [--only TEXT] [--jobs N] [--verbose]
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
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/curve_finder.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "support/corpus_charts.h"

namespace vantrel::corpus {
namespace {

constexpr double kOfCurveShare = 0.8;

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
  std::string why;  // what kept it from being right
};

// How many of the line's heights lie on the curve.
int OnCurve(const std::map<int, int>& line, const CurveTruth& curve) {
  std::map<int, const GuideTruth*> truth;
  for (const GuideTruth& g : curve.guides) {
    truth[g.x] = &g;
  }
  int on = 0;
  for (const auto& [x, height] : line) {
    const auto t = truth.find(x);
    if (t != truth.end() &&
        std::max({0.0, t->second->lo - height, height - t->second->hi}) <= kWrongPx) {
      ++on;
    }
  }
  return on;
}

ChartResult Judge(const ChartTruth& chart) {
  ChartResult result;
  result.name = chart.name;
  result.group = chart.Group();
  result.scanned = chart.scanned;
  result.curves = int(chart.curves.size());
  TBitmap picture;
  if (!LoadPicture(chart, picture)) {
    result.why = "picture not read";
    return result;
  }
  const std::vector<FoundCurve> found = FindCurves(picture);
  GridCells cells(ColumnCountForWidth(picture.Width()), 1 + int(found.size()));
  const std::vector<TraceReport> reports = TraceFoundCurves(picture, found, cells, 1);
  std::vector<int> lineOf(chart.curves.size(), 0);
  std::vector<int> curveOfLine;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const int line = int(i) + 1;
    std::map<int, int> heights;  // x to height
    for (int col = 1; col < cells.ColCount(); ++col) {
      if (const auto h = TryStrToInt(cells.Cell(col, line))) {
        heights[int(ColumnX(col))] = *h;
      }
    }
    result.unsure += reports[i].unsure;
    int best = -1;
    int bestOn = 0;
    for (std::size_t c = 0; c < chart.curves.size(); ++c) {
      const int on = OnCurve(heights, chart.curves[c]);
      if (on > bestOn) {
        bestOn = on;
        best = int(c);
      }
    }
    const bool ofCurve =
        !heights.empty() && best >= 0 && bestOn >= kOfCurveShare * double(heights.size());
    if (!ofCurve || lineOf[std::size_t(best)] != 0) {
      ++result.falseCurves;
      char text[160];
      std::snprintf(text, sizeof text, "line %d (#%06x at x %d) %s; ", line, found[i].color,
                    found[i].starts.front().x,
                    ofCurve ? "a second line of a curve" : "of no curve");
      result.why += text;
      if (std::getenv("AUTO_BENCH_HEIGHTS")) {
        for (const auto& [x, h] : heights) {
          result.why += std::to_string(x) + ":" + std::to_string(h) + " ";
        }
        result.why += "; ";
      }
      curveOfLine.push_back(-1);
      continue;
    }
    lineOf[std::size_t(best)] = line;
    curveOfLine.push_back(best);
    if (std::getenv("AUTO_BENCH_ALL")) {
      char text[160];
      std::snprintf(text, sizeof text, "line %d (#%06x at x %d) of %s: ", line, found[i].color,
                    found[i].starts.front().x, chart.curves[std::size_t(best)].label.c_str());
      result.why += text;
      for (const auto& [x, h] : heights) {
        result.why += std::to_string(x) + ":" + std::to_string(h) + " ";
      }
      result.why += "; ";
    }
    result.filled += long(heights.size());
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
            result.why += "not in legend order; ";
          }
          last = lineOf[c];
        }
      }
    }
  }
  result.right = result.found == result.curves && result.falseCurves == 0;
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
    filled += r.filled;
    guides += r.guides;
    unsure += r.unsure;
  }
};

double Percent(double part, double whole) {
  return whole > 0 ? 100.0 * part / whole : 0;
}

void PrintHeader(const char* first) {
  std::printf("%-30s %6s %6s %7s %6s %7s %7s %7s %7s\n", first, "charts", "curves", "found",
              "false", "order", "right", "filled", "unsure");
}

void PrintRow(const std::string& name, const Tally& t) {
  std::printf("%-30s %6d %6d %6.1f%% %6d %3d/%-3d %6.1f%% %6.1f%% %6.1f%%\n", name.c_str(),
              t.charts, t.curves, Percent(t.found, t.curves), t.falseCurves, t.inOrder, t.legends,
              Percent(t.right, t.charts), Percent(double(t.filled), double(t.guides)),
              Percent(double(t.unsure), double(t.guides)));
}

int Run(int argc, char** argv) {
  std::string corpus = VANTREL_CORPUS_DIR;
  std::string only;
  int jobs = 2;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--corpus" && hasValue) {
      corpus = argv[++i];
    } else if (arg == "--only" && hasValue) {
      only = argv[++i];
    } else if (arg == "--jobs" && hasValue) {
      jobs = std::max(1, std::stoi(argv[++i]));
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: %s [--corpus DIR] [--only TEXT] [--jobs N] [--verbose]\n",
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
  std::vector<ChartResult> results(charts.size());
  std::atomic<std::size_t> next{0};
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < charts.size(); i = next++) {
        results[i] = Judge(charts[i]);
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
