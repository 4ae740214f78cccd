// The markers found by "Find similar markers", checked as a set: where most
// of them share a hue, one of much less of it or another is only unsure.
// No window.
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
// spread around it, is no more than unsure. (On a washed-out JPEG scan a red
// plus is brownish grey at its core, like a brown error bar's cap; a brown
// one is as grey as black letters and markers, only spread does it differ.)
void RecheckHue(const TBitmap& picture, std::uint32_t background, const Template& tmpl,
                std::vector<Found>& found);

}  // namespace vantrel::markers
