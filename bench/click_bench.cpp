// SPDX-License-Identifier: GPL-3.0-or-later
// A click on the picture with "Line always" on, in the real window, until the
// visible part of the picture is painted again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/benchmarks.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/image_view.h"
#include "support/find_control.h"
#include "support/scripted_dialogs.h"
#include "ui/Unit1.h"

namespace vantrel::bench {

namespace {

// Adds up the picture area each paint event covers.
class PaintedArea : public QObject {
 public:
  std::int64_t pixels = 0;
  int events = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++events;
      for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
        pixels += std::int64_t{rect.width()} * rect.height();
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// click_to_screen: the click and the redraw it runs, then the paint of the
// picture's visible part, forced at once (the viewport rendered into an image
// of its size, through the same paint events as the screen). Painting the
// window instead would also paint the table view, whose cell the click
// changed: that is click_with_events, which times the event loop's turn after
// the click, with everything it paints.
//
// Each click_to_screen iteration is followed, untimed, by the redraw alone
// (what the redraw case runs, on the same file), and the counter
// click_over_redraw is the median of click / redraw over these pairs: on a
// shared machine a ratio of neighbours in time is steadier than one of
// medians taken minutes apart.
void ClickToScreen(benchmark::State& state, const std::filesystem::path& folder, bool withEvents) {
  ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form = StartLineAlwaysWindow(state, folder, dialogs);
  if (!form) {
    return;
  }
  QWidget* viewport = testing::FindControl<QScrollArea>(*form, "ScrollBox1")->viewport();
  TImage* image = testing::FindControl<TImage>(*form, "Image1");
  QImage screen(viewport->size(), QImage::Format_RGB32);
  const QPoint at(105, 150);
  QTest::mouseMove(image, at);
  GridCells aloneCells;
  FillTracedTable(aloneCells, image->Picture().Width(), image->Picture().Height(), kTracedLines);
  TBitmap alone;
  for (int i = 0; i < kWarmUps; ++i) {
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    Redraw(alone, aloneCells, "image.bmp", kCurrentLine);
  }

  PaintedArea painted;
  image->installEventFilter(&painted);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double start = ProcessCpuMs();
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, at);
    if (withEvents) {
      QCoreApplication::processEvents();
      continue;
    }
    viewport->render(&screen);
    const double click = ProcessCpuMs() - start;
    state.PauseTiming();
    // The window's own repaint, so that it stays up to date.
    QCoreApplication::processEvents();
    const double redrawStart = ProcessCpuMs();
    Redraw(alone, aloneCells, "image.bmp", kCurrentLine);
    ratios.push_back(click / (ProcessCpuMs() - redrawStart));
    state.ResumeTiming();
  }
  image->removeEventFilter(&painted);
  if (!dialogs.Errors().empty()) {
    state.SkipWithError(("a click failed: " + dialogs.Errors().front()).c_str());
  } else if (painted.events < state.iterations()) {
    state.SkipWithError("the picture was not painted after every click");
  }
  // The area painted per click (both paints when the event loop's is untimed).
  state.counters["painted_px"] = benchmark::Counter(double(painted.pixels) / state.iterations());
  if (!withEvents) {
    state.counters["click_over_redraw"] = benchmark::Counter(Median(ratios));
  }
  form.reset();
}

}  // namespace

std::unique_ptr<TForm1> StartLineAlwaysWindow(benchmark::State& state,
                                              const std::filesystem::path& folder,
                                              ScriptedDialogs& dialogs) {
  if (::chdir(folder.c_str()) != 0) {
    state.SkipWithError("cannot enter the picture's folder");
    return nullptr;
  }
  auto form = std::make_unique<TForm1>(dialogs);
  if (!dialogs.Errors().empty()) {
    state.SkipWithError(("start-up failed: " + dialogs.Errors().front()).c_str());
    return nullptr;
  }
  form->show();
  QCoreApplication::processEvents();
  testing::FindControl<QRadioButton>(*form, "RadioGroup1On")->setChecked(true);
  return form;
}

void RegisterClickBenchmark(const std::string& key, const std::filesystem::path& folder) {
  for (const bool withEvents : {false, true}) {
    benchmark::RegisterBenchmark(
        ((withEvents ? "click_with_events/" : "click_to_screen/") + key).c_str(),
        [folder, withEvents](benchmark::State& state) { ClickToScreen(state, folder, withEvents); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->MinTime(0.2);
  }
}

}  // namespace vantrel::bench
