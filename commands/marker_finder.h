// SPDX-License-Identifier: GPL-3.0-or-later
// The markers of a scatter plot: the centre of one marker from its own
// pixels, and every marker of the same shape, size and colour as one the user
// clicked. A marker is matched against a template learnt from the clicked one
// and then from the clearest markers found, so that a line, a grid line or an
// error bar through the clicked marker is not taken for part of its shape.
// Ink of another colour drawn over a marker hides it, and ink of its own
// colour that goes on past it (a line) is not held against it; what only
// nearly matches is reported as unsure and never added. No window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

class TBitmap;

// A marker's centre in picture pixels: x from the left, y from the top, the
// centre of pixel (i, j) at (i, j).
struct MarkerCentre {
  double x = 0;
  double y = 0;
};

struct MarkerFindOptions {
  // Two markers whose centres lie at least this share of a marker's width
  // (a diamond's across its sides) apart are two points; nearer, one.
  double minSeparation = 0.6;
  // Markers beside a row of text (a legend's sample) are left out.
  bool skipLegend = true;
};

struct MarkerFind {
  bool markerThere = false;          // a marker lies under the pixel given
  MarkerCentre clicked;              // its centre, when there is one
  double width = 0;                  // its width in pixels
  std::uint32_t color = 0;           // its colour, 0x00RRGGBB
  std::vector<MarkerCentre> points;  // every marker found, the clicked one among them
  std::vector<MarkerCentre> unsure;  // markers half hidden or only nearly alike
  int legendSamples = 0;             // markers left out as a legend's samples
};

// The centre of the marker under (x, y), or near it (within 8 pixels, so that
// a click in an open marker's hole finds its ring), from the marker's own
// pixels; nullopt where there is no marker there.
std::optional<MarkerCentre> RefineMarkerCentre(const TBitmap& picture, int x, int y);

// Every marker like the one under (x, y). markerThere is false, and nothing
// else is set, when there is no marker there.
MarkerFind FindSimilarMarkers(const TBitmap& picture, int x, int y,
                              const MarkerFindOptions& options = {});

}  // namespace vantrel
