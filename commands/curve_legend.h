// SPDX-License-Identifier: GPL-3.0-or-later
// A chart's legend, found from the curves it names: each curve's sample line
// (a short level stroke of its colour where the curve itself does not run),
// the samples of several curves lined up one under the other (or side by
// side), and the text beside each. It gives the curves their order and
// their names' place, and tells the curve finder where not to look. No
// window.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "commands/chart_marks.h"

namespace vantrel {

class TBitmap;

// A curve's entry in the legend: its sample line and the text beside it.
struct LegendEntry {
  PixelBox sample;
  PixelBox text;
};

// A curve as the legend finder needs it: its colour and the heights its line
// has, by table column.
struct LegendCurve {
  std::uint32_t color = 0;
  const std::map<int, int>* heights = nullptr;
};

struct FoundLegend {
  // Legend order; `curve` indexes the curves given.
  struct Entry {
    std::size_t curve = 0;
    LegendEntry entry;
  };
  std::vector<Entry> entries;
  PixelBox box;  // every sample and text, with a margin; empty without a legend
};

// The legend of the curves on `picture` (as its file holds it), given the
// picture's papers (chart_papers). A legend has the samples of two curves at
// least, lined up; none is found otherwise.
FoundLegend FindLegend(const TBitmap& picture, const std::vector<LegendCurve>& curves,
                       const std::vector<std::uint32_t>& papers);

}  // namespace vantrel
