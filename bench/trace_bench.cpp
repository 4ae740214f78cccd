// SPDX-License-Identifier: GPL-3.0-or-later
// "Trace curve" across the largest picture: the tracer's walk over every
// column, to set against the redraw of the same picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/benchmarks.h"
#include "commands/curve_tracer.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/grid_cells.h"

namespace vantrel::bench {

namespace {

// The traced curve's row at x: a slow wave over most of the picture's height.
double ChartRow(const PictureCase& picture, double x) {
  return picture.height / 2.0 + picture.height * 0.35 * std::sin(x / (picture.width / 9.0));
}

// A white chart of the picture's size: a light grid every 100 pixels, the
// traced curve 3 pixels thick in blue and a second one crossing it in red.
void DrawChart(TBitmap& chart, const PictureCase& picture) {
  chart.SetSize(picture.width, picture.height);
  TCanvas& canvas = chart.Canvas();
  canvas.SetPenColor(0xC8C8C8);
  for (int x = 0; x < picture.width; x += 100) {
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, picture.height);
  }
  for (int y = 0; y < picture.height; y += 100) {
    canvas.MoveTo(0, y);
    canvas.LineTo(picture.width, y);
  }
  for (int x = 1; x < picture.width; ++x) {
    for (int dy = -1; dy <= 1; ++dy) {
      canvas.SetPenColor(0x2040C0);
      canvas.MoveTo(x - 1, int(ChartRow(picture, x - 1)) + dy);
      canvas.LineTo(x, int(ChartRow(picture, x)) + dy);
      canvas.SetPenColor(0xE02020);
      canvas.MoveTo(x - 1, picture.height - int(ChartRow(picture, x - 1)) + dy);
      canvas.LineTo(x, picture.height - int(ChartRow(picture, x)) + dy);
    }
  }
}

// From a click at a quarter of the width, the whole line traced into an
// empty row; the counter filled is the columns it found.
void TraceBenchmark(benchmark::State& state, const PictureCase& picture) {
  TBitmap chart;
  DrawChart(chart, picture);
  const int x = picture.width / 4 + 3;
  const int y = int(ChartRow(picture, x));
  GridCells cells(ColumnCountForWidth(picture.width), 2);
  int filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int c = 1; c < cells.ColCount(); ++c) {
      cells.SetCell(c, 1, {});
    }
    state.ResumeTiming();
    filled = TraceCurve(chart, cells, 1, x, y).filled;
    benchmark::ClobberMemory();
  }
  state.counters["filled"] = filled;
}

}  // namespace

void RegisterTraceBenchmark(const PictureCase& picture) {
  benchmark::RegisterBenchmark(
      ("trace/" + picture.key).c_str(),
      [picture](benchmark::State& state) { TraceBenchmark(state, picture); })
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->MinTime(0.2);
}

}  // namespace vantrel::bench
