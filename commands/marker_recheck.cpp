// The markers found, checked as a set (marker_recheck.h).
#include "commands/marker_recheck.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

// Less hue than this is grey.
constexpr double kColoured = 12;

}  // namespace

Chroma ChromaAt(const TBitmap& picture, std::uint32_t background, const Template& tmpl, double x,
                double y, bool spread) {
  std::array<double, 3> sum{};
  int count = 0;
  auto add = [&](const Template::Offset& o) {
    const int px = int(std::lround(x + o.dx));
    const int py = int(std::lround(y + o.dy));
    if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
      return;
    }
    const std::uint32_t color = picture.Pixel(px, py);
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      sum[std::size_t(k)] += double((color >> shift) & 0xFF) - double((background >> shift) & 0xFF);
    }
    ++count;
  };
  for (const Template::Offset& o : tmpl.inked) {
    if (o.t >= 0.6f || spread) {
      add(o);
    }
  }
  if (spread) {
    for (const auto* list : {&tmpl.around, &tmpl.hole}) {
      std::for_each(list->begin(), list->end(), add);
    }
  }
  Chroma chroma;
  const double by = spread ? std::max(1.0, tmpl.ink) : count;
  if (count == 0) {
    return chroma;
  }
  const double grey = (sum[0] + sum[1] + sum[2]) / 3.0;
  for (int k = 0; k < 3; ++k) {
    chroma.c[std::size_t(k)] = (sum[std::size_t(k)] - grey) / by;
  }
  return chroma;
}

bool SameHue(const Chroma& clicked, const Chroma& found) {
  const double a = clicked.Length();
  if (a < kColoured) {
    return true;
  }
  const double b = found.Length();
  if (b < 0.5 * a) {
    return false;
  }
  const double dot =
      clicked.c[0] * found.c[0] + clicked.c[1] * found.c[1] + clicked.c[2] * found.c[2];
  return dot >= 0.7 * a * b;
}

void RecheckHue(const TBitmap& picture, std::uint32_t background, const Template& tmpl,
                std::vector<Found>& found) {
  constexpr std::size_t kEnough = 5;
  std::vector<std::array<Chroma, 2>> hues(found.size());
  std::array<std::array<std::vector<double>, 3>, 2> channels;
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (int kind = 0; kind < 2; ++kind) {
      hues[i][std::size_t(kind)] =
          ChromaAt(picture, background, tmpl, found[i].x, found[i].y, kind == 1);
      if (found[i].verdict == Verdict::Sure) {
        for (std::size_t k = 0; k < 3; ++k) {
          channels[std::size_t(kind)][k].push_back(hues[i][std::size_t(kind)].c[k]);
        }
      }
    }
  }
  if (channels[0][0].size() < kEnough) {
    return;
  }
  std::array<Chroma, 2> set;
  for (std::size_t kind = 0; kind < 2; ++kind) {
    for (std::size_t k = 0; k < 3; ++k) {
      std::vector<double>& v = channels[kind][k];
      std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
      set[kind].c[k] = v[v.size() / 2];
    }
  }
  constexpr std::array<double, 2> kLeast = {0.5, 0.3};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (std::size_t kind = 0; kind < 2; ++kind) {
      const double length = set[kind].Length();
      const Chroma& hue = hues[i][kind];
      const double along =
          (hue.c[0] * set[kind].c[0] + hue.c[1] * set[kind].c[1] + hue.c[2] * set[kind].c[2]) /
          std::max(1e-9, length * length);
      if (length >= kColoured && along < kLeast[kind] && found[i].verdict == Verdict::Sure) {
        found[i].verdict = Verdict::Unsure;
      }
    }
  }
}

}  // namespace vantrel::markers
