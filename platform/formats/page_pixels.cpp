// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/formats/page_pixels.h"

#include <cstring>

#ifdef VANTREL_X86
#include <immintrin.h>
#endif

namespace vantrel::formats {

namespace {

// (255 - alpha) * 255 + alpha * c is 255 * 255 - alpha * (255 - c); Splash's
// div255 of it.
unsigned char OnWhite(unsigned alpha, unsigned c) {
  const unsigned x = 255 * 255 - alpha * (255 - c);
  return static_cast<unsigned char>((x + (x >> 8) + 0x80) >> 8);
}

void LayOnWhitePaperPortable(unsigned char* rgb, const unsigned char* alpha, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, rgb += 3) {
    const unsigned a = alpha[i];
    rgb[0] = OnWhite(a, rgb[0]);
    rgb[1] = OnWhite(a, rgb[1]);
    rgb[2] = OnWhite(a, rgb[2]);
  }
}

// A pixel's three bytes and the next one, read as one big-endian word, hold
// it in their top three bytes.
void RgbToPixelsPortable(const unsigned char* __restrict rgb, std::uint32_t* __restrict pixels,
                         std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t word;
    std::memcpy(&word, rgb + i * 3, 4);
    pixels[i] = 0xFF000000u | __builtin_bswap32(word) >> 8;
  }
}

#ifdef VANTREL_X86
// OnWhite of 16 channels in 16-bit lanes: every product and sum fits.
__attribute__((target("ssse3"))) __m128i OnWhite16(__m128i c, __m128i alpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i white = _mm_set1_epi16(-511);  // 255 * 255 as a 16-bit lane
  const __m128i half = _mm_set1_epi16(0x80);
  const __m128i clear = _mm_xor_si128(c, _mm_set1_epi8(-1));  // 255 - c
  __m128i x[2] = {
      _mm_sub_epi16(
          white, _mm_mullo_epi16(_mm_unpacklo_epi8(clear, zero), _mm_unpacklo_epi8(alpha, zero))),
      _mm_sub_epi16(
          white, _mm_mullo_epi16(_mm_unpackhi_epi8(clear, zero), _mm_unpackhi_epi8(alpha, zero))),
  };
  for (__m128i& v : x) {
    v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), half), 8);
  }
  return _mm_packus_epi16(x[0], x[1]);
}

// 16 pixels (48 bytes and 16 alphas) a step, each alpha spread over its
// pixel's three channels. Most of a page is bare paper (alpha 0: white
// whatever the channel) or wholly drawn over (255: as drawn), so those steps
// do no arithmetic.
__attribute__((target("ssse3"))) void LayOnWhitePaperSsse3(unsigned char* rgb,
                                                           const unsigned char* alpha,
                                                           std::size_t count) {
  const __m128i spread[3] = {
      _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
      _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
      _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15),
  };
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
    auto* p = reinterpret_cast<__m128i*>(rgb + i * 3);
    const int bare = _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128()));
    if (bare == 0xFFFF) {
      const __m128i white = _mm_set1_epi8(-1);
      _mm_storeu_si128(p, white);
      _mm_storeu_si128(p + 1, white);
      _mm_storeu_si128(p + 2, white);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(-1))) == 0xFFFF) {
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const __m128i c = _mm_loadu_si128(p + k);
      _mm_storeu_si128(p + k, OnWhite16(c, _mm_shuffle_epi8(a, spread[k])));
    }
  }
  LayOnWhitePaperPortable(rgb + i * 3, alpha + i, count - i);
}

// 16 pixels (48 bytes) a step, each pixel's bytes turned round into place by
// one shuffle; reads no byte past them.
__attribute__((target("ssse3"))) void RgbToPixelsSsse3(const unsigned char* __restrict rgb,
                                                       std::uint32_t* __restrict pixels,
                                                       std::size_t count) {
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  const __m128i turn = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const unsigned char* from = rgb + i * 3;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    auto* to = reinterpret_cast<__m128i*>(pixels + i);
    _mm_storeu_si128(to, _mm_or_si128(_mm_shuffle_epi8(a, turn), opaque));
    _mm_storeu_si128(to + 1,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), turn), opaque));
    _mm_storeu_si128(to + 2,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), turn), opaque));
    _mm_storeu_si128(to + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), turn), opaque));
  }
  RgbToPixelsPortable(rgb + i * 3, pixels + i, count - i);
}
#else
// No vector kernels are built (KernelsFor allows none): the portable ones
// stand in.
constexpr auto* LayOnWhitePaperSsse3 = LayOnWhitePaperPortable;
constexpr auto* RgbToPixelsSsse3 = RgbToPixelsPortable;
#endif

}  // namespace

void LayOnWhitePaper(unsigned char* rgb, const unsigned char* alpha, std::size_t count,
                     KernelChoice choice) {
  (KernelsFor(choice).ssse3 ? LayOnWhitePaperSsse3 : LayOnWhitePaperPortable)(rgb, alpha, count);
}

void RgbToPixels(const unsigned char* rgb, std::uint32_t* pixels, std::size_t count,
                 KernelChoice choice) {
  (KernelsFor(choice).ssse3 ? RgbToPixelsSsse3 : RgbToPixelsPortable)(rgb, pixels, count);
}

}  // namespace vantrel::formats
