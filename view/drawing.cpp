// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/drawing.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

// The pixel row of a height; far-off values saturate to the coordinate range
// instead of wrapping around to the other side of the picture.
int PixelRow(int pictureHeight, std::int32_t height) {
  const std::int64_t y = std::int64_t{pictureHeight} - height;
  return static_cast<int>(std::clamp<std::int64_t>(y, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Labels header cells 1, 2, ... with the x of each guide, 0 to `width`
// inclusive; returns the last x.
int LabelGuides(GridCells& cells, int width) {
  int k = 0;
  int x = 0;
  for (; x <= width; x += kColumnStep) {
    ++k;
    std::string label = IntToStr(x);
    if (cells.Cell(k, 0) != label) {
      cells.SetCell(k, 0, std::move(label));
    }
  }
  return x - kColumnStep;
}

// The x of every column of the extent, read once for all the lines drawn
// together. A header that is not a number is read again when its column is
// reached, so the conversion error comes exactly where it would.
class ColumnXs {
 public:
  explicit ColumnXs(const GridCells& cells) {
    const StoredCells header = cells.StoredRow(0);
    const std::size_t count = static_cast<std::size_t>(cells.ColCount());
    xs_.reserve(count);
    for (std::size_t c = 0; c < count; ++c) {
      xs_.push_back(c < header.size() ? TryStrToInt(header[c]) : std::nullopt);
    }
  }
  int At(const GridCells& cells, int c) const {
    const std::optional<std::int32_t>& x = xs_[static_cast<std::size_t>(c)];
    return x ? *x : CellToInt(cells.Cell(c, 0), c, 0);
  }

 private:
  std::vector<std::optional<std::int32_t>> xs_;
};

void DrawLine(TCanvas& canvas, const GridCells& cells, const ColumnXs& xs, int row,
              int pictureHeight, std::uint32_t color) {
  const int colCount = cells.ColCount();
  // A negative row has no stored texts; Cell() raises its list-index error.
  const StoredCells texts = cells.StoredRow(row);
  auto text = [&](int c) -> std::string_view {
    return row < 0 || static_cast<std::size_t>(c) >= texts.size()
               ? cells.Cell(c, row)
               : texts[static_cast<std::size_t>(c)];
  };
  for (int c = 1; c <= colCount - 1; ++c) {
    canvas.SetPenColor(color);
    const int x = xs.At(cells, c);
    const std::string_view height = text(c);
    const int y = height.empty() ? 0 : PixelRow(pictureHeight, CellToInt(height, c, row));
    if (c == 1 || y == 0 || text(c - 1).empty()) {
      canvas.MoveTo(x, y);
    }
    canvas.LineTo(x, y);
  }
}

}  // namespace

void LoadPictureWithGuides(TBitmap& picture, GridCells& cells, const std::string& fileName) {
  LoadPictureWithGuides(picture, cells, [&fileName](TBitmap& bitmap, const ColumnMarks& marks) {
    bitmap.LoadFromFile(fileName, marks);
  });
}

void LoadPictureWithGuides(TBitmap& picture, GridCells& cells, const PictureLoad& load) {
  // Every tenth column red from x = 0, each from the top row to the bottom.
  load(picture, ColumnMarks{kColumnStep, 0xFF000000u | clRed});
  const int lastX = LabelGuides(cells, picture.Width());
  // The pen as the last guide left it.
  picture.Canvas().SetPenColor(clRed);
  picture.Canvas().MoveTo(lastX, picture.Height());
}

void DrawTableLine(TCanvas& canvas, const GridCells& cells, int row, int pictureHeight,
                   std::uint32_t color) {
  DrawLine(canvas, cells, ColumnXs(cells), row, pictureHeight, color);
}

void DrawAllTableLines(TCanvas& canvas, const GridCells& cells, int pictureHeight) {
  const ColumnXs xs(cells);
  const int rowCount = cells.RowCount();
  for (int r = 1; r <= rowCount - 1; ++r) {
    ReportProgress(Work::kLines, std::uint64_t(r), std::uint64_t(rowCount));
    DrawLine(canvas, cells, xs, r, pictureHeight, clRed);
  }
}

}  // namespace vantrel
