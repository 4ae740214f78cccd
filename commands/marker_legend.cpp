// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/marker_legend.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "commands/marker_recheck.h"
#include "commands/trace_inks.h"
#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

// A run of ink with more hue than this is no label's: a scan washes another
// set's markers and bars out to 22 (the corpus' labels, black or grey on a
// tinted paper, reach 14).
constexpr double kColouredRun = 18;
// A marker coloured at least so (from the paper, less its grey) tells its
// own ink from a label's; a run with at least this share of that hue, turned
// little from it, is its ink.
constexpr double kColouredOwn = 12;
constexpr double kOwnShare = 0.3;

bool Inked(const TBitmap& picture, std::uint32_t background, int x, int y) {
  return tracing::DistanceSquared(picture.Pixel(x, y) & 0xFFFFFF, background) >= 90 * 90;
}

// Glyphs along one side: the inked columns of a band as high as a line of
// text, in runs; a first long, thin run is a sample line.
bool TextOnSide(const TBitmap& picture, std::uint32_t background, std::uint32_t marker,
                const MarkerCentre& centre, double width, int side,
                const std::vector<MarkerCentre>& found) {
  const int halfBand = int(std::ceil(std::max(0.75 * width, 7.0)));
  const int top = std::max(0, int(std::lround(centre.y)) - halfBand);
  const int bottom = std::min(picture.Height() - 1, int(std::lround(centre.y)) + halfBand);
  const int start = int(std::lround(centre.x + side * (width / 2 + 2)));
  const int length = 90;
  std::vector<int> columnInk;
  std::vector<int> columnTop;
  std::vector<int> columnBottom;
  // How each column's ink differs from the paper, channel by channel.
  std::vector<std::array<double, 3>> columnShade;
  for (int i = 0; i < length; ++i) {
    const int x = start + side * i;
    int ink = 0;
    int first = bottom + 1;
    int last = top - 1;
    std::array<double, 3> shade{};
    if (x >= 0 && x < picture.Width()) {
      const bool markerHere = std::any_of(found.begin(), found.end(), [&](const MarkerCentre& m) {
        return std::abs(m.x - x) <= width / 2 + 1 && std::abs(m.y - centre.y) <= width;
      });
      for (int y = top; y <= bottom && !markerHere; ++y) {
        if (Inked(picture, background, x, y)) {
          ++ink;
          first = std::min(first, y);
          last = std::max(last, y);
          const std::uint32_t color = picture.Pixel(x, y);
          for (std::size_t k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * int(k);
            shade[k] += double((color >> shift) & 0xFF) - double((background >> shift) & 0xFF);
          }
        }
      }
    }
    columnInk.push_back(ink);
    columnTop.push_back(first);
    columnBottom.push_back(last);
    columnShade.push_back(shade);
  }
  struct Run {
    int begin;
    int end;  // past the last
    int top;
    int bottom;
    int ink = 0;
    std::array<double, 3> shade{};
    // How coloured its ink is: a label is written in grey or black, a
    // coloured run is a marker of another set.
    double Hue() const { return Chroma().Length(); }
    markers::Chroma Chroma() const {
      const double grey = (shade[0] + shade[1] + shade[2]) / 3;
      markers::Chroma chroma;
      for (std::size_t k = 0; k < 3; ++k) {
        chroma.c[k] = (shade[k] - grey) / std::max(1, ink);
      }
      return chroma;
    }
  };
  // The marker's own hue, from the paper: a run of it is its set's (an error
  // bar or a marker left unsure beside it), which a scan washes out below a
  // coloured run's hue, not a label's.
  markers::Chroma own;
  {
    std::array<double, 3> d{};
    for (std::size_t k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * int(k);
      d[k] = double((marker >> shift) & 0xFF) - double((background >> shift) & 0xFF);
    }
    const double grey = (d[0] + d[1] + d[2]) / 3;
    for (std::size_t k = 0; k < 3; ++k) {
      own.c[k] = d[k] - grey;
    }
  }
  auto ownInk = [&](const Run& run) {
    const markers::Chroma chroma = run.Chroma();
    return own.Length() >= kColouredOwn && chroma.Length() >= kOwnShare * own.Length() &&
           markers::SameHue(own, chroma);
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
      run.ink += columnInk[std::size_t(i)];
      for (std::size_t k = 0; k < 3; ++k) {
        run.shade[k] += columnShade[std::size_t(i)][k];
      }
      ++i;
    }
    run.end = i;
    // A thin line into or across the band (a tick, a grid line) is no
    // glyph, and parts none.
    if (run.end - run.begin > 2 || (run.top > top && run.bottom < bottom)) {
      runs.push_back(run);
    }
  }
  std::size_t first = 0;
  if (!runs.empty() && runs[0].end - runs[0].begin >= 8 &&
      (runs[0].bottom - runs[0].top <= 3 || runs[0].Hue() > kColouredRun)) {
    first = 1;  // the sample's line, or its error bar with caps
  }
  if (runs.size() <= first ||
      runs[first].begin - (first == 1 ? runs[0].end : 0) > std::max(3 * width, 30.0)) {
    return false;
  }
  // Letters: at least three close after each other, most of them taller
  // than a line is thick; a run wider than a letter is several (blurred
  // or smoothed letters touch).
  int letters = 0;
  int tall = 0;
  int end = runs[first].begin;
  for (std::size_t r = first; r < runs.size(); ++r) {
    const Run& run = runs[r];
    if (run.begin - end > 12 || run.end - run.begin > 40 || run.Hue() > kColouredRun ||
        ownInk(run)) {
      break;
    }
    const int high = run.bottom - run.top + 1;
    const int glyphs = std::max(1, int((run.end - run.begin) / std::max(4.0, 0.7 * high)));
    letters += glyphs;
    tall += high >= 5 ? glyphs : 0;
    end = run.end;
  }
  return letters >= 3 && tall * 2 >= letters;
}

}  // namespace

bool BesideText(const TBitmap& picture, std::uint32_t background, std::uint32_t marker,
                const MarkerCentre& centre, double width, const std::vector<MarkerCentre>& found) {
  return TextOnSide(picture, background, marker, centre, width, 1, found) ||
         TextOnSide(picture, background, marker, centre, width, -1, found);
}

}  // namespace vantrel::markers
