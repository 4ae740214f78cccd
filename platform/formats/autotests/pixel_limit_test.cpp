// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of more pixels than TBitmap::kMaxPixels is refused from its
// header, in every format, before anything of its size is allocated: the
// process' peak address space stays where it was. 16385 by 16385 lies just
// over the limit, and its 32-bit picture (1,024.1 MB) just under the
// allocation limit the readers are given, so only the header check stops it.
// (WebP cannot describe a picture over the limit: 16384 by 16384 at most.)
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/formats/picture_files.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using namespace testing;

constexpr int kSide = 16385;
static_assert(std::int64_t{kSide} * kSide > TBitmap::kMaxPixels);

// The process' address space now and at its peak, in MB.
struct AddressSpace {
  std::int64_t now = 0;
  std::int64_t peak = 0;
};

AddressSpace Measure() {
  std::ifstream status("/proc/self/status");
  AddressSpace space;
  std::string line;
  while (std::getline(status, line)) {
    const auto mb = [&] { return std::stoll(line.substr(line.find(':') + 1)) / 1024; };
    if (line.starts_with("VmSize:")) {
      space.now = mb();
    } else if (line.starts_with("VmPeak:")) {
      space.peak = mb();
    }
  }
  return space;
}

std::string HugePng() {
  std::string ihdr = Be32Bytes(kSide) + Be32Bytes(kSide) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr) +
         PngChunk("IDAT", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8)) +
         PngChunk("IEND", "");
}

std::string HugeGif() {
  std::string gif = Gif(2, 1, {0, 0xFFFFFF, 0, 0}, [](int x, int) { return x % 2; });
  StoreLe16(gif, 6, kSide);  // the logical screen
  StoreLe16(gif, 8, kSide);
  StoreLe16(gif, 13 + 12 + 5, kSide);  // the image
  StoreLe16(gif, 13 + 12 + 7, kSide);
  return gif;
}

std::string HugeJpeg() {
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(Qt::gray);
  std::string jpeg = Encoded(small, "jpeg");
  const std::size_t sof = jpeg.find("\xFF\xC0");
  for (std::size_t at : {sof + 5, sof + 7}) {  // lines, then samples per line
    jpeg[at] = char(kSide >> 8);
    jpeg[at + 1] = char(kSide & 0xFF);
  }
  return jpeg;
}

// Width and length of a little-endian TIFF from Qt's writer, in their entries.
std::string HugeTiff() {
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(Qt::gray);
  std::string tiff = Encoded(small, "tiff");
  EXPECT_EQ(tiff.substr(0, 2), "II");
  const auto u16 = [&](std::size_t at) {
    return int(std::uint8_t(tiff[at])) | int(std::uint8_t(tiff[at + 1])) << 8;
  };
  const std::size_t directory = std::size_t(u16(4) | u16(6) << 16);
  for (int i = 0; i < u16(directory); ++i) {
    const std::size_t entry = directory + 2 + std::size_t(i) * 12;
    if (u16(entry) == 256 || u16(entry) == 257) {
      StoreLe16(tiff, entry + 8, kSide);
    }
  }
  return tiff;
}

// 1000 points square at 1200 dpi: 16,667 pixels a side.
std::string HugePdf() {
  return Pdf(1, QSizeF(1000, 1000),
             [](QPainter& painter, int) { painter.fillRect(QRectF(0, 0, 10, 10), Qt::black); });
}

TEST(PixelLimit, RefusedFromTheHeaderBeforeThePictureIsAllocated) {
  struct Case {
    std::string name;
    std::function<std::string()> file;
  };
  const std::vector<Case> cases = {
      {"Png", HugePng}, {"Gif", HugeGif}, {"Jpeg", HugeJpeg}, {"Tiff", HugeTiff}, {"Pdf", HugePdf},
  };
  TempDir dir;
  formats::PictureFiles files;
  TBitmap bitmap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / "huge").string();
    WriteFile(path, c.file());
    const AddressSpace before = Measure();
    EXPECT_THROW(files.Load(bitmap, path, 1, 1200, {}), EInvalidGraphic);
    const AddressSpace after = Measure();
    // A refused picture costs far less than the gigabyte it claims (the test
    // binary's peak so far lies well below that).
    EXPECT_LT(after.peak, before.now + 256) << "MB";
    EXPECT_EQ(bitmap.Width(), 0);
  }
}

}  // namespace
}  // namespace vantrel
