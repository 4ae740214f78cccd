// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/summary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vantrel::bench {

namespace {

// Every bound the summary judges a figure against, in one place. Ratios are
// of medians of process CPU time unless said otherwise.
struct Bounds {
  // The redraw over the fastest way to read its file: a floor, so at least 1.
  double redrawOverFloorAtLeast = 1.0;
  // Redraw over the read of the whole file into a warm buffer, pictures 4000
  // wide or more (the floor these were set against, before the chunks and the
  // mapping were timed too).
  double redraw24Bit = 3.0;
  double redraw32Bit = 2.5;
  // Also the bound for any depth that is neither 24 nor 32 bits, as PrintRedraw picks it last.
  double redraw8Bit = 6.0;
  // Qt's image reader over the redraw: at least this much slower.
  double qtReaderAtLeast = 5.0;
  // Reading the 2000 by 1000 table file over reading its bytes.
  double tableRead = 15.0;
  // A table's time when its rows or columns double, over the floor's own
  // doubling in the same run.
  double tableDoubling = 1.15;
  // Other formats, each over its peer run right before it.
  double firstOpen = 1.3;   // over QImageReader::read alone
  // At 1.0 the kept picture must redraw no slower than the BMP.
  double keptRedraw = 1.0;  // a kept PNG's redraw over the 24-bit BMP's
  // PrintOtherFormats also falls back to this bound for a family it does not name.
  double pdfOpen = 1.2;     // over Poppler's renderToImage alone
  // The values export of the edited 2000 by 1000 table over its save.
  double valuesExport = 3.0;
  // Resident growth over the decoded picture, in MiB: one redraw, and a
  // repaint at any zoom.
  double peakMemoryMiB = 32.0;
  // A click to the screen over the redraw alone run right after it.
  double clickToScreen = 1.2;
  // Tracing across the largest picture over its redraw.
  double trace = 0.5;
  // Undo of reference lines over the command.
  double undo = 1.5;
  // A click with the journal over one without, wall time.
  double journal = 1.3;
  // The zoomed repaint of the visible part over the redraw.
  double zoomRepaint = 0.25;
  // Reference lines filling 7 million cells: the command with its undo step
  // and journal record over reading the table it makes from its file; its
  // peak memory growth over that of the reading; its undo over the command.
  double largeCommand = 1.5;
  double largePeak = 1.5;
  double largeUndo = 1.5;
  // The fitted grid made and painted over the visible part of the 10000 by
  // 7000 picture, and the plot of 100 lines of 1,000 points opened and
  // painted, over that picture's redraw.
  double axesGrid = 0.1;
  // The plot may take as long as the whole redraw, the grid only a tenth of it.
  double plotOpen = 1.0;
  // The 2000 by 1000 table at 10,000 X steps over its save (edited rows),
  // per byte written: 20 million interpolated values make a file forty times
  // the table's, which no code writes in three times the table's save.
  double stepExportPerByte = 3.0;
  // The peak memory of opening a picture of another format and redrawing it,
  // over its decoded picture: one copy of it, and a little for what the
  // redraw draws over it.
  double formatPeak = 1.25;
};
constexpr Bounds kBounds;

// Gives -1 for "no figure" when either side is negative or the divisor is zero, which Fixed then
// prints as n/a. Ratio(6, 4) is 1.5, Ratio(-1, 4) is -1, and a zero dividend is a valid 0.
double Ratio(double a, double b) {
  return a < 0 || b <= 0 ? -1 : a / b;
}

// Takes any negative value as a missing figure. A figure that can truly be below zero, such as the
// memory over the decoded picture, must be printed directly instead.
std::string Fixed(double value, int decimals) {
  if (value < 0) {
    return "n/a";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Takes the first processor's name from the kernel's list; a system without that file or that line
// gives the fallback text.
std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // test for a prefix.
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      // Skips the colon and the blank after it.
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

// The name shown to the reader, such as "24-bit 4000x3000". Looking up a benchmark needs the
// picture's key instead.
std::string PictureLabel(const PictureCase& p) {
  return std::to_string(p.bits) + "-bit " + std::to_string(p.width) + "x" +
         std::to_string(p.height);
}

void PrintMachine(const Collector& times) {
  std::printf("\n== Vantrel benchmark: medians of %zu repetitions, process CPU time ==\n",
              times.Repetitions());
  double load[3] = {0, 0, 0};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    // A partly read line is put back to zeros, so the three averages are either all from the
    // system or all 0.
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) {
      load[0] = load[1] = load[2] = 0;
    }
    std::fclose(f);
  }
  std::printf("machine: %s, %u CPUs, load average %.2f %.2f %.2f\n\n", CpuModel().c_str(),
              std::thread::hardware_concurrency(), load[0], load[1], load[2]);
}

// The ratios to the floor and to the whole read come from counters taken over back-to-back pairs,
// while those to Qt divide two separate medians. Dividing the printed redraw by the printed floor
// can thus differ a little from the /floor column.
void PrintRedraw(const Collector& times, const std::vector<PictureCase>& pictures,
                 Verdicts& verdicts) {
  std::printf(
      "Redraw (read + decode + guides + %d lines + current line) against reading the file\n",
      kTracedLines);
  // The column widths here and in the row's format below must change together, or the headings no
  // longer stand over their figures.
  std::printf("%-18s %7s %8s %-6s %9s %6s %5s %4s %6s %5s %4s | %8s %7s %4s | %8s %7s\n", "picture",
              "file MB", "floor ms", "way", "redraw ms", "/floor", "least", "", "/whole", "bound",
              "", "Qt read", "x slower", "", "Qt load", "x slower");
  for (const PictureCase& p : pictures) {
    // The fastest way to have the file's bytes: read whole, in chunks, mapped.
    double floor = -1;
    std::string way = "-";
    for (const char* name : {"whole", "chunks", "mmap"}) {
      const double took = times.Median(std::string("floor_") + name + "/" + p.key);
      // The first way that has a figure replaces the -1, then only a faster one does. With whole
      // at 4.0, chunks at 3.1 and mmap at 3.5 ms the row shows 3.1 and "chunks".
      if (took >= 0 && (floor < 0 || took < floor)) {
        floor = took;
        way = name;
      }
    }
    const double redraw = times.Median("redraw/" + p.key);
    const double reader = times.Median("peer_reader/" + p.key);
    const double loader = times.Median("peer_load/" + p.key);
    const double ratio = times.CounterMedian("redraw/" + p.key, "over_floor");
    const double overWhole = times.CounterMedian("redraw/" + p.key, "over_whole");
    // The redraw has to read the file too, so a ratio clearly under 1 speaks against the
    // measurement rather than for the redraw.
    const std::string floorVerdict = verdicts.AtLeast(ratio, kBounds.redrawOverFloorAtLeast,
                                                      "redraw/floor >= 1 " + PictureLabel(p));
    std::string bound = "-";
    std::string verdict;
    // Smaller pictures still show their ratio, but with a dash for the bound and no verdict.
    if (p.width >= 4000) {
      const double limit = p.bits == 24   ? kBounds.redraw24Bit
                           : p.bits == 32 ? kBounds.redraw32Bit
                                          : kBounds.redraw8Bit;
      bound = Fixed(limit, 1);
      verdict = verdicts.AtMost(overWhole, limit, "redraw/whole read " + PictureLabel(p));
    }
    // Turned the other way round from the ratios before it: Qt's time is on top, so higher is
    // better. A reader at 60 ms against a redraw at 10 ms gives 6 and meets the bound of 5.
    const double peerRatio = Ratio(reader, redraw);
    const std::string peerVerdict = verdicts.AtLeast(
        peerRatio, kBounds.qtReaderAtLeast,
        "Qt reader / redraw >= " + Fixed(kBounds.qtReaderAtLeast, 0) + " " + PictureLabel(p));
    // The last two columns, for Qt's load, are for information and have no verdict.
    std::printf("%-18s %7.1f %8s %-6s %9s %6s %5s %4s %6s %5s %4s | %8s %7s %4s | %8s %7s\n",
                PictureLabel(p).c_str(), double(p.fileBytes) / 1e6, Fixed(floor, 2).c_str(),
                way.c_str(), Fixed(redraw, 2).c_str(), Fixed(ratio, 2).c_str(),
                Fixed(kBounds.redrawOverFloorAtLeast, 1).c_str(), floorVerdict.c_str(),
                Fixed(overWhole, 2).c_str(), bound.c_str(), verdict.c_str(),
                Fixed(reader, 1).c_str(), Fixed(peerRatio, 1).c_str(), peerVerdict.c_str(),
                Fixed(loader, 1).c_str(), Fixed(Ratio(loader, redraw), 1).c_str());
  }
  std::printf(
      "(floor: the fastest way to read the file, each way read back to back: whole into a warm\n"
      " buffer, in chunks into one reused buffer of the decoder's size, or mapped with mmap;\n"
      " /floor: redraw over the fastest way run right before it, in the same cache state,\n"
      " median over the pairs, at least 1 where the floor is one; /whole: the same over the\n"
      " read of the whole file, judged against the bound; x slower: Qt's time over the\n"
      " redraw's, at least %s for Qt read)\n\n",
      Fixed(kBounds.qtReaderAtLeast, 0).c_str());
}

// The doubled tables against `base`, each judged against the floor's own
// doubling in the same run: the caches make twice the bytes cost more than
// twice the time, by a share that changes from run to run.
void PrintTableDoublings(const Collector& times, const std::vector<TableCase>& tables,
                         const TableCase& base, Verdicts& verdicts) {
  for (const TableCase& t : tables) {
    // Compares addresses, so base must be an element of this same list, as PrintTableFile passes
    // it. A copy of the base would be judged against itself.
    if (&t == &base) {
      continue;
    }
    // Against the base of 1000 by 1000, a table with more rows is taken as the one with doubled
    // rows and any other as the one with doubled columns.
    const std::string doubled = t.rows > base.rows ? "rows" : "columns";
    for (const char* op : {"read", "write"}) {
      const double ratio = Ratio(times.Median(std::string("table_") + op + "/" + t.key),
                                 times.Median(std::string("table_") + op + "/" + base.key));
      const double floorRatio =
          Ratio(times.Median(std::string("table_") + op + "_floor/" + t.key),
                times.Median(std::string("table_") + op + "_floor/" + base.key));
      const std::string what = std::string(op) + " with doubled " + doubled;
      // If the floor takes 2.10 times as long for the doubled table, the bound is 1.15 x 2.10 =
      // 2.415, so a read at 2.3 times passes although it more than doubled.
      const double bound = floorRatio < 0 ? -1 : kBounds.tableDoubling * floorRatio;
      // Without a floor ratio there is no bound, and the verdict is then given -1 in place of the
      // ratio, so that a real ratio is not compared with a bound of -1.
      std::printf("  %-26s %5sx the time of %s  (bound %s x floor = %s) %-4s  floor %5sx\n",
                  what.c_str(), Fixed(ratio, 2).c_str(), base.key.c_str(),
                  Fixed(kBounds.tableDoubling, 2).c_str(), Fixed(bound, 2).c_str(),
                  verdicts.AtMost(bound < 0 ? -1 : ratio, bound, "table " + what).c_str(),
                  Fixed(floorRatio, 2).c_str());
    }
  }
}

void PrintTableFile(const Collector& times, const std::vector<TableCase>& tables,
                    Verdicts& verdicts) {
  std::printf("Table file, rows x columns\n");
  std::printf("%-10s %9s %9s %7s %5s %4s | %9s %9s %7s\n", "table", "read ms", "floor ms", "/floor",
              "bound", "", "write ms", "floor ms", "/floor");
  // Points into the caller's list, which stays unchanged here. The doublings wait until the loop
  // is over, so the base may stand anywhere in the list and the rows of the table stay together.
  const TableCase* base = nullptr;
  for (const TableCase& t : tables) {
    const double read = times.Median("table_read/" + t.key);
    const double readFloor = times.Median("table_read_floor/" + t.key);
    const double write = times.Median("table_write/" + t.key);
    const double writeFloor = times.Median("table_write_floor/" + t.key);
    std::string bound = "-";
    std::string verdict;
    // The bound was set for this size only; the other tables show their ratio to the floor without
    // a verdict.
    if (t.rows == 2000 && t.cols == 1000) {
      bound = Fixed(kBounds.tableRead, 0);
      verdict =
          verdicts.AtMost(Ratio(read, readFloor), kBounds.tableRead, "table read/floor " + t.key);
    }
    if (t.rows == 1000 && t.cols == 1000) {
      base = &t;
    }
    std::printf("%-10s %9s %9s %7s %5s %4s | %9s %9s %7s\n", t.key.c_str(), Fixed(read, 2).c_str(),
                Fixed(readFloor, 2).c_str(), Fixed(Ratio(read, readFloor), 2).c_str(),
                bound.c_str(), verdict.c_str(), Fixed(write, 2).c_str(),
                Fixed(writeFloor, 2).c_str(), Fixed(Ratio(write, writeFloor), 2).c_str());
  }
  // Without a 1000 by 1000 table there is nothing to compare with, and the doublings are left out
  // along with their verdicts.
  if (base != nullptr) {
    PrintTableDoublings(times, tables, *base, verdicts);
  }
}

void PrintOtherFormats(const Collector& times, const std::vector<FormatCase>& formatCases,
                       Verdicts& verdicts) {
  std::printf(
      "\nOther formats: first open (read + decode + guides + lines, nothing kept) against\n"
      "QImageReader::read alone, the redraw of a kept PNG against the 24-bit BMP redraw, a PDF\n"
      "page's open against Poppler's renderToImage alone\n");
  std::printf("%-26s %9s %11s %7s %5s %4s\n", "case", "ms", "peer ms", "/peer", "bound", "");
  for (const FormatCase& c : formatCases) {
    // The family and the key joined this way are the name the figures are looked up by, and also
    // the row's label.
    const std::string name = c.family + "/" + c.key;
    // Only the kept PNG has a peer with a benchmark of its own, whose median can be shown; the
    // others print "(paired)".
    const std::string peerName = c.family == "redraw_kept" ? "redraw/24bit_4000x3000" : "";
    const double bound = c.family == "first_open"    ? kBounds.firstOpen
                         : c.family == "redraw_kept" ? kBounds.keptRedraw
                                                     : kBounds.pdfOpen;
    // The judged ratio is this counter, not the quotient of the two times in the row. The verdict
    // is recorded while the row's arguments are worked out, so removing that column would also
    // remove the check.
    const double ratio = times.CounterMedian(name, "over_peer");
    std::printf("%-26s %9s %11s %7s %5s %4s\n", name.c_str(), Fixed(times.Median(name), 2).c_str(),
                peerName.empty() ? "(paired)" : Fixed(times.Median(peerName), 2).c_str(),
                Fixed(ratio, 2).c_str(), Fixed(bound, 1).c_str(),
                verdicts.AtMost(ratio, bound, name + " over its peer").c_str());
  }
  std::printf(
      "(/peer: the case over its peer run untimed right before it, median over the pairs;\n"
      " peer ms: the BMP redraw case's median for the kept PNG)\n");
}

// One line of the values export: `kind` of calibration, the rows as read or
// edited (only the edited 2000 by 1000 table is judged).
void PrintValuesExportLine(const Collector& times, const TableCase& t, const std::string& kind,
                           bool edited, Verdicts& verdicts) {
  // The typical kind has no word in its benchmark's name, the others do. For the 2000x1000 table,
  // typical rows as read are "values_export/2000x1000" and edited round ones
  // "values_export_round_edited/2000x1000".
  const std::string suffix = edited ? "_edited/" : "/";
  const std::string name =
      kind == "typical" ? "values_export" + suffix : "values_export_" + kind + suffix;
  // The save must have the same kind of rows as the export: a save of unchanged rows copies them
  // and would be too quick a peer for edited ones.
  const double save = times.Median((edited ? "table_write_edited/" : "table_write/") + t.key);
  const double exported = times.Median(name + t.key);
  const double bytes = times.CounterMedian(name + t.key, "bytes");
  const std::string textName =
      "values_text" + (kind == "typical" ? std::string() : "_" + kind) + "/" + t.key;
  // The text alone is looked up only for rows as read; the edited line leaves that column blank.
  const double textOnly = edited ? -1 : times.Median(textName);
  std::string bound = "-";
  std::string verdict;
  if (edited) {
    bound = Fixed(kBounds.valuesExport, 1);
    verdict =
        verdicts.AtMost(Ratio(exported, save), kBounds.valuesExport, "values export/save " + t.key);
  }
  // This form of file_size throws when the file is gone, so the table files must still be there
  // when the summary is printed. A negative byte count stays negative after the division and
  // prints as n/a.
  std::printf("%-10s %-8s %-7s %9s %7s %6s %5s %4s | %8s %8s %8s\n", t.key.c_str(), kind.c_str(),
              edited ? "edited" : "as read", Fixed(exported, 2).c_str(), Fixed(save, 2).c_str(),
              Fixed(Ratio(exported, save), 2).c_str(), bound.c_str(), verdict.c_str(),
              edited ? "" : Fixed(textOnly, 2).c_str(), Fixed(bytes / 1e6, 1).c_str(),
              Fixed(double(std::filesystem::file_size(t.file)) / 1e6, 1).c_str());
}

void PrintValuesExport(const Collector& times, const std::vector<TableCase>& tables,
                       Verdicts& verdicts) {
  std::printf("\nValues export (short form to a file) against saving the same table\n");
  std::printf("%-10s %-8s %-7s %9s %7s %6s %5s %4s | %8s %8s %8s\n", "table", "values", "rows",
              "export ms", "save ms", "/save", "bound", "", "text ms", "file MB", "table MB");
  for (const TableCase& t : tables) {
    for (const char* kind : {"round", "typical", "plane"}) {
      PrintValuesExportLine(times, t, kind, false, verdicts);
    }
    // The edited rows are shown once, with the round values, and that line alone carries a bound.
    if (t.rows == 2000 && t.cols == 1000) {
      PrintValuesExportLine(times, t, "round", true, verdicts);
    }
  }
  std::printf(
      "(round: Y in quarters, texts of up to 7 characters; typical: values of up to 17 digits,\n"
      " as most scales give, so a file about three times the table's; plane: a rotated scan,\n"
      " whose values are not shared between cells; as read: the rows as the file gave them,\n"
      " which a save copies as they are; edited: every row changed, as after tracing, so that\n"
      " the save writes each cell, judged against the bound; text ms: the same text built in\n"
      " memory, without the file)\n");
}

void PrintPeakMemory(const PictureCase& peakPicture, std::uint64_t peakGrowth, Verdicts& verdicts) {
  // Four bytes a pixel, worked out in double so that a large picture cannot overflow an int. A
  // picture of 10000 by 7000 takes 280,000,000 bytes, or 267.0 MiB.
  const double decoded = double(peakPicture.width) * peakPicture.height * 4;
  // The growth is unsigned, so it is converted before the subtraction; a growth smaller than the
  // picture would otherwise wrap to a huge number. With 267.0 MiB decoded, a growth of 290 MiB is
  // +23.0 and within the bound of 32, while 300 MiB is +33.0 and out of it.
  const double overMiB = (double(peakGrowth) - decoded) / (1024.0 * 1024.0);
  std::printf("\nPeak memory of one %s redraw (fresh process, VmHWM growth)\n",
              PictureLabel(peakPicture).c_str());
  // Printed with its sign and not through Fixed, which would turn a growth below the decoded size
  // into n/a.
  std::printf(
      "  %.1f MiB resident growth, decoded picture %.1f MiB: %+.1f MiB over it "
      "(bound %s) %s\n",
      double(peakGrowth) / (1024.0 * 1024.0), decoded / (1024.0 * 1024.0), overMiB,
      Fixed(kBounds.peakMemoryMiB, 0).c_str(),
      verdicts.AtMost(overMiB, kBounds.peakMemoryMiB, "peak memory").c_str());
}

void PrintFormatPeaks(const std::vector<FormatPeakCase>& cases, Verdicts& verdicts) {
  std::printf(
      "\nPeak memory of opening a picture of another format and redrawing it again (fresh\n"
      "process, VmHWM growth) against its decoded picture\n");
  std::printf("  %-21s %8s %11s %12s %7s %5s\n", "picture", "file MB", "decoded MiB", "growth MiB",
              "/decoded", "bound");
  constexpr double kMiB = 1024.0 * 1024.0;
  for (const FormatPeakCase& c : cases) {
    const double decoded = double(c.width) * c.height * 4;
    // A picture of 4000 by 3000 decodes to 48,000,000 bytes, so the bound of 1.25 allows a growth
    // of 60,000,000. A picture with no size gives -1 instead of a division by zero.
    const double ratio = decoded > 0 ? double(c.growth) / decoded : -1;
    std::error_code error;
    // The form with an error code does not throw: a file that cannot be read shows -1.0 MB, and
    // the rest of the report still prints.
    const auto fileBytes = std::filesystem::file_size(c.file, error);
    std::printf("  %-21s %8.1f %11.1f %12.1f %7s %5s %s\n", c.key.c_str(),
                error ? -1.0 : double(fileBytes) / 1e6, decoded / kMiB, double(c.growth) / kMiB,
                Fixed(ratio, 2).c_str(), Fixed(kBounds.formatPeak, 2).c_str(),
                verdicts.AtMost(ratio, kBounds.formatPeak, "peak memory " + c.key).c_str());
  }
}

void PrintClickToScreen(const Collector& times, const std::string& clickKey, Verdicts& verdicts) {
  const double click = times.Median("click_to_screen/" + clickKey);
  const double redraw = times.Median("redraw/" + clickKey);
  // Judged by the counter over pairs run one after the other. The redraw median fetched above is
  // only shown, and serves for the event loop's line below.
  const double clickRatio = times.CounterMedian("click_to_screen/" + clickKey, "click_over_redraw");
  std::printf("\nClick to screen, %s, \"Line always\" on, real window (offscreen)\n",
              clickKey.c_str());
  std::printf("  click + redraw + repaint of the visible part %s ms (redraw case %s ms)\n",
              Fixed(click, 2).c_str(), Fixed(redraw, 2).c_str());
  std::printf("  over the redraw alone run right after each click: %sx (bound %s) %s\n",
              Fixed(clickRatio, 2).c_str(), Fixed(kBounds.clickToScreen, 1).c_str(),
              verdicts.AtMost(clickRatio, kBounds.clickToScreen, "click to screen").c_str());
  // Has no bound, as it also takes in the table view's repaint. Its ratio is to the separate
  // redraw median and not to a paired run.
  const double withEvents = times.Median("click_with_events/" + clickKey);
  std::printf("  with the event loop's turn after it (repaints the table view too): %s ms, %sx\n",
              Fixed(withEvents, 2).c_str(), Fixed(Ratio(withEvents, redraw), 2).c_str());
}

void PrintTrace(const Collector& times, const PictureCase& peakPicture, Verdicts& verdicts) {
  const double trace = times.Median("trace/" + peakPicture.key);
  const double bigRedraw = times.Median("redraw/" + peakPicture.key);
  // Both are medians of separate benchmarks on the same picture. At a bound of 0.5, a redraw of 80
  // ms allows a trace of 40 ms.
  const double traceRatio = Ratio(trace, bigRedraw);
  std::printf("\nTrace curve across %s (%d columns), from one point\n",
              PictureLabel(peakPicture).c_str(), peakPicture.width / 10);
  // The number of filled columns stands beside the time because a trace that stopped early would
  // look fast; it can be held against the number of columns in the heading.
  std::printf("  %s ms, %s columns filled; redraw %s ms: %sx of it (bound %s) %s\n",
              Fixed(trace, 2).c_str(),
              Fixed(times.CounterMedian("trace/" + peakPicture.key, "filled"), 0).c_str(),
              Fixed(bigRedraw, 2).c_str(), Fixed(traceRatio, 3).c_str(),
              Fixed(kBounds.trace, 1).c_str(),
              verdicts.AtMost(traceRatio, kBounds.trace, "trace / redraw").c_str());
}

void PrintHistory(const Collector& times, const PictureCase& peakPicture, Verdicts& verdicts) {
  // The command and the undo are timed inside one benchmark, so their figures come from its
  // counters and not from its own median. The name is fixed and must match the benchmark's.
  const double undoRatio =
      times.CounterMedian("undo_reference_lines/2000x1000", "undo_over_command");
  std::printf("\nUndo of reference lines filling a 2000 by 1000 table, one action each\n");
  std::printf("  command %s ms, undo %s ms: %sx the command (bound %s) %s\n",
              Fixed(times.CounterMedian("undo_reference_lines/2000x1000", "command_ms"), 1).c_str(),
              Fixed(times.CounterMedian("undo_reference_lines/2000x1000", "undo_ms"), 1).c_str(),
              Fixed(undoRatio, 2).c_str(), Fixed(kBounds.undo, 1).c_str(),
              verdicts.AtMost(undoRatio, kBounds.undo, "undo of reference lines").c_str());
  // Wall time matters here because a process waiting for the disk in fdatasync uses hardly any CPU
  // time, and the journal's cost would not show.
  const double journalRatio =
      times.CounterMedian("click_journal/" + peakPicture.key, "journal_over_plain");
  std::printf(
      "Click on %s with the journal (one fdatasync) over the same click without,\n"
      "redraw included, wall time: %sx (bound %s) %s\n",
      PictureLabel(peakPicture).c_str(), Fixed(journalRatio, 2).c_str(),
      Fixed(kBounds.journal, 1).c_str(),
      verdicts.AtMost(journalRatio, kBounds.journal, "click with journal").c_str());
}

// The repaint of the visible part against the redraw of the same picture,
// and the peak memory at every zoom.
void PrintZoom(const Collector& times, const SummaryInputs& inputs, Verdicts& verdicts) {
  const PictureCase& picture = inputs.peakPicture;
  const double redraw = times.Median("redraw/" + picture.key);
  std::printf("\nZoom: repaint of the visible part of the window's picture area, %s\n",
              PictureLabel(picture).c_str());
  std::printf("  %-6s %10s %9s %6s %4s | %8s %7s\n", "zoom", "repaint ms", "/redraw", "bound", "",
              "floor ms", "/floor");
  // All zooms are held against the same full redraw: at 80 ms, each may take up to 20 ms. The
  // ratio to the read floor is shown without a bound.
  for (const ZoomCase& zoom : inputs.zooms) {
    const double repaint = times.Median("zoom_repaint/" + zoom.key);
    const double floor = times.Median("zoom_read_floor/" + zoom.key);
    const double ratio = Ratio(repaint, redraw);
    const std::string verdict =
        verdicts.AtMost(ratio, kBounds.zoomRepaint, "zoom repaint/redraw " + zoom.key);
    std::printf("  %-6s %10s %9s %6s %4s | %8s %7s\n", zoom.key.c_str(), Fixed(repaint, 2).c_str(),
                Fixed(ratio, 3).c_str(), Fixed(kBounds.zoomRepaint, 2).c_str(), verdict.c_str(),
                Fixed(floor, 2).c_str(), Fixed(Ratio(repaint, floor), 2).c_str());
  }
  std::printf(
      "  (redraw of the same picture %s ms; floor: a plain sum over the picture pixels the\n"
      "   visible part shows, what a reduction that lets every pixel count reads at least)\n",
      Fixed(redraw, 2).c_str());
  const double decoded = double(picture.width) * picture.height * 4;
  std::printf(
      "Peak memory of loading it and painting the visible part at each zoom (fresh process,\n"
      "VmHWM growth over the decoded picture, %.1f MiB; bound %s MiB)\n",
      decoded / (1024.0 * 1024.0), Fixed(kBounds.peakMemoryMiB, 0).c_str());
  for (const auto& [zoom, growth] : inputs.zoomPeaks) {
    // The same sum as for the single redraw, with the same bound: the picture is decoded once
    // whatever the zoom, so only what comes on top of it is judged.
    const double overMiB = (double(growth) - decoded) / (1024.0 * 1024.0);
    std::printf(
        "  %-6s %+7.1f MiB %s\n", zoom.key.c_str(), overMiB,
        verdicts.AtMost(overMiB, kBounds.peakMemoryMiB, "zoom peak memory " + zoom.key).c_str());
  }
}

void PrintLargeTable(const Collector& times, const LargeTablePeaks& peaks, Verdicts& verdicts) {
  // Every time in this section is a counter of this one benchmark. The name is built from the
  // constants that also give the heading its numbers, so the two stay in step when the size
  // changes.
  const std::string name = "large_reference_lines/" + std::to_string(kLargeTableWidth) + "x" +
                           std::to_string(kLargeTableHeight);
  auto counter = [&](const char* what) { return times.CounterMedian(name, what); };
  // Spacing 1 gives a line at both ends, hence one more line than the height. At 10000x7000 that
  // would be 7001 lines of 1002 cells, about 7 million.
  std::printf("\nReference lines of spacing 1 on %dx%d: %d lines of %d cells, one action each\n",
              kLargeTableWidth, kLargeTableHeight, kLargeTableHeight + 1,
              kLargeTableWidth / 10 + 2);
  const double commandRatio = counter("command_over_read");
  std::printf(
      "  command + undo step + journal record %s ms (record %s MB), reading the table file "
      "%s ms:\n  %sx (bound %s) %s\n",
      Fixed(counter("command_ms"), 1).c_str(), Fixed(counter("journal_mb"), 1).c_str(),
      Fixed(counter("read_ms"), 1).c_str(), Fixed(commandRatio, 2).c_str(),
      Fixed(kBounds.largeCommand, 1).c_str(),
      verdicts.AtMost(commandRatio, kBounds.largeCommand, "large reference lines / read").c_str());
  const double undoRatio = counter("undo_over_command");
  std::printf("  undo with its journal record %s ms: %sx the command (bound %s) %s\n",
              Fixed(counter("undo_ms"), 1).c_str(), Fixed(undoRatio, 2).c_str(),
              Fixed(kBounds.largeUndo, 1).c_str(),
              verdicts.AtMost(undoRatio, kBounds.largeUndo, "large undo / command").c_str());
  const double mib = 1024.0 * 1024.0;
  // The peaks are passed in and not read from the collector, as they come from fresh processes. A
  // reading with no growth gives n/a instead of a division by zero.
  const double peakRatio = Ratio(double(peaks.command), double(peaks.read));
  std::printf(
      "  peak memory growth (fresh process, VmHWM): command %.1f MiB, reading the table "
      "%.1f MiB:\n  %sx (bound %s) %s\n",
      double(peaks.command) / mib, double(peaks.read) / mib, Fixed(peakRatio, 2).c_str(),
      Fixed(kBounds.largePeak, 1).c_str(),
      verdicts.AtMost(peakRatio, kBounds.largePeak, "large reference lines peak memory").c_str());
}

// The grid, the plot and the stepped export, each against its peer.
void PrintChartValues(const Collector& times, const SummaryInputs& inputs, Verdicts& verdicts) {
  const PictureCase& picture = inputs.peakPicture;
  const double redraw = times.Median("redraw/" + picture.key);
  const double grid = times.Median("axes_grid/" + picture.key);
  const double plot = times.Median("plot_open/100x1000");
  const double save = times.Median("table_write_edited/2000x1000");
  const double step = times.Median("values_step/2000x1000");
  const double stepBytes = times.CounterMedian("values_step/2000x1000", "bytes");
  // Stays -1 when the list has no table with this key, which then turns the per-byte figure below
  // into n/a.
  double tableBytes = -1;
  for (const TableCase& t : inputs.tables) {
    if (t.key == "2000x1000") {
      tableBytes = double(std::filesystem::file_size(t.file));
    }
  }
  std::printf("\nChart values against the redraw of %s (%s ms) and the save of 2000x1000\n",
              PictureLabel(picture).c_str(), Fixed(redraw, 2).c_str());
  std::printf("  %-44s %9s %8s %6s %4s\n", "case", "ms", "/peer", "bound", "");
  // A negative bound means the case is only shown: it prints a dash and asks for no verdict, so it
  // does not count among the checked figures. The text serves both as the row's label and as the
  // name in the list of failures.
  const auto line = [&verdicts](const char* what, double ms, double ratio, double bound) {
    std::printf("  %-44s %9s %8s %6s %4s\n", what, Fixed(ms, 2).c_str(), Fixed(ratio, 3).c_str(),
                bound < 0 ? "-" : Fixed(bound, 2).c_str(),
                bound < 0 ? "" : verdicts.AtMost(ratio, bound, what).c_str());
  };
  line("axes grid over the visible part / redraw", grid, Ratio(grid, redraw), kBounds.axesGrid);
  line("plot of 100 x 1,000 points / redraw", plot, Ratio(plot, redraw), kBounds.plotOpen);
  // Has no bound because the stepped file is many times larger than the saved one; the next line
  // judges the same time per byte.
  line("values at 10,000 X steps / save", step, Ratio(step, save), -1);
  // The sizes are checked first, since a missing time over a missing size, -1 over -1, would look
  // like a valid 1. As an example, 800 ms for 400 MB against 20 ms for 10 MB is 2 ms per MB on
  // both sides, a ratio of 1.
  line("the same per byte written / save's per byte", step,
       stepBytes <= 0 || tableBytes <= 0 ? -1 : Ratio(step / stepBytes, save / tableBytes),
       kBounds.stepExportPerByte);
  std::printf(
      "  (grid: %s lines of a turned scan's plane fits; step: %s MB written, the save %s MB in\n"
      "   %s ms)\n",
      Fixed(times.CounterMedian("axes_grid/" + picture.key, "lines"), 0).c_str(),
      Fixed(stepBytes / 1e6, 1).c_str(), Fixed(tableBytes / 1e6, 1).c_str(),
      Fixed(save, 2).c_str());
}

// Errors are listed apart from the verdicts: a benchmark that failed is named here with its
// message, whether or not one of its figures had a bound.
void PrintErrorsAndVerdicts(const Collector& times, const Verdicts& verdicts) {
  for (const auto& [name, message] : times.Errors()) {
    std::printf("\nerror in %s: %s\n", name.c_str(), message.c_str());
  }
  if (verdicts.Failed().empty()) {
    std::printf("\nAll %d bounded figures are within their bounds.\n", verdicts.Checked());
  } else {
    std::printf("\n%zu of %d bounded figures out of bounds:\n", verdicts.Failed().size(),
                verdicts.Checked());
    // These are the texts given with each bound, so each needs to say by itself which figure and
    // which case it means.
    for (const std::string& what : verdicts.Failed()) {
      std::printf("  %s\n", what.c_str());
    }
  }
}

}  // namespace

// Each section judges its figures while it prints them and adds the results to the same verdicts,
// so leaving out a section also leaves out its checks.
void PrintSummary(const Collector& times, const SummaryInputs& inputs, Verdicts& verdicts) {
  PrintMachine(times);
  PrintRedraw(times, inputs.pictures, verdicts);
  PrintTableFile(times, inputs.tables, verdicts);
  PrintOtherFormats(times, inputs.formatCases, verdicts);
  PrintValuesExport(times, inputs.tables, verdicts);
  PrintPeakMemory(inputs.peakPicture, inputs.peakGrowth, verdicts);
  PrintFormatPeaks(inputs.formatPeaks, verdicts);
  PrintClickToScreen(times, inputs.clickKey, verdicts);
  PrintTrace(times, inputs.peakPicture, verdicts);
  PrintHistory(times, inputs.peakPicture, verdicts);
  PrintZoom(times, inputs, verdicts);
  PrintLargeTable(times, inputs.largeTablePeaks, verdicts);
  PrintChartValues(times, inputs, verdicts);
  // Has to come last, as it reports what the sections before it have added to the verdicts.
  PrintErrorsAndVerdicts(times, verdicts);
}

}  // namespace vantrel::bench
