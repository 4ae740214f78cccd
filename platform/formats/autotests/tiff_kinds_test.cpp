// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of TIFF that Qt's reader holds in more than 4 bytes a pixel
// (16-bit RGB with and without alpha, associated, unassociated or unnamed;
// half and single floats; signed samples), in strips and in tiles, in either
// byte order, compressed with predictors, in each orientation, and the kinds
// beside them that Qt reads otherwise, gives the pixels Qt's reader gave the
// window: its picture turned upright and laid over white. Each kind is checked
// against Qt's reader run now and against the checksum of the pixels it gave
// when the window still read every TIFF through it.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QImage>
#include <QImageReader>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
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

// How the samples of a kind are made.
enum class Samples {
  Random,      // every sample's bits at random (for floats, NaNs and infinities too)
  EveryLevel,  // 256 by 256 pixels holding each of the 65536 16-bit values in each channel
  Unit,        // floats mostly within 0 to 1, some beyond either end, a few NaN and infinite
};

// Stands for a tag left out of the file. It is negative, so it can't be taken for a value the tag
// may hold, such as 0 for EXTRASAMPLE_UNSPECIFIED.
constexpr int kNoTag = -1;

// The defaults make a 37 by 21 picture of unsigned 16-bit RGB in uncompressed strips, so a kind in
// Kinds() states just what sets it apart. A changed default changes the pixels or the file of the
// kinds that rely on it, and with them the checksums in kGolden.
struct TiffKind {
  std::string name;
  int bits = 16;
  int samplesPerPixel = 3;
  int photometric = PHOTOMETRIC_RGB;
  int sampleFormat = SAMPLEFORMAT_UINT;
  int extraSample = kNoTag;  // EXTRASAMPLES' first value, if the tag is written
  int width = 37;
  int height = 21;
  Samples samples = Samples::Random;
  const char* mode = "w";  // "wb" big-endian
  int compression = COMPRESSION_NONE;
  int predictor = kNoTag;
  int orientation = kNoTag;
  int rowsPerStrip = kNoTag;
  // TIFF asks for tile sides that are multiples of 16.
  int tileSide = 0;  // 0: strips
  bool secondPage = false;
  bool refused = false;  // Qt's reader refuses it, and so does the window
  bool damaged = false;  // bytes of its first strip or tile changed
};

std::ostream& operator<<(std::ostream& out, const TiffKind& k) {
  return out << k.name;
}

// The samples of a kind's picture, pixel by pixel, in the machine's order.
std::vector<std::uint8_t> MakeSamples(const TiffKind& k) {
  const int bytes = k.bits / 8;
  const std::size_t count = std::size_t(k.width) * k.height * k.samplesPerPixel;
  std::vector<std::uint8_t> out(count * bytes);
  // The seed rests on depth, samples per pixel and width alone: 16 * 131 + 3 * 17 + 37 = 2184 for
  // Rgb16. Kinds that differ just in byte order, strips, tiles or orientation therefore hold the
  // same samples, which is why Rgb16, Rgb16BigEndian and Rgb16Tiled share one checksum.
  std::uint32_t seed = std::uint32_t(k.bits * 131 + k.samplesPerPixel * 17 + k.width);
  const auto random = [&] {
    seed = seed * 1664525u + 1013904223u;
    // Turns the word right by 8 bits. The low bits of such a generator repeat after few steps, so
    // the lowest byte goes to the top, out of the 16 bits that a narrower sample keeps; a 32-bit
    // sample still gets all of them.
    return seed >> 8 | seed << 24;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t pixel = i / std::size_t(k.samplesPerPixel);
    const int channel = int(i % std::size_t(k.samplesPerPixel));
    // Drawn for every sample, even where a branch below replaces it. Skipping the draw there would
    // shift the sequence that the Unit samples come from and change their checksums.
    std::uint32_t v = random();
    if (k.samples == Samples::EveryLevel) {
      // The low 16 bits are kept. With 65536 pixels each channel meets every level once: pixel
      // counts up, ~pixel counts down, and an odd factor modulo 65536 only reorders the levels.
      // Pixel 10 gives 10, 13654, 65525 and 11814.
      v = std::uint32_t(channel == 0   ? pixel
                        : channel == 1 ? pixel * 7919
                        : channel == 2 ? ~pixel
                                       : pixel * 40503);
    } else if (k.samples == Samples::Unit && k.bits == 32) {
      // Of 64 picks, 0 is NaN, 1 is infinity, 2 to 5 fall between -1.25 and -0.25, 6 to 9 between
      // 1 and 2, and the other 54 between 0 and 1. The divisor 99999 is the largest remainder, so
      // both 0 and 1 can come up.
      const std::uint32_t pick = random() % 64;
      const float unit = float(random() % 100000) / 99999.0f;
      const float f = pick == 0   ? std::numeric_limits<float>::quiet_NaN()
                      : pick == 1 ? std::numeric_limits<float>::infinity()
                      : pick < 6  ? -0.25f - unit
                      : pick < 10 ? 1.0f + unit
                                  : unit;
      v = std::bit_cast<std::uint32_t>(f);
    }
    // Copies the first bytes of v, which on a little-endian machine are its low ones: one byte for
    // 8-bit samples, two for 16-bit, all four for floats.
    std::memcpy(out.data() + i * std::size_t(bytes), &v, std::size_t(bytes));
  }
  return out;
}

// TIFFClose writes out what libtiff still holds before it closes the file, so the file is complete
// only once the owning pointer is gone.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Writes one page of `k` holding `samples` through libtiff.
void WritePage(TIFF* tiff, const TiffKind& k, std::vector<std::uint8_t> samples) {
  // TIFFSetField takes variable arguments and can't convert them, so each value is cast to the
  // width libtiff reads for that tag: 32 bits for the sizes, 16 for most others.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(k.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(k.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(k.bits));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(k.samplesPerPixel));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, std::uint16_t(k.photometric));
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, std::uint16_t(k.sampleFormat));
  // The samples of a pixel lie side by side, as MakeSamples lays them out and as the row and tile
  // arithmetic below expects.
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, std::uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, std::uint16_t(k.compression));
  // The predictor tag belongs to the codec, so libtiff knows it only after the compression has
  // been set.
  if (k.predictor != kNoTag) {
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, std::uint16_t(k.predictor));
  }
  if (k.orientation != kNoTag) {
    // libtiff writes no value past 8: written as 1 and changed after.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(k.orientation <= 8 ? k.orientation : 1));
  }
  // The Untagged kinds skip this and leave the meaning of their fourth sample unstated.
  if (k.extraSample != kNoTag) {
    const std::uint16_t extra[] = {std::uint16_t(k.extraSample)};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), extra);
  }
  // For 16-bit RGB this is 2 * 3 = 6 bytes a pixel, and a row of 37 pixels takes 222.
  const std::size_t pixelBytes = std::size_t(k.bits / 8 * k.samplesPerPixel);
  const std::size_t rowBytes = pixelBytes * std::size_t(k.width);
  // Once a write fails, the && below skips the rest, so a failure is reported once, after the
  // loops.
  bool written = true;
  if (k.tileSide > 0) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(k.tileSide));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(k.tileSide));
    std::vector<std::uint8_t> tile(pixelBytes * std::size_t(k.tileSide * k.tileSide));
    for (int y = 0; y < k.height; y += k.tileSide) {
      for (int x = 0; x < k.width; x += k.tileSide) {
        // Tiles at the right and bottom edges are only partly covered by the picture. Without the
        // fill they would carry over bytes of the tile before. At 37 by 21 with a side of 16, the
        // tile at x = 32 holds 5 columns and the one at y = 16 holds 5 rows.
        std::fill(tile.begin(), tile.end(), 0);
        for (int i = 0; i < k.tileSide && y + i < k.height; ++i) {
          const int pixels = std::min(k.tileSide, k.width - x);
          std::memcpy(tile.data() + std::size_t(i * k.tileSide) * pixelBytes,
                      samples.data() + std::size_t(y + i) * rowBytes + std::size_t(x) * pixelBytes,
                      std::size_t(pixels) * pixelBytes);
        }
        written = written &&
                  TIFFWriteTile(tiff, tile.data(), std::uint32_t(x), std::uint32_t(y), 0, 0) >= 0;
      }
    }
  } else {
    // TIFFDefaultStripSize works from the length of a row, so the width, depth and samples per
    // pixel must be set by now.
    TIFFSetField(
        tiff, TIFFTAG_ROWSPERSTRIP,
        k.rowsPerStrip != kNoTag ? std::uint32_t(k.rowsPerStrip) : TIFFDefaultStripSize(tiff, 0));
    for (int y = 0; y < k.height; ++y) {
      // For a file in the other byte order libtiff swaps the bytes inside the buffer it is given,
      // which is why this function takes its own copy of the samples.
      written = written && TIFFWriteScanline(tiff, samples.data() + std::size_t(y) * rowBytes,
                                             std::uint32_t(y), 0) == 1;
    }
  }
  ASSERT_TRUE(written) << k.name;
  // Ends the page and leaves libtiff ready for the next one, so WriteTiff can call this function
  // twice on one file.
  ASSERT_TRUE(TIFFWriteDirectory(tiff)) << k.name;
}

void WriteTiff(const std::string& path, const TiffKind& k) {
  {
    // The block around this pointer closes the file before the steps below read it back and change
    // its bytes.
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), k.mode));
    ASSERT_NE(tiff, nullptr);
    WritePage(tiff.get(), k, MakeSamples(k));
    if (k.secondPage) {
      // A page of another size and kind after the first, which alone is read.
      TiffKind second;
      // All else keeps the defaults: an uncompressed RGB page. Its mode plays no part, as the byte
      // order was settled when the file was opened.
      second.bits = 8;
      second.width = 11;
      second.height = 5;
      WritePage(tiff.get(), second, MakeSamples(second));
    }
  }
  if (k.damaged) {
    // The strips and tiles follow the 8-byte header; the directory comes last.
    std::string bytes = ReadFile(path);
    // Starts 12 bytes into the first strip or tile, so the head of the compressed stream stays
    // whole and decoding fails further in. The damaged kinds are compressed; in plain samples the
    // change would just give other colours.
    for (std::size_t at = 20; at < 40; ++at) {
      bytes[at] = char(bytes[at] ^ 0x5A);
    }
    WriteFile(path, bytes);
  }
  if (k.orientation > 8) {
    // The little-endian entry of Orientation (SHORT, 1 value) holding 1.
    std::string bytes = ReadFile(path);
    // Tag 274, type 3, count 1, value 1. The length is given because the zero bytes would
    // otherwise end the string early. The value begins after 2 + 2 + 4 bytes, hence at + 8 below.
    const std::string entry("\x12\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10);
    const std::size_t at = bytes.find(entry);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 8] = char(k.orientation);
    WriteFile(path, bytes);
  }
}

// What the window showed: Qt's reader's picture, upright, over white.
std::vector<std::uint32_t> AsQtGaveIt(const std::string& path) {
  QImageReader reader(QString::fromStdString(path), "tiff");
  // Off by default in QImageReader; without it the picture would come back as stored, not upright.
  reader.setAutoTransform(true);
  QImage image;
  if (!reader.read(&image)) {
    ADD_FAILURE() << "Qt cannot read it";
    return {};
  }
  return PixelsOfImage(formats::Opaque(std::move(image)));
}

std::vector<TiffKind> Kinds() {
  std::vector<TiffKind> kinds;
  // Each kind starts from a fresh TiffKind, so no change leaks into the next. Names must be unique
  // and made of letters, digits or underscores, since googletest uses them as test names, and a
  // kind that isn't refused needs its entry in kGolden.
  const auto add = [&](const std::string& name, const auto& change) {
    TiffKind k;
    k.name = name;
    change(k);
    kinds.push_back(k);
  };
  const auto rgb16 = [](TiffKind&) {};
  add("Rgb16", rgb16);
  add("Rgb16EveryLevel", [](TiffKind& k) {
    k.width = k.height = 256;
    k.samples = Samples::EveryLevel;
  });
  add("Rgb16BigEndian", [](TiffKind& k) { k.mode = "wb"; });
  add("Rgb16Signed", [](TiffKind& k) { k.sampleFormat = SAMPLEFORMAT_INT; });
  add("Rgb16LzwPredictor", [](TiffKind& k) {
    k.compression = COMPRESSION_LZW;
    k.predictor = PREDICTOR_HORIZONTAL;
    k.mode = "wb";
  });
  add("Rgb16Deflate", [](TiffKind& k) { k.compression = COMPRESSION_ADOBE_DEFLATE; });
  add("Rgb16StripsOf1", [](TiffKind& k) { k.rowsPerStrip = 1; });
  // 21 rows make five full strips and a last one of a single row.
  add("Rgb16StripsOf4", [](TiffKind& k) {
    k.rowsPerStrip = 4;
    k.compression = COMPRESSION_LZW;
  });
  add("Rgb16Tiled", [](TiffKind& k) {
    k.tileSide = 16;
    k.compression = COMPRESSION_ADOBE_DEFLATE;
  });
  // One tile is wider than the picture, and the third one down holds just 8 rows.
  add("Rgb16TiledNarrow", [](TiffKind& k) {
    k.tileSide = 16;
    k.width = 5;
    k.height = 40;
  });
  // A tile larger than Qt's picture of the whole.
  add("Rgb16TiledSmall", [](TiffKind& k) {
    // A tile takes 32 * 32 * 6 = 6144 bytes, while the whole picture has 15 pixels.
    k.tileSide = 32;
    k.width = 5;
    k.height = 3;
    k.refused = true;
  });
  add("Rgb16DeflateDamaged", [](TiffKind& k) {
    k.compression = COMPRESSION_ADOBE_DEFLATE;
    k.damaged = true;
    k.refused = true;
  });
  add("HalfTiledLzwDamaged", [](TiffKind& k) {
    k.sampleFormat = SAMPLEFORMAT_IEEEFP;
    k.compression = COMPRESSION_LZW;
    k.tileSide = 16;
    k.damaged = true;
    k.refused = true;
  });
  add("Rgb16TwoPages", [](TiffKind& k) { k.secondPage = true; });
  add("Rgb16OnePixel", [](TiffKind& k) { k.width = k.height = 1; });
  // 1 to 8 are the orientations TIFF defines; 9 is not one, and its checksum is that of 1, the
  // picture as stored.
  for (int orientation = 1; orientation <= 9; ++orientation) {
    add("Rgb16Orientation" + std::to_string(orientation),
        [=](TiffKind& k) { k.orientation = orientation; });
  }
  add("Rgb16TiledOrientation5", [](TiffKind& k) {
    k.tileSide = 16;
    k.orientation = 5;
  });
  // Shared by the 16-bit, half and float kinds. In each family the last three give one checksum
  // and only Associated differs, as its colours are taken as already multiplied by alpha.
  const std::pair<const char*, int> alphas[] = {{"Associated", EXTRASAMPLE_ASSOCALPHA},
                                                {"Unassociated", EXTRASAMPLE_UNASSALPHA},
                                                {"Unspecified", EXTRASAMPLE_UNSPECIFIED},
                                                {"Untagged", kNoTag}};
  for (const auto& [alpha, extra] : alphas) {
    add(std::string("Rgba16") + alpha, [=](TiffKind& k) {
      k.samplesPerPixel = 4;
      k.extraSample = extra;
    });
  }
  add("Rgba16UnassociatedEveryLevel", [](TiffKind& k) {
    k.samplesPerPixel = 4;
    k.extraSample = EXTRASAMPLE_UNASSALPHA;
    k.width = k.height = 256;
    k.samples = Samples::EveryLevel;
  });
  add("Rgba16AssociatedTiledOrientation8", [](TiffKind& k) {
    k.samplesPerPixel = 4;
    k.extraSample = EXTRASAMPLE_ASSOCALPHA;
    k.tileSide = 16;
    k.orientation = 8;
  });
  // Half floats: every bit pattern, NaNs and infinities among them.
  add("Half", [](TiffKind& k) { k.sampleFormat = SAMPLEFORMAT_IEEEFP; });
  add("HalfEveryLevel", [](TiffKind& k) {
    k.sampleFormat = SAMPLEFORMAT_IEEEFP;
    k.width = k.height = 256;
    k.samples = Samples::EveryLevel;
  });
  // The samples are those of Half, yet kGolden holds another checksum for this kind; the same goes
  // for Float and FloatBigEndianLzwFloatPredictor.
  add("HalfBigEndianDeflateFloatPredictor", [](TiffKind& k) {
    k.sampleFormat = SAMPLEFORMAT_IEEEFP;
    k.mode = "wb";
    k.compression = COMPRESSION_ADOBE_DEFLATE;
    k.predictor = PREDICTOR_FLOATINGPOINT;
  });
  for (const auto& [alpha, extra] : alphas) {
    add(std::string("HalfAlpha") + alpha, [=](TiffKind& k) {
      k.sampleFormat = SAMPLEFORMAT_IEEEFP;
      k.samplesPerPixel = 4;
      k.extraSample = extra;
    });
  }
  add("HalfAlphaUnassociatedEveryLevelTiled", [](TiffKind& k) {
    k.sampleFormat = SAMPLEFORMAT_IEEEFP;
    k.samplesPerPixel = 4;
    k.extraSample = EXTRASAMPLE_UNASSALPHA;
    k.width = k.height = 256;
    k.samples = Samples::EveryLevel;
    // 256 is no multiple of 48: six tiles a side, the last covering 16 pixels.
    k.tileSide = 48;
  });
  const auto float32 = [](TiffKind& k) {
    k.bits = 32;
    k.sampleFormat = SAMPLEFORMAT_IEEEFP;
    k.samples = Samples::Unit;
  };
  add("Float", float32);
  add("FloatRandomBits", [=](TiffKind& k) {
    // Must come first, as it sets the samples to Unit, which the next line replaces.
    float32(k);
    k.samples = Samples::Random;
  });
  add("FloatBigEndianLzwFloatPredictor", [=](TiffKind& k) {
    float32(k);
    k.mode = "wb";
    k.compression = COMPRESSION_LZW;
    k.predictor = PREDICTOR_FLOATINGPOINT;
  });
  add("FloatTiledOrientation6", [=](TiffKind& k) {
    float32(k);
    k.tileSide = 16;
    k.orientation = 6;
  });
  for (const auto& [alpha, extra] : alphas) {
    add(std::string("FloatAlpha") + alpha, [=](TiffKind& k) {
      float32(k);
      k.samplesPerPixel = 4;
      k.extraSample = extra;
    });
  }
  // Kinds beside them that Qt reads in other ways.
  add("Grey16", [](TiffKind& k) {
    k.samplesPerPixel = 1;
    k.photometric = PHOTOMETRIC_MINISBLACK;
  });
  add("Grey16Orientation3", [](TiffKind& k) {
    k.samplesPerPixel = 1;
    k.photometric = PHOTOMETRIC_MINISBLACK;
    k.orientation = 3;
  });
  add("Grey16MinIsWhite", [](TiffKind& k) {
    k.samplesPerPixel = 1;
    k.photometric = PHOTOMETRIC_MINISWHITE;
  });
  add("GreyAlpha16", [](TiffKind& k) {
    k.samplesPerPixel = 2;
    k.photometric = PHOTOMETRIC_MINISBLACK;
    k.extraSample = EXTRASAMPLE_UNASSALPHA;
  });
  // Three samples a pixel, but the photometric tag names only the first, as grey.
  add("Grey16ThreeSamples", [](TiffKind& k) {
    k.photometric = PHOTOMETRIC_MINISBLACK;
    k.extraSample = EXTRASAMPLE_UNSPECIFIED;
  });
  add("Rgb8", [](TiffKind& k) { k.bits = 8; });
  add("Rgb8Orientation7", [](TiffKind& k) {
    k.bits = 8;
    k.orientation = 7;
  });
  add("Rgba8Associated", [](TiffKind& k) {
    k.bits = 8;
    k.samplesPerPixel = 4;
    k.extraSample = EXTRASAMPLE_ASSOCALPHA;
  });
  add("Rgb32Unsigned", [](TiffKind& k) {
    k.bits = 32;
    k.refused = true;
  });
  return kinds;
}

// The checksum of each kind's pixels as Qt's reader gave them to the window.
const std::map<std::string, std::uint32_t> kGolden = {
    {"Rgb16", 0xFD982ED9},
    {"Rgb16EveryLevel", 0x4185AC80},
    {"Rgb16BigEndian", 0xFD982ED9},
    {"Rgb16Signed", 0xFD982ED9},
    {"Rgb16LzwPredictor", 0xFD982ED9},
    {"Rgb16Deflate", 0xFD982ED9},
    {"Rgb16StripsOf1", 0xFD982ED9},
    {"Rgb16StripsOf4", 0xFD982ED9},
    {"Rgb16Tiled", 0xFD982ED9},
    {"Rgb16TiledNarrow", 0xD731257F},
    {"Rgb16TwoPages", 0xFD982ED9},
    {"Rgb16OnePixel", 0xCFE8F981},
    {"Rgb16Orientation1", 0xFD982ED9},
    {"Rgb16Orientation2", 0x61D35EFD},
    {"Rgb16Orientation3", 0x1F030F38},
    {"Rgb16Orientation4", 0xD78DFF6},
    {"Rgb16Orientation5", 0xD264931E},
    {"Rgb16Orientation6", 0xEF8B3309},
    {"Rgb16Orientation7", 0x9373ADCB},
    {"Rgb16Orientation8", 0x7D39F41F},
    {"Rgb16Orientation9", 0xFD982ED9},
    {"Rgb16TiledOrientation5", 0xD264931E},
    {"Rgba16Associated", 0x64468963},
    {"Rgba16Unassociated", 0x53C01FBD},
    {"Rgba16Unspecified", 0x53C01FBD},
    {"Rgba16Untagged", 0x53C01FBD},
    {"Rgba16UnassociatedEveryLevel", 0x9E6807C9},
    {"Rgba16AssociatedTiledOrientation8", 0x70EE9283},
    {"Half", 0x3400E8A2},
    {"HalfEveryLevel", 0x12C4BC4E},
    {"HalfBigEndianDeflateFloatPredictor", 0x2A9ED59A},
    {"HalfAlphaAssociated", 0xA773D879},
    {"HalfAlphaUnassociated", 0x48527B5B},
    {"HalfAlphaUnspecified", 0x48527B5B},
    {"HalfAlphaUntagged", 0x48527B5B},
    {"HalfAlphaUnassociatedEveryLevelTiled", 0x843B2784},
    {"Float", 0x7D01B19B},
    {"FloatRandomBits", 0x78E4CEA6},
    {"FloatBigEndianLzwFloatPredictor", 0xA5D9A93E},
    {"FloatTiledOrientation6", 0xA2EF6E5E},
    {"FloatAlphaAssociated", 0xE95C3525},
    {"FloatAlphaUnassociated", 0x62B627D0},
    {"FloatAlphaUnspecified", 0x62B627D0},
    {"FloatAlphaUntagged", 0x62B627D0},
    {"Grey16", 0x1D6FB37},
    {"Grey16Orientation3", 0x9F1C6CDB},
    {"Grey16MinIsWhite", 0xD19BF042},
    {"GreyAlpha16", 0xC568EC3D},
    {"Grey16ThreeSamples", 0x617AEC5F},
    {"Rgb8", 0x878026E1},
    {"Rgb8Orientation7", 0x7B3EFEFD},
    {"Rgba8Associated", 0xE3430DC3},
};

class TiffKinds : public ::testing::TestWithParam<TiffKind> {
 protected:
  // googletest builds a new fixture for each kind, so the fixed file name below serves them all.
  TempDir dir_;
};

TEST_P(TiffKinds, GiveThePixelsQtsReaderGave) {
  const TiffKind& k = GetParam();
  const std::string path = (dir_ / "chart.tif").string();
  WriteTiff(path, k);

  formats::PictureFiles files;
  TBitmap bitmap;
  // A refused kind has no pixels to compare and no entry in kGolden, so it ends here, after
  // checking that Qt and the window both turn it down.
  if (k.refused) {
    EXPECT_TRUE(QImageReader(QString::fromStdString(path), "tiff").read().isNull());
    EXPECT_EQ(LoadOutcome(files, bitmap, path), "invalid");
    return;
  }
  files.Load(bitmap, path, 1, 150, {});
  // Orientations 5 to 8 swap the sides: 37 by 21 is shown as 21 by 37. Neither 9 nor a missing tag
  // does.
  const bool turned = k.orientation >= 5 && k.orientation <= 8;
  ASSERT_EQ(bitmap.Width(), turned ? k.height : k.width);
  ASSERT_EQ(bitmap.Height(), turned ? k.width : k.height);
  const std::vector<std::uint32_t> pixels = PixelsOf(bitmap);
  // Compares with the Qt installed now, while the checksum below holds the pixels fixed even if
  // Qt's own output changes. A mismatch here doesn't stop the test, so both results are reported.
  EXPECT_EQ(pixels, AsQtGaveIt(path));
  const std::uint32_t sum = PixelChecksum(pixels);
  const auto golden = kGolden.find(k.name);
  // A kind without a checksum fails with a line ready to be put into kGolden.
  ASSERT_NE(golden, kGolden.end())
      << "{\"" << k.name << "\", 0x" << std::hex << std::uppercase << sum << "},";
  EXPECT_EQ(sum, golden->second) << std::hex << "0x" << sum;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TiffKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel
