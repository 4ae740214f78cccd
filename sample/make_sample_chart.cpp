// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the sample chart that ships beside the program: a 640 by 480 24-bit
// BMP with a light grid, axes with ticks and three smooth curves to trace. The
// blue curve is the right half of a bell whose peak sits on the left edge
// (x = 0), ready for the left-right mirror. No curve is red or green, so the
// program's red and lime lines stand out over them.
//
// Usage: make_sample_chart OUTPUT.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/bitmap.h"
#include "platform/core/byte_fields.h"

namespace {

using vantrel::TBitmap;
using vantrel::TCanvas;
using vantrel::TColor;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kAxisY = 440;  // the x axis; the y axis is the left edge
constexpr int kGridStep = 40;
constexpr TColor kGrid = 0xD8D8D8;
constexpr TColor kAxis = 0x000000;
constexpr TColor kBell = 0x0030C0;
constexpr TColor kRising = 0x8030A0;
constexpr TColor kWave = 0xE07000;

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

// A curve two pixels thick through y = f(x) for every x in [from, to].
void Curve(TCanvas& canvas, TColor color, int from, int to, const std::function<double(int)>& f) {
  canvas.SetPenColor(color);
  for (int offset = 0; offset < 2; ++offset) {
    canvas.MoveTo(from, int(std::lround(f(from))) + offset);
    for (int x = from + 1; x <= to; ++x) {
      canvas.LineTo(x, int(std::lround(f(x))) + offset);
    }
    canvas.LineTo(to + 1, int(std::lround(f(to))) + offset);
  }
}

void Draw(TBitmap& bitmap) {
  bitmap.SetSize(kWidth, kHeight);  // white
  TCanvas& canvas = bitmap.Canvas();

  canvas.SetPenColor(kGrid);
  for (int x = kGridStep; x < kWidth; x += kGridStep) {
    Line(canvas, x, 0, x, kAxisY);
  }
  for (int y = kAxisY - kGridStep; y >= 0; y -= kGridStep) {
    Line(canvas, 0, y, kWidth, y);
  }

  canvas.SetPenColor(kAxis);
  Line(canvas, 0, kAxisY, kWidth, kAxisY);
  Line(canvas, 0, 0, 0, kAxisY + 1);
  Line(canvas, 1, 0, 1, kAxisY + 1);
  for (int x = 0; x < kWidth; x += kGridStep / 2) {
    Line(canvas, x, kAxisY + 1, x, kAxisY + (x % kGridStep == 0 ? 8 : 4));
  }
  for (int y = kAxisY; y >= 0; y -= kGridStep / 2) {
    Line(canvas, 2, y, (kAxisY - y) % kGridStep == 0 ? 9 : 6, y);
  }

  // Right half of a bell, peak on the left edge.
  Curve(canvas, kBell, 0, kWidth - 1, [](int x) {
    const double sigma = 150.0;
    return kAxisY - 20 - 360.0 * std::exp(-double(x) * x / (2 * sigma * sigma));
  });
  // A logistic rise.
  Curve(canvas, kRising, 0, kWidth - 1,
        [](int x) { return kAxisY - 40 - 300.0 / (1.0 + std::exp(-(x - 380.0) / 55.0)); });
  // A damped wave.
  Curve(canvas, kWave, 0, kWidth - 1,
        [](int x) { return kAxisY - 180 - 110.0 * std::exp(-x / 420.0) * std::cos(x / 52.0); });
}

// Uncompressed 24-bit, bottom-up, with a 40-byte header.
std::string EncodeBmp(const TBitmap& bitmap) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) / 4 * 4;
  const std::uint32_t dataSize = stride * std::uint32_t(height);
  std::string out;
  out += "BM";
  vantrel::AppendLe32(out, 54 + dataSize);
  vantrel::AppendLe32(out, 0);
  vantrel::AppendLe32(out, 54);
  vantrel::AppendLe32(out, 40);
  vantrel::AppendLe32(out, std::uint32_t(width));
  vantrel::AppendLe32(out, std::uint32_t(height));
  vantrel::AppendLe16(out, 1);
  vantrel::AppendLe16(out, 24);
  vantrel::AppendLe32(out, 0);
  vantrel::AppendLe32(out, dataSize);
  vantrel::AppendLe32(out, 2835);
  vantrel::AppendLe32(out, 2835);
  vantrel::AppendLe32(out, 0);
  vantrel::AppendLe32(out, 0);
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = bitmap.Pixel(x, y);
      row[std::size_t(x) * 3] = char(p & 0xFF);
      row[std::size_t(x) * 3 + 1] = char((p >> 8) & 0xFF);
      row[std::size_t(x) * 3 + 2] = char((p >> 16) & 0xFF);
    }
    out += row;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  TBitmap bitmap;
  Draw(bitmap);
  const std::string bytes = EncodeBmp(bitmap);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
