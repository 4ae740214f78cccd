// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/plot_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/trace_inks.h"
#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

constexpr double kMaxSlant = 0.026;  // tan of 1.5 degrees
constexpr int kSlants = 13;
// A frame line crosses most of the picture.
constexpr double kLongShare = 0.45;
// Ink this far from the paper may be a line's, and this far is some ink (a
// scan's paper is mottled less); a frame's line is at least this share as
// dark as the darkest long line, and black always is.
constexpr int kFaint = 40;
constexpr int kSome = 16;
constexpr double kFrameShare = 0.6;
constexpr double kBlack = 173;

// The outermost long lines along one direction: `length` pixels along it,
// `across` pixels across. strength(a, b) is how far the pixel at `a` along
// and `b` across lies from the paper (0 to 441). A line is long where it is
// inked along most of the picture, and a frame's where it
// carries about as much ink across it as the darkest long line: a black frame
// over light grid lines, and on a washed-out scan a thin grey one over
// lighter grid lines still.
template <class Strength>
void OutermostLines(int length, int across, const Strength& strength, FrameLine& first,
                    FrameLine& last) {
  first = {0, 0};
  last = {double(across - 1), 0};
  if (length < 8 || across < 8) {
    return;
  }
  const double middle = (length - 1) / 2.0;
  // Every other pixel along the line, every slant: how many are inked and
  // how much ink they all hold.
  std::vector<int> counts(std::size_t(kSlants) * std::size_t(across), 0);
  std::vector<std::int64_t> sums(counts.size(), 0);
  for (int a = 0; a < length; a += 2) {
    for (int b = 0; b < across; ++b) {
      const int d = strength(a, b);
      if (d < kSome) {
        continue;
      }
      const int inked = d >= kFaint ? 1 : 0;
      for (int k = 0; k < kSlants; ++k) {
        const double slope = kMaxSlant * (2.0 * k / (kSlants - 1) - 1);
        const int bin = int(std::lround(b - slope * (a - middle)));
        if (bin >= 0 && bin < across) {
          counts[std::size_t(k) * across + std::size_t(bin)] += inked;
          sums[std::size_t(k) * across + std::size_t(bin)] += d;
        }
      }
    }
  }
  const int needed = int(kLongShare * length / 2);
  // A line drawn between two rows, or blurred by a scan, shares its ink with
  // the rows beside it: its ink is that of the pair of rows that holds most
  // of it, at the slant where they hold most (beside it, the line's ink falls
  // into more rows), with the rows on either side, over its length inked.
  auto sumAt = [&](int k, int bin) -> std::int64_t {
    return k < 0 || k >= kSlants || bin < 0 || bin >= across
               ? 0
               : sums[std::size_t(k) * across + std::size_t(bin)];
  };
  auto pairAt = [&](int k, int bin) { return sumAt(k, bin) + sumAt(k, bin + 1); };
  struct Line {
    double at;  // across, at the middle along
    double slope;
    double ink;
  };
  std::vector<Line> lines;
  double darkest = 0;
  for (int k = 0; k < kSlants; ++k) {
    for (int bin = 0; bin + 1 < across; ++bin) {
      const std::size_t i = std::size_t(k) * across + std::size_t(bin);
      const int length = std::max(counts[i], counts[i + 1]);
      if (length < needed) {
        continue;
      }
      const std::int64_t pair = pairAt(k, bin);
      bool peak = true;
      for (int dk = -1; dk <= 1 && peak; ++dk) {
        for (int db = -1; db <= 1; ++db) {
          const std::int64_t other = pairAt(k + dk, bin + db);
          // Ties go to the more nearly level slant, then to the first.
          const int level = std::abs(k - kSlants / 2);
          const int otherLevel = std::abs(k + dk - kSlants / 2);
          if (other > pair ||
              (other == pair &&
               (otherLevel < level || (otherLevel == level && (dk < 0 || (dk == 0 && db < 0)))))) {
            peak = false;
            break;
          }
        }
      }
      if (!peak) {
        continue;
      }
      const double ink = double(sumAt(k, bin - 1) + pair + sumAt(k, bin + 2)) / length;
      const double slope = kMaxSlant * (2.0 * k / (kSlants - 1) - 1);
      lines.push_back({bin + double(sumAt(k, bin + 1)) / double(pair), slope, ink});
      darkest = std::max(darkest, ink);
    }
  }
  const double dark = std::min(kBlack, kFrameShare * darkest);
  const Line* lowest = nullptr;
  const Line* highest = nullptr;
  for (const Line& line : lines) {
    if (line.ink < dark) {
      continue;
    }
    if (!lowest || line.at < lowest->at) {
      lowest = &line;
    }
    if (!highest || line.at > highest->at) {
      highest = &line;
    }
  }
  if (!lowest) {
    return;
  }
  const FrameLine low{lowest->at - lowest->slope * middle, lowest->slope};
  const FrameLine high{highest->at - highest->slope * middle, highest->slope};
  if (highest->at - lowest->at >= across / 4.0) {
    first = low;
    last = high;
  } else if (lowest->at < across / 2.0) {
    // One line: the edge on its side (a chart without a box has its axes).
    first = low;
  } else {
    last = high;
  }
}

}  // namespace

bool PlotFrame::Inside(double x, double y) const {
  return y > top.At(x) + 1 && y < bottom.At(x) - 1 && x > left.At(y) + 1 && x < right.At(y) - 1;
}

PlotFrame FindPlotFrame(const TBitmap& picture, std::uint32_t background) {
  const int w = picture.Width();
  const int h = picture.Height();
  PlotFrame frame;
  auto strength = [&](int x, int y) {
    return int(tracing::Distance(picture.Pixel(x, y) & 0xFFFFFF, background));
  };
  OutermostLines(
      w, h, [&](int x, int y) { return strength(x, y); }, frame.top, frame.bottom);
  OutermostLines(
      h, w, [&](int y, int x) { return strength(x, y); }, frame.left, frame.right);
  return frame;
}

}  // namespace vantrel::markers
