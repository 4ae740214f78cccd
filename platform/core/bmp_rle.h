// SPDX-License-Identifier: GPL-3.0-or-later
// Run-length pixel data (RLE8 and RLE4) of a BMP file.
#pragma once

#include <cstdint>

#include "platform/core/bmp_header.h"
#include "platform/core/bmp_source.h"

namespace vantrel::bmp {

// Decodes the runs from the reader into `pixels` (h.width times h.height,
// rows top-down), which holds black on entry; what no run sets stays black.
// Raises EReadError when the data ends before the end of the picture.
void DecodeRle(Reader& reader, const Header& h, const Palette& palette, std::uint32_t* pixels);

}  // namespace vantrel::bmp
