// SPDX-License-Identifier: GPL-3.0-or-later
// The x86-64 vector versions of the row kernels (see bmp_row_kernels.h). Each
// is built for its own instruction set and called only when the processor has
// it.
#include "platform/core/bmp_row_kernels.h"

#ifdef VANTREL_X86

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace vantrel::bmp {

// Sixteen pixels (48 bytes) per step: each 16-byte register gets the 12 bytes
// of four pixels shuffled into place with a zero fourth byte, then alpha.
__attribute__((target("ssse3"))) void Bgr24Ssse3(const std::uint8_t* s, std::size_t n,
                                                 std::uint32_t* d) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int(kOpaque));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, s += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i p0 = _mm_shuffle_epi8(a, spread);
    const __m128i p1 = _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread);
    const __m128i p2 = _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread);
    const __m128i p3 = _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(p0, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), _mm_or_si128(p1, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_or_si128(p2, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), _mm_or_si128(p3, alpha));
  }
  Bgr24Portable(s, n - i, d + i);
}

// SSE2 is part of every x86-64 processor: no check needed.
__attribute__((target("sse2"))) void Bgrx32Sse2(const std::uint8_t* s, std::size_t n,
                                                std::uint32_t* d) {
  const __m128i alpha = _mm_set1_epi32(int(kOpaque));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (std::size_t k = 0; k < 16; k += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * (i + k)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + k), _mm_or_si128(p, alpha));
    }
  }
  Bgrx32Portable(s + 4 * i, n - i, d + i);
}

namespace {

// The AVX-512 kernels put 16 finished pixels at a time through Put16, which
// sets the marks in the register on the way.
struct Out16 {
  const Marks* marks;
  bool masked;
  bool streamed;  // d + i is 64-byte aligned in every Put16
  int step;
  int advance;  // 16 columns on, in phase
  int phase;    // distance of the next pixel past the last mark before it
};

Out16 MakeOut(const Marks& marks) {
  const bool masked = marks.Masked();
  const int step = masked ? marks.Step() : 1;
  return {&marks, masked, false, step, 16 % step, 0};
}

__attribute__((target("avx512f"))) inline void Put16(Out16& out, std::uint32_t* d, __m512i v) {
  if (out.masked) {
    v = _mm512_mask_mov_epi32(v, out.marks->Mask(out.phase),
                              _mm512_set1_epi32(int(out.marks->Color())));
    out.phase += out.advance;
    if (out.phase >= out.step) {
      out.phase -= out.step;
    }
  }
  if (out.streamed) {
    _mm512_stream_si512(reinterpret_cast<__m512i*>(d), v);
  } else {
    _mm512_storeu_si512(d, v);
  }
}

// The marks of the pixels after the vector loop's, or of the whole row when
// the loop set none.
void MarkTheRest(const Marks& marks, std::uint32_t* d, std::size_t vectorEnd, std::size_t n) {
  marks.Apply(d, marks.Masked() ? vectorEnd : 0, n);
}

}  // namespace

// B, G, R: 48 bytes spread to 16 pixels by one byte permutation.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Bgr24Vbmi(const std::uint8_t* s,
                                                                      std::size_t n,
                                                                      std::uint32_t* d,
                                                                      const Marks& marks) {
  alignas(64) static constexpr std::array<std::uint8_t, 64> kSpread = [] {
    std::array<std::uint8_t, 64> spread{};
    for (std::size_t k = 0; k < 16; ++k) {
      for (std::size_t c = 0; c < 3; ++c) {
        spread[4 * k + c] = std::uint8_t(3 * k + c);
      }
    }
    return spread;
  }();
  Out16 out = MakeOut(marks);
  const __m512i spread = _mm512_load_si512(kSpread.data());
  const __m512i alpha = _mm512_set1_epi32(int(kOpaque));
  constexpr __mmask64 kPixelBytes = 0x0000FFFFFFFFFFFFull;
  constexpr __mmask64 kColorBytes = 0x7777777777777777ull;
  std::size_t i = 0;
  // A long row goes past the caches with streaming stores: its lines are
  // not read before they are overwritten, which ordinary stores to memory
  // not in the cache do, and the picture's next rows do not need them. The
  // pixels before the first 64-byte boundary are written one by one.
  if (n >= kStreamedRowPixels) {
    i = std::min(n, ((64 - (reinterpret_cast<std::uintptr_t>(d) & 63)) & 63) / 4);
    Bgr24Portable(s, i, d);
    if (out.masked) {
      marks.Apply(d, 0, i);
      out.phase = int(i % std::size_t(out.step));
    }
    out.streamed = true;
  }
  for (; i + 16 <= n; i += 16) {
    const __m512i raw = _mm512_maskz_loadu_epi8(kPixelBytes, s + 3 * i);
    Put16(out, d + i,
          _mm512_or_si512(_mm512_maskz_permutexvar_epi8(kColorBytes, spread, raw), alpha));
  }
  if (out.streamed) {
    _mm_sfence();
  }
  Bgr24Portable(s + 3 * i, n - i, d + i);
  MarkTheRest(marks, d, i, n);
}

// B, G, R, unused: 16 pixels per load, alpha set.
__attribute__((target("avx512f"))) void Bgrx32Avx512(const std::uint8_t* s, std::size_t n,
                                                     std::uint32_t* d, const Marks& marks) {
  Out16 out = MakeOut(marks);
  const __m512i alpha = _mm512_set1_epi32(int(kOpaque));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Put16(out, d + i, _mm512_or_si512(_mm512_loadu_si512(s + 4 * i), alpha));
  }
  Bgrx32Portable(s + 4 * i, n - i, d + i);
  MarkTheRest(marks, d, i, n);
}

// 64 pixels per step. Each channel is two 128-entry byte-table lookups (vpermi2b
// over the low and high half of the palette) chosen by the index's top bit.
// Interleaving the channels into pixels works within 16-byte lanes, so the
// indices are first reordered to make the interleaved pixels come out in
// order: byte 16k + 4j + m of the reordered indices is index 16j + 4k + m.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Indexed8Vbmi(
    const std::uint8_t* s, std::size_t n, std::uint32_t* d, const PalettePlanes& planes,
    const std::uint32_t* palette, const Marks& marks) {
  alignas(64) static constexpr std::array<std::uint8_t, 64> kOrder = [] {
    std::array<std::uint8_t, 64> order{};
    for (int q = 0; q < 64; ++q) {
      const int k = q / 16;
      const int j = (q % 16) / 4;
      const int m = q % 4;
      order[std::size_t(q)] = std::uint8_t(16 * j + 4 * k + m);
    }
    return order;
  }();
  Out16 out = MakeOut(marks);
  const __m512i order = _mm512_load_si512(kOrder.data());
  // Lambdas would not inherit this function's target: plain loads.
  const std::uint8_t* const blueTable = planes.blue.data();
  const std::uint8_t* const greenTable = planes.green.data();
  const std::uint8_t* const redTable = planes.red.data();
  const __m512i b0 = _mm512_load_si512(blueTable), b1 = _mm512_load_si512(blueTable + 64);
  const __m512i b2 = _mm512_load_si512(blueTable + 128), b3 = _mm512_load_si512(blueTable + 192);
  const __m512i g0 = _mm512_load_si512(greenTable), g1 = _mm512_load_si512(greenTable + 64);
  const __m512i g2 = _mm512_load_si512(greenTable + 128), g3 = _mm512_load_si512(greenTable + 192);
  const __m512i r0 = _mm512_load_si512(redTable), r1 = _mm512_load_si512(redTable + 64);
  const __m512i r2 = _mm512_load_si512(redTable + 128), r3 = _mm512_load_si512(redTable + 192);
  const __m512i alpha = _mm512_set1_epi8(char(0xFF));
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    // The zero-masking form: the plain one trips GCC 12's uninitialised-value warning.
    const __m512i index =
        _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(s + i));
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i blue = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(b0, index, b1),
                                                _mm512_permutex2var_epi8(b2, index, b3));
    const __m512i green = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(g0, index, g1),
                                                 _mm512_permutex2var_epi8(g2, index, g3));
    const __m512i red = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(r0, index, r1),
                                               _mm512_permutex2var_epi8(r2, index, r3));
    const __m512i blueGreenLo = _mm512_unpacklo_epi8(blue, green);
    const __m512i blueGreenHi = _mm512_unpackhi_epi8(blue, green);
    const __m512i redAlphaLo = _mm512_unpacklo_epi8(red, alpha);
    const __m512i redAlphaHi = _mm512_unpackhi_epi8(red, alpha);
    Put16(out, d + i, _mm512_unpacklo_epi16(blueGreenLo, redAlphaLo));
    Put16(out, d + i + 16, _mm512_unpackhi_epi16(blueGreenLo, redAlphaLo));
    Put16(out, d + i + 32, _mm512_unpacklo_epi16(blueGreenHi, redAlphaHi));
    Put16(out, d + i + 48, _mm512_unpackhi_epi16(blueGreenHi, redAlphaHi));
  }
  Indexed8Portable(s + i, n - i, d + i, palette);
  MarkTheRest(marks, d, i, n);
}

}  // namespace vantrel::bmp

#endif  // VANTREL_X86
