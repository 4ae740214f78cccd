// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel_axes_bench: "Find axes" judged on the chart corpora (bench/corpus,
// the tracer's charts, and bench/corpus-axes, the axes' own: dates, log axes,
// no frame, turned labels, factors). Every chart's axes are found as the
// program finds them, with Tesseract; each axis found is compared with the
// program's own map over the whole plot area. A table per program, style and
// axis kind, born-digital and scanned apart: the share of axes found within
// 0.5 px, the worst error, the wrong calibrations accepted (worse than 1 px
// anywhere in the plot area), the time per chart; then every wrong or
// refused axis with its reason (with --detail, what was read of each, used
// +, rejected - or with no tick beside it ?). Exit status 1 when a goal is
// missed.
//
//   vantrel_axes_bench [--detail] [--only TEXT] [FOLDER...]
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/axes_finder.h"
#include "model/axes.h"
#include "platform/core/bitmap.h"
#include "platform/formats/picture_files.h"
#include "platform/ocr/tesseract_reader.h"
#include "ui/texts.h"

namespace fs = std::filesystem;
using namespace vantrel;

namespace {

// The goals: shares of axes found within kGood px, none accepted worse than
// kWrong px, at most kSeconds per chart.
constexpr double kGood = 0.5;
constexpr double kWrong = 1.0;
constexpr double kBornDigitalShare = 0.9;
constexpr double kScannedShare = 0.7;
constexpr double kSeconds = 1.0;

// One axis' map in the original picture's coordinates: a value (its log10 on
// a log axis) by straight interpolation between two pixels.
struct TruthAxis {
  bool log = false;
  bool date = false;
  double data[2] = {0, 1};
  double pixel[2] = {0, 1};
  double PixelOf(double value) const {
    const double t0 = log ? std::log10(data[0]) : data[0];
    const double t1 = log ? std::log10(data[1]) : data[1];
    const double t = log ? std::log10(value) : value;
    return pixel[0] + (t - t0) * (pixel[1] - pixel[0]) / (t1 - t0);
  }
};

struct Truth {
  std::string program;
  std::string style;
  bool scanned = false;
  TruthAxis axes[2];
  double plotBox[4] = {0, 0, 0, 0};           // left, top, right, bottom (original)
  double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // original -> this picture
  std::string kind[2];                        // what the bench groups by
};

std::array<double, 2> Map(const double* h, double x, double y) {
  const double w = h[6] * x + h[7] * y + h[8];
  return {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
}

bool ReadTruth(const fs::path& file, Truth& truth) {
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
  truth.program = doc["program"].toString().toStdString();
  truth.style = doc["style"].toString().toStdString();
  truth.scanned = doc["scanned"].toBool();
  const QJsonObject axes = doc["axes"].toObject();
  for (int i = 0; i < 2; ++i) {
    const QJsonObject a = axes[i == 0 ? "x" : "y"].toObject();
    TruthAxis& t = truth.axes[i];
    t.log = a["scale"].toString() == "log10";
    t.date = a["kind"].toString() == "date";
    for (int k = 0; k < 2; ++k) {
      t.data[k] = a["data"].toArray()[k].toDouble();
      t.pixel[k] = a["pixel"].toArray()[k].toDouble();
    }
    truth.kind[i] = std::string(i == 0 ? "x " : "y ") + (t.date  ? "date"
                                                         : t.log ? "log"
                                                                 : "linear");
    const QString extra = a["look"].toString();
    if (!extra.isEmpty()) {
      truth.kind[i] += " " + extra.toStdString();
    }
  }
  const QJsonArray box = doc["plot_box"].toArray();
  for (int k = 0; k < 4; ++k) {
    truth.plotBox[k] = box[k].toDouble();
  }
  if (truth.scanned) {
    const QJsonArray rows = doc["scan"].toObject()["homography"].toArray();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        truth.h[r * 3 + c] = rows[r].toArray()[c].toDouble();
      }
    }
  }
  return true;
}

// The worst miss of a found axis over the plot area, in the original's
// pixels: at each point of an 11 by 11 grid the value the calibration gives
// there is put back through the program's map and compared with where the
// point lies.
double WorstError(const Truth& truth, Axis axis, const AxisFit& fit, int pictureHeight) {
  const TruthAxis& t = truth.axes[static_cast<int>(axis)];
  double worst = 0;
  for (int i = 0; i <= 10; ++i) {
    for (int j = 0; j <= 10; ++j) {
      const double x = truth.plotBox[0] + (truth.plotBox[2] - truth.plotBox[0]) * i / 10;
      const double y = truth.plotBox[1] + (truth.plotBox[3] - truth.plotBox[1]) * j / 10;
      const auto [u, v] = Map(truth.h, x, y);
      const double value = fit.ValueAt(u, pictureHeight - v);
      if (!std::isfinite(value) || (t.log && !(value > 0))) {
        return HUGE_VAL;
      }
      const double back = t.PixelOf(value);
      worst = std::max(worst, std::abs(back - (axis == Axis::X ? x : y)));
    }
  }
  return worst;
}

// Where each point found lies against the line of its value in the
// program's map (along the axis, signed), and the fit's worst miss along the
// axis' own line and along the far side of the plot area.
void PrintDetail(const std::string& chart, const Truth& truth, Axis axis, const FoundAxis& a,
                 const AxisFit& fit, int pictureHeight, double error) {
  const TruthAxis& t = truth.axes[static_cast<int>(axis)];
  const bool x = axis == Axis::X;
  std::printf("%s %s err %.2f lean %.6f fan %.3g along %.3g res %.2f\n", chart.c_str(),
              x ? "X" : "Y", error, a.lean.lean, a.lean.fan, a.lean.along, a.residual);
  for (const AxisPoint& p : a.points) {
    const double o = t.PixelOf(p.value);
    // The value's line, through two points of the original.
    const auto q0 = x ? Map(truth.h, o, truth.plotBox[3]) : Map(truth.h, truth.plotBox[0], o);
    const auto q1 = x ? Map(truth.h, o, truth.plotBox[1]) : Map(truth.h, truth.plotBox[2], o);
    const double px = p.x, pr = pictureHeight - p.height;
    const double dx = q1[0] - q0[0], dy = q1[1] - q0[1];
    const double miss = ((px - q0[0]) * dy - (pr - q0[1]) * dx) / std::hypot(dx, dy);
    std::printf("   %-12g at %8.2f %8.2f  tick off %+.2f\n", p.value, px, pr, x ? -miss : miss);
  }
  // Near and far: X's own row is the bottom, Y's column the left.
  for (int side = 0; side < 2; ++side) {
    double worst = 0;
    for (int i = 0; i <= 20; ++i) {
      const double s = double(i) / 20;
      const double ox = x ? truth.plotBox[0] + (truth.plotBox[2] - truth.plotBox[0]) * s
                          : truth.plotBox[side == 0 ? 0 : 2];
      const double oy = x ? truth.plotBox[side == 0 ? 3 : 1]
                          : truth.plotBox[1] + (truth.plotBox[3] - truth.plotBox[1]) * s;
      const auto [u, v] = Map(truth.h, ox, oy);
      const double back = t.PixelOf(fit.ValueAt(u, pictureHeight - v));
      worst = std::max(worst, std::abs(back - (x ? ox : oy)));
    }
    std::printf("   %s side worst %.2f\n", side == 0 ? "near" : "far", worst);
  }
}

struct Tally {
  int axes = 0;
  int good = 0;     // within kGood
  int loose = 0;    // found, within kWrong
  int wrong = 0;    // found, worse than kWrong
  int refused = 0;  // not found
  double worst = 0;
  std::vector<double> errors;
};

struct Case {
  std::string chart;
  std::string axis;
  std::string what;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<fs::path> folders;
  std::string only;
  bool detail = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--detail") {
      detail = true;
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      folders.emplace_back(a);
    }
  }
  if (folders.empty()) {
    folders = {"bench/corpus", "bench/corpus-axes"};
  }
  std::vector<fs::path> files;
  for (const fs::path& folder : folders) {
    if (!fs::exists(folder)) {
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().extension() == ".json" &&
          entry.path().string().find(only) != std::string::npos) {
        files.push_back(entry.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  TesseractReader reader;
  if (!reader.Ready()) {
    std::fprintf(stderr, "Tesseract's English data is not installed\n");
    return 1;
  }
  std::map<std::string, Tally> tallies;
  std::map<std::string, std::pair<double, int>> times;  // seconds, charts
  double slowest = 0;
  std::string slowestChart;
  std::vector<Case> cases;
  Tally born;
  Tally scan;
  for (const fs::path& file : files) {
    Truth truth;
    if (!ReadTruth(file, truth)) {
      continue;
    }
    fs::path picture = file;
    picture.replace_extension(truth.scanned ? ".jpg" : ".png");
    if (!fs::exists(picture)) {
      continue;
    }
    TBitmap bitmap;
    formats::PictureFiles pictures;
    try {
      pictures.Load(bitmap, picture.string(), 1, 150, ColumnMarks{});
    } catch (const Exception& error) {
      std::fprintf(stderr, "%s: %s\n", picture.c_str(), error.Message().c_str());
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    const FoundAxes found = FindAxes(bitmap, reader);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string group = truth.program + " " + truth.style;
    times[group].first += seconds;
    times[group].second += 1;
    if (seconds > slowest) {
      slowest = seconds;
      slowestChart = file.stem().string();
    }
    for (const Axis axis : {Axis::X, Axis::Y}) {
      const std::string kind = truth.kind[static_cast<int>(axis)];
      Tally& tally = tallies[group + (truth.scanned ? " scanned" : "") + "|" + kind];
      Tally& overall = truth.scanned ? scan : born;
      const FoundAxis& a = found.Of(axis);
      ++tally.axes;
      ++overall.axes;
      const std::string chart = file.stem().string();
      if (!a.Found()) {
        if (detail) {
          std::printf("%s %s refused, read:", chart.c_str(), AxisName(axis));
          for (const FoundLabel& label : found.labels) {
            if (label.axis == axis) {
              // Used, rejected, or unread (no value, or no tick beside it).
              std::printf(" [%s]%s", label.text.c_str(),
                          label.use == LabelUse::Used       ? "+"
                          : label.use == LabelUse::Rejected ? "-"
                          : label.value                     ? "?"
                                                            : "");
            }
          }
          std::printf("\n");
        }
        ++tally.refused;
        ++overall.refused;
        cases.push_back(
            {chart, kind, "refused: " + FoundAxisLine(found.Of(axis), Language::English)});
        continue;
      }
      Calibration calibration;
      calibration.ReplaceAxis(axis, a.points, a.scale, a.kind, a.lean);
      const AxisFit* fit = calibration.Fit(axis);
      const double error = fit ? WorstError(truth, axis, *fit, bitmap.Height()) : HUGE_VAL;
      if (detail && fit) {
        PrintDetail(chart, truth, axis, a, *fit, bitmap.Height(), error);
      }
      tally.errors.push_back(error);
      tally.worst = std::max(tally.worst, error);
      char text[64];
      std::snprintf(text, sizeof text, "%.2f px", error);
      if (error <= kGood) {
        ++tally.good;
        ++overall.good;
      } else if (error <= kWrong) {
        ++tally.loose;
        ++overall.loose;
        cases.push_back({chart, kind,
                         std::string("found, off by ") + text + ": " +
                             FoundAxisLine(found.Of(axis), Language::English)});
      } else {
        ++tally.wrong;
        ++overall.wrong;
        cases.push_back({chart, kind,
                         std::string("WRONG, off by ") + text + ": " +
                             FoundAxisLine(found.Of(axis), Language::English)});
      }
    }
  }

  std::printf("== Find axes on the chart corpora: %zu charts ==\n", files.size());
  std::printf("%-38s %-16s %5s %6s %7s %6s %6s %6s %9s\n", "program, style", "axis", "axes",
              "found", "share", "loose", "wrong", "refus", "worst px");
  for (const auto& [key, t] : tallies) {
    const std::string group = key.substr(0, key.find('|'));
    const std::string kind = key.substr(key.find('|') + 1);
    std::printf("%-38s %-16s %5d %6d %6.0f%% %6d %6d %6d %9.2f\n", group.c_str(), kind.c_str(),
                t.axes, t.good, 100.0 * t.good / std::max(t.axes, 1), t.loose, t.wrong, t.refused,
                t.worst);
  }
  std::printf("\nTime per chart (wall clock, Tesseract's English model, one thread)\n");
  for (const auto& [group, time] : times) {
    std::printf("  %-38s %6.3f s mean over %d\n", group.c_str(), time.first / time.second,
                time.second);
  }
  std::printf("  slowest: %s, %.3f s\n", slowestChart.c_str(), slowest);
  std::printf("\nWrong, loose and refused axes\n");
  for (const Case& c : cases) {
    std::printf("  %-34s %-12s %s\n", c.chart.c_str(), c.axis.c_str(), c.what.c_str());
  }
  const double bornShare = double(born.good) / std::max(born.axes, 1);
  const double scanShare = double(scan.good) / std::max(scan.axes, 1);
  const int wrong = born.wrong + scan.wrong;
  std::printf("\nborn-digital: %d of %d axes found within %.1f px (%.1f%%, goal %.0f%%)\n",
              born.good, born.axes, kGood, 100 * bornShare, 100 * kBornDigitalShare);
  std::printf("scanned:      %d of %d axes found within %.1f px (%.1f%%, goal %.0f%%)\n", scan.good,
              scan.axes, kGood, 100 * scanShare, 100 * kScannedShare);
  std::printf("wrong calibrations accepted (worse than %.0f px): %d (goal 0)\n", kWrong, wrong);
  std::printf("slowest chart: %.3f s (goal at most %.0f s)\n", slowest, kSeconds);
  const bool met = bornShare >= kBornDigitalShare && scanShare >= kScannedShare && wrong == 0 &&
                   slowest <= kSeconds;
  std::printf("%s\n", met ? "All goals met." : "A goal is missed.");
  return met ? 0 : 1;
}
