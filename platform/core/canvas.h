// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing on a TBitmap's pixels with the semantics the picture view relies on:
// a line excludes its end pixel, a line to the pen's own position draws
// nothing, everything is clipped to the picture (whatever the coordinates),
// and an ellipse fills its box without the right and bottom edges.
#pragma once

#include <cstdint>
#include <functional>

namespace vantrel {

class TBitmap;

struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

  // Black 1-pixel pen, solid white brush, pen at (0, 0).
  void Reset();

  void SetPenColor(std::uint32_t color) { penColor_ = color; }
  std::uint32_t PenColor() const { return penColor_; }
  std::uint32_t BrushColor() const { return brushColor_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }

  // Outline with the pen, fill with the brush, inside (x1, y1)-(x2, y2) with
  // the right and bottom edges excluded.
  void Ellipse(int x1, int y1, int x2, int y2);

  // Called with the changed area (clipped to the picture) after each drawing
  // operation, so the picture widget can repaint just that.
  void SetOnChange(std::function<void(const TRect&)> onChange) { onChange_ = std::move(onChange); }

  // Between BeginUpdate and the EndUpdate that balances it, the changes are
  // collected and reported once, as the rectangle around them all, by that
  // EndUpdate. A redraw draws thousands of segments: one repaint request
  // instead of one each. Calls nest.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();

 private:
  void Changed(const TRect& area);

  TBitmap& bitmap_;
  std::uint32_t penColor_ = 0x000000;
  std::uint32_t brushColor_ = 0xFFFFFF;
  int penX_ = 0;
  int penY_ = 0;
  std::function<void(const TRect&)> onChange_;
  int updateDepth_ = 0;
  bool changesHeld_ = false;
  TRect heldArea_;
};

// BeginUpdate for as long as it lives, EndUpdate also when leaving by an
// exception.
class TCanvasUpdate {
 public:
  explicit TCanvasUpdate(TCanvas& canvas) : canvas_(canvas) { canvas_.BeginUpdate(); }
  ~TCanvasUpdate() { canvas_.EndUpdate(); }
  TCanvasUpdate(const TCanvasUpdate&) = delete;
  TCanvasUpdate& operator=(const TCanvasUpdate&) = delete;

 private:
  TCanvas& canvas_;
};

}  // namespace vantrel
