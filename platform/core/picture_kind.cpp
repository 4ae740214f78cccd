// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/picture_kind.h"

#include <cstring>
#include <string_view>

namespace vantrel {

// Tells a picture's format by holding the head against one signature after another; the first
// match wins, and an empty or too short head matches none and comes out as Bmp.
PictureKind KindOf(const std::uint8_t* head, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(head), size);
  const auto startsWith = [&](std::string_view prefix) { return bytes.starts_with(prefix); };
  if (startsWith("\x89PNG\r\n\x1A\n")) {
    return PictureKind::Png;
  }
  if (startsWith("\xFF\xD8\xFF")) {
    return PictureKind::Jpeg;
  }
  if (startsWith("GIF87a") || startsWith("GIF89a")) {
    return PictureKind::Gif;
  }
  // The lengths are given because a view made from the bare literal would end at its NUL, leaving
  // "MM" to match alone.
  if (startsWith(std::string_view("II*\0", 4)) || startsWith(std::string_view("MM\0*", 4))) {
    return PictureKind::Tiff;
  }
  // The size test comes first: substr throws when its start lies past the end.
  if (startsWith("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP") {
    return PictureKind::WebP;
  }
  if (startsWith("%PDF-")) {
    return PictureKind::Pdf;
  }
  return PictureKind::Bmp;
}

}  // namespace vantrel
