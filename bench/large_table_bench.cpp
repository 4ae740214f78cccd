// SPDX-License-Identifier: GPL-3.0-or-later
// Reference lines of spacing 1 on the 10000 by 7000 picture: 7,001 lines of
// 1,002 cells, 7 million cells. The command as the window records it (its
// undo step closed, its journal record written and flushed) and its undo,
// against reading the table it makes from its file; and the peak memory of
// the command and of the reading, each in a fresh process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/benchmarks.h"
#include "commands/table_edits.h"
#include "model/conventions.h"
#include "model/journal.h"
#include "model/table_file.h"
#include "platform/core/edit_history.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel::bench {

namespace {

// The table a new picture of this size has once loaded: the header row of
// x values, rows 1 to 4 labelled.
void FreshTable(GridCells& cells) {
  const int cols = ColumnCountForWidth(kLargeTableWidth);
  cells.SetColCount(cols);
  cells.SetRowCount(5);
  for (int k = 1; k < cols; ++k) {
    cells.SetCell(k, 0, IntToStr(ColumnX(k)));
  }
  for (int r = 1; r <= 4; ++r) {
    cells.SetCell(0, r, IntToStr(r));
  }
}

// One user action as the window runs it, without the redraw: the edit, its
// step closed, the unsaved changes appended to the journal and flushed.
template <class Edit>
void Act(EditHistory& history, JournalWriter& journal, const std::string& table, Edit edit) {
  history.BeginAction();
  edit();
  journal.Append(table, history.EndAction());
}

std::uint64_t JournalBytes(const std::string& table) {
  std::error_code error;
  const auto size = std::filesystem::file_size(JournalFileName(table), error);
  return error ? 0 : size;
}

// large_reference_lines/10000x7000: per iteration, LoadTable of the table
// file into a new grid, then the command and its undo on a new picture's
// table, each timed alone. Counters: command_over_read and undo_over_command,
// medians of the ratios of the same iteration.
void LargeReferenceLines(benchmark::State& state, const std::filesystem::path& folder) {
  const std::string tableFile = (folder / "image.csv").string();
  const std::string journalTable = (folder / "journal" / "image.csv").string();
  const int cols = ColumnCountForWidth(kLargeTableWidth);
  std::vector<double> overRead;
  std::vector<double> undoOverCommand;
  std::vector<double> reads;
  std::vector<double> commands;
  std::vector<double> undos;
  std::uint64_t recordBytes = 0;
  for (auto _ : state) {
    double readMs = 0;
    {
      GridCells read;
      FreshTable(read);
      const double start = ProcessCpuMs();
      LoadTable(read, tableFile, cols);
      readMs = ProcessCpuMs() - start;
      if (read.RowCount() != kLargeTableHeight + 2) {
        state.SkipWithError("the table file was not read whole");
      }
    }
    double commandMs = 0;
    double undoMs = 0;
    {
      GridCells cells;
      FreshTable(cells);
      EditHistory history(cells);
      JournalWriter journal;
      const double start = ProcessCpuMs();
      Act(history, journal, journalTable, [&] { FillReferenceLines(cells, kLargeTableHeight, 1); });
      commandMs = ProcessCpuMs() - start;
      recordBytes = JournalBytes(journalTable);
      if (cells.RowCount() != kLargeTableHeight + 2 || history.UndoCount() != 1) {
        state.SkipWithError("the command did not fill the table as one step");
      }
      const double undoStart = ProcessCpuMs();
      Act(history, journal, journalTable, [&] { history.Undo(); });
      undoMs = ProcessCpuMs() - undoStart;
      if (cells.RowCount() != 5 || !cells.Cell(cols - 1, 4).empty()) {
        state.SkipWithError("the undo did not restore the table");
      }
      journal.Remove(journalTable);
    }
    overRead.push_back(commandMs / readMs);
    undoOverCommand.push_back(undoMs / commandMs);
    reads.push_back(readMs);
    commands.push_back(commandMs);
    undos.push_back(undoMs);
  }
  state.counters["command_over_read"] = benchmark::Counter(Median(overRead));
  state.counters["undo_over_command"] = benchmark::Counter(Median(undoOverCommand));
  state.counters["read_ms"] = benchmark::Counter(Median(reads));
  state.counters["command_ms"] = benchmark::Counter(Median(commands));
  state.counters["undo_ms"] = benchmark::Counter(Median(undos));
  state.counters["journal_mb"] = benchmark::Counter(double(recordBytes) / 1e6);
}

}  // namespace

std::filesystem::path MakeLargeTableInputs(const std::filesystem::path& scratch) {
  const std::filesystem::path folder = scratch / "large_table";
  std::filesystem::create_directories(folder / "journal");
  GridCells cells;
  FreshTable(cells);
  FillReferenceLines(cells, kLargeTableHeight, 1);
  SaveTable(cells, (folder / "image.csv").string());
  return folder;
}

void RegisterLargeTableBenchmark(const std::filesystem::path& folder) {
  benchmark::RegisterBenchmark(
      ("large_reference_lines/" + std::to_string(kLargeTableWidth) + "x" +
       std::to_string(kLargeTableHeight))
          .c_str(),
      [folder](benchmark::State& state) { LargeReferenceLines(state, folder); })
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->Iterations(3);
}

LargeTablePeaks MeasureLargeTablePeaks(const std::string& self,
                                       const std::filesystem::path& folder) {
  LargeTablePeaks peaks;
  peaks.read = RunPeakChildProcess(self, "--large-table-peak=read:" + folder.string());
  peaks.command = RunPeakChildProcess(self, "--large-table-peak=command:" + folder.string());
  return peaks;
}

int RunLargeTablePeakChild(const std::string& argument) {
  const std::size_t colon = argument.find(':');
  if (colon == std::string::npos) {
    return 2;
  }
  const std::string what = argument.substr(0, colon);
  const std::filesystem::path folder = argument.substr(colon + 1);
  GridCells cells;
  FreshTable(cells);
  EditHistory history(cells);
  JournalWriter journal;
  const std::string journalTable = (folder / "journal" / "image.csv").string();
  const std::uint64_t before = PeakResidentBytes();
  if (what == "read") {
    LoadTable(cells, (folder / "image.csv").string(), ColumnCountForWidth(kLargeTableWidth));
  } else if (what == "command") {
    Act(history, journal, journalTable, [&] { FillReferenceLines(cells, kLargeTableHeight, 1); });
    journal.Remove(journalTable);
  } else {
    return 2;
  }
  const std::uint64_t after = PeakResidentBytes();
  if (cells.RowCount() != kLargeTableHeight + 2) {
    return 3;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(after - before));
  return 0;
}

}  // namespace vantrel::bench
