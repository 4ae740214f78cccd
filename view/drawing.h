// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the trace table over the picture: the guides with their column
// header, and each traced line. The header row gives every column's x.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/bitmap.h"

namespace vantrel {

class GridCells;
class TCanvas;

// Loads the picture file and draws the guides: red guides at every x multiple
// of 10 from 0 to the width inclusive, each from the top row down, header cells
// 1, 2, ... labelled with their x, and the pen left red at the last guide's
// foot. Each guide pixel is set while its row is decoded, which saves a pass
// over the whole picture.
// Like the load, the guides are not reported through the canvas' change
// callback: whoever loads a picture repaints all of it. A failed load changes
// neither the picture nor the header.
void LoadPictureWithGuides(TBitmap& picture, GridCells& cells, const std::string& fileName);
// The same with the picture read by `load` instead of the BMP decoder; the
// guides come out the same whatever reads the picture.
void LoadPictureWithGuides(TBitmap& picture, GridCells& cells, const PictureLoad& load);

// Draws row `row` in `color`, column by column from 1 to ColCount - 1: joins
// neighbouring non-empty cells; an empty cell breaks the line. Raises the
// conversion error for a header or height that is not a number, and the
// list-index error for a negative row.
void DrawTableLine(TCanvas& canvas, const GridCells& cells, int row, int pictureHeight,
                   std::uint32_t color);

// Every line of the table, rows 1 to RowCount - 1, in red.
void DrawAllTableLines(TCanvas& canvas, const GridCells& cells, int pictureHeight);

}  // namespace vantrel
