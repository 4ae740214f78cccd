// SPDX-License-Identifier: GPL-3.0-or-later
// The block means of a reduced picture against a plain count of each block,
// for every block side, for odd sizes whose last blocks are short, for a part
// of a wider picture, and for the vector and the portable kernels alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/block_means.h"

namespace vantrel {
namespace {

// Each channel's mean, rounded half up, counted the slow way.
std::vector<std::uint32_t> ExpectedMeans(const std::vector<std::uint32_t>& picture,
                                         std::size_t stride, int left, int top, int width,
                                         int height, int den) {
  std::vector<std::uint32_t> means;
  for (int ty = 0; ty * den < height; ++ty) {
    for (int tx = 0; tx * den < width; ++tx) {
      std::uint32_t sum[3] = {0, 0, 0};
      std::uint32_t count = 0;
      for (int y = ty * den; y < height && y < (ty + 1) * den; ++y) {
        for (int x = tx * den; x < width && x < (tx + 1) * den; ++x) {
          const std::uint32_t pixel =
              picture[std::size_t(top + y) * stride + std::size_t(left + x)];
          for (int channel = 0; channel < 3; ++channel) {
            sum[channel] += (pixel >> (8 * channel)) & 0xFFu;
          }
          ++count;
        }
      }
      std::uint32_t mean = 0xFF000000u;
      for (int channel = 0; channel < 3; ++channel) {
        mean |= ((sum[channel] + count / 2) / count) << (8 * channel);
      }
      means.push_back(mean);
    }
  }
  return means;
}

struct Part {
  int width;
  int height;
  int left;
  int top;
};

TEST(BlockMeansTest, EachBlockIsTheRoundedMeanOfItsPixels) {
  constexpr std::size_t kStride = 61;
  constexpr int kRows = 43;
  std::mt19937 random(7);
  std::vector<std::uint32_t> noise(kStride * kRows);
  for (std::uint32_t& pixel : noise) {
    pixel = random();
  }
  // Saturated blocks give the largest sums; near-white with one dark pixel
  // per row checks the rounding where a wrong quotient would show.
  std::vector<std::uint32_t> white(kStride * kRows, 0xFFFFFFFFu);
  std::vector<std::uint32_t> nearWhite(white);
  for (int y = 0; y < kRows; ++y) {
    nearWhite[std::size_t(y) * kStride + std::size_t(y % 13)] = 0xFF000000u;
  }
  const std::vector<Part> parts = {
      {61, 43, 0, 0},   // the whole picture, short blocks at both edges
      {1, 1, 0, 0},     // a single pixel
      {3, 9, 5, 2},     // narrower than one vector step
      {48, 40, 0, 0},   // whole blocks only for 2, 4 and 8
      {37, 21, 11, 9},  // a part inside a wider picture
  };
  for (const std::vector<std::uint32_t>* picture : {&noise, &white, &nearWhite}) {
    for (const KernelChoice choice : {KernelChoice::Fastest, KernelChoice::Portable}) {
      for (int den = 1; den <= kMaxBlockSide; ++den) {
        for (const Part& part : parts) {
          const std::string what = "den " + std::to_string(den) + ", " +
                                   std::to_string(part.width) + "x" + std::to_string(part.height) +
                                   ", " +
                                   (choice == KernelChoice::Portable ? "portable" : "fastest");
          const int columns = (part.width + den - 1) / den;
          const int rows = (part.height + den - 1) / den;
          // The output rows are wider than the blocks: nothing may be
          // written past each row's blocks.
          const std::size_t outStride = std::size_t(columns) + 3;
          std::vector<std::uint32_t> out(outStride * std::size_t(rows), 0x12345678u);
          BlockMeans(picture->data() + std::size_t(part.top) * kStride + std::size_t(part.left),
                     kStride, part.width, part.height, den, out.data(), outStride, choice);
          std::vector<std::uint32_t> got;
          for (int ty = 0; ty < rows; ++ty) {
            for (int tx = 0; tx < int(outStride); ++tx) {
              const std::uint32_t value = out[std::size_t(ty) * outStride + std::size_t(tx)];
              if (tx < columns) {
                got.push_back(value);
              } else {
                ASSERT_EQ(value, 0x12345678u) << what << " wrote past row " << ty;
              }
            }
          }
          ASSERT_EQ(got, ExpectedMeans(*picture, kStride, part.left, part.top, part.width,
                                       part.height, den))
              << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantrel
