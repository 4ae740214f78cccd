// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of PNG (each colour type at each depth, with and without a
// transparent colour or palette alpha, interlaced or not, rows that end
// inside a byte) gives the pixels Qt's reader gave the window: Qt's picture
// laid over white, and for a 16-bit RGB PNG with a transparent colour that
// colour compared at 16 bits, laid over white. Each kind is checked against
// Qt's reader run now and against the checksum of the pixels it gave when the
// window still read PNGs through it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cstdint>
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

enum ColorType { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

int Channels(ColorType type) {
  switch (type) {
    case kGray:
    case kPalette:
      return 1;
    case kGrayAlpha:
      return 2;
    case kRgb:
      return 3;
    case kRgba:
      return 4;
  }
  return 1;
}

// How the samples of a kind are made.
enum class Samples {
  Random,       // every sample at random
  EveryLevel,   // a 16-bit picture of 256 by 256 holding every level in each channel
  PaletteOver,  // palette indices, some past the palette's end
};

struct PngKind {
  std::string name;
  ColorType type;
  int bits;
  bool interlaced;
  int width;
  int height;
  Samples samples = Samples::Random;
  int paletteSize = 0;    // PLTE entries
  int paletteAlphas = 0;  // tRNS entries of a palette
  bool key = false;       // a transparent colour (tRNS of a grey or RGB picture)
};

std::ostream& operator<<(std::ostream& out, const PngKind& k) {
  return out << k.name;
}

std::uint32_t Adler32(const std::string& bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char c : bytes) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// zlib's stream of stored blocks: no compression to get wrong.
std::string StoredZlib(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    out.push_back(at + n == raw.size() ? 1 : 0);
    out += Le16Bytes(std::uint16_t(n)) + Le16Bytes(std::uint16_t(~n));
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  return out + Be32Bytes(Adler32(raw));
}

// A picture's samples, pixel by pixel, channel by channel, and the PNG that
// holds them, built byte by byte (so that it may break the rules a writer
// keeps, as palette indices past the palette do).
struct RawPng {
  std::vector<std::uint16_t> samples;
  std::vector<std::uint16_t> key;  // the transparent colour's samples
  std::string bytes;
};

RawPng MakePng(const PngKind& k) {
  const int channels = Channels(k.type);
  const std::uint32_t max = (1u << k.bits) - 1;
  RawPng png;
  std::uint32_t seed = std::uint32_t(k.bits * 131 + k.type * 17 + k.width);
  const auto random = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const std::size_t pixels = std::size_t(k.width) * k.height;
  for (std::size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < channels; ++c) {
      std::uint32_t v = random() & max;
      if (k.samples == Samples::EveryLevel) {
        v = c == 0 ? std::uint32_t(i) : c == 1 ? std::uint32_t(i * 7919) : std::uint32_t(~i);
        v &= max;
      } else if (k.samples == Samples::PaletteOver) {
        v = random() % std::uint32_t(k.paletteSize + 3) & max;
      } else if (k.type == kPalette) {
        v = random() % std::uint32_t(k.paletteSize);
      }
      png.samples.push_back(std::uint16_t(v));
    }
  }
  if (k.key) {
    // The colour of a pixel near the middle, given to every fifth pixel.
    const std::size_t from = pixels / 2 * std::size_t(channels);
    png.key.assign(png.samples.begin() + std::ptrdiff_t(from),
                   png.samples.begin() + std::ptrdiff_t(from) + channels);
    for (std::size_t i = 0; i < pixels; i += 5) {
      std::copy(png.key.begin(), png.key.end(), png.samples.begin() + std::ptrdiff_t(i * channels));
    }
  }

  // The scanlines, each with filter type 0, of the whole picture or of each
  // Adam7 pass.
  const auto row = [&](int y, int x0, int dx) {
    std::string line(1, '\0');
    int bitsUsed = 0;
    for (int x = x0; x < k.width; x += dx) {
      for (int c = 0; c < channels; ++c) {
        const std::uint16_t v = png.samples[(std::size_t(y) * k.width + x) * channels + c];
        if (k.bits == 16) {
          line += {char(v >> 8), char(v & 0xFF)};
        } else if (k.bits == 8) {
          line.push_back(char(v));
        } else {
          if (bitsUsed == 0) {
            line.push_back('\0');
          }
          line.back() = char(line.back() | v << (8 - k.bits - bitsUsed));
          bitsUsed = (bitsUsed + k.bits) % 8;
        }
      }
    }
    return line;
  };
  std::string raw;
  if (!k.interlaced) {
    for (int y = 0; y < k.height; ++y) {
      raw += row(y, 0, 1);
    }
  } else {
    struct Pass {
      int x0, y0, dx, dy;
    };
    for (const Pass p : {Pass{0, 0, 8, 8}, Pass{4, 0, 8, 8}, Pass{0, 4, 4, 8}, Pass{2, 0, 4, 4},
                         Pass{0, 2, 2, 4}, Pass{1, 0, 2, 2}, Pass{0, 1, 1, 2}}) {
      if (p.x0 >= k.width) {
        continue;  // an empty pass has no scanlines at all
      }
      for (int y = p.y0; y < k.height; y += p.dy) {
        raw += row(y, p.x0, p.dx);
      }
    }
  }

  png.bytes = std::string("\x89PNG\r\n\x1A\n", 8);
  png.bytes += PngChunk(
      "IHDR", Be32Bytes(std::uint32_t(k.width)) + Be32Bytes(std::uint32_t(k.height)) +
                  std::string{char(k.bits), char(k.type), 0, 0, char(k.interlaced ? 1 : 0)});
  if (k.paletteSize > 0) {
    std::string plte;
    for (int i = 0; i < k.paletteSize; ++i) {
      plte += {char(i * 53 + 7), char(255 - i * 29), char(i * i * 3 + 100)};
    }
    png.bytes += PngChunk("PLTE", plte);
  }
  if (k.paletteAlphas > 0) {
    std::string alphas;
    for (int i = 0; i < k.paletteAlphas; ++i) {
      alphas.push_back(char(i == 0 ? 0 : i == 1 ? 255 : i * 41 + 3));
    }
    png.bytes += PngChunk("tRNS", alphas);
  }
  if (k.key) {
    std::string fields;
    for (const std::uint16_t v : png.key) {
      fields += {char(v >> 8), char(v & 0xFF)};
    }
    png.bytes += PngChunk("tRNS", fields);
  }
  png.bytes += PngChunk("IDAT", StoredZlib(raw)) + PngChunk("IEND", "");
  return png;
}

// What the window showed: Qt's reader of the file, over white. Qt 6.4 gives
// every pixel of a 16-bit RGB PNG with a transparent colour a wrong alpha,
// so the window had it read the file without its tRNS chunk and laid the
// pixels of that colour over white itself.
std::vector<std::uint32_t> AsQtGaveIt(const PngKind& k, const RawPng& png) {
  std::string bytes = png.bytes;
  const bool wideKey = k.key && k.type == kRgb && k.bits == 16;
  if (wideKey) {
    const std::size_t trns = bytes.find("tRNS") - 4;
    bytes.erase(trns, 12 + 6);
  }
  QBuffer buffer;
  buffer.setData(QByteArray::fromStdString(bytes));
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  QImage image;
  if (!reader.read(&image)) {
    ADD_FAILURE() << "Qt cannot read " << k.name;
    return {};
  }
  std::vector<std::uint32_t> pixels = PixelsOfImage(formats::Opaque(std::move(image)));
  if (wideKey) {
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (std::equal(png.key.begin(), png.key.end(), png.samples.begin() + std::ptrdiff_t(i * 3))) {
        pixels[i] = 0xFFFFFFFF;
      }
    }
  }
  return pixels;
}

// The checksum of each kind's pixels as Qt's reader gave them to the window.
const std::map<std::string, std::uint32_t> kGolden = {
    {"Gray1", 0x2AAED88C},
    {"Gray1Interlaced", 0x2AAED88C},
    {"Gray1Key", 0x8976B6B0},
    {"Gray1KeyInterlaced", 0x8976B6B0},
    {"Gray2", 0x3952978C},
    {"Gray2Interlaced", 0x3952978C},
    {"Gray2Key", 0x69142954},
    {"Gray2KeyInterlaced", 0x69142954},
    {"Gray4", 0xAD846013},
    {"Gray4Interlaced", 0xAD846013},
    {"Gray4Key", 0x5136B991},
    {"Gray4KeyInterlaced", 0x5136B991},
    {"Gray8", 0x1F7375D2},
    {"Gray8Interlaced", 0x1F7375D2},
    {"Gray8Key", 0xAE938EB1},
    {"Gray8KeyInterlaced", 0xAE938EB1},
    {"Gray16", 0xD45B67EC},
    {"Gray16Interlaced", 0xD45B67EC},
    {"Gray16Key", 0x1586244B},
    {"Gray16KeyInterlaced", 0x1586244B},
    {"Gray16EveryLevel", 0x5F95B1E5},
    {"Gray16EveryLevelInterlaced", 0x5F95B1E5},
    {"Gray16EveryLevelKey", 0x20DC21B4},
    {"Gray16EveryLevelKeyInterlaced", 0x20DC21B4},
    {"GrayAlpha8", 0x2F7A68A2},
    {"GrayAlpha8Interlaced", 0x2F7A68A2},
    {"Rgb8", 0x5905CC63},
    {"Rgb8Interlaced", 0x5905CC63},
    {"Rgb8Key", 0xCD6ADCF7},
    {"Rgb8KeyInterlaced", 0xCD6ADCF7},
    {"Rgba8", 0xBDD24DDA},
    {"Rgba8Interlaced", 0xBDD24DDA},
    {"GrayAlpha16", 0x2A7D7F47},
    {"GrayAlpha16Interlaced", 0x2A7D7F47},
    {"Rgb16", 0x0EAEEDA0},
    {"Rgb16Interlaced", 0x0EAEEDA0},
    {"Rgb16Key", 0x24833134},
    {"Rgb16KeyInterlaced", 0x24833134},
    {"Rgba16", 0xE506FC62},
    {"Rgba16Interlaced", 0xE506FC62},
    {"Rgb16EveryLevel", 0x4185AC80},
    {"Rgb16EveryLevelInterlaced", 0x4185AC80},
    {"GrayAlpha16EveryLevel", 0x2ADC2CAB},
    {"GrayAlpha16EveryLevelInterlaced", 0x2ADC2CAB},
    {"Rgba16EveryLevel", 0x50308207},
    {"Rgba16EveryLevelInterlaced", 0x50308207},
    {"Palette1", 0xB830C98D},
    {"Palette1Interlaced", 0xB830C98D},
    {"Palette1Alpha", 0x8BAD6896},
    {"Palette1AlphaInterlaced", 0x8BAD6896},
    {"Palette1Short", 0xBAEB17AB},
    {"Palette1ShortInterlaced", 0xBAEB17AB},
    {"Palette2", 0x156C1E45},
    {"Palette2Interlaced", 0x156C1E45},
    {"Palette2Alpha", 0xC49EB8C7},
    {"Palette2AlphaInterlaced", 0xC49EB8C7},
    {"Palette2Short", 0x38895D04},
    {"Palette2ShortInterlaced", 0x38895D04},
    {"Palette4", 0xB4824C0F},
    {"Palette4Interlaced", 0xB4824C0F},
    {"Palette4Alpha", 0xC18F9F64},
    {"Palette4AlphaInterlaced", 0xC18F9F64},
    {"Palette4Short", 0x2689AC5C},
    {"Palette4ShortInterlaced", 0x2689AC5C},
    {"Palette8", 0xB5149E75},
    {"Palette8Interlaced", 0xB5149E75},
    {"Palette8Alpha", 0xF93137C6},
    {"Palette8AlphaInterlaced", 0xF93137C6},
    {"Palette8Short", 0xC4CB51FC},
    {"Palette8ShortInterlaced", 0xC4CB51FC},
    {"Rgb8OnePixel", 0xF2D91DB7},
    {"Rgb8OnePixelInterlaced", 0xF2D91DB7},
    {"Gray2ThreeByTwo", 0x6C73CF2A},
    {"Gray2ThreeByTwoInterlaced", 0x6C73CF2A},
    {"Palette4FiveByOne", 0x6ADA1A99},
    {"Palette4FiveByOneInterlaced", 0x6ADA1A99},
};

std::vector<PngKind> Kinds() {
  std::vector<PngKind> kinds;
  const auto add = [&](PngKind k) {
    kinds.push_back(k);
    k.name += "Interlaced";
    k.interlaced = true;
    kinds.push_back(k);
  };
  for (int bits : {1, 2, 4, 8, 16}) {
    const std::string depth = std::to_string(bits);
    add({"Gray" + depth, kGray, bits, false, 13, 7});
    add({"Gray" + depth + "Key", kGray, bits, false, 13, 7, Samples::Random, 0, 0, true});
  }
  add({"Gray16EveryLevel", kGray, 16, false, 256, 256, Samples::EveryLevel});
  add({"Gray16EveryLevelKey", kGray, 16, false, 256, 256, Samples::EveryLevel, 0, 0, true});
  for (int bits : {8, 16}) {
    const std::string depth = std::to_string(bits);
    add({"GrayAlpha" + depth, kGrayAlpha, bits, false, 29, 11});
    add({"Rgb" + depth, kRgb, bits, false, 29, 11});
    add({"Rgb" + depth + "Key", kRgb, bits, false, 29, 11, Samples::Random, 0, 0, true});
    add({"Rgba" + depth, kRgba, bits, false, 29, 11});
  }
  add({"Rgb16EveryLevel", kRgb, 16, false, 256, 256, Samples::EveryLevel});
  add({"GrayAlpha16EveryLevel", kGrayAlpha, 16, false, 256, 256, Samples::EveryLevel});
  add({"Rgba16EveryLevel", kRgba, 16, false, 256, 256, Samples::EveryLevel});
  for (int bits : {1, 2, 4, 8}) {
    const std::string depth = std::to_string(bits);
    const int full = 1 << bits;
    add({"Palette" + depth, kPalette, bits, false, 13, 7, Samples::Random, full});
    add({"Palette" + depth + "Alpha", kPalette, bits, false, 13, 7, Samples::Random, full,
         full > 2 ? full / 2 : 1});
    add({"Palette" + depth + "Short", kPalette, bits, false, 13, 7, Samples::PaletteOver,
         full > 2 ? full / 2 - 1 : 1});
  }
  // Pictures whose Adam7 passes are partly empty.
  add({"Rgb8OnePixel", kRgb, 8, false, 1, 1});
  add({"Gray2ThreeByTwo", kGray, 2, false, 3, 2});
  add({"Palette4FiveByOne", kPalette, 4, false, 5, 1, Samples::Random, 16, 9});
  return kinds;
}

class PngKinds : public ::testing::TestWithParam<PngKind> {
 protected:
  TempDir dir_;
};

TEST_P(PngKinds, GiveThePixelsQtsReaderGave) {
  const PngKind& k = GetParam();
  const RawPng png = MakePng(k);
  const std::string path = (dir_ / "chart.png").string();
  WriteFile(path, png.bytes);

  formats::PictureFiles files;
  TBitmap bitmap;
  files.Load(bitmap, path, 1, 150, {});
  ASSERT_EQ(bitmap.Width(), k.width);
  ASSERT_EQ(bitmap.Height(), k.height);
  const std::vector<std::uint32_t> pixels = PixelsOf(bitmap);
  EXPECT_EQ(pixels, AsQtGaveIt(k, png));
  const auto golden = kGolden.find(k.name);
  ASSERT_NE(golden, kGolden.end());
  EXPECT_EQ(PixelChecksum(pixels), golden->second) << std::hex << "0x" << PixelChecksum(pixels);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel
