// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark families of vantrel_bench. Each registers its cases with
// Google Benchmark under the names the summary looks up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"

namespace benchmark {
class State;
}  // namespace benchmark

namespace vantrel {

class GridCells;
class ScriptedDialogs;
class TForm1;

namespace bench {

// Traced lines over every picture, and the current line among them, as after
// loading a table of that many lines.
constexpr int kTracedLines = 20;
constexpr int kCurrentLine = kTracedLines;

// Untimed runs before a case that works on a fresh picture buffer: on these
// machines the first passes over new pages are many times slower than later
// ones, which is not what a window that redraws all day pays.
constexpr int kWarmUps = 3;

struct PictureCase {
  std::string key;  // benchmark name suffix, e.g. "24bit_4000x3000"
  int bits;
  int width;
  int height;
  std::filesystem::path file;
  std::uint64_t fileBytes = 0;
};

struct TableCase {
  std::string key;  // "1000x1000": rows by columns
  int rows;
  int cols;
  std::filesystem::path file;
};

// The process' CPU time (all threads, user and system), in milliseconds.
double ProcessCpuMs();

// The median of the values, 0 for none.
double Median(std::vector<double> values);

// Reads the whole file into `buffer`, already sized to it; false when it
// cannot.
bool ReadWhole(const std::filesystem::path& file, std::vector<char>& buffer);

// What TForm1::Button3Click runs, without the window.
void Redraw(TBitmap& picture, GridCells& cells, const std::string& fileName, int currentLine);
// The same with the picture read by `load`.
void Redraw(TBitmap& picture, GridCells& cells, const PictureLoad& load, int currentLine);

// A case of the formats' family: FAMILY/KEY.
struct FormatCase {
  std::string family;  // first_open, redraw_kept or pdf_page
  std::string key;     // "png_4000x3000", "150dpi"
  std::string format;  // png, jpeg or pdf
  int width;
  int height;
  int dpi;                         // for a PDF page
  std::filesystem::path peerFile;  // the BMP of the same size, for redraw_kept
  std::filesystem::path file;
};

// The PNG and JPEG of a scanned chart of 4000 by 3000 and a PDF page, written
// into `folder`; `bmp4000x3000` is the 24-bit picture the kept redraw is
// compared with.
std::vector<FormatCase> MakeFormatInputs(const std::filesystem::path& folder,
                                         const std::filesystem::path& bmp4000x3000);
// first_open/KEY, redraw_kept/KEY and pdf_page/KEY, each with its over_peer
// counter. Needs the QApplication.
void RegisterFormatBenchmarks(const std::vector<FormatCase>& cases);

// floor_whole/KEY, floor_chunks/KEY and floor_mmap/KEY (the ways a redraw
// could read the file; the floor is the fastest), redraw/KEY, peer_reader/KEY
// and peer_load/KEY.
void RegisterPictureBenchmarks(const std::vector<PictureCase>& pictures);

// table_read/KEY, table_read_floor/KEY, table_write/KEY, table_write_floor/KEY,
// values_export_round/KEY, values_export/KEY and values_export_plane/KEY (the
// values export to a file with short values, typical values and a rotated
// scan's planes).
void RegisterTableBenchmarks(const std::vector<TableCase>& tables,
                             const std::filesystem::path& scratch);

// click_to_screen/KEY and click_with_events/KEY: the real window in `folder`,
// which holds image.bmp and image.csv. Needs the QApplication.
void RegisterClickBenchmark(const std::string& key, const std::filesystem::path& folder);

// trace/KEY: "Trace curve" from one point across a chart of the picture's
// size, every column.
void RegisterTraceBenchmark(const PictureCase& picture);
// The window on the picture and table of `folder` (which it enters), shown,
// with "Line always" on; null, the case skipped with the reason, when it
// cannot start.
std::unique_ptr<TForm1> StartLineAlwaysWindow(benchmark::State& state,
                                              const std::filesystem::path& folder,
                                              ScriptedDialogs& dialogs);

// undo_reference_lines/2000x1000 and click_journal/KEY (the window in
// `folder`, as for the click). Needs the QApplication.
void RegisterHistoryBenchmarks(const std::string& clickKey, const std::filesystem::path& folder);

// The picture of the large table: reference lines of spacing 1 on it
// fill 7,001 lines of 1,002 cells.
constexpr int kLargeTableWidth = 10000;
constexpr int kLargeTableHeight = 7000;
// The table those reference lines make, saved as image.csv in a folder of
// `scratch` (with a folder journal/ for the journals), which it returns.
std::filesystem::path MakeLargeTableInputs(const std::filesystem::path& scratch);
// large_reference_lines/10000x7000 with its command_over_read and
// undo_over_command counters.
void RegisterLargeTableBenchmark(const std::filesystem::path& folder);
// The growth of the peak resident size of reading that table file and of the
// command, each in a fresh process (`self` is this program), in bytes.
struct LargeTablePeaks {
  std::uint64_t read = 0;
  std::uint64_t command = 0;
};
LargeTablePeaks MeasureLargeTablePeaks(const std::string& self,
                                       const std::filesystem::path& folder);
// The child's side; returns the exit code.
int RunLargeTablePeakChild(const std::string& argument);

// One redraw of `picture` in a fresh process: the growth of its peak resident
// size, in bytes. `self` is this program.
std::uint64_t MeasurePeakGrowth(const std::string& self, const PictureCase& picture);
// The child's side; returns the exit code.
int RunPeakChild(const std::string& argument);
// Runs this program (`self`) with `argument` alone, as a fresh process, and
// returns the number it prints: the growth of its peak resident size.
std::uint64_t RunPeakChildProcess(const std::string& self, const std::string& argument);
// The same, returning what it prints; raises std::runtime_error when it fails.
std::string RunChildProcess(const std::string& self, const std::string& argument);

// The peak memory of a picture of another format opened and redrawn once
// more (its decoded picture kept), in a fresh process.
struct FormatPeakCase {
  std::string key;     // "png_10000x7000", "pdf_a4_1200dpi"
  std::string format;  // png, jpeg, tiff, webp or pdf
  std::string pixels;  // "rgb8", "gray8" (one grey byte a pixel) or "rgb16" (16 bits a channel)
  int page;            // for a PDF
  int dpi;             // for a PDF
  std::filesystem::path file;
  int width;  // the decoded picture's, as the child found it
  int height;
  std::uint64_t growth;  // the growth of the child's peak resident size, in bytes
};
// A scanned chart of 10000 by 7000 as PNG, JPEG, TIFF and WebP, as an 8-bit
// grey and a 16-bit RGB PNG, and an A4 page of a paper at 1200 dpi, written
// into `folder`. Needs the QApplication.
std::vector<FormatPeakCase> MakeFormatPeakInputs(const std::filesystem::path& folder);
// Fills in each case's growth and decoded size.
void MeasureFormatPeaks(const std::string& self, std::vector<FormatPeakCase>& cases);
// The child's side; returns the exit code.
int RunFormatPeakChild(const std::string& argument);

// axes_grid/KEY: the fitted grid of a turned scan made and painted over the
// visible part of `picture` at 100%; plot_open/100x1000: the plot window of
// 100 traced lines of 1,000 points opened and painted. Needs the
// QApplication.
void RegisterChartValuesBenchmarks(const PictureCase& picture);

// The zoom steps the repaint is timed at, and the window's picture area.
struct ZoomCase {
  std::string key;  // "12.5%": the zoom as the window shows it
  int step;         // TImage::SetZoomStep
};
std::vector<ZoomCase> ZoomCases();
std::vector<ZoomCase> AllZoomSteps();

// zoom_repaint/ZOOM: the visible part of the window's picture area repainted
// at a zoom, the picture being `picture`. Needs the QApplication.
void RegisterZoomBenchmarks(const PictureCase& picture, const std::vector<ZoomCase>& zooms);

// Loading `picture` into the picture surface and painting the visible part at
// a zoom, in a fresh process: the growth of its peak resident size, in bytes.
std::uint64_t MeasureZoomPeakGrowth(const std::string& self, const PictureCase& picture,
                                    const ZoomCase& zoom);
// The child's side; returns the exit code.
int RunZoomPeakChild(const std::string& argument);

}  // namespace bench
}  // namespace vantrel
