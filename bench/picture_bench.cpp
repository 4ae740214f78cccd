// SPDX-License-Identifier: GPL-3.0-or-later
// The redraw against the floor of reading the picture file, and against the
// same work done with Qt's image reader and painter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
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
#include "platform/core/bmp_decoder.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "view/drawing.h"

namespace vantrel::bench {

namespace {

// The ways a redraw could get the picture file's bytes into memory, each
// what it must pay at least. Each is timed on its own case, and the floor is
// the fastest of them: which one wins depends on the machine (the size of its
// caches, what a page fault and a copy out of the page cache cost there).
enum class FloorWay {
  // read() of the whole file into a buffer that is already allocated and
  // touched, and read into once before: here the first read into freshly
  // touched pages costs many times the next ones.
  kWhole,
  // read() a chunk at a time into one reused buffer of the BMP decoder's
  // chunk size, which stays in the caches, as the decoder reads.
  kChunks,
  // mmap() of the file, its pages mapped at once (MAP_POPULATE), and one
  // word read from every cache line, so that every byte reaches the processor.
  kMapped,
};

constexpr FloorWay kFloorWays[] = {FloorWay::kWhole, FloorWay::kChunks, FloorWay::kMapped};

const char* FloorWayName(FloorWay way) {
  switch (way) {
    case FloorWay::kWhole:
      return "whole";
    case FloorWay::kChunks:
      return "chunks";
    case FloorWay::kMapped:
      return "mmap";
  }
  return "";
}

// The buffers of every way, warm: allocated, touched and read into once.
class FloorReader {
 public:
  explicit FloorReader(const PictureCase& picture)
      : file_(picture.file), whole_(picture.fileBytes, 1), chunk_(BmpDecoder::kChunkBytes, 1) {
    for (FloorWay way : kFloorWays) {
      Read(way);
    }
  }

  // False when the file cannot be read whole.
  bool Read(FloorWay way) {
    switch (way) {
      case FloorWay::kWhole:
        return ReadWhole(file_, whole_);
      case FloorWay::kChunks:
        return ReadChunks();
      case FloorWay::kMapped:
        return ReadMapped();
    }
    return false;
  }

  // The process CPU time of each way, in milliseconds, run one after the
  // other in the order of kFloorWays.
  std::vector<double> Times() {
    std::vector<double> times;
    for (FloorWay way : kFloorWays) {
      const double start = ProcessCpuMs();
      Read(way);
      times.push_back(ProcessCpuMs() - start);
    }
    return times;
  }

 private:
  bool ReadChunks() {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return false;
    }
    std::size_t got = 0;
    for (ssize_t n; (n = ::read(fd, chunk_.data(), chunk_.size())) > 0;) {
      got += std::size_t(n);
      benchmark::DoNotOptimize(chunk_.data());
      benchmark::ClobberMemory();
    }
    ::close(fd);
    return got == whole_.size();
  }

  bool ReadMapped() {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return false;
    }
    const std::size_t size = whole_.size();
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
      return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < size; at += 64) {
      sum += bytes[at];
    }
    benchmark::DoNotOptimize(sum);
    ::munmap(mapped, size);
    return true;
  }

  std::filesystem::path file_;
  std::vector<char> whole_;
  std::vector<char> chunk_;
};

void ReadFloor(benchmark::State& state, const PictureCase& picture, FloorWay way) {
  FloorReader reader(picture);
  if (!reader.Read(way)) {
    state.SkipWithError("cannot read the picture file");
    return;
  }
  for (auto _ : state) {
    reader.Read(way);
    benchmark::ClobberMemory();
  }
}

// Each iteration is preceded, untimed, by the floor's ways of reading the
// same file, and the counter over_floor is the median of redraw / the fastest
// of them over these pairs (over_whole: redraw / the read of the whole file):
// on a shared machine a ratio of neighbours in time is steadier than one of
// medians taken minutes apart. Those reads find the caches as a redraw does,
// full of the last redraw's pixels; the floor cases read back to back, and
// there each read finds part of the file still cached from the one before (a
// 12 MB file reads 1.6 times faster after five reads in a row than after a
// redraw).
void RedrawBenchmark(benchmark::State& state, const PictureCase& picture) {
  GridCells cells;
  FillTracedTable(cells, picture.width, picture.height, kTracedLines);
  // The window's picture already holds the previous redraw's picture, and its
  // buffer is warm: here the first writes into fresh pages cost many times
  // the next ones, even after the pages were touched.
  TBitmap bitmap;
  FloorReader floorReader(picture);
  for (int i = 0; i < kWarmUps; ++i) {
    Redraw(bitmap, cells, picture.file.string(), kCurrentLine);
    floorReader.Times();
  }
  std::vector<double> overFloor;
  std::vector<double> overWhole;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<double> floors = floorReader.Times();
    state.ResumeTiming();
    const double start = ProcessCpuMs();
    Redraw(bitmap, cells, picture.file.string(), kCurrentLine);
    const double redraw = ProcessCpuMs() - start;
    overFloor.push_back(redraw / *std::min_element(floors.begin(), floors.end()));
    overWhole.push_back(redraw / floors[0]);
    benchmark::DoNotOptimize(bitmap.Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["over_floor"] = benchmark::Counter(Median(overFloor));
  state.counters["over_whole"] = benchmark::Counter(Median(overWhole));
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
    for (FloorWay way : kFloorWays) {
      benchmark::RegisterBenchmark(
          (std::string("floor_") + FloorWayName(way) + "/" + picture.key).c_str(),
          [way, picture](benchmark::State& state) { ReadFloor(state, picture, way); })
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->MinTime(0.2);
    }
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

std::string RunChildProcess(const std::string& self, const std::string& argument) {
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
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the child " + argument + " failed: " + output);
  }
  return output;
}

std::uint64_t RunPeakChildProcess(const std::string& self, const std::string& argument) {
  const std::string output = RunChildProcess(self, argument);
  unsigned long long growth = 0;
  if (std::sscanf(output.c_str(), "%llu", &growth) != 1) {
    throw std::runtime_error("the peak memory child printed: " + output);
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
