// SPDX-License-Identifier: GPL-3.0-or-later
// Windows BMP reading for TBitmap.
//
// Headers: OS/2 core (12 bytes), OS/2 2.x (64, or shortened to 16..60 in steps
// of 4), INFO (40), the 52 and 56-byte INFO variants
// with masks inside, V4 (108) and V5 (124). Pixels: 1, 4, 8, 16, 24 and 32
// bits; uncompressed, RLE8, RLE4 and bit fields (16 and 32 bits); bottom-up
// and top-down. Every pixel comes out as 0xFFRRGGBB; alpha is ignored.
//
// Errors: EFOpenError when the file cannot be opened (also a folder or any
// other non-regular file), EInvalidGraphic for what is not a bitmap we can
// show (bad signature or header size, a zero or negative width, a zero height
// or -2147483648, an unsupported bit count or compression, bad masks, more
// than TBitmap::kMaxPixels pixels), EReadError when the file is cut short
// (headers, masks, palette or pixel data missing, pixel data starting beyond
// the end of the file).
//
// Speed: the picture is read again on every redraw, so uncompressed rows are
// read a chunk of whole rows at a time and converted straight into the
// picture's buffer, several pixels per step with the processor's vector
// instructions where it has them (AVX-512 with VBMI for 8 and 24 bits, AVX-512
// for 32, else SSSE3 for 24 and SSE2 for 32), each with a portable version
// that gives the same pixels. The rows of a bottom-up chunk are converted last
// first, so that the buffer is written towards higher addresses: writing it
// backwards row by row runs at half the speed. Column marks let the caller
// draw over the rows as they are decoded.
//
// Failure leaves the bitmap as it was: headers, palette and the length of
// uncompressed pixel data are checked before the pixel buffer is touched, and
// RLE pictures are decoded into a scratch buffer that replaces the pixels only
// on success. The one exception is a file that shrinks while it is read.
//
// Choices where files are vague or hostile:
// - A palette index beyond the palette gives black. A pixel-data offset that
//   leaves less room than the palette needs shortens the palette to what fits.
// - A pixel-data offset that points inside the headers (0, say) is taken as
//   pointing just after the palette.
// - The padding of the last row of uncompressed data may be missing.
// - RLE: pixels that no run sets (skipped by a delta, an end of line or the
//   end of the picture) are black. A run or a delta that goes past the end of
//   a row sets nothing more on that row. An end of line or a delta that moves
//   past the last row ends the picture, as the end-of-bitmap code does. Data
//   that ends before that, with neither code, is a file cut short.
//
// Where the parts are: bmp_source (the file or memory the bytes come from,
// and the reader over the chunk buffer), bmp_header (headers, masks and
// palette), bmp_row_kernels (the portable row kernels and the choice among
// them) with bmp_row_kernels_x86 (the vector ones; cpu_features says which the
// processor has), bmp_rle (run-length data), and bmp_decoder.cpp (the whole
// load, the uncompressed rows included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/cpu_features.h"

namespace vantrel {

class TBitmap;

// Marks drawn over a picture as its rows are decoded: in every row, the pixels
// of columns x = 0, step, 2 step, ... are set to `color` (0xFFRRGGBB). Drawn
// here they cost next to nothing, set in registers by the fastest kernels or
// while the row is in the cache; drawn after the load, they would cost a pass
// over the whole picture. A step of 0 or less draws none.
struct ColumnMarks {
  int step = 0;
  std::uint32_t color = 0;
};

class BmpDecoder {
 public:
  // Reads a BMP file into the bitmap, replacing its size and pixels, with the
  // marks drawn over it. Does not touch the canvas; TBitmap::LoadFromFile
  // resets it.
  static void LoadFile(TBitmap& bitmap, const std::string& fileName, const ColumnMarks& marks = {});

  // The same from bytes in memory (fuzzing, tests); errors as for a file.
  static void LoadMemory(TBitmap& bitmap, const void* data, std::size_t size,
                         const ColumnMarks& marks = {});
  // As above, refusing more than maxPixels pixels (when that is below
  // TBitmap::kMaxPixels) exactly as a picture over the real limit is refused.
  // The fuzzer sets a small one: a short run-length file may claim the
  // largest picture, and allocating it on every input would leave no time
  // for finding anything.
  static void LoadMemory(TBitmap& bitmap, const void* data, std::size_t size,
                         const ColumnMarks& marks, std::int64_t maxPixels);

  // Bytes read from the file per read() call.
  static constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;

  // Which row kernels later loads may use: the fastest this processor has
  // (the default), at most the SSE ones, or the portable ones only; for tests
  // that compare every version a processor runs with the portable one.
  using Kernels = KernelChoice;
  static void UseKernels(Kernels kernels);

  class Source;

 private:
  static void Decode(TBitmap& bitmap, Source& source, const ColumnMarks& marks,
                     std::int64_t maxPixels);
};

}  // namespace vantrel
