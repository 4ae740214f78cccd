// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture reduced by whole blocks: each output pixel is the rounded mean
// of one `den` by `den` block of picture pixels, so a one-pixel curve fades
// but stays visible. No Qt; the zoomed picture surface calls it for the part
// on the screen.
#include <cstddef>
#include <cstdint>

#include "platform/core/cpu_features.h"

namespace vantrel {

// The largest block side: 64 pixels of 255 still fit a 16-bit sum.
constexpr int kMaxBlockSide = 8;

// Reduces a `width` by `height` part of a 32-bit picture (`stride` pixels per
// row) to ceil(width / den) by ceil(height / den) pixels at `out`
// (`outStride` pixels per row). The blocks at the right and bottom edges may
// be smaller and are the means of what they hold. Each channel is rounded
// half up; the output's top byte is 0xFF. `den` is 1 to kMaxBlockSide.
void BlockMeans(const std::uint32_t* pixels, std::size_t stride, int width, int height, int den,
                std::uint32_t* out, std::size_t outStride,
                KernelChoice choice = KernelChoice::Fastest);

}  // namespace vantrel
