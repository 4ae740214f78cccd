// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/autotests/drawn_markers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel::drawn {

// Draws markers and lines straight into a bitmap's pixels, then changes the pixels as a scan or a
// JPEG would. DrawMarker and DrawLine each describe their ink as a yes or no test of a point, and
// Paint turns that test into antialiased pixels, so a centre can lie anywhere between pixels.
// Blur, SmearHue and Mottle work in place on whatever the picture holds, so they come after the
// drawing, and their order changes the result. Near looks up a found centre by its expected place.
const char* NameOf(Shape shape) {
  switch (shape) {
    case Shape::Disc:
      return "Disc";
    case Shape::Ring:
      return "Ring";
    case Shape::Square:
      return "Square";
    case Shape::OpenSquare:
      return "OpenSquare";
    case Shape::Diamond:
      return "Diamond";
    case Shape::Triangle:
      return "Triangle";
    case Shape::Equilateral:
      return "Equilateral";
    case Shape::Cross:
      return "Cross";
    case Shape::Plus:
      return "Plus";
  }
  return "";
}

bool Inside(Shape shape, double size, double dx, double dy) {
  const double half = size / 2;
  // Stroke width in pixels of the ring, the open square, the cross and the plus, whatever their
  // size.
  constexpr double kLine = 1.4;
  switch (shape) {
    case Shape::Disc:
      return std::hypot(dx, dy) <= half;
    case Shape::Ring:
      // The stroke lies inside the outline: at size 10 the ink runs from radius 3.6 to 5.
      return std::abs(std::hypot(dx, dy) - (half - kLine / 2)) <= kLine / 2;
    case Shape::Square:
      return std::max(std::abs(dx), std::abs(dy)) <= half;
    case Shape::OpenSquare:
      return std::max(std::abs(dx), std::abs(dy)) <= half &&
             std::max(std::abs(dx), std::abs(dy)) >= half - kLine;
    case Shape::Diamond:
      // A square of side `size` stood on its corner, so it reaches past half: at size 10 the
      // corners are 7.07 from the centre.
      return std::abs(dx) + std::abs(dy) <= half * std::sqrt(2.0);
    case Shape::Triangle:  // in a square box, apex up, as matplotlib draws it
      return dy <= half && dy >= -half && std::abs(dx) <= (dy + half) / 2;
    case Shape::Equilateral: {  // side `size`, its centroid at (0, 0)
      const double high = size * std::sqrt(3.0) / 2;
      // The centroid lies two thirds of the height below the apex: at size 10 the apex is at dy
      // -5.77, the base at 2.89, and the base reaches 5 each way.
      return dy <= high / 3 && dy >= -2 * high / 3 &&
             std::abs(dx) <= (dy + 2 * high / 3) / std::sqrt(3.0);
    }
    case Shape::Cross:
      // |dx - dy| is the distance from the diagonal times the root of 2, so this bound keeps half
      // a stroke on each side of it. The box cuts off the arms' ends.
      return std::max(std::abs(dx), std::abs(dy)) <= half &&
             std::min(std::abs(dx - dy), std::abs(dx + dy)) <= kLine / std::sqrt(2.0);
    case Shape::Plus:
      return (std::abs(dy) <= kLine / 2 && std::abs(dx) <= half) ||
             (std::abs(dx) <= kLine / 2 && std::abs(dy) <= half);
  }
  return false;
}

// The box only limits which pixels are tried. It must reach at least half a pixel past the ink on
// the right and bottom, because int() drops the fraction there; parts outside the picture are
// skipped.
void Paint(TBitmap& picture, std::uint32_t color, double x0, double y0, double x1, double y1,
           const std::function<bool(double, double)>& inked) {
  for (int y = std::max(0, int(std::floor(y0))); y <= std::min(picture.Height() - 1, int(y1));
       ++y) {
    for (int x = std::max(0, int(std::floor(x0))); x <= std::min(picture.Width() - 1, int(x1));
         ++x) {
      int hits = 0;
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          // Pixel centres are at whole numbers, so the samples of pixel x run from x - 0.4375 to x
          // + 0.4375.
          hits += inked(x - 0.5 + (i + 0.5) / 8, y - 0.5 + (j + 0.5) / 8) ? 1 : 0;
        }
      }
      if (hits == 0) {
        continue;
      }
      std::uint32_t& pixel = picture.Pixels()[std::size_t(y) * picture.Width() + x];
      std::uint32_t out = 0xFF000000;
      for (const int shift : {16, 8, 0}) {
        const double a = double((pixel >> shift) & 0xFF);
        const double b = double((color >> shift) & 0xFF);
        // Moves each channel towards the colour by the covered share: from 255 towards 31 with 32
        // of 64 samples hit gives 143.
        out |= std::uint32_t(std::lround(a + (b - a) * hits / 64.0)) << shift;
      }
      pixel = out;
    }
  }
}

void DrawMarker(TBitmap& picture, Shape shape, double size, double cx, double cy,
                std::uint32_t color) {
  // A box of `size` each way, not half, leaves room for the diamond's corners and the
  // equilateral's apex.
  Paint(picture, color, cx - size, cy - size, cx + size, cy + size,
        [&](double x, double y) { return Inside(shape, size, x - cx, y - cy); });
}

void DrawLine(TBitmap& picture, double ax, double ay, double bx, double by, double width,
              std::uint32_t color) {
  const double length = std::hypot(bx - ax, by - ay);
  Paint(picture, color, std::min(ax, bx) - width, std::min(ay, by) - width,
        std::max(ax, bx) + width, std::max(ay, by) + width, [&](double x, double y) {
          // The nearest place on the line as a share of its length, held to 0 to 1, which gives
          // round ends. The two ends must differ, as the length is a divisor.
          const double t = std::clamp(
              ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / (length * length), 0.0, 1.0);
          return std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) <= width / 2;
        });
}

void Blur(TBitmap& picture) {
  const int w = picture.Width();
  const int h = picture.Height();
  // Read from a copy, since the neighbours above and to the left have already been overwritten.
  const std::vector<std::uint32_t> before(picture.Pixels(), picture.Pixels() + std::size_t(w) * h);
  // The outermost rows and columns lack neighbours and stay as they were.
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      std::uint32_t out = 0xFF000000;
      for (const int shift : {16, 8, 0}) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int weight = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1);
            sum += weight * int((before[std::size_t(y + dy) * w + x + dx] >> shift) & 0xFF);
          }
        }
        out |= std::uint32_t((sum + 8) / 16) << shift;
      }
      picture.Pixels()[std::size_t(y) * w + x] = out;
    }
  }
}

// Sums each channel's distance from its pixel's grey over a block, then adds the mean distance to
// every pixel's own grey. `block` must be at least 1, and strips at the right and bottom too
// narrow for a whole block keep their colour.
void SmearHue(TBitmap& picture, int block) {
  const int w = picture.Width();
  for (int by = 0; by + block <= picture.Height(); by += block) {
    for (int bx = 0; bx + block <= w; bx += block) {
      std::array<double, 3> hue{};
      for (int y = by; y < by + block; ++y) {
        for (int x = bx; x < bx + block; ++x) {
          const std::uint32_t p = picture.Pixel(x, y);
          const double grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
          for (int k = 0; k < 3; ++k) {
            hue[std::size_t(k)] += double((p >> (16 - 8 * k)) & 0xFF) - grey;
          }
        }
      }
      for (int y = by; y < by + block; ++y) {
        for (int x = bx; x < bx + block; ++x) {
          const std::uint32_t p = picture.Pixel(x, y);
          const double grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
          std::uint32_t out = 0xFF000000;
          for (int k = 0; k < 3; ++k) {
            const double v = grey + hue[std::size_t(k)] / (block * block);
            // The distances add up to zero over the channels, so the grey holds except where a
            // channel is cut off here. One red pixel among three white ones, at block 2, turns the
            // white ones to 255, 234, 234.
            out |= std::uint32_t(std::clamp(std::lround(v), 0L, 255L)) << (16 - 8 * k);
          }
          picture.Pixels()[std::size_t(y) * w + x] = out;
        }
      }
    }
  }
}

void Mottle(TBitmap& picture, int amount) {
  std::uint32_t state = 12345;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      std::uint32_t& pixel = picture.Pixels()[std::size_t(y) * picture.Width() + x];
      std::uint32_t out = 0xFF000000;
      for (const int shift : {16, 8, 0}) {
        state = state * 1664525u + 1013904223u;
        // For an amount of 3 the remainder is 0 to 6, so the offset is -3 to 3. The upper bits are
        // used because the low bits of such a generator repeat after a short cycle.
        const int off = int((state >> 16) % std::uint32_t(2 * amount + 1)) - amount;
        out |= std::uint32_t(std::clamp(int((pixel >> shift) & 0xFF) + off, 0, 255)) << shift;
      }
      pixel = out;
    }
  }
}

void Fill(TBitmap& picture, std::uint32_t color) {
  std::fill_n(picture.Pixels(), std::size_t(picture.Width()) * picture.Height(),
              0xFF000000 | color);
}

// The result points into `points`, so it is good only while that vector lives unchanged.
const MarkerCentre* Near(const std::vector<MarkerCentre>& points, Place p, double reach) {
  const MarkerCentre* best = nullptr;
  for (const MarkerCentre& c : points) {
    const double d = std::hypot(c.x - p.x, c.y - p.y);
    // `reach` shrinks to the best distance so far. A point exactly at the reach is not taken, and
    // of two equally near the first wins.
    if (d < reach) {
      reach = d;
      best = &c;
    }
  }
  return best;
}

}  // namespace vantrel::drawn
