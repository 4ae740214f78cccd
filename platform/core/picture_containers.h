// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a picture file is whole, told from its container before any decoder
// sees it: decoders fill a picture cut short with grey, or return part of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/picture_kind.h"

namespace vantrel {

// Returns when the container of `kind` runs whole: PNG chunks up to IEND,
// JPEG segments and scans up to the end-of-image marker, GIF blocks up to the
// trailer, the strips or tiles of a TIFF's first directory (BigTIFF is left
// to the decoder), a WebP's RIFF size, a PDF's end marker. Raises EReadError
// for a file cut short and EInvalidGraphic for a container that breaks its
// format's rules. Reads nothing outside the `size` bytes at `data`. The
// signature is not checked again (KindOf chose the kind); Bmp is left to its
// decoder.
void CheckContainer(PictureKind kind, const std::uint8_t* data, std::size_t size);

}  // namespace vantrel
