// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures that are not BMP: the first open of a PNG and a JPEG against Qt's
// reader reading the same file alone, the redraw of a kept PNG against the
// redraw of the 24-bit BMP of the same size, and a PDF page against
// Poppler's render call alone. Each case times its own work and, untimed
// right before it, its peer's, and reports the median of the pairs' ratios:
// on a shared machine neighbours in time compare more steadily than medians
// taken minutes apart.
#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/benchmarks.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/pdf_resolution.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/formats/picture_files.h"
#include "view/drawing.h"

namespace vantrel::bench {

namespace {

// A scanned chart: paper that is not quite white, with a little noise in
// every pixel, a grid, axes and curves.
QImage ScannedChart(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t v = 236 + (seed >> 29);
      row[x] = 0xFF000000u | v << 16 | v << 8 | (v - 6);
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(190, 200, 210), 2));
  for (int x = 0; x < width; x += 100) {
    painter.drawLine(x, 0, x, height);
  }
  for (int y = 0; y < height; y += 100) {
    painter.drawLine(0, y, width, y);
  }
  const QColor colors[] = {Qt::blue, Qt::darkGreen, Qt::black, Qt::darkRed};
  for (int k = 0; k < 4; ++k) {
    QPainterPath path;
    for (int x = 0; x <= width; x += 8) {
      const double y = height * (0.5 + 0.35 * std::sin(x / (300.0 + 90 * k) + k));
      x == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
    }
    painter.setPen(QPen(colors[k], 5));
    painter.drawPath(path);
  }
  return image;
}

// An A4 page of a paper: text, axes and a curve in vector form.
std::string PaperPdf() {
  return testing::Pdf(1, QSizeF(595, 842), [](QPainter& painter, int) {
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font("Liberation Sans");
    font.setPixelSize(9);
    painter.setFont(font);
    for (int line = 0; line < 30; ++line) {
      painter.drawText(QPointF(60, 60 + line * 12),
                       "The measured response follows the model closely over the whole range.");
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRectF(80, 450, 440, 300));
    for (int k = 1; k < 10; ++k) {
      painter.drawLine(QPointF(80 + k * 44, 750), QPointF(80 + k * 44, 745));
    }
    QPainterPath path;
    for (int x = 0; x <= 440; x += 2) {
      const double y = 600 - 120 * std::exp(-((x - 220) * (x - 220)) / 4000.0);
      x == 0 ? path.moveTo(80 + x, y) : path.lineTo(80 + x, y);
    }
    painter.setPen(QPen(Qt::blue, 1.5));
    painter.drawPath(path);
  });
}

// Runs `timed` once per iteration, `peer` untimed right before it, and
// reports the median of timed over peer as `counter`.
template <class Timed, class Peer>
void Paired(benchmark::State& state, const char* counter, Timed timed, Peer peer) {
  for (int i = 0; i < kWarmUps; ++i) {
    peer();
    timed();
  }
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    const double peerStart = ProcessCpuMs();
    peer();
    const double peerMs = ProcessCpuMs() - peerStart;
    state.ResumeTiming();
    const double start = ProcessCpuMs();
    timed();
    ratios.push_back((ProcessCpuMs() - start) / peerMs);
    benchmark::ClobberMemory();
  }
  state.counters[counter] = benchmark::Counter(Median(ratios));
}

// QImageReader::read of the whole file into a new QImage, as a Qt program
// opens a picture.
QImage QtRead(const QString& path) {
  QImageReader reader(path);
  QImage image;
  reader.read(&image);
  return image;
}

void FirstOpen(benchmark::State& state, const FormatCase& picture) {
  GridCells cells;
  FillTracedTable(cells, picture.width, picture.height, kTracedLines);
  formats::PictureFiles files;
  TBitmap bitmap;
  const QString path = QString::fromStdString(picture.file.string());
  if (QtRead(path).width() != picture.width) {
    state.SkipWithError("QImageReader cannot read the picture");
    return;
  }
  // A new file: nothing kept. The window's buffer is warm, as after any
  // earlier picture of this size.
  Paired(
      state, "over_peer",
      [&] {
        files.Forget();
        Redraw(bitmap, cells, files.Loader(picture.file.string(), 1, 150), kCurrentLine);
        benchmark::DoNotOptimize(bitmap.Pixels());
      },
      [&] { benchmark::DoNotOptimize(QtRead(path).constBits()); });
}

void RedrawKept(benchmark::State& state, const FormatCase& picture) {
  GridCells cells;
  FillTracedTable(cells, picture.width, picture.height, kTracedLines);
  formats::PictureFiles files;
  TBitmap bitmap;
  TBitmap bmpBitmap;
  const PictureLoad load = files.Loader(picture.file.string(), 1, 150);
  Paired(
      state, "over_peer",
      [&] {
        Redraw(bitmap, cells, load, kCurrentLine);
        benchmark::DoNotOptimize(bitmap.Pixels());
      },
      [&] {
        Redraw(bmpBitmap, cells, picture.peerFile.string(), kCurrentLine);
        benchmark::DoNotOptimize(bmpBitmap.Pixels());
      });
  if (files.Decodes() != 1) {
    state.SkipWithError("the kept picture was decoded again");
  }
}

void PdfPage(benchmark::State& state, const FormatCase& page) {
  GridCells cells;
  formats::PictureFiles files;
  TBitmap bitmap;
  QFile file(QString::fromStdString(page.file.string()));
  file.open(QIODevice::ReadOnly);
  const std::unique_ptr<Poppler::Document> document =
      Poppler::Document::loadFromData(file.readAll());
  if (!document) {
    state.SkipWithError("Poppler cannot read the page");
    return;
  }
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  const std::unique_ptr<Poppler::Page> shown = document->page(0);
  FillTracedTable(cells, int(std::ceil(595.0 * page.dpi / 72)),
                  int(std::ceil(842.0 * page.dpi / 72)), kTracedLines);
  Paired(
      state, "over_peer",
      [&] {
        files.Forget();
        Redraw(bitmap, cells, files.Loader(page.file.string(), 1, page.dpi), kCurrentLine);
        benchmark::DoNotOptimize(bitmap.Pixels());
      },
      [&] { benchmark::DoNotOptimize(shown->renderToImage(page.dpi, page.dpi).constBits()); });
}

}  // namespace

std::vector<FormatCase> MakeFormatInputs(const std::filesystem::path& folder,
                                         const std::filesystem::path& bmp4000x3000) {
  const QImage chart = ScannedChart(4000, 3000);
  std::vector<FormatCase> cases = {
      {"first_open", "png_4000x3000", "png", 4000, 3000, 0, bmp4000x3000, {}},
      {"first_open", "jpeg_4000x3000", "jpeg", 4000, 3000, 0, bmp4000x3000, {}},
      {"redraw_kept", "png_4000x3000", "png", 4000, 3000, 0, bmp4000x3000, {}},
      {"pdf_page", "150dpi", "pdf", 0, 0, 150, {}, {}},
      {"pdf_page", "300dpi", "pdf", 0, 0, 300, {}, {}},
  };
  const std::string png = testing::Encoded(chart, "png");
  const std::string jpeg = testing::Encoded(chart, "jpeg", 90);
  const std::string pdf = PaperPdf();
  for (FormatCase& c : cases) {
    c.file = folder / ("chart." + c.format);
    WriteFile(c.file, c.format == "png" ? png : c.format == "jpeg" ? jpeg : pdf);
  }
  return cases;
}

void Redraw(TBitmap& picture, GridCells& cells, const PictureLoad& load, int currentLine) {
  LoadPictureWithGuides(picture, cells, load);
  DrawAllTableLines(picture.Canvas(), cells, picture.Height());
  DrawTableLine(picture.Canvas(), cells, currentLine, picture.Height(), clLime);
}

void RegisterFormatBenchmarks(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    void (*run)(benchmark::State&, const FormatCase&) = c.family == "first_open"    ? FirstOpen
                                                        : c.family == "redraw_kept" ? RedrawKept
                                                                                    : PdfPage;
    benchmark::RegisterBenchmark((c.family + "/" + c.key).c_str(),
                                 [run, c](benchmark::State& state) { run(state, c); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->MinTime(0.2);
  }
}

std::vector<FormatPeakCase> MakeFormatPeakInputs(const std::filesystem::path& folder) {
  std::vector<FormatPeakCase> cases = {
      {"png_10000x7000", "png", "rgb8", 0, 0, {}, 0, 0, 0},
      {"png_gray8_10000x7000", "png", "gray8", 0, 0, {}, 0, 0, 0},
      {"png_rgb16_10000x7000", "png", "rgb16", 0, 0, {}, 0, 0, 0},
      {"jpeg_10000x7000", "jpeg", "rgb8", 0, 0, {}, 0, 0, 0},
      {"tiff_10000x7000", "tiff", "rgb8", 0, 0, {}, 0, 0, 0},
      {"tiff_rgb16_10000x7000", "tiff", "rgb16", 0, 0, {}, 0, 0, 0},
      {"webp_10000x7000", "webp", "rgb8", 0, 0, {}, 0, 0, 0},
      {"pdf_a4_1200dpi", "pdf", "rgb8", 1, 1200, {}, 0, 0, 0},
  };
  {
    const QImage chart = ScannedChart(10000, 7000);
    for (FormatPeakCase& c : cases) {
      c.file = folder / (c.key + "." + c.format);
      if (c.format == "pdf") {
        WriteFile(c.file, PaperPdf());
        // As the reader sizes the page.
        QFile file(QString::fromStdString(c.file.string()));
        file.open(QIODevice::ReadOnly);
        const std::unique_ptr<Poppler::Document> document =
            Poppler::Document::loadFromData(file.readAll());
        const QSizeF points = document ? document->page(0)->pageSizeF() : QSizeF();
        c.width = int(std::ceil(points.width() * c.dpi / 72.0));
        c.height = int(std::ceil(points.height() * c.dpi / 72.0));
      } else {
        const QImage::Format pixels = c.pixels == "gray8"   ? QImage::Format_Grayscale8
                                      : c.pixels == "rgb16" ? QImage::Format_RGBX64
                                                            : QImage::Format_RGB32;
        WriteFile(c.file, testing::Encoded(chart.convertToFormat(pixels), c.format.c_str(),
                                           c.format == "png" ? -1 : 90));
        c.width = chart.width();
        c.height = chart.height();
      }
    }
  }
  return cases;
}

void MeasureFormatPeaks(const std::string& self, std::vector<FormatPeakCase>& cases) {
  for (FormatPeakCase& c : cases) {
    const std::string output = RunChildProcess(
        self, "--format-peak=" + std::to_string(c.width) + "x" + std::to_string(c.height) + ":" +
                  std::to_string(c.page) + ":" + std::to_string(c.dpi) + ":" + c.file.string());
    unsigned long long growth = 0;
    if (std::sscanf(output.c_str(), "%llu %d %d", &growth, &c.width, &c.height) != 3) {
      throw std::runtime_error("the format peak child printed: " + output);
    }
    c.growth = growth;
  }
}

int RunFormatPeakChild(const std::string& argument) {
  int width = 0;
  int height = 0;
  int page = 0;
  int dpi = 0;
  int consumed = 0;
  if (std::sscanf(argument.c_str(), "%dx%d:%d:%d:%n", &width, &height, &page, &dpi, &consumed) !=
      4) {
    return 2;
  }
  const std::string file = argument.substr(std::size_t(consumed));
  if (page > 0) {
    // The page at the lowest resolution first: Poppler and the fonts it
    // draws with are loaded once for the process (the window has loaded
    // fontconfig's caches before any picture), not with the picture.
    formats::PictureFiles first;
    TBitmap small;
    first.Load(small, file, page, kMinPdfDpi, {});
  }
  GridCells cells;
  FillTracedTable(cells, width, height, kTracedLines);
  formats::PictureFiles files;
  TBitmap picture;
  const PictureLoad load = files.Loader(file, page, dpi);
  const std::uint64_t before = PeakResidentBytes();
  // The open, then a redraw of the picture as kept.
  Redraw(picture, cells, load, kCurrentLine);
  Redraw(picture, cells, load, kCurrentLine);
  const std::uint64_t after = PeakResidentBytes();
  if (files.Decodes() != 1) {
    std::fprintf(stderr, "%s: decoded %d times, not once\n", file.c_str(), int(files.Decodes()));
    return 3;
  }
  // The size the reader gave (a PDF page's may differ by a pixel from the
  // one the table was made for).
  std::printf("%llu %d %d\n", static_cast<unsigned long long>(after - before), picture.Width(),
              picture.Height());
  return 0;
}

}  // namespace vantrel::bench
