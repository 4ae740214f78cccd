// SPDX-License-Identifier: GPL-3.0-or-later
// The clicked marker of "Find similar markers": its colours, its middle and
// its size, from its own pixels, before any template is made. No window.
#pragma once

#include <cstdint>

#include "commands/marker_match.h"

namespace vantrel {
class TBitmap;
}

namespace vantrel::markers {

// The paper, the marker's colour and the share of it in every pixel, and
// the marker's middle and radius.
struct Seed {
  std::uint32_t background = 0;
  std::uint32_t color = 0;
  InkMap map;
  double x = 0;  // the marker's middle, from its ink
  double y = 0;
  double radius = 0;
};

// The marker under (x, y), or near it (a click in an open marker's hole):
// false where there is none.
bool FindSeed(const TBitmap& picture, int x, int y, Seed& seed);

}  // namespace vantrel::markers
