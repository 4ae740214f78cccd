// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture tests compare: a TBitmap's pixels, how a load ended, and a
// scene of distinct colours to build pictures from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"

namespace vantrel::testing {

inline std::uint32_t Opaque(std::uint32_t rgb) {
  return 0xFF000000u | rgb;
}

// Distinct colours everywhere, so a pixel read from the wrong place shows.
inline std::uint32_t Scene(int x, int y) {
  return (std::uint32_t(x * 37 + y * 11 + 5) & 0xFF) << 16 |
         (std::uint32_t(x * 5 + y * 90 + 1) & 0xFF) << 8 |
         (std::uint32_t(200 - x * 13 - y * 7) & 0xFF);
}

// The scene as a loaded picture holds it, rows top-down.
inline std::vector<std::uint32_t> ScenePixels(int width, int height) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out.push_back(Opaque(Scene(x, y)));
    }
  }
  return out;
}

inline std::vector<std::uint32_t> PixelsOf(const TBitmap& bitmap) {
  return {bitmap.Pixels(), bitmap.Pixels() + std::size_t(bitmap.Width()) * bitmap.Height()};
}

// 16 distinct palette entries.
inline std::vector<std::uint32_t> Palette16() {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < 16; ++i) {
    palette.push_back(i * 0x100000 + (15 - i) * 0x1000 + i * 0x11);
  }
  return palette;
}

// Which error a load raised, by name, or "loaded", so that a table can say
// what it expects. An invalid-picture or read error with another message than
// its own is named with that message.
inline std::string LoadOutcome(TBitmap& bitmap, const std::string& path) {
  try {
    bitmap.LoadFromFile(path);
  } catch (const EFOpenError&) {
    return "open error";
  } catch (const EInvalidGraphic& e) {
    return e.Message() == "ビットマップイメージが不正です" ? "invalid" : "invalid: " + e.Message();
  } catch (const EReadError& e) {
    return e.Message() == "ストリームからの読み込みエラー" ? "read error"
                                                           : "read error: " + e.Message();
  }
  return "loaded";
}

}  // namespace vantrel::testing
