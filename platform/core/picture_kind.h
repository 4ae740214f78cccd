// SPDX-License-Identifier: GPL-3.0-or-later
// What kind of picture a file holds, told by its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

// Bmp stands for everything that is none of the others: the BMP decoder gives
// its errors for what is not a bitmap either.
enum class PictureKind { Bmp, Png, Jpeg, Gif, Tiff, WebP, Pdf };

// Bytes of the file's start that KindOf needs at most.
constexpr std::size_t kKindBytes = 16;

PictureKind KindOf(const std::uint8_t* head, std::size_t size);

}  // namespace vantrel
