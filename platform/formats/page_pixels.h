// SPDX-License-Identifier: GPL-3.0-or-later
// The two passes a PDF page takes from Splash's drawing to the picture: laid
// on its white paper, then widened from 3 bytes a pixel to 0xFFRRGGBB. Each
// has a portable version and a vector one that gives exactly its bytes,
// picked by the processor and the kernel choice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/cpu_features.h"

namespace vantrel::formats {

// Splash's drawing of a page (R, G, B bytes, an alpha byte a pixel beside
// them) laid on white paper in place, as Splash's compositeBackground lays it:
// each channel c becomes div255((255 - alpha) * 255 + alpha * c).
void LayOnWhitePaper(unsigned char* rgb, const unsigned char* alpha, std::size_t count,
                     KernelChoice choice = KernelChoice::Fastest);

// R, G, B bytes to 0xFFRRGGBB pixels. Reads up to one byte past the last
// pixel's three; `rgb` and `pixels` do not overlap.
void RgbToPixels(const unsigned char* rgb, std::uint32_t* pixels, std::size_t count,
                 KernelChoice choice = KernelChoice::Fastest);

}  // namespace vantrel::formats
