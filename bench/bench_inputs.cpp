// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/bench_inputs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/core/byte_fields.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel::bench {

namespace {

// Cheap and different for every pixel.
std::uint32_t Pattern(int x, int y) {
  // Unsigned arithmetic wraps, so the row of -1 that MakePictureFile passes for its palette
  // entries is well defined and can't coincide with a picture row.
  std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
  h ^= h >> 15;
  return h * 0x2C1B3C6Du;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vantrel-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so the pattern must be a writable string, and path_ is
  // taken from it only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder from " + pattern);
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code to fill, a failed removal doesn't throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string MakePictureFile(int bits, int width, int height) {
  const std::size_t paletteBytes = bits == 8 ? 256 * 4 : 0;
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, so 16 bytes with one of padding.
  const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
  const std::size_t dataOffset = 14 + 40 + paletteBytes;
  // The zero fill supplies the row padding and the header fields not stored below, among them
  // compression 0, meaning uncompressed.
  std::string out(dataOffset + stride * std::size_t(height), '\0');
  out[0] = 'B';
  out[1] = 'M';
  StoreLe32(out, 2, std::uint32_t(out.size()));
  StoreLe32(out, 10, std::uint32_t(dataOffset));
  StoreLe32(out, 14, 40);
  StoreLe32(out, 18, std::uint32_t(width));
  StoreLe32(out, 22, std::uint32_t(height));
  StoreLe16(out, 26, 1);
  StoreLe16(out, 28, std::uint16_t(bits));
  StoreLe32(out, 34, std::uint32_t(stride * std::size_t(height)));
  // A positive height declares the rows bottom-up, which the pixel loop must match.
  for (std::size_t i = 0; i < paletteBytes / 4; ++i) {
    StoreLe32(out, 54 + 4 * i, Pattern(int(i), -1) & 0xFFFFFF);
  }
  const std::size_t bytesPerPixel = std::size_t(bits) / 8;
  for (int y = 0; y < height; ++y) {
    // Bottom-up: the first row in the file is the picture's last.
    char* row = out.data() + dataOffset + stride * std::size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t value = Pattern(x, y);
      // Low byte first; at 8 bits only the lowest byte is kept, as the palette index.
      for (std::size_t b = 0; b < bytesPerPixel; ++b) {
        row[std::size_t(x) * bytesPerPixel + b] = char((value >> (8 * b)) & 0xFF);
      }
    }
  }
  return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The stream's error state persists, so this one test also catches a failed open or write.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

void FillTracedTable(GridCells& cells, int width, int height, int lines) {
  // Column 0 holds line numbers; a width of 4000 gives 402 columns, labelled 0 to 4000 from column
  // 1.
  const int columns = width / 10 + 2;
  cells.SetColCount(columns);
  cells.SetRowCount(lines + 1);
  for (int k = 1; k < columns; ++k) {
    cells.SetCell(k, 0, IntToStr(std::int64_t{k - 1} * 10));
  }
  // A fixed seed gives the same table on every run.
  std::mt19937 random(12345);
  for (int r = 1; r <= lines; ++r) {
    cells.SetCell(0, r, IntToStr(r));
    int h = 1 + int(random() % std::uint32_t(height));
    for (int c = 1; c < columns; ++c) {
      // Each step moves by -30 to +30, held within 1 and height, so height must be at least 1.
      h = std::clamp(h + int(random() % 61) - 30, 1, height);
      cells.SetCell(c, r, IntToStr(h));
    }
  }
}

std::string MakeTableText(int rows, int cols) {
  std::mt19937 random(54321);
  std::string text;
  text.reserve(std::size_t(rows) * std::size_t(cols) * 5);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // The corner cell matches no branch and stays empty, but still gets its comma.
      if (r == 0 && c > 0) {
        text += IntToStr(std::int64_t{c - 1} * 10);
      } else if (r > 0 && c == 0) {
        text += IntToStr(r);
      } else if (r > 0) {
        text += IntToStr(1 + random() % 9999);
      }
      text += ',';
    }
    text += "\r\n";
  }
  return text;
}

std::uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      std::uint64_t kib = 0;
      fields >> kib;
      // The kernel's kB here are units of 1024 bytes.
      return kib * 1024;
    }
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

}  // namespace vantrel::bench
