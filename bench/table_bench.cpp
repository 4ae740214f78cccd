// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the table file against reading and writing its bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/benchmarks.h"
#include "commands/values_export.h"
#include "commands/values_step.h"
#include "model/axes.h"
#include "model/table_file.h"
#include "platform/core/grid_cells.h"

namespace vantrel::bench {

namespace {

// What the load sequence does with a table file: read, size, fill. Warm, as
// the floor is: the grid has loaded the file before, so its memory is in
// place (a load reuses the memory of the one before the last).
void TableRead(benchmark::State& state, const TableCase& table) {
  GridCells grid;
  LoadTable(grid, table.file.string(), table.cols);
  LoadTable(grid, table.file.string(), table.cols);
  for (auto _ : state) {
    LoadTable(grid, table.file.string(), table.cols);
    benchmark::DoNotOptimize(&grid);
  }
  if (grid.Cell(table.cols - 1, table.rows - 1).empty()) {
    state.SkipWithError("the table was not filled");
  }
}

void TableReadFloor(benchmark::State& state, const TableCase& table) {
  std::vector<char> buffer(std::filesystem::file_size(table.file));
  std::memset(buffer.data(), 1, buffer.size());
  // Warm, as for the picture's floor.
  if (!ReadWhole(table.file, buffer)) {
    state.SkipWithError("cannot read the table file");
    return;
  }
  for (auto _ : state) {
    ReadWhole(table.file, buffer);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

// As read from the file, each row is one run of the file's bytes, which a
// save copies whole; once a row is edited its cells are held one by one, as
// after a tracing session, and a save writes them cell by cell.
enum class Rows { AsRead, Edited };

void LoadGrid(GridCells& grid, const TableCase& table, Rows rows = Rows::AsRead) {
  grid.SetColCount(table.cols);
  LoadTable(grid, table.file.string(), table.cols);
  if (rows == Rows::Edited) {
    for (int r = 1; r < grid.RowCount(); ++r) {
      grid.SetCell(1, r, grid.Cell(1, r) == "1" ? "2" : "1");
    }
  }
}

// Whether the rows are held as the case says.
bool RowsAre(const GridCells& grid, Rows rows) {
  for (int r = 1; r < grid.RowCount(); ++r) {
    if ((grid.StoredRow(r).RunText() != nullptr) != (rows == Rows::AsRead)) {
      return false;
    }
  }
  return true;
}

void TableWrite(benchmark::State& state, const TableCase& table,
                const std::filesystem::path& target, Rows rows = Rows::AsRead) {
  GridCells grid;
  LoadGrid(grid, table, rows);
  if (!RowsAre(grid, rows)) {
    state.SkipWithError("the rows are not held as meant");
    return;
  }
  for (auto _ : state) {
    SaveTable(grid, target.string());
  }
}

// The same bytes replaced as durably as SaveTable replaces them: a new file
// written and flushed, renamed over the old one, the folder flushed.
void TableWriteFloor(benchmark::State& state, const TableCase& table,
                     const std::filesystem::path& target) {
  GridCells grid;
  LoadGrid(grid, table);
  const std::string bytes = BuildTableText(grid);
  const std::string temp = target.string() + ".new";
  const std::string folder = target.parent_path().string();
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t put = 0;
    while (fd >= 0 && put < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
      if (n <= 0) {
        break;
      }
      put += std::size_t(n);
    }
    const bool ok = fd >= 0 && put == bytes.size() && ::fsync(fd) == 0 && ::close(fd) == 0 &&
                    ::rename(temp.c_str(), target.c_str()) == 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    if (!ok) {
      state.SkipWithError("cannot write the table file");
      break;
    }
  }
}

// The heights MakeTableText writes go up to 9999: a picture that tall.
constexpr int kExportPictureHeight = 10000;

enum class ExportAxes { Round, Typical, Planes };

// Axes over the table's columns and heights. Round: the Y values are
// quarters (texts as short as the heights); typical: a scale whose values
// need up to 17 digits, as most calibrations give; planes: a rotated scan.
Calibration MakeExportAxes(ExportAxes kind) {
  Calibration axes;
  axes.AddPoint(Axis::X, {0, 1, 0});
  axes.AddPoint(Axis::X, {9990, 1, 1});
  axes.AddPoint(Axis::Y, {0, 1, 0});
  axes.AddPoint(Axis::Y, {0, kExportPictureHeight, kind == ExportAxes::Round ? 2499.75 : 100});
  if (kind == ExportAxes::Planes) {
    axes.AddPoint(Axis::X, {300, kExportPictureHeight, 0});
    axes.AddPoint(Axis::Y, {9990, 350, 0});
  }
  return axes;
}

// What "Export values..." runs for the short form to a file.
void ValuesExport(benchmark::State& state, const TableCase& table,
                  const std::filesystem::path& target, ExportAxes kind, Rows rows = Rows::AsRead) {
  GridCells grid;
  LoadGrid(grid, table, rows);
  const Calibration axes = MakeExportAxes(kind);
  if (!RowsAre(grid, rows) || !axes.BothFitted() ||
      axes.Fit(Axis::X)->plane != (kind == ExportAxes::Planes)) {
    state.SkipWithError("the axes or the rows are not as meant");
    return;
  }
  const ValuesOptions options{ValuesForm::Short, ',', kExportPictureHeight};
  for (auto _ : state) {
    SaveValues(grid, axes, options, target.string());
  }
  state.counters["bytes"] = static_cast<double>(BuildValuesText(grid, axes, options).size());
}

// The same text built in memory only, piece by piece as the file is written:
// the export's own work without the disk.
void ValuesTextOnly(benchmark::State& state, const TableCase& table, ExportAxes kind) {
  GridCells grid;
  LoadGrid(grid, table);
  const Calibration axes = MakeExportAxes(kind);
  const ValuesOptions options{ValuesForm::Short, ',', kExportPictureHeight};
  for (auto _ : state) {
    ValuesText pieces(grid, axes, options);
    std::size_t bytes = 0;
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
      bytes += piece.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}

// values_step: "Export values..." at a regular X step: X 0 to 1 over the
// table's columns at 10,000 steps, on the edited table the save is timed on.
constexpr int kSteps = 10000;

void StepValuesExport(benchmark::State& state, const TableCase& table,
                      const std::filesystem::path& target) {
  GridCells grid;
  LoadGrid(grid, table, Rows::Edited);
  const Calibration axes = MakeExportAxes(ExportAxes::Round);
  const StepRange range{0, 1.0 / kSteps, 1 - 1.0 / kSteps};
  if (StepRowCount(range) != kSteps) {
    state.SkipWithError("the steps are not as meant");
    return;
  }
  for (auto _ : state) {
    SaveStepValues(grid, axes, range, target.string());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(target));
}

}  // namespace

void RegisterTableBenchmarks(const std::vector<TableCase>& tables,
                             const std::filesystem::path& scratch) {
  for (const TableCase& table : tables) {
    const auto configure = [](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(0.2);
    };
    configure(benchmark::RegisterBenchmark(
        ("table_read/" + table.key).c_str(),
        [table](benchmark::State& state) { TableRead(state, table); }));
    configure(benchmark::RegisterBenchmark(
        ("table_read_floor/" + table.key).c_str(),
        [table](benchmark::State& state) { TableReadFloor(state, table); }));
    const std::filesystem::path target = scratch / ("written_" + table.key + ".csv");
    configure(benchmark::RegisterBenchmark(
        ("table_write/" + table.key).c_str(),
        [table, target](benchmark::State& state) { TableWrite(state, table, target); }));
    const std::filesystem::path floorTarget = scratch / ("floor_" + table.key + ".csv");
    configure(benchmark::RegisterBenchmark(("table_write_floor/" + table.key).c_str(),
                                           [table, floorTarget](benchmark::State& state) {
                                             TableWriteFloor(state, table, floorTarget);
                                           }));
    const std::pair<const char*, ExportAxes> exports[] = {
        {"values_export_round/", ExportAxes::Round},
        {"values_export/", ExportAxes::Typical},
        {"values_export_plane/", ExportAxes::Planes}};
    for (const auto& [name, kind] : exports) {
      const std::filesystem::path exportTarget = scratch / ("values_" + table.key + ".csv");
      configure(benchmark::RegisterBenchmark((name + table.key).c_str(),
                                             [table, exportTarget, kind](benchmark::State& state) {
                                               ValuesExport(state, table, exportTarget, kind);
                                             }));
      const std::string textName =
          "values_text" + std::string(name).substr(std::string("values_export").size());
      configure(benchmark::RegisterBenchmark(
          (textName + table.key).c_str(),
          [table, kind](benchmark::State& state) { ValuesTextOnly(state, table, kind); }));
    }
    // The bounded comparison, on the table as a tracing session leaves it.
    if (table.rows == 2000 && table.cols == 1000) {
      configure(benchmark::RegisterBenchmark(("table_write_edited/" + table.key).c_str(),
                                             [table, target](benchmark::State& state) {
                                               TableWrite(state, table, target, Rows::Edited);
                                             }));
      const std::filesystem::path exportTarget = scratch / ("values_" + table.key + ".csv");
      configure(benchmark::RegisterBenchmark(("values_export_round_edited/" + table.key).c_str(),
                                             [table, exportTarget](benchmark::State& state) {
                                               ValuesExport(state, table, exportTarget,
                                                            ExportAxes::Round, Rows::Edited);
                                             }));
      const std::filesystem::path stepTarget = scratch / ("step_" + table.key + ".csv");
      configure(benchmark::RegisterBenchmark(("values_step/" + table.key).c_str(),
                                             [table, stepTarget](benchmark::State& state) {
                                               StepValuesExport(state, table, stepTarget);
                                             }));
    }
  }
}

}  // namespace vantrel::bench
