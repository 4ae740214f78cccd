// SPDX-License-Identifier: GPL-3.0-or-later
// What shows the chart's values: the fitted grid over the visible part of a
// large picture, and the plot of a whole traced sheet opened and painted.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <random>

#include "bench/benchmarks.h"
#include "commands/values_plot.h"
#include "model/axes.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/widgets/image_view.h"
#include "ui/plot_window.h"
#include "view/axes_grid_overlay.h"

namespace vantrel::bench {

namespace {

// The window's picture area at its designed size, as the zoom's case has it.
constexpr int kAreaWidth = 630;
constexpr int kAreaHeight = 442;

// A plane fit on both axes, the slanted grid's case: a scan turned by a
// degree, X 0 to 1000 across the picture, Y logarithmic over four decades.
Calibration TurnedAxes(int width, int height) {
  Calibration axes;
  axes.SetScale(Axis::Y, AxisScale::Logarithmic);
  axes.AddPoint(Axis::X, {0, 1, 0});
  axes.AddPoint(Axis::X, {width, 1 + width / 57, 1000});
  axes.AddPoint(Axis::X, {height / 57, height, 0});
  axes.AddPoint(Axis::Y, {0, 1, 1});
  axes.AddPoint(Axis::Y, {height / 57, height, 10000});
  axes.AddPoint(Axis::Y, {width, 1 + width / 57, 1});
  return axes;
}

// axes_grid: the grid's lines made from the calibration and painted over the
// visible part of the picture, scrolled to its middle, at 100%.
void AxesGrid(benchmark::State& state, const PictureCase& picture) {
  QScrollArea area;
  auto* image = new TImage();
  area.setWidget(image);
  area.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  area.resize(kAreaWidth, kAreaHeight);
  area.setAttribute(Qt::WA_DontShowOnScreen);
  image->LoadFromFile(picture.file.string());
  area.show();
  area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum() / 2);
  area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
  const Calibration axes = TurnedAxes(picture.width, picture.height);
  const QRect visible(-image->pos(), area.viewport()->size());
  QImage screen(area.viewport()->size(), QImage::Format_RGB32);
  screen.fill(Qt::white);
  std::size_t lines = 0;
  for (auto _ : state) {
    const PictureOverlay overlay = AxesGridOverlay(axes, picture.width, picture.height);
    QPainter painter(&screen);
    painter.translate(-visible.topLeft());
    PaintOverlay(painter, overlay, image->Scale(), QSize(picture.width, picture.height), visible);
    lines = overlay.lines.size();
  }
  state.counters["lines"] = double(lines);
}

// A sheet of `lines` traced lines of `points` points each, random walks.
GridCells TracedSheet(int lines, int points) {
  GridCells cells(points + 1, lines + 1);
  std::mt19937 random(777);
  for (int r = 1; r <= lines; ++r) {
    std::vector<std::string> row{IntToStr(r)};
    int h = 1000 + int(random() % 4000u);
    for (int c = 0; c < points; ++c) {
      h = std::clamp(h + int(random() % 41) - 20, 1, 6999);
      row.push_back(IntToStr(h));
    }
    cells.SetRowCells(r, std::move(row));
  }
  return cells;
}

// plot_open: "Plot values..." on that sheet: the plot's data, the window
// made, shown and painted once.
void PlotOpen(benchmark::State& state, int lines, int points) {
  const GridCells cells = TracedSheet(lines, points);
  Calibration axes;
  axes.AddPoint(Axis::X, {0, 1, 0});
  axes.AddPoint(Axis::X, {points * 10, 1, 50});
  axes.AddPoint(Axis::Y, {0, 1, 0});
  axes.AddPoint(Axis::Y, {0, 7000, 3.5});
  for (auto _ : state) {
    PlotWindow window(nullptr);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.ShowPlot(BuildPlotData(cells, axes), Language::English);
    window.show();
    QImage shown(window.Canvas->size(), QImage::Format_RGB32);
    window.Canvas->render(&shown);
    benchmark::DoNotOptimize(shown.constBits());
  }
  state.counters["points"] = double(lines) * points;
}

}  // namespace

void RegisterChartValuesBenchmarks(const PictureCase& picture) {
  benchmark::RegisterBenchmark(("axes_grid/" + picture.key).c_str(),
                               [picture](benchmark::State& state) { AxesGrid(state, picture); })
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->MinTime(0.2);
  benchmark::RegisterBenchmark("plot_open/100x1000",
                               [](benchmark::State& state) { PlotOpen(state, 100, 1000); })
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->MinTime(0.2);
}

}  // namespace vantrel::bench
