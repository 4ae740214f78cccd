// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/bmp_row_kernels.h"

#include <bit>
#include <cstring>

namespace vantrel::bmp {

// Turns stored BMP pixels into opaque 32-bit ones, a row or a run of units at a time. The portable
// kernels work on any processor and also finish the tails of the vector ones. RowConverter settles
// its kernels and channel tables once, at construction, and ConvertRow then picks by bit depth.
// Column marks go on last, either inside an AVX-512 kernel or through FinishRow.
static_assert(std::endian::native == std::endian::little,
              "pixel conversion loads little-endian words directly");

void Bgr24Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4, s += 12) {
    std::uint32_t a, b, c;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + 4, 4);
    std::memcpy(&c, s + 8, 4);
    d[i] = kOpaque | (a & 0xFFFFFF);
    // Pixel 1 straddles two words: its blue is the top byte of a, its green and red the low half
    // of b. Pixel 2 likewise takes blue and green from b and red from c.
    d[i + 1] = kOpaque | (a >> 24) | ((b & 0xFFFF) << 8);
    d[i + 2] = kOpaque | (b >> 16) | ((c & 0xFF) << 16);
    d[i + 3] = kOpaque | (c >> 8);
  }
  for (; i < n; ++i, s += 3) {
    d[i] = kOpaque | (std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0];
  }
}

void Bgrx32Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t p;
    std::memcpy(&p, s + 4 * i, 4);
    d[i] = p | kOpaque;
  }
}

void Indexed8Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d,
                      const std::uint32_t* palette) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, s + i, 8);
    d[i] = palette[v & 0xFF];
    d[i + 1] = palette[(v >> 8) & 0xFF];
    d[i + 2] = palette[(v >> 16) & 0xFF];
    d[i + 3] = palette[(v >> 24) & 0xFF];
    d[i + 4] = palette[(v >> 32) & 0xFF];
    d[i + 5] = palette[(v >> 40) & 0xFF];
    d[i + 6] = palette[(v >> 48) & 0xFF];
    d[i + 7] = palette[v >> 56];
  }
  for (; i < n; ++i) {
    d[i] = palette[s[i]];
  }
}

// The palette must be filled before this runs and outlive the converter: planes_ is a copy made
// here, while palette_ stays a reference.
RowConverter::RowConverter(const Header& h, const Palette& palette, const ColumnMarks& marks,
                           KernelChoice kernels)
    : bits_(h.bits), palette_(palette), planes_(palette), marks_(marks) {
  if (bits_ == 16 || bits_ == 32) {
    // With these masks a loaded word already has its colours in place and only needs alpha, so the
    // channel tables can be bypassed.
    plain32_ = bits_ == 32 && h.masks == std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    red_ = Channel(h.masks[0]);
    green_ = Channel(h.masks[1]);
    blue_ = Channel(h.masks[2]);
  }
  const CpuKernels cpu = KernelsFor(kernels);
#ifdef VANTREL_X86
  bgr24_ = cpu.ssse3 ? Bgr24Ssse3 : Bgr24Portable;
  bgrx32_ = cpu.sse2 ? Bgrx32Sse2 : Bgrx32Portable;
#endif
  vbmi_ = cpu.avx512vbmi;
  avx512_ = cpu.avx512f;
}

void RowConverter::ConvertRow(const std::uint8_t* s, std::uint32_t* d, std::size_t width) const {
#ifdef VANTREL_X86
  // These three kernels set the marks themselves, hence the early returns that bypass FinishRow.
  if (bits_ == 24 && vbmi_) {
    Bgr24Vbmi(s, width, d, marks_);
    return;
  }
  if (bits_ == 32 && plain32_ && avx512_) {
    Bgrx32Avx512(s, width, d, marks_);
    return;
  }
  if (bits_ == 8 && vbmi_) {
    Indexed8Vbmi(s, width, d, planes_, palette_.data(), marks_);
    return;
  }
#endif
  if (bits_ == 24) {
    bgr24_(s, width, d);
  } else if (bits_ == 32 && plain32_) {
    bgrx32_(s, width, d);
  } else if (bits_ == 8) {
    Indexed8Portable(s, width, d, palette_.data());
  } else {
    // Rounds up to whole bytes below 8 bits: 10 pixels at 1 bit need 2 units.
    Convert(s, (width + PixelsPerUnit() - 1) / PixelsPerUnit(), d, width);
  }
  FinishRow(d, width);
}

void RowConverter::Convert(const std::uint8_t* s, std::size_t units, std::uint32_t* d,
                           std::size_t room) const {
  switch (bits_) {
    case 1:
      for (std::size_t i = 0; i < units; ++i) {
        // The leftmost pixel is the top bit. For a room of 10, the second byte gives only 2 pixels
        // and its other bits are padding.
        const std::size_t n = std::min<std::size_t>(8, room - i * 8);
        for (std::size_t k = 0; k < n; ++k) {
          d[i * 8 + k] = palette_[(s[i] >> (7 - k)) & 1];
        }
      }
      break;
    case 4:
      for (std::size_t i = 0; i < units; ++i) {
        d[i * 2] = palette_[s[i] >> 4];
        if (i * 2 + 1 < room) {
          d[i * 2 + 1] = palette_[s[i] & 15];
        }
      }
      break;
    case 8:
      Indexed8Portable(s, units, d, palette_.data());
      break;
    case 16:
      for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t p = Le16(s + 2 * i);
        // With a red mask of 0x7C00, pixel 0x4000 has field 16 of 31, which scales to 132.
        d[i] = kOpaque | (red_(p) << 16) | (green_(p) << 8) | blue_(p);
      }
      break;
    case 24:
      bgr24_(s, units, d);
      break;
    default:  // 32
      if (plain32_) {
        bgrx32_(s, units, d);
      } else {
        for (std::size_t i = 0; i < units; ++i) {
          std::uint32_t p;
          std::memcpy(&p, s + 4 * i, 4);
          d[i] = kOpaque | (red_(p) << 16) | (green_(p) << 8) | blue_(p);
        }
      }
      break;
  }
}

}  // namespace vantrel::bmp
