// SPDX-License-Identifier: GPL-3.0-or-later
// PNG through libpng, a row at a time into the picture: Qt's reader first
// decodes the whole picture in a format of its own (one byte a pixel for
// grey and palette pictures, eight for 16-bit ones) and then converts it,
// two copies at once. Each row is read as Qt's reader would hold it (the same
// libpng transformations, the same format and colour table) and converted by
// the same Opaque, so the pixels are those Qt's reader gave, only without
// ever holding more than a row beside the picture.
#include <png.h>

#include <QIODevice>
#include <QImage>
#include <QRgba64>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/formats/image_readers.h"

namespace vantrel::formats {

namespace {

[[noreturn]] void Refuse() {
  throw EInvalidGraphic(Damaged(PictureKind::Png));
}

// libpng leaves a failed call by longjmp; no message is shown.
void Fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void Quiet(png_structp, png_const_charp) {}

void ReadFromDevice(png_structp png, png_bytep data, std::size_t length) {
  auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
  while (length > 0) {
    const qint64 got = device->read(reinterpret_cast<char*>(data), qint64(length));
    if (got <= 0) {
      png_error(png, "read");
    }
    data += got;
    length -= std::size_t(got);
  }
}

// Runs `step`, which calls libpng, and tells whether libpng failed in it.
// The longjmp crosses only libpng's frames, the step's and this one, none of
// which holds an object with a destructor while libpng runs.
template <class Step>
bool Guarded(png_structp png, const Step& step) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  step();
  return true;
}

class ReadStruct {
 public:
  ReadStruct() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
    if (info_ == nullptr) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw std::bad_alloc();
    }
  }
  ~ReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

std::size_t BytesFor(QImage::Format format, int width) {
  switch (format) {
    case QImage::Format_Mono:
      return (std::size_t(width) + 7) / 8;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
      return std::size_t(width);
    case QImage::Format_Grayscale16:
      return std::size_t(width) * 2;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
      return std::size_t(width) * 8;
    default:
      return std::size_t(width) * 4;
  }
}

// A row as Qt's reader holds the picture: its format, its colour table as
// the reader builds it (setColorCount, then setColor, which alone marks a
// table as having alpha), and what the window did beside the reader.
struct RowForm {
  QImage::Format format = QImage::Format_RGB32;
  int colorCount = 0;
  std::vector<std::pair<int, QRgb>> colors;
  // Palette indices past the palette read as 0, as Qt's reader makes them.
  bool clampIndices = false;
  // A 16-bit RGB picture's transparent colour, which Qt 6.4's reader turns
  // into a wrong alpha for every pixel: read without it, and the pixels of
  // that colour, compared at 16 bits, laid over white.
  std::optional<std::array<std::uint16_t, 3>> wideKey;
};

// A row of `width` pixels, made as Qt's reader makes its picture: a picture
// of its own (a Mono one starts with a table of black and white, which one
// over outside pixels would not), its table then set as the reader sets it.
QImage RowImage(const RowForm& form, int width) {
  QImage row(width, 1, form.format);
  if (row.isNull()) {
    throw std::bad_alloc();
  }
  if (form.colorCount > 0) {
    row.setColorCount(form.colorCount);
    for (const auto& [index, color] : form.colors) {
      row.setColor(index, color);
    }
  }
  return row;
}

// Sets libpng up to give rows as Qt's reader asks for them, for each colour
// type and depth, and says how those rows are held. Calls libpng: run
// Guarded.
void SetUpRows(png_structp png, png_infop info, RowForm& form) {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bits = 0;
  int type = 0;
  png_get_IHDR(png, info, &width, &height, &bits, &type, nullptr, nullptr, nullptr);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_bytep trnsAlpha = nullptr;
  int trnsCount = 0;
  png_color_16p trnsColor = nullptr;
  if (hasTrns) {
    png_get_tRNS(png, info, &trnsAlpha, &trnsCount, &trnsColor);
  }
  png_colorp palette = nullptr;
  int paletteCount = 0;
  const bool paletted = type == PNG_COLOR_TYPE_PALETTE &&
                        png_get_PLTE(png, info, &palette, &paletteCount) != 0 &&
                        paletteCount <= 256;

  if (type == PNG_COLOR_TYPE_GRAY && bits == 1) {
    png_set_invert_mono(png);
    png_read_update_info(png, info);
    form.format = QImage::Format_Mono;
    form.colorCount = 2;
    form.colors = {{1, qRgb(0, 0, 0)}, {0, qRgb(255, 255, 255)}};
    if (trnsColor != nullptr && trnsColor->gray == 0) {
      form.colors.emplace_back(1, qRgba(0, 0, 0, 0));
    } else if (trnsColor != nullptr && trnsColor->gray == 1) {
      form.colors.emplace_back(0, qRgba(255, 255, 255, 0));
    }
  } else if (type == PNG_COLOR_TYPE_GRAY && bits == 16 && !hasTrns) {
    form.format = QImage::Format_Grayscale16;
    png_read_update_info(png, info);
    png_set_swap(png);
  } else if (type == PNG_COLOR_TYPE_GRAY && bits == 16) {
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    form.format = QImage::Format_RGBA64;
    png_read_update_info(png, info);
    png_set_swap(png);
  } else if (type == PNG_COLOR_TYPE_GRAY && bits == 8 && !hasTrns) {
    png_set_expand(png);
    form.format = QImage::Format_Grayscale8;
    png_read_update_info(png, info);
  } else if (type == PNG_COLOR_TYPE_GRAY) {
    if (bits < 8) {
      png_set_packing(png);
    }
    const int count = bits < 8 ? 1 << bits : 256;
    png_read_update_info(png, info);
    form.format = QImage::Format_Indexed8;
    form.colorCount = count;
    for (int i = 0; i < count; ++i) {
      const int level = i * 255 / (count - 1);
      form.colors.emplace_back(i, qRgba(level, level, level, 0xFF));
    }
    if (trnsColor != nullptr && trnsColor->gray < count) {
      form.colors.emplace_back(trnsColor->gray, 0);
    }
  } else if (paletted) {
    if (bits != 1) {
      png_set_packing(png);
    }
    png_read_update_info(png, info);
    const bool mono = png_get_bit_depth(png, info) == 1;
    form.format = mono ? QImage::Format_Mono : QImage::Format_Indexed8;
    form.colorCount = mono ? 2 : paletteCount;
    form.clampIndices = !mono;
    for (int i = 0; i < paletteCount && i < form.colorCount; ++i) {
      const int alpha = trnsAlpha != nullptr && i < trnsCount ? trnsAlpha[i] : 0xFF;
      form.colors.emplace_back(i, qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha));
    }
  } else if (bits == 16 && type != PNG_COLOR_TYPE_PALETTE) {
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0;
    form.format = QImage::Format_RGBA64;
    if (!alpha) {
      png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
      form.format = QImage::Format_RGBX64;
      if (trnsColor != nullptr) {
        // Only RGB: a grey 16-bit picture with a transparent colour is read
        // above, and tRNS is no chunk of a picture with alpha.
        form.wideKey = {trnsColor->red, trnsColor->green, trnsColor->blue};
      }
    }
    if ((type & PNG_COLOR_MASK_COLOR) == 0) {
      png_set_gray_to_rgb(png);
    }
    png_read_update_info(png, info);
    png_set_swap(png);
  } else {
    png_set_expand(png);
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      png_set_gray_to_rgb(png);
    }
    form.format = QImage::Format_ARGB32;
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) {
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      form.format = QImage::Format_RGB32;
    }
    png_set_bgr(png);
    png_read_update_info(png, info);
  }
}

void LayWideKeyOverWhite(QImage& row, const std::array<std::uint16_t, 3>& key) {
  auto* pixels = reinterpret_cast<QRgba64*>(row.bits());
  for (int x = 0; x < row.width(); ++x) {
    if (pixels[x].red() == key[0] && pixels[x].green() == key[1] && pixels[x].blue() == key[2]) {
      pixels[x] = QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    }
  }
}

// The row read into `row` as the window's pixels, 0xFFRRGGBB.
QImage Converted(const RowForm& form, QImage row) {
  if (form.clampIndices) {
    uchar* index = row.bits();
    for (int x = 0; x < row.width(); ++x) {
      if (index[x] >= form.colorCount) {
        index[x] = 0;
      }
    }
  }
  if (form.wideKey) {
    LayWideKeyOverWhite(row, *form.wideKey);
  }
  return Opaque(std::move(row));
}

// An interlaced picture's seven passes, each a smaller picture of its own;
// every pixel of the picture lies in one of them.
struct Pass {
  int x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                         {4, 0, 8, 8},
                                         {0, 4, 4, 8},
                                         {2, 0, 4, 4},
                                         {0, 2, 2, 4},
                                         {1, 0, 2, 2},
                                         {0, 1, 1, 2}}};

}  // namespace

QImage ReadPng(QIODevice& file) {
  ReadStruct read;
  png_structp png = read.Png();
  png_infop info = read.Info();
  png_set_read_fn(png, &file, ReadFromDevice);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
  // As Qt's reader: a little more memory for files that others read.
  png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
  if (!Guarded(png, [&] { png_read_info(png, info); })) {
    Refuse();
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (std::uint64_t{width} * height > std::uint64_t(TBitmap::kMaxPixels)) {
    throw EInvalidGraphic(TooLarge(width, height, TBitmap::kMaxPixels));
  }
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  RowForm form;
  if (!Guarded(png, [&] { SetUpRows(png, info, form); }) ||
      png_get_rowbytes(png, info) != BytesFor(form.format, int(width))) {
    Refuse();
  }

  QImage picture(int(width), int(height), QImage::Format_RGB32);
  if (picture.isNull()) {
    Refuse();
  }
  if (!interlaced && form.format == QImage::Format_RGB32) {
    // Read straight into the picture: these rows need no conversion.
    for (int y = 0; y < int(height); ++y) {
      png_bytep into = picture.scanLine(y);
      if (!Guarded(png, [&] { png_read_row(png, into, nullptr); })) {
        Refuse();
      }
    }
  } else if (!interlaced) {
    QImage row = RowImage(form, int(width));
    for (int y = 0; y < int(height); ++y) {
      png_bytep into = row.bits();
      if (!Guarded(png, [&] { png_read_row(png, into, nullptr); })) {
        Refuse();
      }
      const QImage pixels = Converted(form, row);
      std::memcpy(picture.scanLine(y), pixels.constBits(), std::size_t(width) * 4);
    }
  } else {
    // Without libpng's own interlace handling each pass comes as the rows of
    // its smaller picture, which are converted and put in their places.
    for (const Pass& pass : kAdam7) {
      const int passWidth = (int(width) - pass.x0 + pass.dx - 1) / pass.dx;
      if (passWidth <= 0 || pass.y0 >= int(height)) {
        continue;
      }
      // libpng fills a row as long as the picture's, however narrow the pass.
      std::vector<uchar> buffer(png_get_rowbytes(png, info));
      QImage row = RowImage(form, passWidth);
      for (int y = pass.y0; y < int(height); y += pass.dy) {
        png_bytep into = buffer.data();
        if (!Guarded(png, [&] { png_read_row(png, into, nullptr); })) {
          Refuse();
        }
        std::memcpy(row.bits(), buffer.data(), BytesFor(form.format, passWidth));
        const QImage pixels = Converted(form, row);
        const auto* from = reinterpret_cast<const std::uint32_t*>(pixels.constBits());
        auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int i = 0; i < passWidth; ++i) {
          line[pass.x0 + i * pass.dx] = from[i];
        }
      }
    }
  }
  if (!Guarded(png, [&] { png_read_end(png, nullptr); })) {
    Refuse();
  }
  return picture;
}

}  // namespace vantrel::formats
