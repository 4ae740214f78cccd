#include "platform/bmp_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/bitmap.h"
#include "platform/errors.h"

namespace vantrel {

static_assert(std::endian::native == std::endian::little,
              "pixel conversion loads little-endian words directly");

// Where the bytes come from: a file or a block of memory.
class BmpDecoder::Source {
 public:
  virtual ~Source() = default;
  // Total length in bytes, known before reading (fstat for files).
  virtual std::uint64_t Size() const = 0;
  // Up to n bytes at the current position; 0 only at the end of the data.
  virtual std::size_t Read(std::uint8_t* dst, std::size_t n) = 0;
  // Moves the current position forward by n bytes.
  virtual void Skip(std::uint64_t n) = 0;
};

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

class FileSource final : public BmpDecoder::Source {
 public:
  explicit FileSource(const std::string& fileName) {
    // O_NONBLOCK keeps open() from waiting on a FIFO; such files are refused below.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      throw EFOpenError(fileName);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      throw EFOpenError(fileName);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return size_; }

  std::size_t Read(std::uint8_t* dst, std::size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_, dst, n);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        throw EReadError();
      }
    }
  }

  void Skip(std::uint64_t n) override {
    if (::lseek(fd_, static_cast<off_t>(n), SEEK_CUR) < 0) {
      throw EReadError();
    }
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

class MemorySource final : public BmpDecoder::Source {
 public:
  MemorySource(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

  std::uint64_t Size() const override { return size_; }

  std::size_t Read(std::uint8_t* dst, std::size_t n) override {
    n = std::min(n, size_ - pos_);
    if (n > 0) {
      std::memcpy(dst, data_ + pos_, n);
    }
    pos_ += n;
    return n;
  }

  void Skip(std::uint64_t n) override {
    pos_ = static_cast<std::size_t>(std::min<std::uint64_t>(size_, pos_ + n));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A window on the source through the reusable chunk buffer. Rows are converted
// straight out of the window, so no more than one chunk is held at a time.
class Reader {
 public:
  Reader(BmpDecoder::Source& source, std::vector<std::uint8_t>& buffer)
      : source_(source), buffer_(buffer) {
    if (buffer_.size() < BmpDecoder::kChunkBytes) {
      buffer_.resize(BmpDecoder::kChunkBytes);
    }
  }

  const std::uint8_t* Data() const { return buffer_.data() + pos_; }
  std::size_t Available() const { return end_ - pos_; }
  void Consume(std::size_t n) { pos_ += n; }
  // Offset in the source of Data().
  std::uint64_t Offset() const { return bufferStart_ + pos_; }

  // Makes n contiguous bytes available (n at most a chunk); false when the
  // data ends first.
  bool Ensure(std::size_t n) {
    if (end_ - pos_ >= n) {
      return true;
    }
    const std::size_t left = end_ - pos_;
    if (left > 0) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, left);
    }
    bufferStart_ += pos_;
    pos_ = 0;
    end_ = left;
    while (end_ < n) {
      const std::size_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
      if (got == 0) {
        return false;
      }
      end_ += got;
    }
    return true;
  }

  // As Ensure, for data that must be there.
  void Need(std::size_t n) {
    if (!Ensure(n)) {
      throw EReadError();
    }
  }

  // Moves forward to a source offset at or after Offset(), within the source.
  void SkipTo(std::uint64_t offset) {
    const std::uint64_t ahead = offset - Offset();
    if (ahead <= Available()) {
      pos_ += static_cast<std::size_t>(ahead);
      return;
    }
    source_.Skip(offset - (bufferStart_ + end_));
    bufferStart_ = offset;
    pos_ = end_ = 0;
  }

 private:
  BmpDecoder::Source& source_;
  std::vector<std::uint8_t>& buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t bufferStart_ = 0;
};

std::uint16_t U16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// One colour channel of a bit-field pixel: shift, mask, then scale the field to
// 0..255 (narrow fields spread over the full range, wide ones keep their top 8 bits).
struct Channel {
  int shift = 0;
  std::uint32_t mask = 0;
  std::array<std::uint8_t, 256> scale{};

  explicit Channel(std::uint32_t fieldMask = 0) {
    if (fieldMask == 0) {
      return;
    }
    const int low = std::countr_zero(fieldMask);
    const int bits = std::popcount(fieldMask);
    const int kept = std::min(bits, 8);
    shift = low + bits - kept;
    mask = (1u << kept) - 1;
    for (std::uint32_t v = 0; v <= mask; ++v) {
      scale[v] = std::uint8_t((v * 255 + mask / 2) / mask);
    }
  }
  std::uint32_t operator()(std::uint32_t pixel) const { return scale[(pixel >> shift) & mask]; }
};

bool ContiguousMask(std::uint32_t m) {
  if (m == 0) {
    return true;
  }
  const std::uint32_t field = m >> std::countr_zero(m);
  return (field & (field + 1)) == 0;
}

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, positive
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue
};

// Turns runs of source pixels into 0xFFRRGGBB. A unit is the smallest whole
// piece of a row in the file: one byte below 8 bits, one pixel from 8 bits up.
class RowConverter {
 public:
  RowConverter(const Header& h, const std::array<std::uint32_t, 256>& palette)
      : bits_(h.bits), palette_(palette) {
    if (bits_ == 16 || bits_ == 32) {
      plain32_ = bits_ == 32 && h.masks == std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
      red_ = Channel(h.masks[0]);
      green_ = Channel(h.masks[1]);
      blue_ = Channel(h.masks[2]);
    }
  }

  std::size_t UnitBytes() const { return bits_ >= 8 ? std::size_t(bits_ / 8) : 1; }
  std::size_t PixelsPerUnit() const { return bits_ >= 8 ? 1 : std::size_t(8 / bits_); }

  // Converts `units` units into dst, writing at most `room` pixels.
  void Convert(const std::uint8_t* s, std::size_t units, std::uint32_t* d, std::size_t room) const {
    switch (bits_) {
      case 1:
        for (std::size_t i = 0; i < units; ++i) {
          const std::size_t n = std::min<std::size_t>(8, room - i * 8);
          for (std::size_t k = 0; k < n; ++k) {
            d[i * 8 + k] = palette_[(s[i] >> (7 - k)) & 1];
          }
        }
        break;
      case 4:
        for (std::size_t i = 0; i < units; ++i) {
          d[i * 2] = palette_[s[i] >> 4];
          if (i * 2 + 1 < room) {
            d[i * 2 + 1] = palette_[s[i] & 15];
          }
        }
        break;
      case 8:
        for (std::size_t i = 0; i < units; ++i) {
          d[i] = palette_[s[i]];
        }
        break;
      case 16:
        for (std::size_t i = 0; i < units; ++i) {
          const std::uint32_t p = U16(s + 2 * i);
          d[i] = kOpaque | (red_(p) << 16) | (green_(p) << 8) | blue_(p);
        }
        break;
      case 24:
        Convert24(s, units, d);
        break;
      default:  // 32
        if (plain32_) {
          for (std::size_t i = 0; i < units; ++i) {
            std::uint32_t p;
            std::memcpy(&p, s + 4 * i, 4);
            d[i] = p | kOpaque;
          }
        } else {
          for (std::size_t i = 0; i < units; ++i) {
            std::uint32_t p;
            std::memcpy(&p, s + 4 * i, 4);
            d[i] = kOpaque | (red_(p) << 16) | (green_(p) << 8) | blue_(p);
          }
        }
        break;
    }
  }

 private:
  // B, G, R bytes: four pixels from three little-endian words at a time.
  static void Convert24(const std::uint8_t* s, std::size_t n, std::uint32_t* d) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, s += 12) {
      std::uint32_t a, b, c;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + 4, 4);
      std::memcpy(&c, s + 8, 4);
      d[i] = kOpaque | (a & 0xFFFFFF);
      d[i + 1] = kOpaque | (a >> 24) | ((b & 0xFFFF) << 8);
      d[i + 2] = kOpaque | (b >> 16) | ((c & 0xFF) << 16);
      d[i + 3] = kOpaque | (c >> 8);
    }
    for (; i < n; ++i, s += 3) {
      d[i] = kOpaque | (std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0];
    }
  }

  int bits_;
  const std::array<std::uint32_t, 256>& palette_;
  bool plain32_ = false;
  Channel red_, green_, blue_;
};

// Uncompressed rows, in file order, straight into the picture's buffer. Rows
// are finished one at a time; work that follows each row (such as drawing over
// it while it is still in the cache) would go after the inner loop.
void DecodeRows(Reader& reader, const Header& h, const RowConverter& converter,
                std::uint32_t* pixels, std::uint64_t stride, std::uint64_t rowBytes) {
  const std::size_t width = static_cast<std::size_t>(h.width);
  const std::size_t unitBytes = converter.UnitBytes();
  const std::size_t perUnit = converter.PixelsPerUnit();
  const std::uint64_t unitsPerRow = rowBytes / unitBytes;
  for (std::int64_t r = 0; r < h.height; ++r) {
    const std::int64_t y = h.topDown ? r : h.height - 1 - r;
    std::uint32_t* row = pixels + std::size_t(y) * width;
    std::size_t x = 0;
    std::uint64_t unitsLeft = unitsPerRow;
    while (unitsLeft > 0) {
      if (reader.Available() < unitBytes) {
        reader.Need(unitBytes);
      }
      const std::size_t units =
          std::size_t(std::min<std::uint64_t>(reader.Available() / unitBytes, unitsLeft));
      converter.Convert(reader.Data(), units, row + x, width - x);
      reader.Consume(units * unitBytes);
      x += units * perUnit;
      unitsLeft -= units;
    }
    if (r + 1 < h.height) {
      reader.SkipTo(reader.Offset() + (stride - rowBytes));
    }
  }
}

// RLE8 and RLE4 into `pixels`, which holds black on entry.
void DecodeRle(Reader& reader, const Header& h, const std::array<std::uint32_t, 256>& palette,
               std::uint32_t* pixels) {
  const bool rle4 = h.compression == kRle4;
  const std::int64_t width = h.width;
  std::int64_t x = 0;
  std::int64_t r = 0;  // rows from the bottom
  while (r < h.height) {
    reader.Need(2);
    const std::uint8_t count = reader.Data()[0];
    const std::uint8_t code = reader.Data()[1];
    reader.Consume(2);
    std::uint32_t* row = pixels + std::size_t(h.height - 1 - r) * std::size_t(width);
    if (count > 0) {
      const std::int64_t n = std::min<std::int64_t>(count, width - x);
      for (std::int64_t i = 0; i < n; ++i) {
        row[x + i] = rle4 ? palette[(i & 1) ? (code & 15) : (code >> 4)] : palette[code];
      }
      x = std::min<std::int64_t>(x + count, width);
    } else if (code == 0) {  // end of line
      x = 0;
      ++r;
    } else if (code == 1) {  // end of bitmap
      break;
    } else if (code == 2) {  // delta
      reader.Need(2);
      x = std::min<std::int64_t>(x + reader.Data()[0], width);
      r += reader.Data()[1];
      reader.Consume(2);
    } else {  // absolute run of `code` pixels, padded to a 16-bit boundary
      const std::size_t bytes = rle4 ? (code + 1u) / 2 : code;
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      reader.Need(padded);
      const std::uint8_t* s = reader.Data();
      const std::int64_t n = std::min<std::int64_t>(code, width - x);
      for (std::int64_t i = 0; i < n; ++i) {
        row[x + i] = rle4 ? palette[(i & 1) ? (s[i / 2] & 15) : (s[i / 2] >> 4)] : palette[s[i]];
      }
      reader.Consume(padded);
      x = std::min<std::int64_t>(x + code, width);
    }
  }
}

}  // namespace

void BmpDecoder::LoadFile(TBitmap& bitmap, const std::string& fileName) {
  FileSource source(fileName);
  Decode(bitmap, source);
}

void BmpDecoder::LoadMemory(TBitmap& bitmap, const void* data, std::size_t size) {
  MemorySource source(data, size);
  Decode(bitmap, source);
}

void BmpDecoder::Decode(TBitmap& bitmap, Source& source) {
  const std::uint64_t fileSize = source.Size();
  Reader reader(source, bitmap.readBuffer_);

  // File header: signature first, so that a short file of another kind is
  // reported as not a bitmap rather than as cut short.
  reader.Need(2);
  if (reader.Data()[0] != 'B' || reader.Data()[1] != 'M') {
    throw EInvalidGraphic();
  }
  reader.Need(14);
  const std::uint64_t dataOffset = U32(reader.Data() + 10);
  reader.Consume(14);

  reader.Need(4);
  const std::uint32_t headerSize = U32(reader.Data());
  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    throw EInvalidGraphic();
  }
  reader.Need(headerSize);
  const std::uint8_t* p = reader.Data();
  Header h;
  std::uint32_t colorsUsed = 0;
  if (core) {
    h.width = U16(p + 4);
    h.height = U16(p + 6);
    h.bits = U16(p + 10);
  } else {
    h.width = std::int32_t(U32(p + 4));
    const std::int32_t height = std::int32_t(U32(p + 8));
    if (height == INT32_MIN) {
      throw EInvalidGraphic();
    }
    h.topDown = height < 0;
    h.height = h.topDown ? -std::int64_t{height} : height;
    h.bits = U16(p + 14);
    h.compression = U32(p + 16);
    colorsUsed = U32(p + 32);
    if (headerSize >= 52) {
      h.masks = {U32(p + 40), U32(p + 44), U32(p + 48)};
    }
  }
  reader.Consume(headerSize);

  if (h.width <= 0 || h.height == 0) {
    throw EInvalidGraphic();
  }
  const int b = h.bits;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) {
    throw EInvalidGraphic();
  }
  switch (h.compression) {
    case kRgb:
      break;
    case kRle8:
    case kRle4:
      // Run-length data is always stored bottom-up.
      if (b != (h.compression == kRle8 ? 8 : 4) || h.topDown) {
        throw EInvalidGraphic();
      }
      break;
    case kBitFields:
      if (b != 16 && b != 32) {
        throw EInvalidGraphic();
      }
      break;
    default:
      throw EInvalidGraphic();
  }
  if (h.width * h.height > TBitmap::kMaxPixels) {
    throw EInvalidGraphic();
  }

  if (h.compression == kBitFields) {
    if (headerSize == 40) {
      reader.Need(12);
      h.masks = {U32(reader.Data()), U32(reader.Data() + 4), U32(reader.Data() + 8)};
      reader.Consume(12);
    }
    const std::uint32_t limit = b == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const auto [red, green, blue] = h.masks;
    if ((red | green | blue) == 0 || ((red | green | blue) & ~limit) != 0 || (red & green) != 0 ||
        (red & blue) != 0 || (green & blue) != 0 || !ContiguousMask(red) ||
        !ContiguousMask(green) || !ContiguousMask(blue)) {
      throw EInvalidGraphic();
    }
  } else if (b == 16) {
    h.masks = {0x7C00, 0x03E0, 0x001F};
  } else if (b == 32) {
    h.masks = {0xFF0000, 0xFF00, 0xFF};
  }

  // Palette: entries missing from a short one stay black.
  std::array<std::uint32_t, 256> palette;
  palette.fill(kOpaque);
  const std::uint64_t paletteStart = reader.Offset();
  std::uint64_t pixelStart = paletteStart;
  if (b <= 8) {
    const std::uint32_t full = 1u << b;
    const std::size_t entryBytes = core ? 3 : 4;
    std::uint64_t entries = (core || colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
    if (dataOffset >= paletteStart) {
      entries = std::min<std::uint64_t>(entries, (dataOffset - paletteStart) / entryBytes);
    }
    const std::size_t paletteBytes = std::size_t(entries) * entryBytes;
    reader.Need(paletteBytes);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = reader.Data() + i * entryBytes;
      palette[i] = kOpaque | (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
    }
    reader.Consume(paletteBytes);
    pixelStart += paletteBytes;
  }
  if (dataOffset >= paletteStart) {
    pixelStart = dataOffset;
  }
  if (pixelStart > fileSize) {
    throw EReadError();
  }
  reader.SkipTo(pixelStart);

  const std::size_t width = std::size_t(h.width);
  const std::size_t height = std::size_t(h.height);
  const std::size_t count = width * height;

  if (h.compression == kRle8 || h.compression == kRle4) {
    std::vector<std::uint32_t> scratch(count, kOpaque);
    DecodeRle(reader, h, palette, scratch.data());
    bitmap.pixels_.swap(scratch);
    bitmap.width_ = int(width);
    bitmap.height_ = int(height);
    return;
  }

  const std::uint64_t rowBytes = (std::uint64_t(h.width) * b + 7) / 8;
  const std::uint64_t stride = (std::uint64_t(h.width) * b + 31) / 32 * 4;
  if (fileSize - pixelStart < stride * (height - 1) + rowBytes) {
    throw EReadError();
  }
  // Everything is checked: from here on the picture's buffer is written. It is
  // kept when the size is unchanged, since fresh pages cost more than decoding.
  if (bitmap.width_ != int(width) || bitmap.height_ != int(height) ||
      bitmap.pixels_.size() != count) {
    std::vector<std::uint32_t> fresh(count);
    bitmap.pixels_.swap(fresh);
  }
  bitmap.width_ = int(width);
  bitmap.height_ = int(height);
  DecodeRows(reader, h, RowConverter(h, palette), bitmap.pixels_.data(), stride, rowBytes);
}

}  // namespace vantrel
