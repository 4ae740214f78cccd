// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel_bench: the redraw, pictures of other formats, the table file, a click on the picture,
// the zoomed repaint and reference lines filling a table of 7 million cells, measured against the
// floor of the work they cannot avoid and against Qt's own image reader and painter (and Poppler's
// render). Makes its own inputs in a scratch folder, runs every case with repetitions interleaved
// at random, and ends with one table of medians and ratios, each checked against its bound. Exit
// status 1 when a figure is out of bounds.
//
//   vantrel_bench [Google Benchmark flags, e.g. --benchmark_repetitions=9]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImageReader>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/benchmarks.h"
#include "bench/summary.h"
#include "model/table_file.h"
#include "platform/core/grid_cells.h"

namespace vantrel::bench {

namespace {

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

  // The large table and its peaks, each child this program at its smallest.
  const std::filesystem::path largeTableFolder = MakeLargeTableInputs(scratch.Path());
  const LargeTablePeaks largeTablePeaks = MeasureLargeTablePeaks(SelfPath(), largeTableFolder);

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
  std::vector<FormatPeakCase> formatPeaks = MakeFormatPeakInputs(formatsFolder);
  MeasureFormatPeaks(SelfPath(), formatPeaks);

  RegisterPictureBenchmarks(pictures);
  RegisterFormatBenchmarks(formatCases);
  RegisterTableBenchmarks(tables, scratch.Path());
  RegisterClickBenchmark(clickPicture.key, windowFolder);
  RegisterTraceBenchmark(peakPicture);
  RegisterHistoryBenchmarks(journalPicture.key, journalFolder);
  RegisterZoomBenchmarks(peakPicture, ZoomCases());
  RegisterLargeTableBenchmark(largeTableFolder);
  RegisterChartValuesBenchmarks(peakPicture);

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
  PrintSummary(collector,
               {pictures, tables, formatCases, peakPicture, peakGrowth, clickPicture.key,
                ZoomCases(), zoomPeaks, largeTablePeaks, formatPeaks},
               verdicts);
  return verdicts.Failed().empty() ? 0 : 1;
}

}  // namespace

}  // namespace vantrel::bench

int main(int argc, char** argv) {
  const std::string peakFlag = "--peak-memory=";
  if (argc == 2 && std::string(argv[1]).rfind(peakFlag, 0) == 0) {
    return vantrel::bench::RunPeakChild(std::string(argv[1]).substr(peakFlag.size()));
  }
  const std::string largePeakFlag = "--large-table-peak=";
  if (argc == 2 && std::string(argv[1]).rfind(largePeakFlag, 0) == 0) {
    return vantrel::bench::RunLargeTablePeakChild(
        std::string(argv[1]).substr(largePeakFlag.size()));
  }
  const std::string formatPeakFlag = "--format-peak=";
  if (argc == 2 && std::string(argv[1]).rfind(formatPeakFlag, 0) == 0) {
    return vantrel::bench::RunFormatPeakChild(std::string(argv[1]).substr(formatPeakFlag.size()));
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
