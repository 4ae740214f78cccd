// SPDX-License-Identifier: GPL-3.0-or-later
// The containers of pictures that are not BMP: any bytes checked as each kind,
// whatever their signature says. A check returns, or raises the read error or
// the invalid-picture error, and reads nothing outside the bytes it was given.
// A file cut short from one that passed gives the read error or still passes
// (a PDF whose end marker is still near its end): never the invalid-picture
// error, which would tell the user the file is damaged when it is incomplete.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/core/errors.h"
#include "platform/core/picture_containers.h"
#include "platform/core/picture_kind.h"

namespace vantrel::fuzz {

namespace {

enum class Outcome { kWhole, kReadError, kInvalidGraphic };

constexpr PictureKind kKinds[] = {PictureKind::Png,  PictureKind::Jpeg, PictureKind::Gif,
                                  PictureKind::Tiff, PictureKind::WebP, PictureKind::Pdf};

// Any other exception escapes: the regression test names it, and libFuzzer
// saves the input.
Outcome Attempt(PictureKind kind, const std::uint8_t* data, std::size_t size) {
  try {
    CheckContainer(kind, data, size);
    return Outcome::kWhole;
  } catch (const EReadError&) {
    return Outcome::kReadError;
  } catch (const EInvalidGraphic&) {
    return Outcome::kInvalidGraphic;
  }
}

// The first `size` bytes in a buffer of their own, so that a read past them
// is one past an allocation, which the address sanitizer reports.
Outcome AttemptCut(PictureKind kind, const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[size == 0 ? 1 : size]);
  if (size != 0) {
    std::memcpy(cut.get(), data, size);
  }
  return Attempt(kind, cut.get(), size);
}

// Where a file that passed is cut: everywhere when it is short, else at its
// last bytes and at places spread by its content, so the same input is cut
// the same way every time.
VANTREL_NO_COVERAGE std::vector<std::size_t> CutsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::size_t> cuts;
  if (size <= 64) {
    for (std::size_t n = 0; n < size; ++n) {
      cuts.push_back(n);
    }
    return cuts;
  }
  cuts = {size - 1, size - 2, size / 2, 0, 8};
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ data[i]) * 1099511628211u;
  }
  for (int k = 0; k < 8; ++k) {
    hash = hash * 6364136223846793005u + 1442695040888963407u;
    cuts.push_back(std::size_t(hash >> 33) % size);
  }
  return cuts;
}

}  // namespace

int FuzzPictureContainers(const std::uint8_t* data, std::size_t size) {
  for (const PictureKind kind : kKinds) {
    if (Attempt(kind, data, size) != Outcome::kWhole) {
      continue;
    }
    for (const std::size_t cut : CutsOf(data, size)) {
      Check(AttemptCut(kind, data, cut) != Outcome::kInvalidGraphic,
            "a file cut short from a whole one is called damaged");
    }
  }
  return 0;
}

}  // namespace vantrel::fuzz

#ifndef VANTREL_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vantrel::fuzz::FuzzPictureContainers(data, size);
}
#endif
