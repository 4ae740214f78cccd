// SPDX-License-Identifier: GPL-3.0-or-later
// What the axes finder sees of a chart: the picture's lightness against its
// paper, the blobs of dark print in it and the words they make. No window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/text_reader.h"

namespace vantrel {

class TBitmap;

// A box of pixels, edges included.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
  bool Empty() const { return right < left || bottom < top; }
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  void Add(int x, int y);
  void Add(const PixelBox& box);
};

// The picture in lightness, 0 (the darkest print) to 1 (the paper): the
// paper's and the print's levels are taken from the picture, so that a
// scan's grey paper and its pale ink read as a printed chart does.
struct ChartLightness {
  int width = 0;
  int height = 0;
  std::vector<float> light;
  // A scan's (its lines lean): its blurred print is sharpened for the reader.
  bool blurred = false;
  float At(int x, int y) const { return light[std::size_t(y) * std::size_t(width) + x]; }
};
ChartLightness LightnessOf(const TBitmap& picture);

// A blob of print: 8-connected pixels darker than half-way to the print.
struct Blob {
  PixelBox box;
  int pixels = 0;
};

// Every blob small enough to be a character or a mark (not a line across the
// chart), in no particular order.
std::vector<Blob> SmallBlobs(const ChartLightness& chart, int largest);

// A word: blobs side by side on one line of print, a label's text.
struct Word {
  PixelBox box;
  std::vector<Blob> blobs;  // left to right
  // The height of its tallest blob: the size of its print.
  int Size() const;
};

// Groups blobs into words: blobs that overlap in height and lie closer than
// `gapShare` of the print's height apart.
std::vector<Word> WordsOf(std::vector<Blob> blobs, double gapShare = 0.6);

// A cut-out of `box` (with `margin` pixels around it), turned by
// `quarterTurns` quarter turns clockwise, its print scaled up to about
// `printHeight` pixels and framed in paper, for a text reader. With `keep`,
// only the print within two pixels of those blobs is kept: a neighbour's
// print in the margin would be read too.
GreyImage CutOut(const ChartLightness& chart, const PixelBox& box, int margin, int quarterTurns,
                 int printHeight, const std::vector<Blob>& keep = {});

}  // namespace vantrel
