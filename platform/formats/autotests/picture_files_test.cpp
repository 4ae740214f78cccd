// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture format read from a small file, told by its content; damaged
// and cut-off files with their errors; the kept picture of a redraw.
#include "platform/formats/picture_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "support/bitmap_checks.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using namespace testing;

constexpr int kWidth = 23;
constexpr int kHeight = 9;

const std::vector<std::uint32_t> kGifPalette = {0x000000, 0xFF8000, 0x2040C0, 0xFFFFFF};

int GifIndex(int x, int y) {
  return (x * 3 + y) % 4;
}

std::vector<std::uint32_t> GifPixels() {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels.push_back(Opaque(kGifPalette[std::size_t(GifIndex(x, y))]));
    }
  }
  return pixels;
}

// The pixels Qt's own reader gives for the bytes, as 0xFFRRGGBB.
std::vector<std::uint32_t> QtPixels(const std::string& bytes) {
  QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
  image.convertTo(QImage::Format_RGB32);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    pixels.insert(pixels.end(), row, row + image.width());
  }
  return pixels;
}

// A smooth picture for the lossy formats, which blur the scene's noise.
QImage Gradient() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      image.setPixel(x, y, qRgb(x * 10, 200 - y * 20, 120));
    }
  }
  return image;
}

std::vector<std::uint32_t> QImagePixels(const QImage& image) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      pixels.push_back(image.pixel(x, y));
    }
  }
  return pixels;
}

struct Format {
  std::string name;
  std::function<std::string()> file;
  std::vector<std::uint32_t> pixels;
  bool lossless;
};

std::vector<Format> Formats() {
  const QImage scene = SceneImage(kWidth, kHeight);
  const QImage gradient = Gradient();
  return {
      {"Png", [=] { return Encoded(scene, "png"); }, QImagePixels(scene), true},
      {"Tiff", [=] { return Encoded(scene, "tiff"); }, QImagePixels(scene), true},
      {"WebpLossless", [=] { return Encoded(scene, "webp", 100); }, QImagePixels(scene), true},
      {"Jpeg", [=] { return Encoded(gradient, "jpeg", 95); }, QImagePixels(gradient), false},
      {"WebpLossy", [=] { return Encoded(gradient, "webp", 90); }, QImagePixels(gradient), false},
      {"Gif", [] { return Gif(kWidth, kHeight, kGifPalette, GifIndex); }, GifPixels(), true},
  };
}

class FormatRead : public ::testing::TestWithParam<Format> {
 protected:
  TempDir dir_;
};

// The name says BMP: the content decides.
TEST_P(FormatRead, GivesThePicturesPixelsWhateverTheFileIsCalled) {
  const Format& format = GetParam();
  const std::string bytes = format.file();
  const std::string path = (dir_ / "image.bmp").string();
  WriteFile(path, bytes);

  formats::PictureFiles files;
  TBitmap bitmap;
  files.Load(bitmap, path, 1, 150, {});
  ASSERT_EQ(bitmap.Width(), kWidth);
  ASSERT_EQ(bitmap.Height(), kHeight);
  const std::vector<std::uint32_t>& expected = format.pixels;
  if (format.lossless) {
    EXPECT_EQ(PixelsOf(bitmap), expected);
  } else {
    // Lossy: what Qt's reader gives, near the scene.
    EXPECT_EQ(PixelsOf(bitmap), QtPixels(bytes));
    int worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        const int a = int(PixelsOf(bitmap)[i] >> shift & 0xFF);
        const int b = int(expected[i] >> shift & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
    }
    EXPECT_LE(worst, 16);
  }
}

// Cut short anywhere: the read error, never a grey or partial picture.
TEST_P(FormatRead, CutShortGivesTheReadError) {
  const std::string bytes = GetParam().file();
  const std::string path = (dir_ / "picture").string();
  formats::PictureFiles files;
  TBitmap bitmap;
  for (std::size_t keep : {bytes.size() - 1, bytes.size() - 2, bytes.size() * 3 / 4,
                           bytes.size() / 2, std::size_t{20}}) {
    WriteFile(path, bytes.substr(0, keep));
    EXPECT_EQ(LoadOutcome(files, bitmap, path), "read error") << keep << " of " << bytes.size();
  }
  EXPECT_EQ(bitmap.Width(), 0) << "nothing was loaded";
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRead, ::testing::ValuesIn(Formats()),
                         [](const auto& info) { return info.param.name; });

// A file that is damaged, not cut short: the invalid-picture error.
struct Damage {
  std::string name;
  std::function<std::string()> file;
  std::string outcome;
};

std::ostream& operator<<(std::ostream& out, const Damage& d) {
  return out << d.name;
}

std::string PatchedAt(std::string bytes, std::size_t at, const std::string& with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

// Offset of the first occurrence of `marker`.
std::size_t Find(const std::string& bytes, const std::string& marker) {
  const std::size_t at = bytes.find(marker);
  EXPECT_NE(at, std::string::npos) << "no " << marker;
  return at;
}

std::vector<Damage> Damages() {
  const QImage scene = SceneImage(kWidth, kHeight);
  const auto png = [=] { return Encoded(scene, "png"); };
  const auto jpeg = [=] { return Encoded(scene, "jpeg", 90); };
  const auto tiff = [=] { return Encoded(scene, "tiff"); };
  const auto webp = [=] { return Encoded(scene, "webp", 100); };
  const auto gif = [] { return Gif(kWidth, kHeight, kGifPalette, GifIndex); };
  return {
      // A changed byte in the compressed data: the chunk's CRC no longer holds.
      {"PngDataCorrupted",
       [=] {
         const std::string b = png();
         return PatchedAt(b, Find(b, "IDAT") + 6, "\x55\xAA");
       },
       "invalid"},
      {"PngZeroWidth",
       [=] {
         std::string b = png();
         const std::size_t ihdr = Find(b, "IHDR");
         std::string data = b.substr(ihdr + 4, 13);
         data.replace(0, 4, std::string(4, '\0'));
         return b.replace(ihdr - 4, 25, PngChunk("IHDR", data));
       },
       "invalid"},
      // The frame header claims no lines.
      {"JpegZeroHeight",
       [=] {
         const std::string b = jpeg();
         return PatchedAt(b, Find(b, "\xFF\xC0") + 5, std::string(2, '\0'));
       },
       "invalid"},
      // The scan names a component the frame does not have.
      {"JpegUnknownComponentInScan",
       [=] {
         const std::string b = jpeg();
         return PatchedAt(b, Find(b, "\xFF\xDA") + 5, "\x77");
       },
       "invalid"},
      {"TiffUnknownCompression",
       [=] {
         std::string b = tiff();
         // Tag 259 (compression), type SHORT, count 1, in a little-endian file.
         const std::size_t at = Find(b, std::string("\x03\x01\x03\x00\x01\x00\x00\x00", 8));
         return PatchedAt(b, at + 8, "\x39\x30");
       },
       "invalid"},
      {"WebpBadLosslessSignature",
       [=] { return PatchedAt(webp(), Find(webp(), "VP8L") + 8, std::string(1, '\0')); },
       "invalid"},
      {"GifUnknownBlock", [=] { return PatchedAt(gif(), 13 + 12, "\x99"); }, "invalid"},
      {"GifCodeSizeTooLarge", [=] { return PatchedAt(gif(), 13 + 12 + 10, "\x0F"); }, "invalid"},
      {"PngSignatureOnly", [] { return std::string("\x89PNG\r\n\x1A\n", 8); }, "read error"},
      {"UnknownContent", [] { return std::string("not a picture at all"); }, "invalid"},
  };
}

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, GivesItsError) {
  TempDir dir;
  const std::string path = (dir / "picture").string();
  WriteFile(path, GetParam().file());
  formats::PictureFiles files;
  TBitmap bitmap;
  EXPECT_EQ(LoadOutcome(files, bitmap, path), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ::testing::ValuesIn(Damages()),
                         [](const auto& info) { return info.param.name; });

TEST(PictureFilesOpen, MissingFileOrFolderGivesTheOpenError) {
  TempDir dir;
  formats::PictureFiles files;
  TBitmap bitmap;
  EXPECT_EQ(LoadOutcome(files, bitmap, (dir / "missing.png").string()), "open error");
  EXPECT_EQ(LoadOutcome(files, bitmap, dir.path().string()), "open error");
}

// A failed load leaves the picture that was there.
TEST(PictureFilesFailure, KeepsTheOldPicture) {
  TempDir dir;
  const std::string good = (dir / "good.png").string();
  WriteFile(good, Encoded(SceneImage(kWidth, kHeight), "png"));
  const std::string bytes = Encoded(SceneImage(40, 30), "png");
  const std::string cut = (dir / "cut.png").string();
  WriteFile(cut, bytes.substr(0, bytes.size() / 2));

  formats::PictureFiles files;
  TBitmap bitmap;
  files.Load(bitmap, good, 1, 150, {});
  EXPECT_THROW(files.Load(bitmap, cut, 1, 150, {}), EReadError);
  EXPECT_EQ(bitmap.Width(), kWidth);
  EXPECT_EQ(PixelsOf(bitmap), ScenePixels(kWidth, kHeight));
}

// Transparent parts come out as white, half-transparent ones blended with it.
TEST(PictureFilesAlpha, LaysTheTransparentPartsOverWhite) {
  TempDir dir;
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, 0x00000000u);  // fully transparent black
  image.setPixel(1, 0, 0x80FF0000u);  // half-transparent red
  image.setPixel(2, 0, 0xFF123456u);  // opaque
  const std::string path = (dir / "alpha.png").string();
  WriteFile(path, Encoded(image, "png"));
  formats::PictureFiles files;
  TBitmap bitmap;
  files.Load(bitmap, path, 1, 150, {});
  EXPECT_EQ(PixelsOf(bitmap), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFF7F7F, 0xFF123456}));
}

// A 16-bit RGB PNG with a transparent colour (tRNS): that colour, compared at
// all 16 bits, is laid over white; every other pixel keeps its colour (Qt
// 6.4's reader alone gives them all an alpha of 97 to 149).
TEST(PictureFilesAlpha, A16BitRgbPngKeepsItsColoursAndItsTransparentColourIsWhite) {
  TempDir dir;
  QImage image(4, 1, QImage::Format_RGBX64);
  image.setPixelColor(0, 0, QColor::fromRgba64(149 * 257, 1 * 257, 1 * 257));
  image.setPixelColor(1, 0, QColor::fromRgba64(0x1212, 0x5656, 0x9A9A));  // the key
  image.setPixelColor(2, 0, QColor::fromRgba64(0x1212, 0x5656, 0x9A9B));  // one off in blue
  image.setPixelColor(3, 0, QColor::fromRgba64(0, 0xFFFF, 0));
  const std::string bytes = WideRgbPngWithKey(image, 0x1212, 0x5656, 0x9A9A);
  const std::string path = (dir / "wide.png").string();
  WriteFile(path, bytes);
  formats::PictureFiles files;
  TBitmap bitmap;
  files.Load(bitmap, path, 1, 150, {});
  EXPECT_EQ(PixelsOf(bitmap),
            (std::vector<std::uint32_t>{0xFF950101, 0xFFFFFFFF, 0xFF12569A, 0xFF00FF00}));
}

// ---------------------------------------------------------------------------
// The kept picture

class KeptPicture : public ::testing::Test {
 protected:
  // Padded after the end chunk (readers ignore what follows it) so that
  // every picture here has the same size.
  static std::string Png(const QImage& image) {
    std::string bytes = Encoded(image, "png");
    bytes.resize(400, '\0');
    return bytes;
  }
  void Write(const QImage& image) { WriteFile(path_, Png(image)); }
  static QImage Filled(QRgb color) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(color);
    return image;
  }
  std::uint32_t Load() {
    files_.Load(bitmap_, path_, 1, 150, {});
    return bitmap_.Pixel(0, 0);
  }

  TempDir dir_;
  std::string path_ = (dir_ / "chart.png").string();
  formats::PictureFiles files_;
  TBitmap bitmap_;
};

TEST_F(KeptPicture, UnchangedFileIsNotDecodedAgain) {
  Write(SceneImage(kWidth, kHeight));
  Load();
  EXPECT_EQ(files_.Decodes(), 1u);
  // Drawing over the picture does not reach the kept one.
  bitmap_.Canvas().SetPenColor(clLime);
  bitmap_.Canvas().MoveTo(0, 0);
  bitmap_.Canvas().LineTo(kWidth, 0);
  Load();
  Load();
  EXPECT_EQ(files_.Decodes(), 1u);
  EXPECT_EQ(PixelsOf(bitmap_), ScenePixels(kWidth, kHeight));
}

TEST_F(KeptPicture, FileReplacedByRenameIsDecodedAgain) {
  Write(Filled(0xFF0000FF));
  EXPECT_EQ(Load(), 0xFF0000FFu);
  const std::string other = (dir_ / "saved.png").string();
  WriteFile(other, Png(Filled(0xFF00FF00)));
  std::filesystem::rename(other, path_);
  EXPECT_EQ(Load(), 0xFF00FF00u);
  EXPECT_EQ(files_.Decodes(), 2u);
}

// Same inode, same size: only the modification time tells.
TEST_F(KeptPicture, FileRewrittenInPlaceWithANewTimeIsDecodedAgain) {
  Write(Filled(0xFF0000FF));
  EXPECT_EQ(Load(), 0xFF0000FFu);
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  const std::string bytes = Png(Filled(0xFF00FF00));
  ASSERT_EQ(bytes.size(), std::size_t(before.st_size));
  {
    std::FILE* file = std::fopen(path_.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // A nanosecond later, whatever the clock's steps.
  timespec times[2] = {before.st_atim, before.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);

  EXPECT_EQ(Load(), 0xFF00FF00u);
  EXPECT_EQ(files_.Decodes(), 2u);
}

// Each file its own picture: going back to the first decodes it again.
TEST_F(KeptPicture, AnotherFileReplacesTheKeptPicture) {
  Write(Filled(0xFF0000FF));
  Load();
  const std::string first = path_;
  path_ = (dir_ / "second.png").string();
  Write(Filled(0xFFFF0000));
  EXPECT_EQ(Load(), 0xFFFF0000u);
  path_ = first;
  EXPECT_EQ(Load(), 0xFF0000FFu);
  EXPECT_EQ(files_.Decodes(), 3u);
}

}  // namespace
}  // namespace vantrel
