// SPDX-License-Identifier: GPL-3.0-or-later
// A PDF page's two passes after Splash has drawn it, in every kernel: laid on
// white paper exactly as Splash's own compositeBackground lays it (every alpha
// with every channel value), and widened to 0xFFRRGGBB; neither touches a byte
// past the pixels it is given.
#include <gtest/gtest.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/core/cpu_features.h"
#include "platform/formats/page_pixels.h"

namespace vantrel {
namespace {

using formats::LayOnWhitePaper;
using formats::RgbToPixels;

constexpr KernelChoice kChoices[] = {KernelChoice::Fastest, KernelChoice::UpToSse,
                                     KernelChoice::Portable};

const char* Name(KernelChoice choice) {
  return choice == KernelChoice::Fastest   ? "fastest"
         : choice == KernelChoice::UpToSse ? "up to SSE"
                                           : "portable";
}

std::vector<unsigned char> RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(count);
  for (unsigned char& b : bytes) {
    b = static_cast<unsigned char>(random());
  }
  return bytes;
}

TEST(PagePixels, LaidOnWhiteAsSplashLaysIt) {
  // Row y has alpha y; its channels take every value, the three of a pixel
  // different. 263 columns: the vector kernels end on a partial step.
  const int width = 263;
  const int height = 256;
  SplashBitmap drawn(width, height, 1, splashModeRGB8, true);
  ASSERT_EQ(drawn.getRowSize(), width * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = drawn.getDataPtr() + (y * width + x) * 3;
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(255 - x);
      p[2] = static_cast<unsigned char>(x * 37 + y);
      drawn.getAlphaPtr()[y * width + x] = static_cast<unsigned char>(y);
    }
  }
  const std::size_t bytes = std::size_t(width) * height * 3;
  const std::vector<unsigned char> before(drawn.getDataPtr(), drawn.getDataPtr() + bytes);
  const std::vector<unsigned char> alpha(drawn.getAlphaPtr(),
                                         drawn.getAlphaPtr() + std::size_t(width) * height);
  SplashColor white = {255, 255, 255};
  Splash splash(&drawn, false);
  splash.compositeBackground(white);
  const std::vector<unsigned char> splashLaid(drawn.getDataPtr(), drawn.getDataPtr() + bytes);
  for (const KernelChoice choice : kChoices) {
    SCOPED_TRACE(Name(choice));
    std::vector<unsigned char> laid = before;
    LayOnWhitePaper(laid.data(), alpha.data(), alpha.size(), choice);
    EXPECT_EQ(laid, splashLaid);
  }
}

TEST(PagePixels, EachKernelStopsAtItsLastPixel) {
  const std::vector<unsigned char> rgb = RandomBytes(3 * 70 + 1, 1);
  const std::vector<unsigned char> alpha = RandomBytes(70, 2);
  for (std::size_t count = 0; count <= 69; ++count) {
    SCOPED_TRACE(count);
    std::vector<unsigned char> portable = rgb;
    LayOnWhitePaper(portable.data(), alpha.data(), count, KernelChoice::Portable);
    EXPECT_TRUE(std::equal(portable.begin() + std::ptrdiff_t(3 * count), portable.end(),
                           rgb.begin() + std::ptrdiff_t(3 * count)));
    std::vector<std::uint32_t> expected(count + 1, 0x12345678u);
    for (std::size_t i = 0; i < count; ++i) {
      expected[i] = 0xFF000000u | std::uint32_t(rgb[3 * i]) << 16 |
                    std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
    for (const KernelChoice choice : kChoices) {
      SCOPED_TRACE(Name(choice));
      std::vector<unsigned char> laid = rgb;
      LayOnWhitePaper(laid.data(), alpha.data(), count, choice);
      EXPECT_EQ(laid, portable);
      std::vector<std::uint32_t> pixels(count + 1, 0x12345678u);
      RgbToPixels(rgb.data(), pixels.data(), count, choice);
      EXPECT_EQ(pixels, expected);
    }
  }
}

}  // namespace
}  // namespace vantrel
