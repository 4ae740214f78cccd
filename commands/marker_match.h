// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the marker finder is made of: the share of the marker's colour
// in every pixel, the template of a marker, its score at a place and the
// sub-pixel centre. No window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vantrel {
class TBitmap;
}

namespace vantrel::markers {

// Per pixel: how much of it is the marker's colour (0 to 255, a blend with
// the background counted by its share), and whether another ink covers it.
struct InkMap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> share;
  std::vector<std::uint8_t> other;
  // A scan's (its paper mottled): its markers' edges are blurred.
  bool blurred = false;
  std::uint8_t At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : share[std::size_t(y) * width + x];
  }
  bool Hidden(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height || other[std::size_t(y) * width + x];
  }
  // Bilinear, in 0 to 1.
  double Sample(double x, double y) const;
};

// The map sampled at (x + dx, y + dy) for whole offsets dx and dy, whose
// weights between pixels are the same for every offset: a template's fit
// at one place.
struct ShiftedMap {
  ShiftedMap(const InkMap& map, double x, double y);
  // Bilinear, in 0 to 1.
  double Sample(int dx, int dy) const {
    const int x = ix + dx;
    const int y = iy + dy;
    return (map.At(x, y) * w00 + map.At(x + 1, y) * w10 + map.At(x, y + 1) * w01 +
            map.At(x + 1, y + 1) * w11) /
           255.0;
  }
  // The pixel that (x + dx, y + dy) mostly lies on.
  int PixelX(int dx) const { return rx + dx; }
  int PixelY(int dy) const { return ry + dy; }
  const InkMap& map;
  int ix, iy;  // the pixel at or before (x, y)
  int rx, ry;  // the pixel nearest (x, y)
  double w00, w10, w01, w11;
};

// `blurred` for a scan's picture (its paper mottled). Drawn sharp, a
// coloured marker's blend with the paper keeps its hue: a grey pixel (a grid
// line's) is no blend of it.
InkMap MapInk(const TBitmap& picture, std::uint32_t marker, std::uint32_t background, bool blurred);

constexpr int kSectors = 16;

// A marker's look: the share of its colour over a square of 2h + 1 pixels.
struct Template {
  int h = 0;
  std::vector<float> t;  // row by row
  double centreX = 0;    // the marker's centre from the square's middle
  double centreY = 0;
  double width = 0;  // the marker's width in pixels
  // The width two markers are kept apart by: a diamond's across its sides
  // (two overlap along a side as two squares do), any other's its width.
  double apart = 0;
  double ink = 0;        // the sum of t
  bool barred = false;   // an error bar runs through it, up and down
  bool blurred = false;  // learnt from a scan's picture (InkMap::blurred)
  float At(int dx, int dy) const { return t[std::size_t(dy + h) * (2 * h + 1) + (dx + h)]; }

  // Made by Prepare from t: where the marker's ink is, the paper around it
  // in sectors, an open marker's hole, and the ring past the square.
  struct Offset {
    int dx;
    int dy;
    float t;
    int sector;
  };
  std::vector<Offset> inked;
  std::vector<Offset> around;
  std::vector<Offset> hole;
  std::vector<Offset> beyond;
  void Prepare();
};

// How well a template fits at a place.
struct Fit {
  double cover = 0;      // the share of the template's ink that is there
  double hidden = 0;     // the share of it under another ink
  double spill = 0;      // the marker's colour around it, not going on past it, per template ink
  double holeSpill = 0;  // the share of an open marker's hole inked, not by a line through it
  double score = 0;      // cover less the spill, for ranking
  int lines = 0;         // sectors where a line goes on past it
};

// `explained` (the ink of markers already found, or empty) is not held
// against the template.
Fit FitAt(const InkMap& map, const Template& tmpl, double x, double y,
          const std::vector<std::uint8_t>& explained);

// How unlike a template the picture is at a place: the squared difference
// of their shares over the template's square, each pixel's at most a
// quarter (a line through it costs no more than its width), by its ink.
double Unlike(const InkMap& map, const Template& tmpl, double x, double y);

// The quick score of every place worth a look: cover less all the marker's
// colour around, where the square holds ink enough. Local peaks only, best
// first, as (score, x, y).
struct Peak {
  double score;
  int x;
  int y;
};
// With `only`, the places where it is 0 are not looked at.
std::vector<Peak> PeaksOf(const InkMap& map, const Template& tmpl, double minScore,
                          const std::vector<std::uint8_t>* only = nullptr);

// The square's middle, to a hundredth of a pixel or so, where the template
// fits best near (x, y).
void RefineAt(const InkMap& map, const Template& tmpl, double& x, double& y,
              const std::vector<std::uint8_t>& explained);

// The template of the marker of radius `radius` around (x, y), from the
// map's pixels: the square's middle is the pixel nearest (x, y).
Template CutTemplate(const InkMap& map, double x, double y, double radius);
// The template learnt from the markers at the given places (the squares'
// middles), each sampled at its sub-pixel place: pixel by pixel the mean of
// the middle half of their shares.
Template LearnTemplate(const InkMap& map, const Template& like,
                       const std::vector<std::array<double, 2>>& at);

// The template blurred by `strength` (0 to 1) of a 3 by 3 pixel blur, its
// middle and width kept: a marker as the sampling between pixels, or a
// scan, draws it.
Template Softened(const Template& tmpl, double strength);

// Adds the template's ink at (x, y) to `explained`.
void Explain(const Template& tmpl, int x, int y, const InkMap& map,
             std::vector<std::uint8_t>& explained);

}  // namespace vantrel::markers
