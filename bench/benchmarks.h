// The benchmark families of vantrel_bench. Each registers its cases with
// Google Benchmark under the names the summary looks up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

class GridCells;
class TBitmap;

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

// floor/KEY, redraw/KEY, peer_reader/KEY and peer_load/KEY.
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

// One redraw of `picture` in a fresh process: the growth of its peak resident
// size, in bytes. `self` is this program.
std::uint64_t MeasurePeakGrowth(const std::string& self, const PictureCase& picture);
// The child's side; returns the exit code.
int RunPeakChild(const std::string& argument);

}  // namespace bench
}  // namespace vantrel
