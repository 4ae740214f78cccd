// SPDX-License-Identifier: GPL-3.0-or-later
// The picture file: any bytes as image.bmp, decoded from memory. Loading either
// succeeds with a sane picture or raises the invalid-picture or the read error
// and keeps the old picture; a loaded picture comes out the same with the
// portable row kernels as with the fastest ones. (Reading the bytes from a
// file is compared with reading them from memory by the bitmap tests, and by
// fuzz_regressions_test over the seeds and kept inputs.)
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"

namespace vantrel::fuzz {

namespace {

enum class Outcome { kLoaded, kInvalidGraphic, kReadError, kOtherError };

// Room for every picture an input of a few kilobytes holds uncompressed (a
// bit per pixel); a run-length header may claim far more in a few bytes, and
// the real limit would cost a gigabyte for it on every such input.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 16;

// Stands for the picture shown before the load.
constexpr int kOldWidth = 3;
constexpr int kOldHeight = 2;
constexpr std::uint32_t kOldPixel = 0xFFFFFFFFu;

struct Picture {
  Outcome outcome;
  int width;
  int height;
  std::uint64_t digest;  // of the pixels, so that a picture need not be kept twice
  bool opaque;
};

Outcome Attempt(TBitmap& bitmap, const std::uint8_t* data, std::size_t size) {
  try {
    BmpDecoder::LoadMemory(bitmap, data, size, {}, kMaxPixels);
    return Outcome::kLoaded;
  } catch (const EInvalidGraphic&) {
    return Outcome::kInvalidGraphic;
  } catch (const EReadError&) {
    return Outcome::kReadError;
  } catch (const Exception&) {
    return Outcome::kOtherError;
  }
}

// Walks every pixel, which also lets the address sanitizer see a buffer
// smaller than Width() * Height().
VANTREL_NO_COVERAGE Picture Describe(Outcome outcome, const TBitmap& bitmap) {
  std::uint64_t digest = 14695981039346656037u;  // FNV-1a
  bool opaque = true;
  const std::uint32_t* pixels = bitmap.Pixels();
  const std::size_t count = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
  for (std::size_t i = 0; i < count; ++i) {
    opaque = opaque && (pixels[i] >> 24) == 0xFF;
    digest = (digest ^ pixels[i]) * 1099511628211u;
  }
  return {outcome, bitmap.Width(), bitmap.Height(), digest, opaque};
}

// The bitmap is kept between inputs, as the program keeps its picture between
// redraws; that also keeps the decoder's read buffer from being allocated anew
// for every input.
Picture Load(TBitmap& bitmap, const std::uint8_t* data, std::size_t size) {
  bitmap.SetSize(kOldWidth, kOldHeight);
  const Outcome outcome = Attempt(bitmap, data, size);
  const Picture picture = Describe(outcome, bitmap);
  if (outcome == Outcome::kLoaded) {
    Check(picture.width > 0 && picture.height > 0, "a loaded picture is empty");
    Check(std::int64_t{picture.width} * picture.height <= kMaxPixels,
          "a loaded picture is over the pixel limit");
    Check(picture.opaque, "a loaded pixel is not opaque");
  } else {
    Check(outcome != Outcome::kOtherError, "a failed load raised neither picture error");
    bool kept = picture.width == kOldWidth && picture.height == kOldHeight;
    for (int y = 0; kept && y < kOldHeight; ++y) {
      for (int x = 0; kept && x < kOldWidth; ++x) {
        kept = bitmap.Pixel(x, y) == kOldPixel;
      }
    }
    Check(kept, "a failed load changed the old picture");
  }
  return picture;
}

}  // namespace

int FuzzBmpDecoder(const std::uint8_t* data, std::size_t size) {
  static TBitmap bitmap;
  const Picture fastest = Load(bitmap, data, size);
  if (fastest.outcome != Outcome::kLoaded) {
    return 0;
  }
  // One picture at a time: Load's SetSize frees the first.
  BmpDecoder::UseKernels(BmpDecoder::Kernels::Portable);
  const Picture portable = Load(bitmap, data, size);
  BmpDecoder::UseKernels(BmpDecoder::Kernels::Fastest);
  Check(portable.outcome == fastest.outcome && portable.width == fastest.width &&
            portable.height == fastest.height && portable.digest == fastest.digest,
        "the portable row kernels give another picture than the fastest");
  return 0;
}

}  // namespace vantrel::fuzz

#ifndef VANTREL_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vantrel::fuzz::FuzzBmpDecoder(data, size);
}
#endif
