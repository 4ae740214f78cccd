// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel_scatter_bench: "Find similar markers" over the scatter corpus
// (bench/corpus/scatter, drawn by matplotlib, gnuplot and R with the true
// centre of every marker; scripts/corpus/scatter.py). For every set of every
// chart the find starts from the set's seed marker, as a user's click would;
// each found point is matched to the nearest true marker not yet matched.
// Prints the share of markers found, of found points that are false, the
// centre error and the time of a find, per program and marker shape and for
// born-digital and scanned charts, each total against its goal. Exit status 1
// when a goal is missed.
//
//   vantrel_scatter_bench [CORPUS_FOLDER] [--misses] [--only TEXT] [--marks FOLDER]
//
// --only keeps the charts whose name holds TEXT; --marks writes each set's
// find over its picture as FOLDER/CHART-setN.ppm: found points green, false
// ones red, unsure ones magenta, missed markers blue.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/marker_finder.h"
#include "platform/core/bitmap.h"
#include "platform/formats/picture_files.h"

namespace vantrel::bench {

namespace {

// The goals Run checks at the end: two shares of 1, three distances in pixels and a time in
// milliseconds. The texts given to check() spell out the same numbers by hand, so a changed goal
// needs its text changed too.
constexpr double kFoundAtLeast = 0.97;
constexpr double kFalseAtMost = 0.005;
constexpr double kMedianErrorAtMost = 0.3;
constexpr double kWorstErrorBorn = 1.0;
constexpr double kWorstErrorScanned = 1.5;
constexpr double kFindMsAtMost = 100;

// One "set" line of a truth file together with the "p" lines after it. The size scales both
// distances Score works with, the separation and the reach.
struct TruthSet {
  int number = 0;
  std::string shape;
  bool filled = true;
  double size = 0;
  std::string errorbars;
  double seedX = 0;
  double seedY = 0;
  std::vector<std::array<double, 2>> points;
};

struct Chart {
  std::string name;
  std::string picture;
  std::string program;  // matplotlib, gnuplot or r
  bool scanned = false;
  std::vector<TruthSet> sets;
};

// Reads a truth file line by line, choosing by the first word: "#" for a header, "set" for a new
// set, "p" for a marker of the latest set. Lines with another first word are passed over. A "p"
// line needs a "set" line before it, since back() must have a set to return.
Chart ReadTruth(const std::filesystem::path& file) {
  Chart chart;
  chart.name = file.stem().string();
  // A stem without a dash gives the whole stem, as substr takes npos to mean the rest of the
  // string.
  chart.program = chart.name.substr(0, chart.name.find('-'));
  chart.scanned = chart.name.find("scanned") != std::string::npos;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "#") {
      std::string key;
      fields >> key;
      if (key == "picture") {
        fields >> chart.picture;
      }
    } else if (kind == "set") {
      TruthSet set;
      std::string filled;
      std::string color;
      std::string seed;
      // The order is that of the words on the line. The strings color and seed only step over
      // their words, so that the numbers after them land in the right fields.
      fields >> set.number >> set.shape >> filled >> set.size >> color >> set.errorbars >> seed >>
          set.seedX >> set.seedY;
      set.filled = filled == "filled";
      chart.sets.push_back(set);
    } else if (kind == "p") {
      int number = 0;
      double x = 0;
      double y = 0;
      fields >> number >> x >> y;
      chart.sets.back().points.push_back({x, y});
    }
  }
  return chart;
}

struct Tally {
  int expected = 0;  // markers, those nearer than the separation to each other as one
  int found = 0;
  int falsePoints = 0;
  int points = 0;
  int unsure = 0;
  std::vector<double> errors;
  // Appends the single errors rather than merging medians, so the median and worst of a total are
  // taken over all its matched markers.
  void Add(const Tally& o) {
    expected += o.expected;
    found += o.found;
    falsePoints += o.falsePoints;
    points += o.points;
    unsure += o.unsure;
    errors.insert(errors.end(), o.errors.begin(), o.errors.end());
  }
  // Works on a copy because nth_element reorders its range. An even count gives the upper middle:
  // of 0.1, 0.2, 0.3 and 0.4 it returns 0.3. With no errors it returns 0.
  double Median() const {
    if (errors.empty()) {
      return 0;
    }
    std::vector<double> e = errors;
    std::nth_element(e.begin(), e.begin() + std::ptrdiff_t(e.size() / 2), e.end());
    return e[e.size() / 2];
  }
  double Worst() const {
    return errors.empty() ? 0 : *std::max_element(errors.begin(), errors.end());
  }
};

// Filled by Score for one set and drawn by WriteMarks. The unsure points are not kept here, as
// they go to WriteMarks straight from the find.
struct Marks {
  std::vector<MarkerCentre> found;
  std::vector<MarkerCentre> falsePoints;
  std::vector<MarkerCentre> missed;
};

// The picture with a small cross at each place, as a binary PPM.
void WriteMarks(const std::filesystem::path& file, const TBitmap& picture, const Marks& marks,
                const std::vector<MarkerCentre>& unsure) {
  const int w = picture.Width();
  const int h = picture.Height();
  // A copy, so the crosses of one set do not show in the picture the chart's next set is searched
  // in.
  std::vector<std::uint32_t> pixels(picture.Pixels(), picture.Pixels() + std::size_t(w) * h);
  auto cross = [&](const MarkerCentre& c, std::uint32_t color, int arm) {
    const int cx = int(std::lround(c.x));
    const int cy = int(std::lround(c.y));
    for (int d = -arm; d <= arm; ++d) {
      for (const auto& [x, y] : {std::pair{cx + d, cy}, std::pair{cx, cy + d}}) {
        // A centre near the edge has arms reaching outside, and x past the width would otherwise
        // land in the next row.
        if (x >= 0 && y >= 0 && x < w && y < h) {
          pixels[std::size_t(y) * w + x] = color;
        }
      }
    }
  };
  // Later crosses cover earlier ones. The missed markers come first with the longest arms, so the
  // blue ends still show when a shorter unsure cross lies on the same place; the false points come
  // last and stay whole.
  for (const MarkerCentre& c : marks.missed) {
    cross(c, 0x0000FF, 4);
  }
  for (const MarkerCentre& c : unsure) {
    cross(c, 0xFF00FF, 2);
  }
  for (const MarkerCentre& c : marks.found) {
    cross(c, 0x00C000, 2);
  }
  for (const MarkerCentre& c : marks.falsePoints) {
    cross(c, 0xFF0000, 3);
  }
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << w << ' ' << h << "\n255\n";
  for (const std::uint32_t p : pixels) {
    // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is
    // dropped, as PPM has three bytes a pixel.
    const char rgb[3] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
    out.write(rgb, 3);
  }
}

// Matches the find against the set's truth.
Tally Score(const TruthSet& set, const MarkerFind& find, const std::string& where, bool misses,
            Marks& marks) {
  Tally tally;
  // For markers of 10 px the separation is 6 px. Nearness chains: with A and B 5 px apart and B
  // and C 5 px apart, all three are one marker even if A and C are 10 px apart.
  const double separation = 0.6 * set.size;
  // Markers nearer each other than the separation are one marker.
  std::vector<int> group(set.points.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    group[i] = int(i);
  }
  // Follows the links to the point that links to itself, which stands for its group. Which member
  // that is depends on the order of the joins, so it need not be the lowest index.
  auto root = [&](int i) {
    while (group[std::size_t(i)] != i) {
      i = group[std::size_t(i)];
    }
    return i;
  };
  for (std::size_t i = 0; i < set.points.size(); ++i) {
    for (std::size_t j = i + 1; j < set.points.size(); ++j) {
      if (std::hypot(set.points[i][0] - set.points[j][0], set.points[i][1] - set.points[j][1]) <
          separation) {
        // Links root to root, never member to member, so whole groups join and no loop can form.
        // Two points already in one group leave it unchanged.
        group[std::size_t(root(int(j)))] = root(int(i));
      }
    }
  }
  // Holds one entry per group, keyed by its root, so its size is the number of markers a perfect
  // find would give.
  std::map<int, bool> matched;
  for (std::size_t i = 0; i < set.points.size(); ++i) {
    matched[root(int(i))] = false;
  }
  tally.expected = int(matched.size());
  tally.points = int(find.points.size());
  tally.unsure = int(find.unsure.size());
  // How far a found point may lie from a true centre and still match it: 2 px for markers of 3 px,
  // 5 px for markers of 10 px.
  const double reach = std::max(2.0, 0.5 * set.size);
  // Each found point in turn takes the nearest member of a group still free, and keeps it. A
  // second point on the same marker therefore counts as false, unless another free group lies
  // within reach.
  for (const MarkerCentre& p : find.points) {
    double best = reach;
    int bestGroup = -1;
    for (std::size_t i = 0; i < set.points.size(); ++i) {
      const double d = std::hypot(p.x - set.points[i][0], p.y - set.points[i][1]);
      if (d < best && !matched[root(int(i))]) {
        best = d;
        bestGroup = root(int(i));
      }
    }
    if (bestGroup < 0) {
      ++tally.falsePoints;
      marks.falsePoints.push_back(p);
      if (misses) {
        std::printf("  false %s at %.1f,%.1f\n", where.c_str(), p.x, p.y);
      }
      continue;
    }
    matched[bestGroup] = true;
    marks.found.push_back(p);
    ++tally.found;
    tally.errors.push_back(best);
    if (misses && best > 1.0) {
      std::printf("  off %.2f px %s at %.1f,%.1f\n", best, where.c_str(), p.x, p.y);
    }
  }
  for (std::size_t i = 0; i < set.points.size(); ++i) {
    // Looks only at the root, so a group of merged markers is reported missed once, at the root's
    // place.
    if (root(int(i)) == int(i) && !matched[int(i)]) {
      marks.missed.push_back({set.points[i][0], set.points[i][1]});
      if (misses) {
        // An unsure point near a missed marker is only noted in the printed line; the marker still
        // counts as missed.
        const bool ringed =
            std::any_of(find.unsure.begin(), find.unsure.end(), [&](const MarkerCentre& u) {
              return std::hypot(u.x - set.points[i][0], u.y - set.points[i][1]) < reach;
            });
        std::printf("  missed %s at %.1f,%.1f%s\n", where.c_str(), set.points[i][0],
                    set.points[i][1], ringed ? " (unsure)" : "");
      }
    }
  }
  return tally;
}

std::string Percent(int part, int whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", whole > 0 ? 100.0 * part / whole : 0.0);
  return text;
}

// The two shares have different wholes: found is over the true markers, false over the points the
// find returned. The widths match the heading Run prints.
void PrintRow(const std::string& label, const Tally& t) {
  std::printf("%-28s %6d %7s %7s %6d %8.3f %8.3f\n", label.c_str(), t.expected,
              Percent(t.found, t.expected).c_str(), Percent(t.falsePoints, t.points).c_str(),
              t.unsure, t.Median(), t.Worst());
}

int Run(int argc, char** argv) {
  std::filesystem::path folder = VANTREL_SCATTER_CORPUS;
  bool misses = false;
  std::string only;
  std::filesystem::path marksFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--misses") {
      misses = true;
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--marks" && i + 1 < argc) {
      marksFolder = argv[++i];
    } else {
      folder = arg;
    }
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // An empty filter is found at position 0 of every name, so without --only all charts pass.
    if (entry.path().extension() == ".truth" &&
        entry.path().stem().string().find(only) != std::string::npos) {
      files.push_back(entry.path());
    }
  }
  // The directory gives its entries in no set order; sorting keeps the printed lines in the same
  // order from run to run.
  std::sort(files.begin(), files.end());
  // Stops here because empty tallies would meet the goals: 0 found is at least 0.97 of 0 expected.
  if (files.empty()) {
    std::fprintf(stderr, "no .truth files in %s\n", folder.c_str());
    return 1;
  }
  std::map<std::string, Tally> byProgramShape;
  std::map<std::string, Tally> byProgram;
  Tally born;
  Tally scanned;
  std::vector<double> findMs;
  formats::PictureFiles files2;
  for (const std::filesystem::path& file : files) {
    const Chart chart = ReadTruth(file);
    TBitmap picture;
    files2.Load(picture, (folder / chart.picture).string(), 1, 150, ColumnMarks{});
    for (const TruthSet& set : chart.sets) {
      const int x = int(std::lround(set.seedX));
      const int y = int(std::lround(set.seedY));
      double best = 1e9;
      MarkerFind find;
      // Keeps the fastest of three runs, so that a disturbance in one does not count: 42, 38 and
      // 40 ms give 38. The points scored are those of the last run.
      for (int rep = 0; rep < 3; ++rep) {
        const auto start = std::chrono::steady_clock::now();
        find = FindSimilarMarkers(picture, x, y);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        best = std::min(best, ms);
      }
      // The time goal is for this size alone, so finds in other pictures are scored but not timed
      // against it.
      if (picture.Width() == 1000 && picture.Height() == 800) {
        findMs.push_back(best);
      }
      const std::string where = chart.name + " set " + std::to_string(set.number);
      if (misses) {
        std::printf("%s: %s %s %g px, %zu points, %zu unsure, width %.1f, %.1f ms\n", where.c_str(),
                    set.shape.c_str(), set.filled ? "filled" : "open", set.size, find.points.size(),
                    find.unsure.size(), find.width, best);
      }
      Marks marks;
      const Tally tally = Score(set, find, where, misses, marks);
      if (!marksFolder.empty()) {
        WriteMarks(marksFolder / (chart.name + "-set" + std::to_string(set.number) + ".ppm"),
                   picture, marks, find.unsure);
      }
      if (misses) {
        std::printf("= %s: found %d of %d, %d false, %d unsure\n", where.c_str(), tally.found,
                    tally.expected, tally.falsePoints, tally.unsure);
      }
      // Crosses and pluses are strokes with no inside, so they get no filled or open label.
      const std::string shape = set.shape + (set.shape == "cross" || set.shape == "plus" ? ""
                                             : set.filled                                ? " filled"
                                                                                         : " open");
      byProgramShape[chart.program + "  " + shape].Add(tally);
      // Scanned charts get a row of their own here, while the rows by shape above mix both kinds.
      byProgram[chart.program + (chart.scanned ? " scanned" : "")].Add(tally);
      (chart.scanned ? scanned : born).Add(tally);
    }
  }
  std::printf("\n== Find similar markers over %zu charts of %s ==\n", files.size(), folder.c_str());
  std::printf("%-28s %6s %7s %7s %6s %8s %8s\n", "program, marker", "marks", "found", "false",
              "unsure", "med px", "worst px");
  for (const auto& [label, tally] : byProgramShape) {
    PrintRow(label, tally);
  }
  std::printf("\n");
  for (const auto& [label, tally] : byProgram) {
    PrintRow(label, tally);
  }
  Tally all = born;
  all.Add(scanned);
  std::printf("\n");
  PrintRow("born-digital", born);
  PrintRow("scanned", scanned);
  PrintRow("all", all);
  std::sort(findMs.begin(), findMs.end());
  const double medianMs = findMs.empty() ? 0 : findMs[findMs.size() / 2];
  const double worstMs = findMs.empty() ? 0 : findMs.back();
  std::printf("\nfind over 1000x800: median %.1f ms, slowest %.1f ms (%zu finds)\n", medianMs,
              worstMs, findMs.size());
  int failed = 0;
  // Counts the misses instead of stopping at the first, so the report shows every goal.
  auto check = [&](bool ok, const char* what) {
    std::printf("%-58s %s\n", what, ok ? "ok" : "MISSED");
    failed += ok ? 0 : 1;
  };
  std::printf("\n");
  // Multiplying instead of dividing needs no guard for zero markers. Of 1000 markers, 970 must be
  // found.
  check(all.found >= kFoundAtLeast * all.expected, "found >= 97%");
  check(all.falsePoints <= kFalseAtMost * all.points, "false <= 0.5%");
  check(all.Median() <= kMedianErrorAtMost, "centre error median <= 0.3 px");
  check(born.Worst() <= kWorstErrorBorn, "centre error worst <= 1 px born-digital");
  check(scanned.Worst() <= kWorstErrorScanned, "centre error worst <= 1.5 px scanned");
  check(worstMs <= kFindMsAtMost, "a find over 1000x800 <= 100 ms (slowest)");
  return failed > 0 ? 1 : 0;
}

}  // namespace

}  // namespace vantrel::bench

int main(int argc, char** argv) {
  // Qt's image readers find their plugins through the application object.
  int qtArgc = 1;
  // With a count of 1 Qt sees only the program's name, and the options are left for Run. The
  // application keeps a reference to qtArgc, which must therefore outlive it.
  QCoreApplication app(qtArgc, argv);
  return vantrel::bench::Run(argc, argv);
}
