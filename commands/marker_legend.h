// SPDX-License-Identifier: GPL-3.0-or-later
// A legend's sample marker: a marker with a row of text beside it, right or
// left (as matplotlib and R put their labels after the sample, gnuplot
// before it), a short sample line between them allowed. No window.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/marker_finder.h"

namespace vantrel {
class TBitmap;
}

namespace vantrel::markers {

// Whether the marker at `centre`, `width` pixels wide, has text beside it;
// the ink of the `found` markers is not taken for letters.
bool BesideText(const TBitmap& picture, std::uint32_t background, const MarkerCentre& centre,
                double width, const std::vector<MarkerCentre>& found);

}  // namespace vantrel::markers
