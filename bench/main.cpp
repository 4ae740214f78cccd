// vantrel_bench: the redraw, pictures of other formats, the table file, a click on the picture and
// the zoomed repaint, measured against the floor of the work they cannot avoid and against Qt's own
// image reader and painter (and Poppler's render). Makes its own inputs in a scratch folder, runs
// every case with repetitions interleaved at random, and ends with one table of
// medians and ratios, each checked against its bound. Exit status 1 when a
// figure is out of bounds.
//
//   vantrel_bench [Google Benchmark flags, e.g. --benchmark_repetitions=9]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/benchmarks.h"
#include "model/table_file.h"
#include "platform/core/grid_cells.h"

namespace vantrel::bench {

namespace {

// Shows the median of each case and keeps every repetition's CPU time per
// iteration, in milliseconds: user and system time of the whole process, all
// threads. On a shared machine the wall time also counts the time spent
// waiting for a core, which says nothing about the code measured.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.error_occurred) {
        errors_[run.run_name.function_name] = run.error_message;
        shown.push_back(run);
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.run_name.function_name].push_back(run.cpu_accumulated_time * 1e3 /
                                                     double(run.iterations));
        for (const auto& [counter, value] : run.counters) {
          counters_[run.run_name.function_name + ":" + counter].push_back(value.value);
        }
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        shown.push_back(run);
      }
    }
    if (!shown.empty()) {
      ConsoleReporter::ReportRuns(shown);
    }
  }

  // Median in milliseconds; negative when the case did not run.
  double Median(const std::string& name) const {
    return errors_.count(name) != 0 ? -1 : MedianOf(times_, name);
  }

  // Median over the repetitions of a case's counter; negative when missing.
  double CounterMedian(const std::string& name, const std::string& counter) const {
    return errors_.count(name) != 0 ? -1 : MedianOf(counters_, name + ":" + counter);
  }

  std::size_t Repetitions() const {
    std::size_t most = 0;
    for (const auto& [name, times] : times_) {
      most = std::max(most, times.size());
    }
    return most;
  }

  const std::map<std::string, std::string>& Errors() const { return errors_; }

 private:
  static double MedianOf(const std::map<std::string, std::vector<double>>& all,
                         const std::string& key) {
    const auto found = all.find(key);
    if (found == all.end() || found->second.empty()) {
      return -1;
    }
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::vector<double>> counters_;
  std::map<std::string, std::string> errors_;
};

// Checks figures against their bounds and remembers the ones outside.
class Verdicts {
 public:
  // "ok", "OVER" or "n/a" for `value` against an upper bound.
  std::string AtMost(double value, double bound, const std::string& what) {
    return Judge(value, value <= bound, what);
  }
  std::string AtLeast(double value, double bound, const std::string& what) {
    return Judge(value, value >= bound, what);
  }
  const std::vector<std::string>& Failed() const { return failed_; }
  int Checked() const { return checked_; }

 private:
  std::string Judge(double value, bool within, const std::string& what) {
    ++checked_;
    if (value < 0) {
      failed_.push_back(what + " (not measured)");
      return "n/a";
    }
    if (!within) {
      failed_.push_back(what);
      return "OVER";
    }
    return "ok";
  }
  std::vector<std::string> failed_;
  int checked_ = 0;
};

double Ratio(double a, double b) {
  return a < 0 || b <= 0 ? -1 : a / b;
}

std::string Fixed(double value, int decimals) {
  if (value < 0) {
    return "n/a";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

std::string PictureLabel(const PictureCase& p) {
  return std::to_string(p.bits) + "-bit " + std::to_string(p.width) + "x" +
         std::to_string(p.height);
}

// The zoom's lines of the summary: the repaint of the visible part against
// the redraw of the same picture, and the peak memory at every zoom.
void PrintZoomSummary(const Collector& times, const PictureCase& picture,
                      const std::vector<ZoomCase>& zooms,
                      const std::vector<std::pair<ZoomCase, std::uint64_t>>& peaks,
                      Verdicts& verdicts) {
  const double redraw = times.Median("redraw/" + picture.key);
  std::printf("\nZoom: repaint of the visible part of the window's picture area, %s\n",
              PictureLabel(picture).c_str());
  std::printf("  %-6s %10s %9s %6s %4s | %8s %7s\n", "zoom", "repaint ms", "/redraw", "bound", "",
              "floor ms", "/floor");
  for (const ZoomCase& zoom : zooms) {
    const double repaint = times.Median("zoom_repaint/" + zoom.key);
    const double floor = times.Median("zoom_read_floor/" + zoom.key);
    const double ratio = Ratio(repaint, redraw);
    const std::string verdict = verdicts.AtMost(ratio, 0.25, "zoom repaint/redraw " + zoom.key);
    std::printf("  %-6s %10s %9s %6s %4s | %8s %7s\n", zoom.key.c_str(), Fixed(repaint, 2).c_str(),
                Fixed(ratio, 3).c_str(), "0.25", verdict.c_str(), Fixed(floor, 2).c_str(),
                Fixed(Ratio(repaint, floor), 2).c_str());
  }
  std::printf(
      "  (redraw of the same picture %s ms; floor: a plain sum over the picture pixels the\n"
      "   visible part shows, what a reduction that lets every pixel count reads at least)\n",
      Fixed(redraw, 2).c_str());
  const double decoded = double(picture.width) * picture.height * 4;
  std::printf(
      "Peak memory of loading it and painting the visible part at each zoom (fresh process,\n"
      "VmHWM growth over the decoded picture, %.1f MiB; bound 32 MiB)\n",
      decoded / (1024.0 * 1024.0));
  for (const auto& [zoom, growth] : peaks) {
    const double overMiB = (double(growth) - decoded) / (1024.0 * 1024.0);
    std::printf("  %-6s %+7.1f MiB %s\n", zoom.key.c_str(), overMiB,
                verdicts.AtMost(overMiB, 32.0, "zoom peak memory " + zoom.key).c_str());
  }
}

void PrintSummary(const Collector& times, const std::vector<PictureCase>& pictures,
                  const std::vector<TableCase>& tables, const std::vector<FormatCase>& formatCases,
                  const PictureCase& peakPicture, std::uint64_t peakGrowth,
                  const std::string& clickKey, Verdicts& verdicts) {
  std::printf("\n== Vantrel benchmark: medians of %zu repetitions, process CPU time ==\n",
              times.Repetitions());
  double load[3] = {0, 0, 0};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) {
      load[0] = load[1] = load[2] = 0;
    }
    std::fclose(f);
  }
  std::printf("machine: %s, %u CPUs, load average %.2f %.2f %.2f\n\n", CpuModel().c_str(),
              std::thread::hardware_concurrency(), load[0], load[1], load[2]);

  std::printf(
      "Redraw (read + decode + guides + %d lines + current line) against reading the file\n",
      kTracedLines);
  std::printf("%-18s %7s %8s %9s %6s %6s %5s %4s | %8s %7s %4s | %8s %7s\n", "picture", "file MB",
              "floor ms", "redraw ms", "/floor", "of med", "bound", "", "Qt read", "x slower", "",
              "Qt load", "x slower");
  for (const PictureCase& p : pictures) {
    const double floor = times.Median("floor/" + p.key);
    const double redraw = times.Median("redraw/" + p.key);
    const double reader = times.Median("peer_reader/" + p.key);
    const double loader = times.Median("peer_load/" + p.key);
    const double ratio = times.CounterMedian("redraw/" + p.key, "over_floor");
    std::string bound = "-";
    std::string verdict;
    if (p.width >= 4000) {
      const double limit = p.bits == 24 ? 3.0 : p.bits == 32 ? 2.5 : 6.0;
      bound = Fixed(limit, 1);
      verdict = verdicts.AtMost(ratio, limit, "redraw/floor " + PictureLabel(p));
    }
    const double peerRatio = Ratio(reader, redraw);
    const std::string peerVerdict =
        verdicts.AtLeast(peerRatio, 5.0, "Qt reader / redraw >= 5 " + PictureLabel(p));
    std::printf("%-18s %7.1f %8s %9s %6s %6s %5s %4s | %8s %7s %4s | %8s %7s\n",
                PictureLabel(p).c_str(), double(p.fileBytes) / 1e6, Fixed(floor, 2).c_str(),
                Fixed(redraw, 2).c_str(), Fixed(ratio, 2).c_str(),
                Fixed(Ratio(redraw, floor), 2).c_str(), bound.c_str(), verdict.c_str(),
                Fixed(reader, 1).c_str(), Fixed(peerRatio, 1).c_str(), peerVerdict.c_str(),
                Fixed(loader, 1).c_str(), Fixed(Ratio(loader, redraw), 1).c_str());
  }
  std::printf(
      "(/floor: redraw over the floor's read run right before it, in the same cache state,\n"
      " median over the pairs, judged against the bound; of med: the two columns' ratio, the\n"
      " floor read back to back; x slower: Qt's time over the redraw's, at least 5 for Qt "
      "read)\n\n");

  std::printf("Table file, rows x columns\n");
  std::printf("%-10s %9s %9s %7s %5s %4s | %9s %9s %7s\n", "table", "read ms", "floor ms", "/floor",
              "bound", "", "write ms", "floor ms", "/floor");
  const TableCase* base = nullptr;
  for (const TableCase& t : tables) {
    const double read = times.Median("table_read/" + t.key);
    const double readFloor = times.Median("table_read_floor/" + t.key);
    const double write = times.Median("table_write/" + t.key);
    const double writeFloor = times.Median("table_write_floor/" + t.key);
    std::string bound = "-";
    std::string verdict;
    if (t.rows == 2000 && t.cols == 1000) {
      bound = "15";
      verdict = verdicts.AtMost(Ratio(read, readFloor), 15.0, "table read/floor " + t.key);
    }
    if (t.rows == 1000 && t.cols == 1000) {
      base = &t;
    }
    std::printf("%-10s %9s %9s %7s %5s %4s | %9s %9s %7s\n", t.key.c_str(), Fixed(read, 2).c_str(),
                Fixed(readFloor, 2).c_str(), Fixed(Ratio(read, readFloor), 2).c_str(),
                bound.c_str(), verdict.c_str(), Fixed(write, 2).c_str(),
                Fixed(writeFloor, 2).c_str(), Fixed(Ratio(write, writeFloor), 2).c_str());
  }
  if (base != nullptr) {
    for (const TableCase& t : tables) {
      if (&t == base) {
        continue;
      }
      const std::string doubled = t.rows > base->rows ? "rows" : "columns";
      for (const char* op : {"read", "write"}) {
        const double ratio = Ratio(times.Median(std::string("table_") + op + "/" + t.key),
                                   times.Median(std::string("table_") + op + "/" + base->key));
        // The floor's own ratio shows what the caches add when the bytes double.
        const double floorRatio =
            Ratio(times.Median(std::string("table_") + op + "_floor/" + t.key),
                  times.Median(std::string("table_") + op + "_floor/" + base->key));
        const std::string what = std::string(op) + " with doubled " + doubled;
        // Judged against the floor's own doubling in the same run: the caches
        // make twice the bytes cost more than twice the time, by a share that
        // changes from run to run.
        const double bound = floorRatio < 0 ? -1 : 1.15 * floorRatio;
        std::printf("  %-26s %5sx the time of %s  (bound 1.15 x floor = %s) %-4s  floor %5sx\n",
                    what.c_str(), Fixed(ratio, 2).c_str(), base->key.c_str(),
                    Fixed(bound, 2).c_str(),
                    verdicts.AtMost(bound < 0 ? -1 : ratio, bound, "table " + what).c_str(),
                    Fixed(floorRatio, 2).c_str());
      }
    }
  }

  std::printf(
      "\nOther formats: first open (read + decode + guides + lines, nothing kept) against\n"
      "QImageReader::read alone, the redraw of a kept PNG against the 24-bit BMP redraw, a PDF\n"
      "page's open against Poppler's renderToImage alone\n");
  std::printf("%-26s %9s %11s %7s %5s %4s\n", "case", "ms", "peer ms", "/peer", "bound", "");
  for (const FormatCase& c : formatCases) {
    const std::string name = c.family + "/" + c.key;
    const std::string peerName = c.family == "redraw_kept" ? "redraw/24bit_4000x3000" : "";
    const double bound = c.family == "first_open" ? 1.3 : c.family == "redraw_kept" ? 1.0 : 1.2;
    const double ratio = times.CounterMedian(name, "over_peer");
    std::printf("%-26s %9s %11s %7s %5s %4s\n", name.c_str(), Fixed(times.Median(name), 2).c_str(),
                peerName.empty() ? "(paired)" : Fixed(times.Median(peerName), 2).c_str(),
                Fixed(ratio, 2).c_str(), Fixed(bound, 1).c_str(),
                verdicts.AtMost(ratio, bound, name + " over its peer").c_str());
  }
  std::printf(
      "(/peer: the case over its peer run untimed right before it, median over the pairs;\n"
      " peer ms: the BMP redraw case's median for the kept PNG)\n");

  std::printf("\nValues export (short form to a file) against saving the same table\n");
  std::printf("%-10s %-8s %-7s %9s %7s %6s %5s %4s | %8s %8s %8s\n", "table", "values", "rows",
              "export ms", "save ms", "/save", "bound", "", "text ms", "file MB", "table MB");
  const auto line = [&](const TableCase& t, const std::string& kind, bool edited) {
    const std::string suffix = edited ? "_edited/" : "/";
    const std::string name =
        kind == "typical" ? "values_export" + suffix : "values_export_" + kind + suffix;
    const double save = times.Median((edited ? "table_write_edited/" : "table_write/") + t.key);
    const double exported = times.Median(name + t.key);
    const double bytes = times.CounterMedian(name + t.key, "bytes");
    const std::string textName =
        "values_text" + (kind == "typical" ? std::string() : "_" + kind) + "/" + t.key;
    const double textOnly = edited ? -1 : times.Median(textName);
    std::string bound = "-";
    std::string verdict;
    if (edited) {
      bound = "3.0";
      verdict = verdicts.AtMost(Ratio(exported, save), 3.0, "values export/save " + t.key);
    }
    std::printf("%-10s %-8s %-7s %9s %7s %6s %5s %4s | %8s %8s %8s\n", t.key.c_str(), kind.c_str(),
                edited ? "edited" : "as read", Fixed(exported, 2).c_str(), Fixed(save, 2).c_str(),
                Fixed(Ratio(exported, save), 2).c_str(), bound.c_str(), verdict.c_str(),
                edited ? "" : Fixed(textOnly, 2).c_str(), Fixed(bytes / 1e6, 1).c_str(),
                Fixed(double(std::filesystem::file_size(t.file)) / 1e6, 1).c_str());
  };
  for (const TableCase& t : tables) {
    for (const char* kind : {"round", "typical", "plane"}) {
      line(t, kind, false);
    }
    if (t.rows == 2000 && t.cols == 1000) {
      line(t, "round", true);
    }
  }
  std::printf(
      "(round: Y in quarters, texts of up to 7 characters; typical: values of up to 17 digits,\n"
      " as most scales give, so a file about three times the table's; plane: a rotated scan,\n"
      " whose values are not shared between cells; as read: the rows as the file gave them,\n"
      " which a save copies as they are; edited: every row changed, as after tracing, so that\n"
      " the save writes each cell, judged against the bound; text ms: the same text built in\n"
      " memory, without the file)\n");

  const double decoded = double(peakPicture.width) * peakPicture.height * 4;
  const double overMiB = (double(peakGrowth) - decoded) / (1024.0 * 1024.0);
  std::printf("\nPeak memory of one %s redraw (fresh process, VmHWM growth)\n",
              PictureLabel(peakPicture).c_str());
  std::printf(
      "  %.1f MiB resident growth, decoded picture %.1f MiB: %+.1f MiB over it "
      "(bound 32) %s\n",
      double(peakGrowth) / (1024.0 * 1024.0), decoded / (1024.0 * 1024.0), overMiB,
      verdicts.AtMost(overMiB, 32.0, "peak memory").c_str());

  const double click = times.Median("click_to_screen/" + clickKey);
  const double redraw = times.Median("redraw/" + clickKey);
  const double clickRatio = times.CounterMedian("click_to_screen/" + clickKey, "click_over_redraw");
  std::printf("\nClick to screen, %s, \"Line always\" on, real window (offscreen)\n",
              clickKey.c_str());
  std::printf("  click + redraw + repaint of the visible part %s ms (redraw case %s ms)\n",
              Fixed(click, 2).c_str(), Fixed(redraw, 2).c_str());
  std::printf("  over the redraw alone run right after each click: %sx (bound 1.2) %s\n",
              Fixed(clickRatio, 2).c_str(),
              verdicts.AtMost(clickRatio, 1.2, "click to screen").c_str());
  const double withEvents = times.Median("click_with_events/" + clickKey);
  std::printf("  with the event loop's turn after it (repaints the table view too): %s ms, %sx\n",
              Fixed(withEvents, 2).c_str(), Fixed(Ratio(withEvents, redraw), 2).c_str());

  const double trace = times.Median("trace/" + peakPicture.key);
  const double bigRedraw = times.Median("redraw/" + peakPicture.key);
  const double traceRatio = Ratio(trace, bigRedraw);
  std::printf("\nTrace curve across %s (%d columns), from one point\n",
              PictureLabel(peakPicture).c_str(), peakPicture.width / 10);
  std::printf("  %s ms, %s columns filled; redraw %s ms: %sx of it (bound 0.5) %s\n",
              Fixed(trace, 2).c_str(),
              Fixed(times.CounterMedian("trace/" + peakPicture.key, "filled"), 0).c_str(),
              Fixed(bigRedraw, 2).c_str(), Fixed(traceRatio, 3).c_str(),
              verdicts.AtMost(traceRatio, 0.5, "trace / redraw").c_str());
  const double undoRatio =
      times.CounterMedian("undo_reference_lines/2000x1000", "undo_over_command");
  std::printf("\nUndo of reference lines filling a 2000 by 1000 table, one action each\n");
  std::printf("  command %s ms, undo %s ms: %sx the command (bound 1.5) %s\n",
              Fixed(times.CounterMedian("undo_reference_lines/2000x1000", "command_ms"), 1).c_str(),
              Fixed(times.CounterMedian("undo_reference_lines/2000x1000", "undo_ms"), 1).c_str(),
              Fixed(undoRatio, 2).c_str(),
              verdicts.AtMost(undoRatio, 1.5, "undo of reference lines").c_str());
  const double journalRatio =
      times.CounterMedian("click_journal/" + peakPicture.key, "journal_over_plain");
  std::printf(
      "Click on %s with the journal (one fdatasync) over the same click without,\n"
      "redraw included, wall time: %sx (bound 1.3) %s\n",
      PictureLabel(peakPicture).c_str(), Fixed(journalRatio, 2).c_str(),
      verdicts.AtMost(journalRatio, 1.3, "click with journal").c_str());
}

void PrintErrorsAndVerdicts(const Collector& times, Verdicts& verdicts) {
  for (const auto& [name, message] : times.Errors()) {
    std::printf("\nerror in %s: %s\n", name.c_str(), message.c_str());
  }
  if (verdicts.Failed().empty()) {
    std::printf("\nAll %d bounded figures are within their bounds.\n", verdicts.Checked());
  } else {
    std::printf("\n%zu of %d bounded figures out of bounds:\n", verdicts.Failed().size(),
                verdicts.Checked());
    for (const std::string& what : verdicts.Failed()) {
      std::printf("  %s\n", what.c_str());
    }
  }
}

std::string SelfPath() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

int Run(int argc, char** argv) {
  ScratchFolder scratch;
  std::printf("making inputs in %s ...\n", scratch.Path().c_str());
  std::fflush(stdout);

  std::vector<PictureCase> pictures = {
      {"24bit_1000x800", 24, 1000, 800, {}},     {"24bit_4000x3000", 24, 4000, 3000, {}},
      {"24bit_10000x7000", 24, 10000, 7000, {}}, {"8bit_4000x3000", 8, 4000, 3000, {}},
      {"32bit_4000x3000", 32, 4000, 3000, {}},
  };
  for (PictureCase& p : pictures) {
    p.file = scratch.Path() / (p.key + ".bmp");
    const std::string bytes = MakePictureFile(p.bits, p.width, p.height);
    WriteFile(p.file, bytes);
    p.fileBytes = bytes.size();
  }

  std::vector<TableCase> tables = {
      {"1000x1000", 1000, 1000, {}}, {"2000x1000", 2000, 1000, {}}, {"1000x2000", 1000, 2000, {}}};
  for (TableCase& t : tables) {
    t.file = scratch.Path() / ("table_" + t.key + ".csv");
    WriteFile(t.file, MakeTableText(t.rows, t.cols));
  }

  // A window's folder: the picture (the very file the redraw case reads, not
  // a copy: a copy's cached pages can read at another speed) and a table of
  // its lines.
  const auto windowFolderFor = [&](const char* name, const PictureCase& picture) {
    const std::filesystem::path folder = scratch.Path() / name;
    std::filesystem::create_directory(folder);
    std::filesystem::create_hard_link(picture.file, folder / "image.bmp");
    GridCells cells;
    FillTracedTable(cells, picture.width, picture.height, kTracedLines);
    WriteFile(folder / "image.csv", BuildTableText(cells));
    return folder;
  };
  // The click on the 24-bit 4000x3000 picture; the journal's click on the
  // largest picture, the size the zoom's lines use, on the same disk.
  const PictureCase& clickPicture = pictures[1];
  const std::filesystem::path windowFolder = windowFolderFor("window", clickPicture);
  const PictureCase& journalPicture = pictures[2];
  const std::filesystem::path journalFolder = windowFolderFor("window_large", journalPicture);

  // Before Qt starts, so that the child is this program at its smallest.
  const PictureCase& peakPicture = pictures[2];
  const std::uint64_t peakGrowth = MeasurePeakGrowth(SelfPath(), peakPicture);
  std::vector<std::pair<ZoomCase, std::uint64_t>> zoomPeaks;
  for (const ZoomCase& zoom : AllZoomSteps()) {
    zoomPeaks.emplace_back(zoom, MeasureZoomPeakGrowth(SelfPath(), peakPicture, zoom));
  }

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  // The largest picture is beyond the reader's default limit of 128 MB.
  QImageReader::setAllocationLimit(1024);

  // After Qt starts: the PDF page is written with its fonts.
  const std::filesystem::path formatsFolder = scratch.Path() / "formats";
  std::filesystem::create_directory(formatsFolder);
  const std::vector<FormatCase> formatCases = MakeFormatInputs(formatsFolder, pictures[1].file);

  RegisterPictureBenchmarks(pictures);
  RegisterFormatBenchmarks(formatCases);
  RegisterTableBenchmarks(tables, scratch.Path());
  RegisterClickBenchmark(clickPicture.key, windowFolder);
  RegisterTraceBenchmark(peakPicture);
  RegisterHistoryBenchmarks(journalPicture.key, journalFolder);
  RegisterZoomBenchmarks(peakPicture, ZoomCases());

  // Defaults first, so that flags given on the command line win.
  std::vector<std::string> defaults = {argv[0], "--benchmark_repetitions=7",
                                       "--benchmark_enable_random_interleaving=true"};
  std::vector<char*> args;
  for (std::string& d : defaults) {
    args.push_back(d.data());
  }
  for (int i = 1; i < argc; ++i) {
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  Verdicts verdicts;
  PrintSummary(collector, pictures, tables, formatCases, peakPicture, peakGrowth, clickPicture.key,
               verdicts);
  PrintZoomSummary(collector, peakPicture, ZoomCases(), zoomPeaks, verdicts);
  PrintErrorsAndVerdicts(collector, verdicts);
  return verdicts.Failed().empty() ? 0 : 1;
}

}  // namespace

}  // namespace vantrel::bench

int main(int argc, char** argv) {
  const std::string peakFlag = "--peak-memory=";
  if (argc == 2 && std::string(argv[1]).rfind(peakFlag, 0) == 0) {
    return vantrel::bench::RunPeakChild(std::string(argv[1]).substr(peakFlag.size()));
  }
  const std::string zoomPeakFlag = "--zoom-peak-memory=";
  if (argc == 2 && std::string(argv[1]).rfind(zoomPeakFlag, 0) == 0) {
    return vantrel::bench::RunZoomPeakChild(std::string(argv[1]).substr(zoomPeakFlag.size()));
  }
  try {
    return vantrel::bench::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantrel_bench: %s\n", e.what());
    return 2;
  }
}
