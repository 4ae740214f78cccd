// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/canvas.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/bitmap.h"

namespace vantrel {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

__extension__ typedef unsigned __int128 U128;

// A line seen along its major axis: step i (0 <= i < length) lies at
// major = major0 + majorStep * i and minor = minor0 + minorStep * Offset(i),
// where Offset(i) is i * rise / length rounded to nearest, halves towards the
// start. Closed form rather than an accumulated error term, so that a line
// clipped to the picture starts with exactly the state the whole line would
// have reached there.
struct LineSteps {
  std::uint64_t length;  // steps along the major axis, all drawn but the last point
  std::uint64_t rise;    // steps along the minor axis, at most length

  std::uint64_t Offset(std::uint64_t i) const {
    const std::uint64_t product = i * rise;  // both below 2^32
    const std::uint64_t q = product / length;
    const std::uint64_t r = product % length;
    return q + (2 * r > length ? 1 : 0);
  }

  // The first step whose offset is at least `target`, or `length` when none is.
  std::uint64_t FirstAtLeast(std::uint64_t target) const {
    std::uint64_t lo = 0;
    std::uint64_t hi = length;
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (Offset(mid) >= target) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }
};

// Steps i for which start + step * i lies in [0, size), as [first, last];
// empty when first > last.
void ClipSteps(std::int64_t start, int step, std::int64_t size, std::int64_t& first,
               std::int64_t& last) {
  if (step > 0) {
    first = std::max<std::int64_t>(first, -start);
    last = std::min<std::int64_t>(last, size - 1 - start);
  } else {
    first = std::max<std::int64_t>(first, start - (size - 1));
    last = std::min<std::int64_t>(last, start);
  }
}

}  // namespace

void TCanvas::Reset() {
  penColor_ = clBlack;
  brushColor_ = clWhite;
  penX_ = 0;
  penY_ = 0;
}

void TCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void TCanvas::LineTo(int x, int y) {
  const std::int64_t x0 = penX_;
  const std::int64_t y0 = penY_;
  penX_ = x;
  penY_ = y;
  const std::int64_t dx = std::int64_t{x} - x0;
  const std::int64_t dy = std::int64_t{y} - y0;
  const std::int64_t width = bitmap_.Width();
  const std::int64_t height = bitmap_.Height();
  if ((dx == 0 && dy == 0) || width == 0 || height == 0) {
    return;
  }
  std::uint32_t* pixels = bitmap_.Pixels();
  DrawnOver* record = bitmap_.Record();
  const std::uint32_t color = penColor_ | kOpaque;
  const int sx = dx > 0 ? 1 : -1;
  const int sy = dy > 0 ? 1 : -1;

  // Guides and most traced segments are straight: plain fills.
  if (dy == 0 || dx == 0) {
    const bool horizontal = dy == 0;
    const std::int64_t fixed = horizontal ? y0 : x0;
    if (fixed < 0 || fixed >= (horizontal ? height : width)) {
      return;
    }
    std::int64_t first = 0;
    std::int64_t last = (horizontal ? dx * sx : dy * sy) - 1;
    ClipSteps(horizontal ? x0 : y0, horizontal ? sx : sy, horizontal ? width : height, first, last);
    if (first > last) {
      return;
    }
    const int step = horizontal ? sx : sy;
    const std::int64_t from = (horizontal ? x0 : y0) + step * first;
    const std::int64_t to = (horizontal ? x0 : y0) + step * last;
    const std::int64_t lo = std::min(from, to);
    const std::int64_t hi = std::max(from, to);
    if (horizontal) {
      if (record != nullptr) {
        record->SaveRun(pixels, std::size_t(fixed * width + lo), std::size_t(hi - lo + 1), 1);
      }
      std::fill(pixels + fixed * width + lo, pixels + fixed * width + hi + 1, color);
      Changed(TRect{int(lo), int(fixed), int(hi + 1), int(fixed + 1)});
    } else {
      if (record != nullptr) {
        record->SaveRun(pixels, std::size_t(lo * width + fixed), std::size_t(hi - lo + 1),
                        std::ptrdiff_t(width));
      }
      for (std::int64_t row = lo; row <= hi; ++row) {
        pixels[row * width + fixed] = color;
      }
      Changed(TRect{int(fixed), int(lo), int(fixed + 1), int(hi + 1)});
    }
    return;
  }

  const bool xMajor = dx * sx >= dy * sy;
  const std::int64_t major0 = xMajor ? x0 : y0;
  const std::int64_t minor0 = xMajor ? y0 : x0;
  const int majorStep = xMajor ? sx : sy;
  const int minorStep = xMajor ? sy : sx;
  const std::int64_t majorSize = xMajor ? width : height;
  const std::int64_t minorSize = xMajor ? height : width;
  const LineSteps steps{std::uint64_t(xMajor ? dx * sx : dy * sy),
                        std::uint64_t(xMajor ? dy * sy : dx * sx)};

  std::int64_t first = 0;
  std::int64_t last = std::int64_t(steps.length) - 1;
  ClipSteps(major0, majorStep, majorSize, first, last);
  // The minor coordinate must stay in [0, minorSize): a range of offsets,
  // which the monotonic offsets turn into a range of steps.
  std::int64_t offsetLo = 0;
  std::int64_t offsetHi = std::int64_t(steps.rise);
  ClipSteps(minor0, minorStep, minorSize, offsetLo, offsetHi);
  if (first > last || offsetLo > offsetHi) {
    return;
  }
  // The searches and the division cost more than a short line: skip them for
  // a line that stays inside on the minor axis and starts inside, as traced
  // lines do.
  if (offsetLo > 0) {
    first = std::max(first, std::int64_t(steps.FirstAtLeast(std::uint64_t(offsetLo))));
  }
  if (offsetHi < std::int64_t(steps.rise)) {
    last = std::min(last, std::int64_t(steps.FirstAtLeast(std::uint64_t(offsetHi) + 1)) - 1);
  }
  if (first > last) {
    return;
  }

  std::uint64_t q = 0;
  std::uint64_t r = 0;
  if (first > 0) {
    const std::uint64_t start = std::uint64_t(first) * steps.rise;
    q = start / steps.length;
    r = start % steps.length;
  }
  std::int64_t major = major0 + majorStep * first;
  const std::int64_t majorStride = xMajor ? 1 : width;
  const std::int64_t minorStride = xMajor ? width : 1;
  std::int64_t minorAtFirst = 0;
  std::int64_t minor = 0;
  for (std::int64_t i = first; i <= last; ++i) {
    minor = minor0 + minorStep * std::int64_t(q + (2 * r > steps.length ? 1 : 0));
    if (i == first) {
      minorAtFirst = minor;
    }
    const std::int64_t at = major * majorStride + minor * minorStride;
    if (record != nullptr) {
      record->SavePixel(pixels, std::size_t(at));
    }
    pixels[at] = color;
    major += majorStep;
    r += steps.rise;
    if (r >= steps.length) {
      r -= steps.length;
      ++q;
    }
  }
  const std::int64_t majorFirst = major0 + majorStep * first;
  const std::int64_t majorLast = major - majorStep;
  const std::int64_t majorLo = std::min(majorFirst, majorLast);
  const std::int64_t majorHi = std::max(majorFirst, majorLast);
  const std::int64_t minorLo = std::min(minorAtFirst, minor);
  const std::int64_t minorHi = std::max(minorAtFirst, minor);
  if (xMajor) {
    Changed(TRect{int(majorLo), int(minorLo), int(majorHi + 1), int(minorHi + 1)});
  } else {
    Changed(TRect{int(minorLo), int(majorLo), int(minorHi + 1), int(majorHi + 1)});
  }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const std::int64_t left = std::min(x1, x2);
  const std::int64_t top = std::min(y1, y2);
  const std::int64_t w = std::int64_t{std::max(x1, x2)} - left;
  const std::int64_t h = std::int64_t{std::max(y1, y2)} - top;
  const std::int64_t width = bitmap_.Width();
  const std::int64_t height = bitmap_.Height();
  if (w == 0 || h == 0 || width == 0 || height == 0) {
    return;
  }

  // Pixel (left + i, top + j) belongs to the ellipse when its centre lies in
  // the ellipse inscribed in the box: u^2 h^2 + v^2 w^2 <= w^2 h^2 with
  // u = 2i + 1 - w and v = 2j + 1 - h. Exact in 128 bits for boxes up to 2^31
  // a side; wider boxes, reachable only with coordinates near both ends of
  // the int range, are tested in long double.
  const bool exact = w <= (std::int64_t{1} << 31) && h <= (std::int64_t{1} << 31);
  auto inside = [&](std::int64_t i, std::int64_t j) {
    const std::int64_t u = 2 * i + 1 - w;
    const std::int64_t v = 2 * j + 1 - h;
    if (exact) {
      const U128 uu = U128(u < 0 ? -u : u) * U128(u < 0 ? -u : u);
      const U128 vv = U128(v < 0 ? -v : v) * U128(v < 0 ? -v : v);
      const U128 ww = U128(w) * U128(w);
      const U128 hh = U128(h) * U128(h);
      return uu * hh + vv * ww <= ww * hh;
    }
    const long double fu = static_cast<long double>(u) / static_cast<long double>(w);
    const long double fv = static_cast<long double>(v) / static_cast<long double>(h);
    return fu * fu + fv * fv <= 1.0L;
  };
  // The pixels of box row j form one run, symmetric about the box's centre:
  // [first, w - 1 - first] in box coordinates, or none (first = -1) outside
  // the box. Every row keeps at least its middle pixel(s) and the middle
  // row(s) span the whole width, so that long thin ellipses still touch all
  // four sides of their box.
  const std::int64_t middle = (w - 1) / 2;
  auto spanStart = [&](std::int64_t j) -> std::int64_t {
    if (j < 0 || j >= h) {
      return -1;
    }
    if (j == (h - 1) / 2 || j == h - 1 - (h - 1) / 2) {
      return 0;
    }
    if (!inside(middle, j)) {
      return middle;
    }
    std::int64_t lo = 0;
    std::int64_t hi = middle;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (inside(mid, j)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  };

  std::uint32_t* pixels = bitmap_.Pixels();
  DrawnOver* record = bitmap_.Record();
  const std::uint32_t pen = penColor_ | kOpaque;
  const std::uint32_t brush = brushColor_ | kOpaque;
  const std::int64_t rowFirst = std::max<std::int64_t>(top, 0);
  const std::int64_t rowEnd = std::min<std::int64_t>(top + h, height);
  TRect changed{int(width), int(height), 0, 0};
  for (std::int64_t y = rowFirst; y < rowEnd; ++y) {
    const std::int64_t j = y - top;
    const std::int64_t start = spanStart(j);
    if (start < 0) {
      continue;
    }
    const std::int64_t spanLo = left + start;
    const std::int64_t spanHi = left + w - 1 - start;
    // Inside pixels whose four neighbours are all inside get the brush; the
    // rest of the run is the outline.
    const std::int64_t above = spanStart(j - 1);
    const std::int64_t below = spanStart(j + 1);
    std::int64_t fillLo = 1;
    std::int64_t fillHi = 0;
    if (above >= 0 && below >= 0) {
      const std::int64_t inner = std::max(above, below);
      fillLo = std::max(spanLo + 1, left + inner);
      fillHi = std::min(spanHi - 1, left + w - 1 - inner);
    }
    const std::int64_t lo = std::max<std::int64_t>(spanLo, 0);
    const std::int64_t hi = std::min<std::int64_t>(spanHi, width - 1);
    if (lo > hi) {
      continue;
    }
    std::uint32_t* row = pixels + y * width;
    if (record != nullptr) {
      record->SaveRun(pixels, std::size_t(y * width + lo), std::size_t(hi - lo + 1), 1);
    }
    std::fill(row + lo, row + hi + 1, pen);
    const std::int64_t brushLo = std::max(fillLo, lo);
    const std::int64_t brushHi = std::min(fillHi, hi);
    if (brushLo <= brushHi) {
      std::fill(row + brushLo, row + brushHi + 1, brush);
    }
    changed.left = std::min(changed.left, int(lo));
    changed.right = std::max(changed.right, int(hi + 1));
    changed.top = std::min(changed.top, int(y));
    changed.bottom = std::max(changed.bottom, int(y + 1));
  }
  if (changed.left < changed.right) {
    Changed(changed);
  }
}

void TCanvas::Changed(const TRect& area) {
  if (updateDepth_ > 0) {
    if (!changesHeld_) {
      heldArea_ = area;
      changesHeld_ = true;
    } else {
      heldArea_.left = std::min(heldArea_.left, area.left);
      heldArea_.top = std::min(heldArea_.top, area.top);
      heldArea_.right = std::max(heldArea_.right, area.right);
      heldArea_.bottom = std::max(heldArea_.bottom, area.bottom);
    }
    return;
  }
  if (onChange_) {
    onChange_(area);
  }
}

void TCanvas::EndUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0 && changesHeld_) {
    changesHeld_ = false;
    Changed(heldArea_);
  }
}

}  // namespace vantrel
