// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/trace_all.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "commands/chart_marks.h"
#include "commands/table_edits.h"
#include "platform/core/grid_cells.h"

namespace vantrel {

namespace {

// The print of a legend's words is scaled up to this height for the reader;
// print this far beyond the text's box is still the text's.
constexpr int kPrintHeight = 40;
constexpr int kTextMargin = 2;
// Paper around the words cut out: a reader misses a thin letter at the edge.
constexpr int kCutMargin = 8;
// A letter is at most this large; the blobs of a name's words lie this near
// (of their print's height), its words this near.
constexpr int kLargestLetter = 60;
constexpr double kWordGap = 0.6;
constexpr double kNameGap = 1.5;

}  // namespace

std::string LegendWords(const ChartLightness& chart, const std::vector<Blob>& blobs,
                        const LegendEntry& entry, TextReader& reader) {
  const PixelBox& text = entry.text;
  if (text.Empty()) {
    return {};
  }
  const bool right = text.left >= entry.sample.right;
  // The print in the entry's rows beside the sample, none of the sample's.
  std::vector<Blob> print;
  for (const Blob& blob : blobs) {
    const double middle = blob.box.CentreY();
    const bool inRows = middle >= text.top && middle <= text.bottom &&
                        blob.box.Height() <= text.bottom - text.top + 3;
    const bool beside =
        blob.box.left >= text.left - kTextMargin && blob.box.right <= text.right + kTextMargin;
    const bool onSample =
        blob.box.right >= entry.sample.left - 1 && blob.box.left <= entry.sample.right + 1 &&
        blob.box.bottom >= entry.sample.top - 1 && blob.box.top <= entry.sample.bottom + 1;
    if (inRows && beside && !onSample) {
      print.push_back(blob);
    }
  }
  std::vector<Word> words = WordsOf(print, kWordGap);
  if (words.empty()) {
    return {};
  }
  // From the word nearest the sample outward, while the gaps are a name's.
  std::sort(words.begin(), words.end(), [&](const Word& a, const Word& b) {
    return right ? a.box.left < b.box.left : a.box.right > b.box.right;
  });
  PixelBox box = words.front().box;
  std::vector<Blob> keep = words.front().blobs;
  for (std::size_t k = 1; k < words.size(); ++k) {
    const int gap = right ? words[k].box.left - box.right : box.left - words[k].box.right;
    if (gap > kNameGap * std::max(words[k].Size(), words.front().Size())) {
      break;
    }
    box.Add(words[k].box);
    keep.insert(keep.end(), words[k].blobs.begin(), words[k].blobs.end());
  }
  std::string name =
      reader.ReadLine(CutOut(chart, box, kCutMargin, 0, kPrintHeight, keep), TextSet::Any);
  // What the reader made of a marker's rest or a frame's edge beside the
  // words: tokens at the ends with no letter or digit.
  std::vector<std::string> tokens;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t end = std::min(name.find(' ', at), name.size());
    if (end > at) {
      tokens.push_back(name.substr(at, end - at));
    }
    at = end + 1;
  }
  const auto word = [](const std::string& token) {
    return std::any_of(token.begin(), token.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0 || c >= 0x80; });
  };
  while (!tokens.empty() && !word(tokens.back())) {
    tokens.pop_back();
  }
  while (!tokens.empty() && !word(tokens.front())) {
    tokens.erase(tokens.begin());
  }
  name.clear();
  for (const std::string& token : tokens) {
    name += (name.empty() ? "" : " ") + token;
  }
  const bool legible = !name.empty();
  return legible ? name : std::string();
}

TracedCurves TraceAllCurves(const TBitmap& picture, GridCells& cells, int firstLine,
                            TextReader* reader) {
  TracedCurves traced;
  traced.curves = FindCurves(picture);
  std::optional<ChartLightness> chart;
  std::vector<Blob> blobs;
  traced.reports = TraceFoundCurves(picture, traced.curves, cells, firstLine);
  for (std::size_t i = 0; i < traced.reports.size(); ++i) {
    const int line = firstLine + int(i);
    traced.filled += traced.reports[i].filled;
    traced.unsure += traced.reports[i].unsure;
    if (traced.reports[i].unsure > 0) {
      traced.unsureLines.push_back(line);
    }
    traced.labels.SetColor(line, traced.curves[i].color);
    const std::optional<LegendEntry>& legend = traced.curves[i].legend;
    if (reader != nullptr && legend) {
      if (!chart) {
        chart = LightnessOf(picture);
        blobs = SmallBlobs(*chart, kLargestLetter);
      }
      if (std::string words = LegendWords(*chart, blobs, *legend, *reader); !words.empty()) {
        traced.labels.SetName(line, std::move(words));
      }
    }
  }
  return traced;
}

bool LinesHoldHeights(const GridCells& cells, int first, int last) {
  last = std::min(last, cells.RowCount() - 1);
  for (int row = std::max(first, 1); row <= last; ++row) {
    const StoredCells stored = cells.StoredRow(row);
    const std::size_t cols = std::min<std::size_t>(stored.size(), std::size_t(cells.ColCount()));
    for (std::size_t col = 1; col < cols; ++col) {
      if (!stored[col].empty()) {
        return true;
      }
    }
  }
  return false;
}

double WorstResidual(const Calibration& calibration) {
  double worst = 0;
  for (const Axis axis : {Axis::X, Axis::Y}) {
    if (const AxisFit* fit = calibration.Fit(axis)) {
      for (const AxisPoint& point : calibration.Points(axis)) {
        worst = std::max(worst, fit->Residual(point));
      }
    }
  }
  return worst;
}

}  // namespace vantrel
