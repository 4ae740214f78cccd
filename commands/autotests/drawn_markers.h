// SPDX-License-Identifier: GPL-3.0-or-later
// Markers drawn on a bitmap for the marker finder's tests: anti-aliased at
// known sub-pixel centres, with lines, and the ways a scan changes a chart
// (blur, JPEG's colour in blocks, mottled paper).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "commands/marker_finder.h"
#include "platform/core/bitmap.h"

namespace vantrel::drawn {

// Triangle: apex up in a square box, as matplotlib draws it, centred on its
// box; Equilateral: apex up, as R draws it, centred on its centroid.
enum class Shape { Disc, Ring, Square, OpenSquare, Diamond, Triangle, Equilateral, Cross, Plus };

const char* NameOf(Shape shape);

// Whether the point (dx, dy) from a marker's centre is its ink; y down.
bool Inside(Shape shape, double size, double dx, double dy);

// Paints what `inked` covers in `color`, each pixel by the share of its 8 by
// 8 samples inside, over what the picture holds.
void Paint(TBitmap& picture, std::uint32_t color, double x0, double y0, double x1, double y1,
           const std::function<bool(double, double)>& inked);

void DrawMarker(TBitmap& picture, Shape shape, double size, double cx, double cy,
                std::uint32_t color);

void DrawLine(TBitmap& picture, double ax, double ay, double bx, double by, double width,
              std::uint32_t color);

// A scan's blur: each pixel the mean of itself and its neighbours, weighted
// 1 2 1 each way.
void Blur(TBitmap& picture);

// A JPEG's colour: every pixel keeps its lightness (the mean of its
// channels) but takes the mean hue of its block of `block` by `block`.
void SmearHue(TBitmap& picture, int block);

// A scan's mottled paper: every channel of every pixel off by up to
// `amount`, the same each time.
void Mottle(TBitmap& picture, int amount);

void Fill(TBitmap& picture, std::uint32_t color);

constexpr std::uint32_t kBlue = 0x1F77B4;
constexpr std::uint32_t kRed = 0xD62728;
constexpr std::uint32_t kGrey = 0xB0B0B0;

struct Place {
  double x;
  double y;
};

// The found point nearest `p`, or none within `reach`.
const MarkerCentre* Near(const std::vector<MarkerCentre>& points, Place p, double reach);

}  // namespace vantrel::drawn
