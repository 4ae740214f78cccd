// SPDX-License-Identifier: GPL-3.0-or-later
// A legend's sample marker: a marker with a row of text beside it, right or
// left (as matplotlib and R put their labels after the sample, gnuplot
// before it), a short sample line (or error bar) between them allowed, and
// thin lines across the row (ticks, grid lines) no part of it; the text
// grey or black, not coloured like other sets' markers. No window.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/marker_finder.h"

namespace vantrel {
class TBitmap;
}

namespace vantrel::markers {

// Whether the marker at `centre`, `width` pixels wide, of colour `marker`
// (0x00RRGGBB), has text beside it; the ink of the `found` markers, and
// ink of the marker's own hue, is not taken for letters.
bool BesideText(const TBitmap& picture, std::uint32_t background, std::uint32_t marker,
                const MarkerCentre& centre, double width, const std::vector<MarkerCentre>& found);

}  // namespace vantrel::markers
