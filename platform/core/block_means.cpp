// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/block_means.h"

#include <algorithm>
#include <vector>

#ifdef VANTREL_X86
#include <emmintrin.h>
#endif

namespace vantrel {

namespace {

// A pixel's four bytes spread into the four 16-bit lanes of a 64-bit word, so
// that sums of up to 257 pixels add lane by lane without a carry between them.
std::uint64_t Spread(std::uint32_t pixel) {
  const std::uint64_t p = pixel;
  return (p & 0xFFu) | ((p & 0xFF00u) << 8) | ((p & 0xFF0000u) << 16) | ((p & 0xFF000000u) << 24);
}

// Per picture column, the sums of the `rows` rows of a band, spread.
void SumBand(const std::uint32_t* const* rows, int count, int width, std::uint64_t* sums) {
  for (int x = 0; x < width; ++x) {
    std::uint64_t sum = 0;
    for (int k = 0; k < count; ++k) {
      sum += Spread(rows[k][x]);
    }
    sums[x] = sum;
  }
}

#ifdef VANTREL_X86
// The same, four columns per step. The band's rows are read side by side,
// which keeps the memory busy on all of them at once: reading them one after
// the other was more than twice as slow on a large picture. The row count is
// fixed per instance so that the row pointers stay in registers.
template <int kCount>
int SumBandSse2(const std::uint32_t* const* rows, int width, std::uint64_t* sums) {
  const __m128i zero = _mm_setzero_si128();
  const std::uint32_t* row[kCount];
  for (int k = 0; k < kCount; ++k) {
    row[k] = rows[k];
  }
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128i low = zero;
    __m128i high = zero;
    for (int k = 0; k < kCount; ++k) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row[k] + x));
      low = _mm_add_epi16(low, _mm_unpacklo_epi8(four, zero));
      high = _mm_add_epi16(high, _mm_unpackhi_epi8(four, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x + 2), high);
  }
  return x;
}

int SumBandSse2(const std::uint32_t* const* rows, int count, int width, std::uint64_t* sums) {
  switch (count) {
    case 1:
      return SumBandSse2<1>(rows, width, sums);
    case 2:
      return SumBandSse2<2>(rows, width, sums);
    case 3:
      return SumBandSse2<3>(rows, width, sums);
    case 4:
      return SumBandSse2<4>(rows, width, sums);
    case 5:
      return SumBandSse2<5>(rows, width, sums);
    case 6:
      return SumBandSse2<6>(rows, width, sums);
    case 7:
      return SumBandSse2<7>(rows, width, sums);
    default:
      return SumBandSse2<8>(rows, width, sums);
  }
}

// The means of the whole blocks of a full band whose side is 2, 4 or 8, where
// the division is a shift; returns how many blocks it did.
template <int kDen>
int WholeBlockMeansSse2(const std::uint64_t* sums, int blocks, std::uint32_t* out) {
  constexpr int kShift = kDen == 2 ? 2 : kDen == 4 ? 4 : 6;
  const __m128i half = _mm_set1_epi16(static_cast<short>(1 << (kShift - 1)));
  for (int tx = 0; tx < blocks; ++tx, sums += kDen) {
    // Two columns' lanes per register; the two halves then add up.
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums));
    for (int x = 2; x < kDen; x += 2) {
      sum = _mm_add_epi16(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x)));
    }
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    const __m128i mean = _mm_srli_epi16(_mm_add_epi16(sum, half), kShift);
    out[tx] =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mean, mean))) | 0xFF000000u;
  }
  return blocks;
}
#endif

}  // namespace

void BlockMeans(const std::uint32_t* pixels, std::size_t stride, int width, int height, int den,
                std::uint32_t* out, std::size_t outStride, KernelChoice choice) {
  if (width <= 0 || height <= 0 || den < 1 || den > kMaxBlockSide) {
    return;
  }
#ifdef VANTREL_X86
  const bool sse2 = KernelsFor(choice).sse2;
#else
  (void)choice;
#endif
  const int columns = (width + den - 1) / den;
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(width));
  const std::uint32_t* rows[kMaxBlockSide];
  for (int top = 0; top < height; top += den, out += outStride) {
    const int count = std::min(den, height - top);
    for (int k = 0; k < count; ++k) {
      rows[k] = pixels + (std::size_t(top) + std::size_t(k)) * stride;
    }
    int done = 0;
#ifdef VANTREL_X86
    if (sse2) {
      done = SumBandSse2(rows, count, width, sums.data());
    }
#endif
    for (int k = 0; k < count; ++k) {
      rows[k] += done;
    }
    SumBand(rows, count, width - done, sums.data() + done);

    int tx = 0;
#ifdef VANTREL_X86
    if (sse2 && count == den) {
      const int whole = width / den;
      if (den == 8) {
        tx = WholeBlockMeansSse2<8>(sums.data(), whole, out);
      } else if (den == 4) {
        tx = WholeBlockMeansSse2<4>(sums.data(), whole, out);
      } else if (den == 2) {
        tx = WholeBlockMeansSse2<2>(sums.data(), whole, out);
      }
    }
#endif
    std::uint32_t lastCount = 0;
    std::uint64_t reciprocal = 0;
    for (; tx < columns; ++tx) {
      const int left = tx * den;
      const int right = std::min(width, left + den);
      std::uint64_t sum = 0;
      for (int x = left; x < right; ++x) {
        sum += sums[std::size_t(x)];
      }
      // Rounded sum / n by a multiply: with sums below 2^16 and n up to 64,
      // the reciprocal rounded up gives the exact quotient. n changes only at
      // the edges.
      const std::uint32_t n = std::uint32_t(right - left) * std::uint32_t(count);
      if (n != lastCount) {
        lastCount = n;
        reciprocal = ((std::uint64_t{1} << 32) + n - 1) / n;
      }
      const auto mean = [n, reciprocal](std::uint64_t lane) {
        return static_cast<std::uint32_t>((((lane & 0xFFFFu) + n / 2) * reciprocal) >> 32);
      };
      out[tx] = 0xFF000000u | (mean(sum >> 32) << 16) | (mean(sum >> 16) << 8) | mean(sum);
    }
  }
}

}  // namespace vantrel
