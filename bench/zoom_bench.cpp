// SPDX-License-Identifier: GPL-3.0-or-later
// The picture surface at a zoom: the repaint of the visible part of a large
// picture, and the peak memory of showing it, at each zoom.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "bench/bench_inputs.h"
#include "bench/benchmarks.h"
#include "platform/core/bitmap.h"
#include "platform/widgets/image_view.h"

namespace vantrel::bench {

namespace {

// The window's picture area at its designed size: the client area less the
// command panel and the table.
constexpr int kAreaWidth = 630;
constexpr int kAreaHeight = 442;

// The picture in a scrolling area, at `step`, scrolled to the middle, the
// area laid out as on the screen.
struct Shown {
  QScrollArea area;
  TImage* image = new TImage();
  Shown() {
    area.setWidget(image);
    area.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area.resize(kAreaWidth, kAreaHeight);
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.show();
  }
  void ZoomToTheMiddle(int step) {
    image->SetZoomStep(step);
    area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum() / 2);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
  }
};

void ZoomRepaint(benchmark::State& state, const PictureCase& picture, int step) {
  Shown shown;
  shown.image->LoadFromFile(picture.file.string());
  shown.ZoomToTheMiddle(step);
  QWidget* viewport = shown.area.viewport();
  QImage screen(viewport->size(), QImage::Format_RGB32);
  for (int i = 0; i < kWarmUps; ++i) {
    viewport->render(&screen);
  }
  for (auto _ : state) {
    viewport->render(&screen);
    benchmark::DoNotOptimize(screen.constBits());
    benchmark::ClobberMemory();
  }
  state.counters["visible_px"] = double(viewport->width()) * viewport->height();
}

// zoom_read_floor: a plain sum over the picture pixels the visible part shows
// at a reduced zoom (1 / kDen), what any paint that lets every pixel count
// must read at least. The rows of a band are read side by side, the fastest
// order for memory, as the repaint reads them.
template <int kDen>
void ZoomReadFloor(benchmark::State& state, const PictureCase& picture) {
  TBitmap bitmap;
  bitmap.LoadFromFile(picture.file.string());
  const int width = std::min(bitmap.Width(), kAreaWidth * kDen);
  const int height = std::min(bitmap.Height(), kAreaHeight * kDen) / kDen * kDen;
  const int left = (bitmap.Width() - width) / 2;
  const int top = (bitmap.Height() - height) / 2;
  const std::size_t stride = static_cast<std::size_t>(bitmap.Width());
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int y = top; y < top + height; y += kDen) {
      const std::uint32_t* band = bitmap.Pixels() + std::size_t(y) * stride + left;
      for (int x = 0; x < width; ++x) {
        for (int k = 0; k < kDen; ++k) {
          sum += band[std::size_t(k) * stride + std::size_t(x)];
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

std::vector<ZoomCase> ZoomCases() {
  return {{"12.5%", 0}, {"50%", 3}, {"200%", 7}, {"800%", 11}};
}

std::vector<ZoomCase> AllZoomSteps() {
  std::vector<ZoomCase> all;
  for (int step = 0; step < TImage::ZoomStepCount(); ++step) {
    all.push_back({TImage::ZoomStepText(step).toStdString(), step});
  }
  return all;
}

void RegisterZoomBenchmarks(const PictureCase& picture, const std::vector<ZoomCase>& zooms) {
  const std::pair<const char*, void (*)(benchmark::State&, const PictureCase&)> floors[] = {
      {"12.5%", &ZoomReadFloor<8>}, {"50%", &ZoomReadFloor<2>}};
  for (const auto& [key, floor] : floors) {
    benchmark::RegisterBenchmark(
        (std::string("zoom_read_floor/") + key).c_str(),
        [picture, floor = floor](benchmark::State& state) { floor(state, picture); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->MinTime(0.2);
  }
  for (const ZoomCase& zoom : zooms) {
    const int step = zoom.step;
    benchmark::RegisterBenchmark(
        ("zoom_repaint/" + zoom.key).c_str(),
        [picture, step](benchmark::State& state) { ZoomRepaint(state, picture, step); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->MinTime(0.2);
  }
}

std::uint64_t MeasureZoomPeakGrowth(const std::string& self, const PictureCase& picture,
                                    const ZoomCase& zoom) {
  return RunPeakChildProcess(
      self, "--zoom-peak-memory=" + std::to_string(zoom.step) + ":" + picture.file.string());
}

int RunZoomPeakChild(const std::string& argument) {
  int step = 0;
  int consumed = 0;
  if (std::sscanf(argument.c_str(), "%d:%n", &step, &consumed) != 1) {
    return 2;
  }
  const std::string file = argument.substr(std::size_t(consumed));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int argc = 1;
  char name[] = "vantrel_bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  auto shown = std::make_unique<Shown>();
  QWidget* viewport = shown->area.viewport();
  QImage screen(viewport->size(), QImage::Format_RGB32);
  // Qt's own first-paint set-up (style, scroll bars) is not the picture's.
  viewport->render(&screen);
  const std::uint64_t before = PeakResidentBytes();
  shown->image->LoadFromFile(file);
  shown->ZoomToTheMiddle(step);
  viewport->render(&screen);
  const std::uint64_t after = PeakResidentBytes();
  if (shown->image->ZoomStep() != step) {
    return 3;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(after - before));
  return 0;
}

}  // namespace vantrel::bench
