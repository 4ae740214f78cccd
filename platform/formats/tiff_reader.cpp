// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFFs that Qt's reader decodes into 8 or 16 bytes a pixel (16-bit RGB,
// half and single floats, with or without alpha) before they are converted:
// two pictures at once, the wide one twice the size of the window's. libtiff
// reads them here a row (or a tile's row) at a time, each held as Qt's
// reader holds its picture (the same libtiff calls, format and fix-up of
// three samples into four) and converted by the same Opaque, then put where
// Qt's turn upright puts it. Every other kind is left to Qt's reader, as is
// any file of these kinds that it reads in a way of its own (planes apart,
// samples other than three or four) or refuses from its header.
#include <tiffio.h>

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

[[noreturn]] void Refuse() {
  throw EInvalidGraphic(Damaged(PictureKind::Tiff));
}

tsize_t ReadProc(thandle_t device, tdata_t into, tsize_t size) {
  return static_cast<QIODevice*>(device)->read(static_cast<char*>(into), size);
}
tsize_t WriteProc(thandle_t, tdata_t, tsize_t) {
  return -1;
}
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* device = static_cast<QIODevice*>(handle);
  const qint64 by = qint64(offset);
  switch (whence) {
    case SEEK_SET:
      device->seek(by);
      break;
    case SEEK_CUR:
      device->seek(device->pos() + by);
      break;
    case SEEK_END:
      device->seek(device->size() + by);
      break;
  }
  return toff_t(device->pos());
}
int CloseProc(thandle_t) {
  return 0;
}
toff_t SizeProc(thandle_t device) {
  return toff_t(static_cast<QIODevice*>(device)->size());
}
// Not mapped: a mapped file's pages, once read, would stay beside the picture.
int MapProc(thandle_t, tdata_t*, toff_t*) {
  return 0;
}
void UnmapProc(thandle_t, tdata_t, toff_t) {}
// libtiff's messages are not shown; its calls tell their failure.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle Open(QIODevice& file) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) {
    throw std::bad_alloc();
  }
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TiffHandle tiff(TIFFClientOpenExt("picture", "rm", &file, ReadProc, WriteProc, SeekProc,
                                    CloseProc, SizeProc, MapProc, UnmapProc, options));
  TIFFOpenOptionsFree(options);
  return tiff;
}

// The turn Qt's reader gives the picture for the Orientation tag.
QImageIOHandler::Transformations Turn(TIFF* tiff) {
  std::uint16_t orientation = 0;
  if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 0) {
    return QImageIOHandler::TransformationNone;
  }
  switch (orientation) {
    case 2:
      return QImageIOHandler::TransformationMirror;
    case 3:
      return QImageIOHandler::TransformationRotate180;
    case 4:
      return QImageIOHandler::TransformationFlip;
    case 5:
      return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
      return QImageIOHandler::TransformationRotate90;
    case 7:
      return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
      return QImageIOHandler::TransformationRotate270;
    default:
      return QImageIOHandler::TransformationNone;
  }
}

// A kind read here: the format Qt's reader holds it in, and how.
struct WideKind {
  QImage::Format format = QImage::Format_Invalid;
  int fileBytes = 0;  // a pixel's bytes as libtiff gives them
  // Three samples a pixel, made four by Qt's reader with an opaque alpha of
  // the format's 1 (its raw bits): 0 when the file has four.
  std::uint32_t alphaOne = 0;
  int sampleBytes = 2;
};

// The format Qt's reader gives the first page in, decided from the same tags
// in the same order, when it is one of more than 4 bytes a pixel that is read
// here; otherwise none.
std::optional<WideKind> WideKindOf(TIFF* tiff) {
  std::uint16_t photometric = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 0 ||
      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 0 ||
      TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 0 || width == 0 || height == 0) {
    return std::nullopt;
  }
  // Each of Qt's wide formats is of RGB pictures alone.
  if (photometric != PHOTOMETRIC_RGB) {
    return std::nullopt;
  }
  std::uint16_t bits = 1;
  std::uint16_t samples = 1;
  std::uint16_t sampleFormat = SAMPLEFORMAT_VOID;
  std::uint16_t planes = PLANARCONFIG_CONTIG;
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
  TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planes);
  const bool floatingPoint = sampleFormat == SAMPLEFORMAT_IEEEFP;
  // Qt's reader reads the first plane of a picture in planes apart, and
  // pictures of other sample counts, into rows it does not fill.
  if (planes != PLANARCONFIG_CONTIG || (samples != 3 && samples != 4)) {
    return std::nullopt;
  }
  WideKind kind;
  if (bits == 16) {
    kind.sampleBytes = 2;
  } else if (bits == 32 && floatingPoint) {
    kind.sampleBytes = 4;
  } else {
    return std::nullopt;
  }
  kind.fileBytes = kind.sampleBytes * samples;
  if (samples == 3) {
    if (bits == 16) {
      kind.format = floatingPoint ? QImage::Format_RGBX16FPx4 : QImage::Format_RGBX64;
      kind.alphaOne = floatingPoint ? 0x3C00u : 0xFFFFu;  // 1.0 as a half float
    } else {
      kind.format = QImage::Format_RGBX32FPx4;
      kind.alphaOne = 0x3F800000u;  // 1.0f
    }
    return kind;
  }
  // Associated alpha, or any value but unassociated and unspecified, makes
  // Qt's reader take the samples as premultiplied; no tag, as not.
  std::uint16_t count = 0;
  std::uint16_t* extra = nullptr;
  const bool tagged = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &extra) != 0;
  const bool premultiplied = tagged && count > 0 && extra[0] != EXTRASAMPLE_UNSPECIFIED &&
                             extra[0] != EXTRASAMPLE_UNASSALPHA;
  if (bits == 16 && floatingPoint) {
    kind.format =
        premultiplied ? QImage::Format_RGBA16FPx4_Premultiplied : QImage::Format_RGBA16FPx4;
  } else if (bits == 16) {
    kind.format = premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64;
  } else {
    kind.format =
        premultiplied ? QImage::Format_RGBA32FPx4_Premultiplied : QImage::Format_RGBA32FPx4;
  }
  return kind;
}

// Where the picture's pixels go as the source's rows are converted: Qt's
// turn of the whole, mirrored or flipped and then turned a quarter
// clockwise, pixel by pixel.
class Placer {
 public:
  Placer(QImage& picture, int width, int height, QImageIOHandler::Transformations turn)
      : pixels_(reinterpret_cast<std::uint32_t*>(picture.bits())),
        stride_(picture.bytesPerLine() / 4),
        width_(width),
        height_(height),
        mirror_(turn.testFlag(QImageIOHandler::TransformationMirror)),
        flip_(turn.testFlag(QImageIOHandler::TransformationFlip)),
        quarter_(turn.testFlag(QImageIOHandler::TransformationRotate90)) {}

  // `count` converted pixels of source row `y` from column `x`.
  void Place(int x, int y, const std::uint32_t* from, int count) const {
    const qsizetype x1 = mirror_ ? width_ - 1 - x : x;
    const qsizetype y1 = flip_ ? height_ - 1 - y : y;
    const qsizetype along = mirror_ ? -1 : 1;
    if (!quarter_ && !mirror_) {
      std::memcpy(pixels_ + y1 * stride_ + x1, from, std::size_t(count) * 4);
      return;
    }
    // Turned: source column x1 is row x1 of the picture, source row y1 its
    // column height - 1 - y1.
    std::uint32_t* to =
        quarter_ ? pixels_ + x1 * stride_ + (height_ - 1 - y1) : pixels_ + y1 * stride_ + x1;
    const qsizetype step = quarter_ ? along * stride_ : along;
    for (int i = 0; i < count; ++i, to += step) {
      *to = from[i];
    }
  }

 private:
  std::uint32_t* pixels_;
  qsizetype stride_;
  qsizetype width_;
  qsizetype height_;
  bool mirror_;
  bool flip_;
  bool quarter_;
};

// A row of `count` pixels as libtiff gave them at the start of `row`, made
// what Qt's reader makes of its picture and converted to the window's.
QImage Converted(const WideKind& kind, QImage& row, int count) {
  if (kind.alphaOne != 0) {
    // Three samples into four, from the last pixel, as Qt's reader does.
    uchar* bytes = row.bits();
    const std::size_t size = std::size_t(kind.sampleBytes);
    for (int x = count; x-- > 0;) {
      std::memmove(bytes + std::size_t(x) * 4 * size, bytes + std::size_t(x) * 3 * size, 3 * size);
      std::memcpy(bytes + (std::size_t(x) * 4 + 3) * size, &kind.alphaOne, size);
    }
  }
  return Opaque(row);
}

QImage RowImage(const WideKind& kind, int width) {
  QImage row(width, 1, kind.format);
  if (row.isNull()) {
    throw std::bad_alloc();
  }
  return row;
}

void ReadStrips(TIFF* tiff, const WideKind& kind, int width, int height, const Placer& placer) {
  QImage row = RowImage(kind, width);
  for (int y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, row.bits(), std::uint32_t(y), 0) < 0) {
      Refuse();
    }
    const QImage pixels = Converted(kind, row, width);
    placer.Place(0, y, reinterpret_cast<const std::uint32_t*>(pixels.constBits()), width);
  }
}

// A tile larger than this is left to Qt's reader, which holds it beside its
// picture as this one would.
constexpr std::uint64_t kMaxTileBytes = std::uint64_t{64} << 20;

// The tiles' sizes Qt's reader takes, and its checks of them: none when it
// refuses them (and leaves the file to it).
struct Tiles {
  std::uint32_t width = 0;
  std::uint32_t length = 0;
  std::size_t bytes = 0;
};
std::optional<Tiles> TilesOf(TIFF* tiff, const WideKind& kind, int width, int height) {
  Tiles tiles;
  // The size of Qt's picture: 8 or 16 bytes a pixel.
  const std::uint64_t qtPicture =
      std::uint64_t(width) * std::uint64_t(height) *
      std::uint64_t(QImage::toPixelFormat(kind.format).bitsPerPixel() / 8);
  const std::uint64_t tileSize = TIFFTileSize64(tiff);
  if (TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tiles.width) == 0 ||
      TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tiles.length) == 0 || tiles.width == 0 ||
      tiles.length == 0 || tiles.width % 16 != 0 || tiles.length % 16 != 0 ||
      tileSize > qtPicture || tileSize > kMaxTileBytes ||
      tileSize / tiles.length < std::uint64_t(tiles.width) * std::uint64_t(kind.fileBytes)) {
    return std::nullopt;
  }
  tiles.bytes = std::size_t(tileSize);
  return tiles;
}

void ReadTiles(TIFF* tiff, const WideKind& kind, const Tiles& tiles, int width, int height,
               const Placer& placer) {
  std::vector<uchar> tile(tiles.bytes);
  const std::size_t tileRow = std::size_t(tiles.width) * std::size_t(kind.fileBytes);
  QImage row = RowImage(kind, int(tiles.width));
  for (std::uint32_t y = 0; y < std::uint32_t(height); y += tiles.length) {
    for (std::uint32_t x = 0; x < std::uint32_t(width); x += tiles.width) {
      if (TIFFReadTile(tiff, tile.data(), x, y, 0, 0) < 0) {
        Refuse();
      }
      const int lines = int(std::min(tiles.length, std::uint32_t(height) - y));
      const int count = int(std::min(tiles.width, std::uint32_t(width) - x));
      for (int i = 0; i < lines; ++i) {
        std::memcpy(row.bits(), tile.data() + std::size_t(i) * tileRow,
                    std::size_t(count) * std::size_t(kind.fileBytes));
        const QImage pixels = Converted(kind, row, count);
        placer.Place(int(x), int(y) + i, reinterpret_cast<const std::uint32_t*>(pixels.constBits()),
                     count);
      }
    }
  }
}

}  // namespace

std::optional<QImage> ReadWideTiff(QIODevice& file) {
  const TiffHandle tiff = Open(file);
  if (tiff == nullptr) {
    return std::nullopt;
  }
  const std::optional<WideKind> kind = WideKindOf(tiff.get());
  if (!kind) {
    return std::nullopt;
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  if (std::uint64_t{width} * height > std::uint64_t(TBitmap::kMaxPixels)) {
    throw EInvalidGraphic(TooLarge(width, height, TBitmap::kMaxPixels));
  }
  std::optional<Tiles> tiles;
  if (TIFFIsTiled(tiff.get()) != 0) {
    tiles = TilesOf(tiff.get(), *kind, int(width), int(height));
    if (!tiles) {
      return std::nullopt;
    }
  } else if (TIFFScanlineSize64(tiff.get()) !=
             std::uint64_t{width} * std::uint64_t(kind->fileBytes)) {
    return std::nullopt;
  }
  const QImageIOHandler::Transformations turn = Turn(tiff.get());
  const bool quarter = turn.testFlag(QImageIOHandler::TransformationRotate90);
  QImage picture(int(quarter ? height : width), int(quarter ? width : height),
                 QImage::Format_RGB32);
  if (picture.isNull()) {
    Refuse();
  }
  const Placer placer(picture, int(width), int(height), turn);
  if (tiles) {
    ReadTiles(tiff.get(), *kind, *tiles, int(width), int(height), placer);
  } else {
    ReadStrips(tiff.get(), *kind, int(width), int(height), placer);
  }
  return picture;
}

}  // namespace vantrel::formats
