// SPDX-License-Identifier: GPL-3.0-or-later
// The markers found by "Find similar markers", checked as a set: where most
// of them share a hue, one of much less of it or another is only unsure;
// on a scan, where a second shape of their colour explains some of them
// much better than their own template, those are only unsure. No window.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "commands/marker_match.h"

namespace vantrel {
class TBitmap;
}

namespace vantrel::markers {

enum class Verdict { None, Sure, Unsure };

struct Found {
  double x;  // the template square's middle
  double y;
  double score;
  Verdict verdict;
};

// The sure markers but the i-th whose middles lie nearer than the square
// root of `reach2` to its middle.
std::vector<std::size_t> SureAround(const std::vector<Found>& found, std::size_t i, double reach2);

// The hue of a marker at a place: how the pixels where the template is most
// inked differ from the paper on average, less the grey of that difference
// (a tinted paper's hue is not the ink's). Spread, it is the difference of
// the template's whole square, by the template's ink: JPEG keeps the colour
// of a small or thin marker only spread around it, in blocks of pixels,
// while its lightness stays sharp.
struct Chroma {
  std::array<double, 3> c{};
  double Length() const { return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]); }
};

Chroma ChromaAt(const TBitmap& picture, std::uint32_t background, const Template& tmpl, double x,
                double y, bool spread = false);

// Whether a marker's hue is the clicked one's: a coloured marker is not a
// grey thing nor one of another hue, however alike in shape (a scan washes
// colours out until blurred letters and other sets' markers lie along the
// same way from the paper).
bool SameHue(const Chroma& clicked, const Chroma& found);

// The hue of the set, from the sure markers found: where it is coloured,
// one with less than half as much of it at its core, or less than a third
// spread around it, or turned from it by more than 25 degrees both at its
// core and spread, is no more than unsure. (On a washed-out JPEG scan a red
// plus is brownish grey at its core, like a brown error bar's cap; a brown
// one is as grey as black letters and markers, only spread does it differ;
// an orange triangle is nearly as red as a red error bar.)
void RecheckHue(const TBitmap& picture, std::uint32_t background, const Template& tmpl,
                std::vector<Found>& found);

// Two sets of one colour and nearly one shape (an 8 pixel diamond and a 9
// pixel circle, once a scan has blurred them): a second template, learnt from
// the sure markers the set's template explains worse than the others, then
// from those it explains better than the set's, again. Where it explains at
// least five of them four times better than the set's template could (at
// any size a pixel apart, blurred or with a row more or less), they are
// another shape's, and every marker it explains better, or nearly as well
// (two overlapping markers of either shape), is only unsure. Markers under
// lines or overlapping others are each unlike in their own way: their
// template explains them little better. Only for a blurred picture, where
// a marker's look changes smoothly with its place: drawn sharp, a marker has
// a few looks at the fractions of a pixel, each as unlike the others as
// another shape.
void RecheckShape(const InkMap& map, const Template& tmpl, std::vector<Found>& found);

// Along the error bar every marker of the set has, a sure marker with a
// second place within the separation (`separation` of a width) that fits
// nearly as well (a cap, the bar crossing another bar or a line) is only
// unsure: which of them is the marker's middle, nothing tells.
void RecheckAlongBars(const InkMap& map, const Template& tmpl, std::vector<Found>& found,
                      double separation);

}  // namespace vantrel::markers
