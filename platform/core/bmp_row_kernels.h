// SPDX-License-Identifier: GPL-3.0-or-later
// The row kernels of the BMP decoder: runs of pixels as stored in the file to
// 0xFFRRGGBB, with the column marks set on the way. Each vector kernel (in
// bmp_row_kernels_x86.cpp) gives exactly the pixels of the portable one it
// names; RowConverter picks among them by the processor and the kernel
// choice.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/bmp_decoder.h"
#include "platform/core/bmp_header.h"
#include "platform/core/cpu_features.h"

namespace vantrel::bmp {

// Whole-row kernels: n source pixels to 0xFFRRGGBB.

// B, G, R bytes: four pixels from three little-endian words at a time.
void Bgr24Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d);
// B, G, R, unused: the unused byte becomes the opaque alpha.
void Bgrx32Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d);
// Palette indices, eight from one 64-bit load.
void Indexed8Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d,
                      const std::uint32_t* palette);

// The column marks of a load: applied to a finished row, and as 16-pixel
// masks for the kernels that set them in their registers.
class Marks {
 public:
  explicit Marks(const ColumnMarks& marks) : step_(marks.step), color_(marks.color) {
    if (step_ > 0 && step_ <= kMaxMaskedStep) {
      // Bit j of mask p: pixel p + j (counted from a column whose distance
      // past the last mark is p) is a mark.
      masks_.resize(std::size_t(step_));
      for (int p = 0; p < step_; ++p) {
        std::uint16_t mask = 0;
        for (int j = 0; j < 16; ++j) {
          if ((p + j) % step_ == 0) {
            mask = std::uint16_t(mask | (1u << j));
          }
        }
        masks_[std::size_t(p)] = mask;
      }
    }
  }

  bool Masked() const { return !masks_.empty(); }
  int Step() const { return step_; }
  std::uint32_t Color() const { return color_; }
  std::uint16_t Mask(int phase) const { return masks_[std::size_t(phase)]; }

  // Sets the marks of pixels [from, to) of a row.
  void Apply(std::uint32_t* row, std::size_t from, std::size_t to) const {
    if (step_ <= 0 || from >= to) {
      return;
    }
    const std::size_t step = std::size_t(step_);
    std::size_t x = (from + step - 1) / step * step;
    // Five marks per round: the plain loop spends more on its own counting
    // than on the stores.
    for (; x + 4 * step < to; x += 5 * step) {
      row[x] = color_;
      row[x + step] = color_;
      row[x + 2 * step] = color_;
      row[x + 3 * step] = color_;
      row[x + 4 * step] = color_;
    }
    for (; x < to; x += step) {
      row[x] = color_;
    }
  }

 private:
  static constexpr int kMaxMaskedStep = 256;
  int step_;
  std::uint32_t color_;
  std::vector<std::uint16_t> masks_;
};

// The palette split into one 256-byte table per channel, for table lookups in
// vector registers.
struct PalettePlanes {
  alignas(64) std::array<std::uint8_t, 256> blue;
  alignas(64) std::array<std::uint8_t, 256> green;
  alignas(64) std::array<std::uint8_t, 256> red;

  explicit PalettePlanes(const std::array<std::uint32_t, 256>& palette) {
    for (std::size_t i = 0; i < 256; ++i) {
      blue[i] = std::uint8_t(palette[i]);
      green[i] = std::uint8_t(palette[i] >> 8);
      red[i] = std::uint8_t(palette[i] >> 16);
    }
  }
};

// Rows of at least this many pixels are written by the 24-bit AVX-512 kernel
// with streaming stores (see bmp_row_kernels_x86.cpp).
constexpr std::size_t kStreamedRowPixels = 2048;

#ifdef VANTREL_X86
// The vector versions, declared with the instruction sets they are built for.
__attribute__((target("ssse3"))) void Bgr24Ssse3(const std::uint8_t* s, std::size_t n,
                                                 std::uint32_t* d);
__attribute__((target("sse2"))) void Bgrx32Sse2(const std::uint8_t* s, std::size_t n,
                                                std::uint32_t* d);
// The AVX-512 kernels set the marks themselves.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Bgr24Vbmi(const std::uint8_t* s,
                                                                      std::size_t n,
                                                                      std::uint32_t* d,
                                                                      const Marks& marks);
__attribute__((target("avx512f"))) void Bgrx32Avx512(const std::uint8_t* s, std::size_t n,
                                                     std::uint32_t* d, const Marks& marks);
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Indexed8Vbmi(
    const std::uint8_t* s, std::size_t n, std::uint32_t* d, const PalettePlanes& planes,
    const std::uint32_t* palette, const Marks& marks);
#endif

// One colour channel of a bit-field pixel: shift, mask, then scale the field to
// 0..255 (narrow fields spread over the full range, wide ones keep their top 8 bits).
struct Channel {
  int shift = 0;
  std::uint32_t mask = 0;
  std::array<std::uint8_t, 256> scale{};

  explicit Channel(std::uint32_t fieldMask = 0) {
    if (fieldMask == 0) {
      return;
    }
    const int low = std::countr_zero(fieldMask);
    const int bits = std::popcount(fieldMask);
    const int kept = std::min(bits, 8);
    shift = low + bits - kept;
    mask = (1u << kept) - 1;
    for (std::uint32_t v = 0; v <= mask; ++v) {
      scale[v] = std::uint8_t((v * 255 + mask / 2) / mask);
    }
  }
  std::uint32_t operator()(std::uint32_t pixel) const { return scale[(pixel >> shift) & mask]; }
};

// Turns runs of source pixels into 0xFFRRGGBB. A unit is the smallest whole
// piece of a row in the file: one byte below 8 bits, one pixel from 8 bits up.
class RowConverter {
 public:
  RowConverter(const Header& h, const Palette& palette, const ColumnMarks& marks,
               KernelChoice kernels);

  std::size_t UnitBytes() const { return bits_ >= 8 ? std::size_t(bits_ / 8) : 1; }
  std::size_t PixelsPerUnit() const { return bits_ >= 8 ? 1 : std::size_t(8 / bits_); }

  // Converts a whole row, `width` pixels from the row's bytes in the file,
  // marks included.
  void ConvertRow(const std::uint8_t* s, std::uint32_t* d, std::size_t width) const;

  // Sets the marks of a row converted with Convert.
  void FinishRow(std::uint32_t* row, std::size_t width) const { marks_.Apply(row, 0, width); }

  // Converts `units` units into dst, writing at most `room` pixels.
  void Convert(const std::uint8_t* s, std::size_t units, std::uint32_t* d, std::size_t room) const;

 private:
  int bits_;
  const Palette& palette_;
  PalettePlanes planes_;
  bool plain32_ = false;
  Channel red_, green_, blue_;
  Marks marks_;
  void (*bgr24_)(const std::uint8_t*, std::size_t, std::uint32_t*) = Bgr24Portable;
  void (*bgrx32_)(const std::uint8_t*, std::size_t, std::uint32_t*) = Bgrx32Portable;
  bool vbmi_ = false;
  bool avx512_ = false;
};

}  // namespace vantrel::bmp
