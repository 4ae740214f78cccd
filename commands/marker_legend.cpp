// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/marker_legend.h"

#include <algorithm>
#include <cmath>

#include "commands/trace_inks.h"
#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

bool Inked(const TBitmap& picture, std::uint32_t background, int x, int y) {
  return tracing::DistanceSquared(picture.Pixel(x, y) & 0xFFFFFF, background) >= 90 * 90;
}

// Glyphs along one side: the inked columns of a band as high as a line of
// text, in runs; a first long, thin run is a sample line.
bool TextOnSide(const TBitmap& picture, std::uint32_t background, const MarkerCentre& centre,
                double width, int side, const std::vector<MarkerCentre>& found) {
  const int halfBand = int(std::ceil(std::max(0.75 * width, 7.0)));
  const int top = std::max(0, int(std::lround(centre.y)) - halfBand);
  const int bottom = std::min(picture.Height() - 1, int(std::lround(centre.y)) + halfBand);
  const int start = int(std::lround(centre.x + side * (width / 2 + 2)));
  const int length = 90;
  std::vector<int> columnInk;
  std::vector<int> columnTop;
  std::vector<int> columnBottom;
  for (int i = 0; i < length; ++i) {
    const int x = start + side * i;
    int ink = 0;
    int first = bottom + 1;
    int last = top - 1;
    if (x >= 0 && x < picture.Width()) {
      const bool markerHere = std::any_of(found.begin(), found.end(), [&](const MarkerCentre& m) {
        return std::abs(m.x - x) <= width / 2 + 1 && std::abs(m.y - centre.y) <= width;
      });
      for (int y = top; y <= bottom && !markerHere; ++y) {
        if (Inked(picture, background, x, y)) {
          ++ink;
          first = std::min(first, y);
          last = std::max(last, y);
        }
      }
    }
    columnInk.push_back(ink);
    columnTop.push_back(first);
    columnBottom.push_back(last);
  }
  struct Run {
    int begin;
    int end;  // past the last
    int top;
    int bottom;
  };
  std::vector<Run> runs;
  for (int i = 0; i < length;) {
    if (columnInk[std::size_t(i)] == 0) {
      ++i;
      continue;
    }
    Run run{i, i, bottom, top};
    while (i < length && columnInk[std::size_t(i)] > 0) {
      run.top = std::min(run.top, columnTop[std::size_t(i)]);
      run.bottom = std::max(run.bottom, columnBottom[std::size_t(i)]);
      ++i;
    }
    run.end = i;
    runs.push_back(run);
  }
  std::size_t first = 0;
  if (!runs.empty() && runs[0].end - runs[0].begin >= 8 && runs[0].bottom - runs[0].top <= 3) {
    first = 1;  // the sample's line
  }
  if (runs.size() <= first ||
      runs[first].begin - (first == 1 ? runs[0].end : 0) > std::max(3 * width, 30.0)) {
    return false;
  }
  // Letters: at least three short runs close after each other, most of
  // them taller than a line is thick.
  int letters = 0;
  int tall = 0;
  int end = runs[first].begin;
  for (std::size_t r = first; r < runs.size(); ++r) {
    const Run& run = runs[r];
    if (run.begin - end > 12 || run.end - run.begin > 40) {
      break;
    }
    ++letters;
    tall += run.bottom - run.top >= 4 ? 1 : 0;
    end = run.end;
  }
  return letters >= 3 && tall * 2 >= letters;
}

}  // namespace

bool BesideText(const TBitmap& picture, std::uint32_t background, const MarkerCentre& centre,
                double width, const std::vector<MarkerCentre>& found) {
  return TextOnSide(picture, background, centre, width, 1, found) ||
         TextOnSide(picture, background, centre, width, -1, found);
}

}  // namespace vantrel::markers
