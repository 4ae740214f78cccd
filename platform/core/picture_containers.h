// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a picture file is whole, told from its container before any decoder
// sees it: decoders fill a picture cut short with grey, or return part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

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

// The transparent colour of a PNG of 16-bit RGB channels without alpha (its
// tRNS chunk), and where that chunk lies (from its length field, `chunkSize`
// bytes with length, type and CRC). Qt 6.4's reader turns such a colour into
// a wrong alpha for every pixel, so the reader decodes the file without the
// chunk and applies the colour itself. None for any other PNG, and for one
// whose container is not whole.
struct PngWideKey {
  std::uint16_t red;
  std::uint16_t green;
  std::uint16_t blue;
  std::size_t chunkOffset;
  std::size_t chunkSize;
};
std::optional<PngWideKey> FindPngWideKey(const std::uint8_t* data, std::size_t size);

}  // namespace vantrel
