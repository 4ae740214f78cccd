// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of picture Qt's readers give in a format narrower than the
// picture's 32 bits (grey JPEGs; grey, 16-bit grey, palette and two-tone
// TIFFs) and those they give in 32 bits (colour JPEG, TIFF with alpha, WebP,
// GIF): the window's pixels are Qt's reader's over white, checked against
// that reader run now and against the checksum of the pixels the window
// showed when it kept the reader's picture and converted it whole.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/formats/image_readers.h"
#include "platform/formats/picture_files.h"
#include "support/bitmap_checks.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using namespace testing;

constexpr int kWidth = 37;
constexpr int kHeight = 21;

// A chart-like picture with alpha: smooth areas, edges and noise.
QImage Chart() {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  std::uint32_t seed = 99;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28);
      const bool ink = (x + y * 2) % 9 < 2;
      image.setPixel(x, y,
                     qRgba(ink ? 20 : 230 - x * 3 + noise, ink ? 40 : 200 + noise,
                           ink ? 160 : 120 + y * 6, x < 5 ? 255 - y * 12 : 255));
    }
  }
  return image;
}

QImage Mono() {
  QImage image = Chart().convertToFormat(QImage::Format_Mono);
  image.setColorTable({qRgb(250, 240, 10), qRgb(10, 20, 140)});
  return image;
}

// A grey JPEG whose orientation says it is to be shown turned a quarter.
std::string TurnedGreyJpeg() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setTransformation(QImageIOHandler::TransformationRotate90);
  writer.write(Chart().convertToFormat(QImage::Format_Grayscale8));
  return buffer.data().toStdString();
}

struct QtKind {
  std::string name;
  std::function<std::string()> file;
};

std::ostream& operator<<(std::ostream& out, const QtKind& k) {
  return out << k.name;
}

std::vector<QtKind> Kinds() {
  const auto as = [](QImage::Format format) { return Chart().convertToFormat(format); };
  return {
      {"JpegGrey", [=] { return Encoded(as(QImage::Format_Grayscale8), "jpeg", 90); }},
      {"JpegGreyTurned", TurnedGreyJpeg},
      {"JpegColour", [=] { return Encoded(as(QImage::Format_RGB32), "jpeg", 90); }},
      {"TiffGrey", [=] { return Encoded(as(QImage::Format_Grayscale8), "tiff"); }},
      {"TiffGrey16", [=] { return Encoded(as(QImage::Format_Grayscale16), "tiff"); }},
      {"TiffPalette", [=] { return Encoded(as(QImage::Format_Indexed8), "tiff"); }},
      {"TiffTwoTone", [] { return Encoded(Mono(), "tiff"); }},
      {"TiffAlpha", [=] { return Encoded(as(QImage::Format_ARGB32), "tiff"); }},
      {"WebpAlpha", [=] { return Encoded(as(QImage::Format_ARGB32), "webp", 100); }},
  };
}

// What the window showed: Qt's reader's picture, upright, over white.
std::vector<std::uint32_t> AsQtGaveIt(const std::string& bytes) {
  QBuffer buffer;
  buffer.setData(QByteArray::fromStdString(bytes));
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QImage image;
  if (!reader.read(&image)) {
    ADD_FAILURE() << "Qt cannot read it";
    return {};
  }
  return PixelsOfImage(formats::Opaque(std::move(image)));
}

// The checksum of each kind's pixels as the window showed them.
const std::map<std::string, std::uint32_t> kGolden = {
    {"JpegGrey", 0x1B27F25D},    {"JpegGreyTurned", 0xCA4DCC27}, {"JpegColour", 0x106EF29A},
    {"TiffGrey", 0xB66E1194},    {"TiffGrey16", 0xB5895111},     {"TiffPalette", 0xBF60C2B9},
    {"TiffTwoTone", 0xDA050C2F}, {"TiffAlpha", 0x44F56017},      {"WebpAlpha", 0x44F56017},
};

class QtKinds : public ::testing::TestWithParam<QtKind> {
 protected:
  TempDir dir_;
};

TEST_P(QtKinds, GiveThePixelsQtsReaderGave) {
  const std::string bytes = GetParam().file();
  const std::string path = (dir_ / "chart").string();
  WriteFile(path, bytes);
  formats::PictureFiles files;
  TBitmap bitmap;
  files.Load(bitmap, path, 1, 150, {});
  const bool turned = GetParam().name.ends_with("Turned");
  ASSERT_EQ(bitmap.Width(), turned ? kHeight : kWidth);
  ASSERT_EQ(bitmap.Height(), turned ? kWidth : kHeight);
  const std::vector<std::uint32_t> pixels = PixelsOf(bitmap);
  EXPECT_EQ(pixels, AsQtGaveIt(bytes));
  const std::uint32_t sum = PixelChecksum(pixels);
  const auto golden = kGolden.find(GetParam().name);
  ASSERT_NE(golden, kGolden.end());
  EXPECT_EQ(sum, golden->second) << std::hex << "0x" << sum;
}

INSTANTIATE_TEST_SUITE_P(Kinds, QtKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel
