// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel_corpus_bench: "Trace curve" judged on the chart corpus (bench/corpus), charts drawn by
// matplotlib, gnuplot, R and ggplot2 with the truth from the programs themselves. Every curve of
// every chart is traced from three seeded starts on it; the table gives, per program and style,
// born-digital and scanned, and per kind of line, the share of the guides the curve crosses that
// are filled, skipped and unsure, the wrong heights (filled more than 1.5 px from the heights
// the curve takes across the guide's column, or where it does not cross the guide at all) and
// the time per trace. Each wrong height is written as a cut-out for a person to look at.
//
//   vantrel_corpus_bench [--method walk|path] [--corpus DIR] [--cutouts DIR] [--unsure-cutouts]
//                        [--overlays DIR] [--only TEXT] [--starts N] [--start X,Y]
//                        [--slice-starts]
//
// --method chooses the tracer's way of following a curve (the global path, as "Trace curve"
// follows it, by default, or the column-by-column walk alone); --overlays writes each trace's
// verdicts over the whole chart and a line per trace;
// --start traces every curve of the charts from one point, --slice-starts from the starts the
// corpus slice test uses, to look at one trace.
//
// Exit status 1 when a goal is missed: a wrong height, less than 95% of the guides filled on
// solid curves or 90% on dashed, dotted and marker curves, or more than 50 ms per trace of a
// 1000 by 800 chart.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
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
  long unreached = 0;
  double milliseconds = 0;
  double slowest = 0;

  void Add(const TraceScore& score) {
    ++traces;
    guides += score.guides;
    filled += score.filled;
    skipped += score.skipped;
    unsure += score.unsure;
    wrong += score.wrong;
    for (const GuideVerdict& v : score.verdicts) {
      unreached += v.verdict == Verdict::Unreached ? 1 : 0;
    }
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
  std::printf("%-34s %6s %7s %7s %7s %7s %6s %8s %8s %9s\n", first, "traces", "guides", "filled",
              "skipped", "unsure", "wrong", "ms/trace", "slowest", "unreached");
}

void PrintRow(const std::string& name, const Tally& t) {
  std::printf("%-34s %6d %7ld %6.1f%% %6.1f%% %6.1f%% %6ld %8.2f %8.2f %8.1f%%\n", name.c_str(),
              t.traces, t.guides, t.Share(t.filled), t.Share(t.skipped), t.Share(t.unsure), t.wrong,
              t.traces > 0 ? t.milliseconds / t.traces : 0, t.slowest, t.Share(t.unreached));
}

// The whole chart with one trace's verdicts drawn over it at the truth: red
// a wrong height (at the height written), magenta unsure, yellow skipped
// inside the traced span, orange not reached; the start as a blue ring.
void SaveOverlay(const TBitmap& picture, const TraceScore& score, std::pair<int, double> start,
                 const std::string& file) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      image.setPixel(x, y, picture.Pixel(x, y) | 0xFF000000u);
    }
  }
  QPainter painter(&image);
  for (const GuideVerdict& v : score.verdicts) {
    QColor color = v.verdict == Verdict::Wrong     ? QColor(255, 0, 0)
                   : v.verdict == Verdict::Unsure  ? QColor(255, 0, 255)
                   : v.verdict == Verdict::Skipped ? QColor(230, 200, 0)
                                                   : QColor(255, 128, 0);
    const double height =
        v.verdict == Verdict::Wrong || !v.truth ? v.height : (v.truth->lo + v.truth->hi) / 2;
    const double row = picture.Height() - height;
    painter.setPen(QPen(color, 2));
    painter.drawLine(QPointF(v.x, row - 5), QPointF(v.x, row + 5));
  }
  painter.setPen(QPen(QColor(0, 0, 255), 2));
  painter.drawEllipse(QPointF(start.first, start.second), 6, 6);
  painter.end();
  image.save(QString::fromStdString(file));
}

std::string Stem(const std::string& name) {
  return name.substr(0, name.find_last_of('.'));
}

int Run(int argc, char** argv) {
  std::string corpus = VANTREL_CORPUS_DIR;
  std::string cutouts = "corpus-cutouts";
  std::string only;
  bool unsureCutouts = false;
  std::string overlays;
  std::optional<std::pair<int, double>> onlyStart;
  bool sliceStarts = false;
  // As "Trace curve" traces.
  TraceOptions options{TraceMethod::Path};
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
    } else if (arg == "--method" && hasValue) {
      const std::string method = argv[++i];
      options.method = method == "walk" ? TraceMethod::Walk : TraceMethod::Path;
    } else if (arg == "--slice-starts") {
      sliceStarts = true;
    } else if (arg == "--start" && hasValue) {
      int x = 0;
      double y = 0;
      if (std::sscanf(argv[++i], "%d,%lf", &x, &y) == 2) {
        onlyStart = std::pair<int, double>(x, y);
      }
    } else if (arg == "--overlays" && hasValue) {
      overlays = argv[++i];
    } else if (arg == "--unsure-cutouts") {
      unsureCutouts = true;
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--method walk|path] [--corpus DIR] [--cutouts DIR] [--unsure-cutouts] "
          "[--overlays DIR] [--only TEXT] [--starts N] [--start X,Y] [--slice-starts]\n",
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
      auto starts =
          PickStarts(curve, startsPerCurve, std::uint32_t(charts * 7919 + int(c) * 104729 + 32));
      if (onlyStart) {
        starts = {*onlyStart};
      } else if (sliceStarts) {
        // The starts the corpus slice test traces from.
        starts = PickStarts(curve, 3, std::uint32_t(32 + c));
      }
      for (std::size_t s = 0; s < starts.size(); ++s) {
        const TraceScore score = TraceAndScore(curve, picture, starts[s], options);
        if (!overlays.empty()) {
          std::filesystem::create_directories(overlays);
          std::printf("trace %s curve %zu start %zu (%d,%.2f): filled %d of %d\n",
                      chart->name.c_str(), c, s, starts[s].first, starts[s].second, score.filled,
                      score.guides);
          SaveOverlay(picture, score, starts[s],
                      overlays + "/" + Stem(chart->name) + "-c" + std::to_string(c) + "-s" +
                          std::to_string(s) + ".png");
        }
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
