// SPDX-License-Identifier: GPL-3.0-or-later
// The guides drawn the plain way, stroke by stroke on the canvas: what
// LoadPictureWithGuides must leave, pixel for pixel, label for label.
#pragma once

#include <string>

#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel {

// Red guides at every x multiple of 10 from 0 to `width` inclusive, each from
// the top row down to `height`, labelling header cells 1, 2, ... with their x.
inline void DrawGuides(TCanvas& canvas, GridCells& cells, int width, int height) {
  int k = 0;
  for (int x = 0; x <= width; x += 10) {
    ++k;
    std::string label = IntToStr(x);
    if (cells.Cell(k, 0) != label) {
      cells.SetCell(k, 0, std::move(label));
    }
    canvas.SetPenColor(clRed);
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, height);
  }
}

}  // namespace vantrel
