// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/chart_papers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/bitmap.h"

namespace vantrel {

namespace {

// Two papers this near are one (a scan's noise).
constexpr int kSamePaperDistance = 16;
// A paper colour covers at least this share of the picture.
constexpr double kPaperShare = 0.04;
constexpr double kLeastBlend = 0.15;
constexpr double kBlendOff = 30;

}  // namespace

// The paper colours of a chart: the picture's commonest colours (a figure's
// margin, a plot area's fill), each as the mean of the colours near it, so
// that a scan's noisy paper is one colour.
std::vector<std::uint32_t> PaperColors(const TBitmap& picture) {
  constexpr int kCells = 1 << 15;
  std::vector<std::uint32_t> counts(kCells, 0);
  std::vector<std::array<std::uint64_t, 3>> sums(kCells, {0, 0, 0});
  const int w = picture.Width();
  const int h = picture.Height();
  const std::uint32_t* pixels = picture.Pixels();
  const std::size_t total = std::size_t(w) * std::size_t(h);
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint32_t c = pixels[i];
    const int cell = int(((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F));
    ++counts[cell];
    sums[cell][0] += Channel(c, 16);
    sums[cell][1] += Channel(c, 8);
    sums[cell][2] += Channel(c, 0);
  }
  // Each cell's count with its neighbours'.
  auto block = [&](int cell, std::array<std::uint64_t, 3>* sum) {
    const int r = cell >> 10;
    const int g = (cell >> 5) & 31;
    const int b = cell & 31;
    std::uint64_t n = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dg = -1; dg <= 1; ++dg) {
        for (int db = -1; db <= 1; ++db) {
          const int rr = r + dr;
          const int gg = g + dg;
          const int bb = b + db;
          if (rr < 0 || rr > 31 || gg < 0 || gg > 31 || bb < 0 || bb > 31) {
            continue;
          }
          const int other = (rr << 10) | (gg << 5) | bb;
          n += counts[other];
          if (sum != nullptr) {
            for (int k = 0; k < 3; ++k) {
              (*sum)[k] += sums[other][k];
            }
          }
        }
      }
    }
    return n;
  };
  std::vector<std::pair<std::uint64_t, int>> candidates;
  for (int cell = 0; cell < kCells; ++cell) {
    if (counts[cell] > 0) {
      const std::uint64_t n = block(cell, nullptr);
      if (double(n) >= kPaperShare * double(total)) {
        candidates.emplace_back(n, cell);
      }
    }
  }
  std::sort(candidates.rbegin(), candidates.rend());
  std::vector<std::uint32_t> papers;
  for (const auto& candidate : candidates) {
    std::array<std::uint64_t, 3> sum = {0, 0, 0};
    block(candidate.second, &sum);
    // Named, not bound: clang 14, which builds the fuzz targets, cannot
    // capture a structured binding.
    const std::uint64_t n = std::max<std::uint64_t>(candidate.first, 1);
    const auto mean = [&](int k) { return std::uint32_t(sum[k] / n); };
    const std::uint32_t color = (mean(0) << 16) | (mean(1) << 8) | mean(2);
    const bool known = std::any_of(papers.begin(), papers.end(), [&](std::uint32_t paper) {
      return DistanceSquared(paper, color) < kSamePaperDistance * kSamePaperDistance;
    });
    if (!known) {
      papers.push_back(color);
    }
  }
  return papers;
}

// How far a colour is from the nearest paper (squared).
int InkStrength(std::uint32_t color, const std::vector<std::uint32_t>& papers) {
  int nearest = 3 * 255 * 255;
  for (const std::uint32_t paper : papers) {
    nearest = std::min(nearest, DistanceSquared(color & 0xFFFFFF, paper));
  }
  return nearest;
}

bool BlendOf(std::uint32_t pale, std::uint32_t strong, const std::vector<std::uint32_t>& papers) {
  for (const std::uint32_t paper : papers) {
    double along = 0;
    double length = 0;
    for (const int shift : {16, 8, 0}) {
      const double toStrong = Channel(strong, shift) - Channel(paper, shift);
      along += (Channel(pale, shift) - Channel(paper, shift)) * toStrong;
      length += toStrong * toStrong;
    }
    if (length <= 0) {
      continue;
    }
    const double t = along / length;
    double off = 0;
    for (const int shift : {16, 8, 0}) {
      const double on =
          Channel(paper, shift) + t * (Channel(strong, shift) - Channel(paper, shift));
      off += (Channel(pale, shift) - on) * (Channel(pale, shift) - on);
    }
    if (t >= kLeastBlend && t <= 1.1 && off <= kBlendOff * kBlendOff) {
      return true;
    }
  }
  return false;
}

}  // namespace vantrel
