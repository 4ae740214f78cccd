// SPDX-License-Identifier: GPL-3.0-or-later
// The top-level decode: headers, then the pixel data straight into the
// picture's buffer (uncompressed) or through a scratch buffer (run-length).
// The parts live beside this file: bmp_source (where the bytes come from),
// bmp_header, bmp_row_kernels (+ _x86) and bmp_rle.
#include "platform/core/bmp_decoder.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/bmp_header.h"
#include "platform/core/bmp_rle.h"
#include "platform/core/bmp_row_kernels.h"
#include "platform/core/bmp_source.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

using bmp::Header;
using bmp::Reader;
using bmp::RowConverter;

std::atomic<BmpDecoder::Kernels> kernelsInUse{BmpDecoder::Kernels::Fastest};

// Uncompressed rows straight into the picture's buffer. Rows that fit in a
// chunk are read a chunk of whole rows at a time and converted from there;
// wider rows are converted piece by piece as the data arrives.
// A first decode (no picture yet) can stop at each chunk, leaving no
// picture; a redraw over the shown one cannot, its rows being half new.
void DecodeRows(Reader& reader, const Header& h, const RowConverter& converter,
                std::uint32_t* pixels, std::uint64_t stride, std::uint64_t rowBytes, bool canStop) {
  const std::size_t width = static_cast<std::size_t>(h.width);
  auto report = [&](std::int64_t done) {
    if (canStop) {
      ReportStoppable(Work::kPicture, std::uint64_t(done), std::uint64_t(h.height));
    } else {
      ReportProgress(Work::kPicture, std::uint64_t(done), std::uint64_t(h.height));
    }
  };
  auto rowAt = [&](std::int64_t r) {  // r counts rows in file order
    const std::int64_t y = h.topDown ? r : h.height - 1 - r;
    return pixels + std::size_t(y) * width;
  };

  if (stride <= BmpDecoder::kChunkBytes) {
    const std::int64_t perChunk = std::int64_t(BmpDecoder::kChunkBytes / stride);
    for (std::int64_t first = 0; first < h.height; first += perChunk) {
      report(first);
      const std::int64_t count = std::min(perChunk, h.height - first);
      // The last row of the file may lack its padding.
      const bool last = first + count == h.height;
      const std::size_t bytes =
          std::size_t(stride * std::uint64_t(count - 1) + (last ? rowBytes : stride));
      reader.Need(bytes);
      const std::uint8_t* chunk = reader.Data();
      // Bottom-up rows go to decreasing addresses: take them last first so
      // that the buffer is written forwards (see the header).
      for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t j = h.topDown ? k : count - 1 - k;
        converter.ConvertRow(chunk + std::size_t(j) * stride, rowAt(first + j), width);
      }
      reader.Consume(bytes);
    }
    return;
  }

  const std::size_t unitBytes = converter.UnitBytes();
  const std::size_t perUnit = converter.PixelsPerUnit();
  const std::uint64_t unitsPerRow = rowBytes / unitBytes;
  for (std::int64_t r = 0; r < h.height; ++r) {
    report(r);
    std::uint32_t* row = rowAt(r);
    std::size_t x = 0;
    std::uint64_t unitsLeft = unitsPerRow;
    while (unitsLeft > 0) {
      if (reader.Available() < unitBytes) {
        reader.Need(unitBytes);
      }
      const std::size_t units =
          std::size_t(std::min<std::uint64_t>(reader.Available() / unitBytes, unitsLeft));
      converter.Convert(reader.Data(), units, row + x, width - x);
      reader.Consume(units * unitBytes);
      x += units * perUnit;
      unitsLeft -= units;
    }
    converter.FinishRow(row, width);
    if (r + 1 < h.height) {
      reader.SkipTo(reader.Offset() + (stride - rowBytes));
    }
  }
}

}  // namespace

void BmpDecoder::LoadFile(TBitmap& bitmap, const std::string& fileName, const ColumnMarks& marks) {
  try {
    bmp::FileSource source(fileName);
    Decode(bitmap, source, marks, TBitmap::kMaxPixels);
  } catch (Exception& e) {
    ExplainPictureFailure(e, fileName, PictureKind::Bmp);
    throw;
  }
}

void BmpDecoder::LoadMemory(TBitmap& bitmap, const void* data, std::size_t size,
                            const ColumnMarks& marks) {
  LoadMemory(bitmap, data, size, marks, TBitmap::kMaxPixels);
}

void BmpDecoder::LoadMemory(TBitmap& bitmap, const void* data, std::size_t size,
                            const ColumnMarks& marks, std::int64_t maxPixels) {
  bmp::MemorySource source(data, size);
  Decode(bitmap, source, marks, std::min(maxPixels, TBitmap::kMaxPixels));
}

void BmpDecoder::UseKernels(Kernels kernels) {
  kernelsInUse.store(kernels, std::memory_order_relaxed);
}

void BmpDecoder::Decode(TBitmap& bitmap, Source& source, const ColumnMarks& marks,
                        std::int64_t maxPixels) {
  const std::uint64_t fileSize = source.Size();
  Reader reader(source, bitmap.ReadBuffer());
  bmp::Palette palette;
  const Header h = bmp::ReadHeaders(reader, fileSize, maxPixels, palette);
  const std::uint64_t pixelStart = reader.Offset();
  const int b = h.bits;

  const std::size_t width = std::size_t(h.width);
  const std::size_t height = std::size_t(h.height);
  const std::size_t count = width * height;

  if (h.compression == bmp::kRle8 || h.compression == bmp::kRle4) {
    std::vector<std::uint32_t> scratch(count, bmp::kOpaque);
    bmp::DecodeRle(reader, h, palette, scratch.data());
    const bmp::Marks rowMarks(marks);
    for (std::size_t y = 0; y < height; ++y) {
      rowMarks.Apply(scratch.data() + y * width, 0, width);
    }
    bitmap.AdoptPixels(int(width), int(height), std::move(scratch));
    return;
  }

  const std::uint64_t rowBytes = (std::uint64_t(h.width) * b + 7) / 8;
  const std::uint64_t stride = (std::uint64_t(h.width) * b + 31) / 32 * 4;
  const std::uint64_t pixelBytes = stride * (height - 1) + rowBytes;
  if (fileSize - pixelStart < pixelBytes) {
    throw EReadError(CutShort(fileSize, pixelStart + pixelBytes));
  }
  // Everything is checked: from here on the picture's buffer is written.
  const bool first = bitmap.Width() == 0;
  std::uint32_t* pixels = bitmap.ReusePixels(int(width), int(height));
  try {
    DecodeRows(reader, h,
               RowConverter(h, palette, marks, kernelsInUse.load(std::memory_order_relaxed)),
               pixels, stride, rowBytes, first);
  } catch (const EAbort&) {
    bitmap.AdoptPixels(0, 0, {});  // stopped: no picture, as before
    throw;
  }
}

}  // namespace vantrel
