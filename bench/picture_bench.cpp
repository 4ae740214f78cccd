// SPDX-License-Identifier: GPL-3.0-or-later
// The redraw against the floor of reading the picture file, and against the
// same work done with Qt's image reader and painter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/benchmarks.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "view/drawing.h"

namespace vantrel::bench {

namespace {

// read() of the whole file into a buffer that is already allocated and
// touched: what any redraw must pay at least. The buffer is read into once
// before timing: here the first read into freshly touched pages costs many
// times the next ones, and the picture's own buffer is always warm.
void ReadFloor(benchmark::State& state, const PictureCase& picture) {
  std::vector<char> buffer(picture.fileBytes);
  std::memset(buffer.data(), 1, buffer.size());
  if (!ReadWhole(picture.file, buffer)) {
    state.SkipWithError("cannot read the picture file");
    return;
  }
  for (auto _ : state) {
    ReadWhole(picture.file, buffer);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

// Each iteration is preceded, untimed, by the floor's read of the same file
// into its own warm buffer, and the counter over_floor is the median of
// redraw / floor over these pairs: on a shared machine a ratio of neighbours
// in time is steadier than one of medians taken minutes apart. That read
// finds the caches as a redraw does, full of the last redraw's pixels; the
// floor case reads back to back, and there each read finds part of the file
// still cached from the one before (a 12 MB file reads 1.6 times faster
// after five reads in a row than after a redraw).
void RedrawBenchmark(benchmark::State& state, const PictureCase& picture) {
  GridCells cells;
  FillTracedTable(cells, picture.width, picture.height, kTracedLines);
  // The window's picture already holds the previous redraw's picture, and its
  // buffer is warm: here the first writes into fresh pages cost many times
  // the next ones, even after the pages were touched.
  TBitmap bitmap;
  std::vector<char> floorBuffer(picture.fileBytes);
  std::memset(floorBuffer.data(), 1, floorBuffer.size());
  for (int i = 0; i < kWarmUps; ++i) {
    Redraw(bitmap, cells, picture.file.string(), kCurrentLine);
    ReadWhole(picture.file, floorBuffer);
  }
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    const double floorStart = ProcessCpuMs();
    ReadWhole(picture.file, floorBuffer);
    const double floor = ProcessCpuMs() - floorStart;
    state.ResumeTiming();
    const double start = ProcessCpuMs();
    Redraw(bitmap, cells, picture.file.string(), kCurrentLine);
    ratios.push_back((ProcessCpuMs() - start) / floor);
    benchmark::DoNotOptimize(bitmap.Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["over_floor"] = benchmark::Counter(Median(ratios));
}

// A line of the table drawn with QPainter the way DrawTableLine draws it.
void PaintTableLine(QPainter& painter, const GridCells& cells, int row, int pictureHeight,
                    const QColor& color) {
  painter.setPen(QPen(color, 0));
  QPoint pen;
  for (int c = 1; c < cells.ColCount(); ++c) {
    const int x = StrToInt(cells.Cell(c, 0));
    const std::string_view height = cells.Cell(c, row);
    const int y = height.empty() ? 0 : pictureHeight - StrToInt(height);
    const QPoint to(x, y);
    if (c == 1 || y == 0 || cells.Cell(c - 1, row).empty()) {
      pen = to;
    }
    if (pen != to) {
      painter.drawLine(pen, to);
    }
    pen = to;
  }
}

void PaintGuidesAndLines(QImage& image, const GridCells& cells, const QImage* source) {
  QPainter painter(&image);
  if (source != nullptr) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, *source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  painter.setPen(QPen(QColor(255, 0, 0), 0));
  for (int x = 0; x <= image.width(); x += 10) {
    painter.drawLine(x, 0, x, image.height() - 1);
  }
  for (int r = 1; r < cells.RowCount(); ++r) {
    PaintTableLine(painter, cells, r, image.height(), QColor(255, 0, 0));
  }
  PaintTableLine(painter, cells, kCurrentLine, image.height(), QColor(0, 255, 0));
}

// Formats QPainter cannot paint on (the 8-bit picture reads as indexed) are
// drawn into an RGB32 image first, as a Qt program would.
bool Paintable(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
         image.format() == QImage::Format_ARGB32_Premultiplied;
}

void PeerReader(benchmark::State& state, const PictureCase& picture) {
  GridCells cells;
  FillTracedTable(cells, picture.width, picture.height, kTracedLines);
  const QString path = QString::fromStdString(picture.file.string());
  QImage read;
  QImage canvas;
  auto once = [&] {
    QImageReader reader(path);
    if (!reader.read(&read)) {
      return false;
    }
    if (Paintable(read)) {
      PaintGuidesAndLines(read, cells, nullptr);
    } else {
      if (canvas.size() != read.size()) {
        canvas = QImage(read.size(), QImage::Format_RGB32);
      }
      PaintGuidesAndLines(canvas, cells, &read);
    }
    return true;
  };
  for (int i = 0; i < kWarmUps; ++i) {
    if (!once()) {
      state.SkipWithError("QImageReader cannot read the picture");
      return;
    }
  }
  for (auto _ : state) {
    once();
    benchmark::ClobberMemory();
  }
}

void PeerLoad(benchmark::State& state, const PictureCase& picture) {
  GridCells cells;
  FillTracedTable(cells, picture.width, picture.height, kTracedLines);
  const QString path = QString::fromStdString(picture.file.string());
  for (auto _ : state) {
    QImage image;
    if (!image.load(path)) {
      state.SkipWithError("QImage::load cannot read the picture");
      break;
    }
    if (!Paintable(image)) {
      image.convertTo(QImage::Format_RGB32);
    }
    PaintGuidesAndLines(image, cells, nullptr);
    benchmark::ClobberMemory();
  }
}

}  // namespace

double ProcessCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool ReadWhole(const std::filesystem::path& file, std::vector<char>& buffer) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n <= 0) {
      break;
    }
    got += std::size_t(n);
  }
  ::close(fd);
  return got == buffer.size();
}

void Redraw(TBitmap& picture, GridCells& cells, const std::string& fileName, int currentLine) {
  LoadPictureWithGuides(picture, cells, fileName);
  DrawAllTableLines(picture.Canvas(), cells, picture.Height());
  DrawTableLine(picture.Canvas(), cells, currentLine, picture.Height(), clLime);
}

void RegisterPictureBenchmarks(const std::vector<PictureCase>& pictures) {
  for (const PictureCase& picture : pictures) {
    const auto add = [&](const char* family, void (*run)(benchmark::State&, const PictureCase&)) {
      benchmark::RegisterBenchmark((std::string(family) + "/" + picture.key).c_str(),
                                   [run, picture](benchmark::State& state) { run(state, picture); })
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->MinTime(0.2);
    };
    add("floor", ReadFloor);
    add("redraw", RedrawBenchmark);
    add("peer_reader", PeerReader);
    add("peer_load", PeerLoad);
  }
}

std::uint64_t MeasurePeakGrowth(const std::string& self, const PictureCase& picture) {
  return RunPeakChildProcess(self, "--peak-memory=" + std::to_string(picture.width) + "x" +
                                       std::to_string(picture.height) + ":" +
                                       picture.file.string());
}

std::uint64_t RunPeakChildProcess(const std::string& self, const std::string& argument) {
  int fds[2];
  if (::pipe(fds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(self.c_str(), self.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string output;
  char chunk[256];
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) {
    output.append(chunk, std::size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  unsigned long long growth = 0;
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str(), "%llu", &growth) != 1) {
    throw std::runtime_error("the peak memory child failed: " + output);
  }
  return growth;
}

int RunPeakChild(const std::string& argument) {
  int width = 0;
  int height = 0;
  int consumed = 0;
  if (std::sscanf(argument.c_str(), "%dx%d:%n", &width, &height, &consumed) != 2) {
    return 2;
  }
  const std::string file = argument.substr(std::size_t(consumed));
  GridCells cells;
  FillTracedTable(cells, width, height, kTracedLines);
  TBitmap picture;
  const std::uint64_t before = PeakResidentBytes();
  Redraw(picture, cells, file, kCurrentLine);
  const std::uint64_t after = PeakResidentBytes();
  if (picture.Width() != width || picture.Height() != height) {
    return 3;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(after - before));
  return 0;
}

}  // namespace vantrel::bench
