// Windows BMP reading for TBitmap.
//
// Headers: OS/2 core (12 bytes), INFO (40), the 52 and 56-byte INFO variants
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
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

class TBitmap;

class BmpDecoder {
 public:
  // Reads a BMP file into the bitmap, replacing its size and pixels. Does not
  // touch the canvas; TBitmap::LoadFromFile resets it.
  static void LoadFile(TBitmap& bitmap, const std::string& fileName);

  // The same from bytes in memory (fuzzing, tests); errors as for a file.
  static void LoadMemory(TBitmap& bitmap, const void* data, std::size_t size);

  // Bytes read from the file per read() call.
  static constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;

  class Source;

 private:
  static void Decode(TBitmap& bitmap, Source& source);
};

}  // namespace vantrel
