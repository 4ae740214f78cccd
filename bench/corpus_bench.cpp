// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel_corpus_bench: "Trace curve" judged on the chart corpus (bench/corpus), charts drawn by
// matplotlib, gnuplot, R and ggplot2 with the truth from the programs themselves. Every curve of
// every chart is traced from three seeded starts on it; the table gives, per program and style,
// born-digital and scanned, and per kind of line, the share of the guides the curve crosses that
// are filled, skipped and unsure, the wrong heights (filled more than 1.5 px from the heights
// the curve takes across the guide's column, or where it does not cross the guide at all) and
// the time per trace. Each wrong height is written as a cut-out for a person to look at.
//
//   vantrel_corpus_bench [--corpus DIR] [--cutouts DIR] [--unsure-cutouts] [--only TEXT]
//                        [--starts N]
//
// Exit status 1 when a goal is missed: a wrong height, less than 95% of the guides filled on
// solid curves or 90% on dashed, dotted and marker curves, or more than 50 ms per trace of a
// 1000 by 800 chart.
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "support/corpus_charts.h"

namespace vantrel::corpus {
namespace {

struct Tally {
  int traces = 0;
  long guides = 0;
  long filled = 0;
  long skipped = 0;
  long unsure = 0;
  long wrong = 0;
  double milliseconds = 0;
  double slowest = 0;

  void Add(const TraceScore& score) {
    ++traces;
    guides += score.guides;
    filled += score.filled;
    skipped += score.skipped;
    unsure += score.unsure;
    wrong += score.wrong;
    milliseconds += score.milliseconds;
    slowest = std::max(slowest, score.milliseconds);
  }
  double Share(long part) const { return guides > 0 ? 100.0 * double(part) / double(guides) : 0; }
};

const char* KindName(LineKind kind) {
  switch (kind) {
    case LineKind::Solid:
      return "solid";
    case LineKind::Dashed:
      return "dashed/dotted";
    case LineKind::Marker:
      return "markers";
  }
  return "";
}

void PrintHeader(const char* first) {
  std::printf("%-34s %6s %7s %7s %7s %7s %6s %8s %8s\n", first, "traces", "guides", "filled",
              "skipped", "unsure", "wrong", "ms/trace", "slowest");
}

void PrintRow(const std::string& name, const Tally& t) {
  std::printf("%-34s %6d %7ld %6.1f%% %6.1f%% %6.1f%% %6ld %8.2f %8.2f\n", name.c_str(), t.traces,
              t.guides, t.Share(t.filled), t.Share(t.skipped), t.Share(t.unsure), t.wrong,
              t.traces > 0 ? t.milliseconds / t.traces : 0, t.slowest);
}

std::string Stem(const std::string& name) {
  return name.substr(0, name.find_last_of('.'));
}

int Run(int argc, char** argv) {
  std::string corpus = VANTREL_CORPUS_DIR;
  std::string cutouts = "corpus-cutouts";
  std::string only;
  bool unsureCutouts = false;
  int startsPerCurve = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--corpus" && hasValue) {
      corpus = argv[++i];
    } else if (arg == "--cutouts" && hasValue) {
      cutouts = argv[++i];
    } else if (arg == "--only" && hasValue) {
      only = argv[++i];
    } else if (arg == "--starts" && hasValue) {
      startsPerCurve = std::stoi(argv[++i]);
    } else if (arg == "--unsure-cutouts") {
      unsureCutouts = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--corpus DIR] [--cutouts DIR] [--unsure-cutouts] [--only TEXT] "
                   "[--starts N]\n",
                   argv[0]);
      return 2;
    }
  }
  std::filesystem::remove_all(cutouts);
  std::filesystem::create_directories(cutouts);

  std::map<std::string, Tally> byGroup;  // "program style, born" / "..., scanned"
  std::map<std::string, Tally> byKind;
  Tally all;
  Tally large;  // 1000 by 800 charts
  int charts = 0;
  int cutoutCount = 0;
  TBitmap picture;
  for (const std::string& file : TruthFiles(corpus)) {
    if (!only.empty() && file.find(only) == std::string::npos) {
      continue;
    }
    const std::optional<ChartTruth> chart = ReadChart(file);
    if (!chart || !LoadPicture(*chart, picture)) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 2;
    }
    ++charts;
    const char* copy = chart->scanned ? "scanned" : "born-digital";
    for (std::size_t c = 0; c < chart->curves.size(); ++c) {
      const CurveTruth& curve = chart->curves[c];
      const auto starts =
          PickStarts(curve, startsPerCurve, std::uint32_t(charts * 7919 + int(c) * 104729 + 32));
      for (std::size_t s = 0; s < starts.size(); ++s) {
        const TraceScore score = TraceAndScore(curve, picture, starts[s]);
        byGroup[chart->Group() + ", " + copy].Add(score);
        byKind[std::string(KindName(curve.Kind())) + ", " + copy].Add(score);
        all.Add(score);
        if (chart->width == 1000 && chart->height == 800) {
          large.Add(score);
        }
        for (const GuideVerdict& v : score.verdicts) {
          const bool wrong = v.verdict == Verdict::Wrong;
          if (!wrong && !(unsureCutouts && v.verdict == Verdict::Unsure)) {
            continue;
          }
          const std::string out = cutouts + "/" + Stem(chart->name) + "-c" + std::to_string(c) +
                                  "-s" + std::to_string(s) + "-x" + std::to_string(v.x) +
                                  (wrong ? "-wrong" : "-unsure") + ".png";
          SaveCutOut(picture, v.x, v.height, v.truth, out);
          ++cutoutCount;
          if (wrong) {
            std::printf(
                "wrong: %s curve %zu from (%d, %.0f): x %d height %d, truth %s%s\n",
                chart->name.c_str(), c, starts[s].first, starts[s].second, v.x, v.height,
                v.truth
                    ? (std::to_string(v.truth->lo) + " to " + std::to_string(v.truth->hi)).c_str()
                    : "none (the curve does not cross it)",
                v.truth && v.truth->legend ? " (in a legend)" : "");
          }
        }
      }
    }
  }

  std::printf("\n%d charts from %s\n\n", charts, corpus.c_str());
  PrintHeader("program and style");
  for (const auto& [name, tally] : byGroup) {
    PrintRow(name, tally);
  }
  std::printf("\n");
  PrintHeader("kind of line");
  for (const auto& [name, tally] : byKind) {
    PrintRow(name, tally);
  }
  std::printf("\n");
  PrintRow("all", all);
  PrintRow("1000 x 800 charts", large);
  std::printf("\n%d cut-outs in %s\n", cutoutCount, cutouts.c_str());

  bool met = all.wrong == 0;
  std::printf("\ngoals: wrong heights %ld (0)", all.wrong);
  for (const auto& [name, tally] : byKind) {
    const double goal = name.rfind("solid", 0) == 0 ? 95 : 90;
    met = met && tally.Share(tally.filled) >= goal;
    std::printf("; %s filled %.1f%% (%.0f%%)", name.c_str(), tally.Share(tally.filled), goal);
  }
  const double largeMs = large.traces > 0 ? large.milliseconds / large.traces : 0;
  met = met && largeMs <= 50;
  std::printf("; %.2f ms per trace of a 1000 x 800 chart (50)\n", largeMs);
  std::printf("%s\n", met ? "all goals met" : "goals missed");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace vantrel::corpus

int main(int argc, char** argv) {
  // Reading PNG and JPEG needs Qt's image plugins; no window is shown.
  QGuiApplication app(argc, argv);
  return vantrel::corpus::Run(argc, argv);
}
