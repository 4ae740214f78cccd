// The picture file: any bytes as image.bmp. Loading either succeeds with a
// sane picture or raises one of the layer's errors and keeps the old picture;
// reading the same bytes from memory must end the same way.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/errors.h"

namespace vantrel::fuzz {

namespace {

enum class Outcome { kLoaded, kOpenError, kInvalidGraphic, kReadError, kOtherError };

// Stands for the picture shown before the load.
constexpr int kOldWidth = 3;
constexpr int kOldHeight = 2;
constexpr std::uint32_t kOldPixel = 0xFFFFFFFFu;

template <typename Load>
Outcome Attempt(Load load) {
  try {
    load();
    return Outcome::kLoaded;
  } catch (const EFOpenError&) {
    return Outcome::kOpenError;
  } catch (const EInvalidGraphic&) {
    return Outcome::kInvalidGraphic;
  } catch (const EReadError&) {
    return Outcome::kReadError;
  } catch (const Exception&) {
    return Outcome::kOtherError;
  }
}

struct Picture {
  Outcome outcome;
  int width;
  int height;
  std::uint64_t digest;  // of the pixels, so a large picture need not be kept twice
  bool opaque;
};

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
Picture LoadWith(TBitmap& bitmap,
                 void (*load)(TBitmap&, const std::string&, const std::uint8_t*, std::size_t),
                 const std::string& path, const std::uint8_t* data, std::size_t size) {
  bitmap.SetSize(kOldWidth, kOldHeight);
  const Outcome outcome = Attempt([&] { load(bitmap, path, data, size); });
  const Picture picture = Describe(outcome, bitmap);
  if (outcome == Outcome::kLoaded) {
    Check(picture.width > 0 && picture.height > 0, "a loaded picture is empty");
    Check(std::int64_t{picture.width} * picture.height <= TBitmap::kMaxPixels,
          "a loaded picture is over the pixel limit");
    Check(picture.opaque, "a loaded pixel is not opaque");
  } else {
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

// Width times height as the header states them, 0 when the bytes are too short.
std::int64_t ClaimedPixels(const std::uint8_t* data, std::size_t size) {
  if (size < 26) {
    return 0;
  }
  const auto read = [data](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
      value = value << 8 | data[at + std::size_t(i)];
    }
    return value;
  };
  if (read(14, 4) == 12) {  // OS/2 core header: 16-bit sizes
    return std::int64_t{read(18, 2)} * read(20, 2);
  }
  const std::int64_t width = std::int32_t(read(18, 4));
  const std::int64_t height = std::int32_t(read(22, 4));
  return (width < 0 ? -width : width) * (height < 0 ? -height : height);
}

// File and memory differ only in how bytes arrive, which small pictures show as
// well as large ones; for large ones the second load would only double the time
// and make slow-but-bounded decoding look like a hang.
constexpr std::int64_t kCompareUpToPixels = std::int64_t{1} << 22;

}  // namespace

int FuzzBmpDecoder(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteScratchFile("image.bmp", AsText(data, size));

  static TBitmap bitmap;
  // One picture at a time: LoadWith's SetSize frees a large one.
  const Picture fromFile = LoadWith(
      bitmap,
      [](TBitmap& target, const std::string& file, const std::uint8_t*, std::size_t) {
        target.LoadFromFile(file);
      },
      path, data, size);
  Check(fromFile.outcome != Outcome::kOpenError, "an ordinary file could not be opened");
  if (ClaimedPixels(data, size) > kCompareUpToPixels) {
    return 0;
  }

  const Picture fromMemory = LoadWith(
      bitmap,
      [](TBitmap& target, const std::string&, const std::uint8_t* bytes, std::size_t length) {
        BmpDecoder::LoadMemory(target, bytes, length);
      },
      path, data, size);
  Check(fromMemory.outcome == fromFile.outcome, "file and memory loads end differently");
  Check(fromMemory.width == fromFile.width && fromMemory.height == fromFile.height &&
            fromMemory.digest == fromFile.digest,
        "file and memory loads give different pictures");
  return 0;
}

}  // namespace vantrel::fuzz

#ifndef VANTREL_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vantrel::fuzz::FuzzBmpDecoder(data, size);
}
#endif
