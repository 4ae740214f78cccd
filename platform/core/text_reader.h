// SPDX-License-Identifier: GPL-3.0-or-later
// What reads a line of print off a cut-out of a picture: the interface the
// axes finder asks, so that its logic runs with a scripted reader in tests and
// with Tesseract (platform/ocr) in the program. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// A grey picture, dark print on light paper: 0 black, 255 white, rows top
// down.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
};

// Which characters a line may hold: the digits and signs of numbers
// ("0123456789.,+-−eE%×^"), or any.
enum class TextSet { Numbers, Any };

class TextReader {
 public:
  virtual ~TextReader() = default;
  // The text of the one line of print on `line`, UTF-8, without line breaks
  // at its ends; empty when nothing is read.
  virtual std::string ReadLine(const GreyImage& line, TextSet set) = 0;
};

}  // namespace vantrel
