// SPDX-License-Identifier: GPL-3.0-or-later
// Undo against the command it takes back, and a click with the journal
// against the same click without it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/benchmarks.h"
#include "commands/table_edits.h"
#include "platform/core/edit_history.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/image_view.h"
#include "support/find_control.h"
#include "support/scripted_dialogs.h"
#include "ui/Unit1.h"

namespace vantrel::bench {

namespace {

// undo_reference_lines/2000x1000: reference lines of spacing 1 on a picture
// 1998 pixels high fill a table of 1000 columns to 2000 rows, one user action
// as the window records it; then that step is undone, also as an action. Each
// iteration times both; the counter undo_over_command is the median of their
// ratio over the iterations.
void UndoReferenceLines(benchmark::State& state) {
  constexpr int kCols = 1000;
  constexpr int kHeight = 1998;  // n = 1998, RowCount n + 2
  GridCells cells(kCols, 5);
  EditHistory history(cells);
  auto act = [&history](auto&& edit) {
    history.BeginAction();
    edit();
    benchmark::DoNotOptimize(history.EndAction().size());
  };
  std::vector<double> ratios;
  double commandMs = 0;
  double undoMs = 0;
  for (auto _ : state) {
    const double start = ProcessCpuMs();
    act([&] { FillReferenceLines(cells, kHeight, 1); });
    const double command = ProcessCpuMs() - start;
    const double undoStart = ProcessCpuMs();
    act([&] { history.Undo(); });
    const double undo = ProcessCpuMs() - undoStart;
    ratios.push_back(undo / command);
    commandMs += command;
    undoMs += undo;
  }
  if (cells.RowCount() != 5 || !cells.Cell(kCols - 1, 1999).empty()) {
    state.SkipWithError("the undo did not restore the table");
  }
  state.counters["undo_over_command"] = benchmark::Counter(Median(ratios));
  state.counters["command_ms"] = benchmark::Counter(commandMs / double(state.iterations()));
  state.counters["undo_ms"] = benchmark::Counter(undoMs / double(state.iterations()));
}

// click_journal/KEY: clicks on the picture with "Line always" on (the redraw
// included), by turns with the journal (the window's table file) and
// without it (no table name, so no journal), each click changing its cell.
// The counter journal_over_plain is the median of the pairs' ratio. Wall time
// here: the flush waits for the disk, not the processor.
void ClickJournal(benchmark::State& state, const std::filesystem::path& folder) {
  ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form = StartLineAlwaysWindow(state, folder, dialogs);
  if (!form) {
    return;
  }
  const std::string tableName = form->CurrentSession().DataFileName;
  TImage* image = testing::FindControl<TImage>(*form, "Image1");
  int y = 150;
  auto click = [&](bool journal) {
    form->CurrentSession().DataFileName = journal ? tableName : std::string();
    y = y == 150 ? 151 : 150;  // a new height each time: every click is a change
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(105, y));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  for (int i = 0; i < kWarmUps; ++i) {
    click(true);
    click(false);
  }
  std::vector<double> ratios;
  for (auto _ : state) {
    const double withJournal = click(true);
    const double plain = click(false);
    ratios.push_back(withJournal / plain);
  }
  form->CurrentSession().DataFileName = tableName;
  if (!dialogs.Errors().empty() || !dialogs.Messages().empty()) {
    state.SkipWithError("a click failed or the journal could not be written");
  } else if (!std::filesystem::exists(folder / ".image.csv.journal")) {
    state.SkipWithError("no journal was written");
  }
  state.counters["journal_over_plain"] = benchmark::Counter(Median(ratios));
  form.reset();
  std::filesystem::remove(folder / ".image.csv.journal");
}

}  // namespace

void RegisterHistoryBenchmarks(const std::string& clickKey, const std::filesystem::path& folder) {
  benchmark::RegisterBenchmark("undo_reference_lines/2000x1000", UndoReferenceLines)
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark(("click_journal/" + clickKey).c_str(),
                               [folder](benchmark::State& state) { ClickJournal(state, folder); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(0.3);
}

}  // namespace vantrel::bench
