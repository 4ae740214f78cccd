// Drawing the trace table over the picture: the guides with their column
// header, and each traced line. The header row gives every column's x.
#pragma once

#include <cstdint>

namespace vantrel {

class GridCells;
class TCanvas;

// Red guides at every x multiple of 10 from 0 to `width` inclusive, each from
// the top row down to `height`, labelling header cells 1, 2, ... with their x.
void DrawGuides(TCanvas& canvas, GridCells& cells, int width, int height);

// Draws row `row` in `color`, column by column from 1 to ColCount - 1: joins
// neighbouring non-empty cells; an empty cell breaks the line. Raises the
// conversion error for a header or height that is not a number, and the
// list-index error for a negative row.
void DrawTableLine(TCanvas& canvas, const GridCells& cells, int row, int pictureHeight,
                   std::uint32_t color);

// Every line of the table, rows 1 to RowCount - 1, in red.
void DrawAllTableLines(TCanvas& canvas, const GridCells& cells, int pictureHeight);

}  // namespace vantrel
