#include "view/drawing.h"

#include <algorithm>
#include <limits>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/grid_cells.h"
#include "platform/numbers.h"

namespace vantrel {

namespace {

// The pixel row of a height; far-off values saturate to the coordinate range
// instead of wrapping around to the other side of the picture.
int PixelRow(int pictureHeight, std::int32_t height) {
  const std::int64_t y = std::int64_t{pictureHeight} - height;
  return static_cast<int>(std::clamp<std::int64_t>(y, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

void DrawGuides(TCanvas& canvas, GridCells& cells, int width, int height) {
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

void DrawTableLine(TCanvas& canvas, const GridCells& cells, int row, int pictureHeight,
                   std::uint32_t color) {
  const int colCount = cells.ColCount();
  for (int c = 1; c <= colCount - 1; ++c) {
    canvas.SetPenColor(color);
    const int x = StrToInt(cells.Cell(c, 0));
    const std::string& height = cells.Cell(c, row);
    const int y = height.empty() ? 0 : PixelRow(pictureHeight, StrToInt(height));
    if (c == 1 || y == 0 || cells.Cell(c - 1, row).empty()) {
      canvas.MoveTo(x, y);
    }
    canvas.LineTo(x, y);
  }
}

void DrawAllTableLines(TCanvas& canvas, const GridCells& cells, int pictureHeight) {
  const int rowCount = cells.RowCount();
  for (int r = 1; r <= rowCount - 1; ++r) {
    DrawTableLine(canvas, cells, r, pictureHeight, clRed);
  }
}

}  // namespace vantrel
