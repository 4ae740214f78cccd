#include "platform/core/bmp_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

// The vector kernels: x86-64, where SSE2 is always there and the rest is
// checked at run time.
#if defined(__x86_64__)
#include <immintrin.h>
#define VANTREL_X86 1
#endif

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"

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

// ---------------------------------------------------------------------------
// Whole-row kernels: n source pixels to 0xFFRRGGBB. Each vector version gives
// exactly the pixels of the portable one next to it.

std::atomic<BmpDecoder::Kernels> kernelsInUse{BmpDecoder::Kernels::Fastest};

// B, G, R bytes: four pixels from three little-endian words at a time.
void Bgr24Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d) {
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

// B, G, R, unused: the unused byte becomes the opaque alpha.
void Bgrx32Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t p;
    std::memcpy(&p, s + 4 * i, 4);
    d[i] = p | kOpaque;
  }
}

// Palette indices, eight from one 64-bit load.
void Indexed8Portable(const std::uint8_t* s, std::size_t n, std::uint32_t* d,
                      const std::uint32_t* palette) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, s + i, 8);
    d[i] = palette[v & 0xFF];
    d[i + 1] = palette[(v >> 8) & 0xFF];
    d[i + 2] = palette[(v >> 16) & 0xFF];
    d[i + 3] = palette[(v >> 24) & 0xFF];
    d[i + 4] = palette[(v >> 32) & 0xFF];
    d[i + 5] = palette[(v >> 40) & 0xFF];
    d[i + 6] = palette[(v >> 48) & 0xFF];
    d[i + 7] = palette[v >> 56];
  }
  for (; i < n; ++i) {
    d[i] = palette[s[i]];
  }
}

// The column marks of a load: applied to a finished row, and as 16-pixel
// masks for the kernels that set them in their registers.
class Marks {
 public:
  explicit Marks(const ColumnMarks& marks) : step_(marks.step), color_(marks.color) {
    if (step_ > 0 && step_ <= kMaxMaskedStep) {
      // Bit j of mask p: pixel p + j (counted from a column whose distance
      // past the last mark is p) is a mark.
      masks_.resize(std::size_t(step_));
      for (int p = 0; p < step_; ++p) {
        std::uint16_t mask = 0;
        for (int j = 0; j < 16; ++j) {
          if ((p + j) % step_ == 0) {
            mask = std::uint16_t(mask | (1u << j));
          }
        }
        masks_[std::size_t(p)] = mask;
      }
    }
  }

  bool Masked() const { return !masks_.empty(); }
  int Step() const { return step_; }
  std::uint32_t Color() const { return color_; }
  std::uint16_t Mask(int phase) const { return masks_[std::size_t(phase)]; }

  // Sets the marks of pixels [from, to) of a row.
  void Apply(std::uint32_t* row, std::size_t from, std::size_t to) const {
    if (step_ <= 0 || from >= to) {
      return;
    }
    const std::size_t step = std::size_t(step_);
    std::size_t x = (from + step - 1) / step * step;
    // Five marks per round: the plain loop spends more on its own counting
    // than on the stores.
    for (; x + 4 * step < to; x += 5 * step) {
      row[x] = color_;
      row[x + step] = color_;
      row[x + 2 * step] = color_;
      row[x + 3 * step] = color_;
      row[x + 4 * step] = color_;
    }
    for (; x < to; x += step) {
      row[x] = color_;
    }
  }

 private:
  static constexpr int kMaxMaskedStep = 256;
  int step_;
  std::uint32_t color_;
  std::vector<std::uint16_t> masks_;
};

// The palette split into one 256-byte table per channel, for table lookups in
// vector registers.
struct PalettePlanes {
  alignas(64) std::array<std::uint8_t, 256> blue;
  alignas(64) std::array<std::uint8_t, 256> green;
  alignas(64) std::array<std::uint8_t, 256> red;

  explicit PalettePlanes(const std::array<std::uint32_t, 256>& palette) {
    for (std::size_t i = 0; i < 256; ++i) {
      blue[i] = std::uint8_t(palette[i]);
      green[i] = std::uint8_t(palette[i] >> 8);
      red[i] = std::uint8_t(palette[i] >> 16);
    }
  }
};

#ifdef VANTREL_X86
// Sixteen pixels (48 bytes) per step: each 16-byte register gets the 12 bytes
// of four pixels shuffled into place with a zero fourth byte, then alpha.
__attribute__((target("ssse3"))) void Bgr24Ssse3(const std::uint8_t* s, std::size_t n,
                                                 std::uint32_t* d) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int(kOpaque));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, s += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i p0 = _mm_shuffle_epi8(a, spread);
    const __m128i p1 = _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread);
    const __m128i p2 = _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread);
    const __m128i p3 = _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(p0, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), _mm_or_si128(p1, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_or_si128(p2, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), _mm_or_si128(p3, alpha));
  }
  Bgr24Portable(s, n - i, d + i);
}

// SSE2 is part of every x86-64 processor: no check needed.
__attribute__((target("sse2"))) void Bgrx32Sse2(const std::uint8_t* s, std::size_t n,
                                                std::uint32_t* d) {
  const __m128i alpha = _mm_set1_epi32(int(kOpaque));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (std::size_t k = 0; k < 16; k += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * (i + k)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + k), _mm_or_si128(p, alpha));
    }
  }
  Bgrx32Portable(s + 4 * i, n - i, d + i);
}

// The AVX-512 kernels put 16 finished pixels at a time through Put16, which
// sets the marks in the register on the way.
struct Out16 {
  const Marks* marks;
  bool masked;
  int step;
  int advance;  // 16 columns on, in phase
  int phase;    // distance of the next pixel past the last mark before it
};

Out16 MakeOut(const Marks& marks) {
  const bool masked = marks.Masked();
  const int step = masked ? marks.Step() : 1;
  return {&marks, masked, step, 16 % step, 0};
}

__attribute__((target("avx512f"))) inline void Put16(Out16& out, std::uint32_t* d, __m512i v) {
  if (out.masked) {
    v = _mm512_mask_mov_epi32(v, out.marks->Mask(out.phase),
                              _mm512_set1_epi32(int(out.marks->Color())));
    out.phase += out.advance;
    if (out.phase >= out.step) {
      out.phase -= out.step;
    }
  }
  _mm512_storeu_si512(d, v);
}

// The marks of the pixels after the vector loop's, or of the whole row when
// the loop set none.
void MarkTheRest(const Marks& marks, std::uint32_t* d, std::size_t vectorEnd, std::size_t n) {
  marks.Apply(d, marks.Masked() ? vectorEnd : 0, n);
}

// B, G, R: 48 bytes spread to 16 pixels by one byte permutation.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Bgr24Vbmi(const std::uint8_t* s,
                                                                      std::size_t n,
                                                                      std::uint32_t* d,
                                                                      const Marks& marks) {
  alignas(64) static constexpr std::array<std::uint8_t, 64> kSpread = [] {
    std::array<std::uint8_t, 64> spread{};
    for (std::size_t k = 0; k < 16; ++k) {
      for (std::size_t c = 0; c < 3; ++c) {
        spread[4 * k + c] = std::uint8_t(3 * k + c);
      }
    }
    return spread;
  }();
  Out16 out = MakeOut(marks);
  const __m512i spread = _mm512_load_si512(kSpread.data());
  const __m512i alpha = _mm512_set1_epi32(int(kOpaque));
  constexpr __mmask64 kPixelBytes = 0x0000FFFFFFFFFFFFull;
  constexpr __mmask64 kColorBytes = 0x7777777777777777ull;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i raw = _mm512_maskz_loadu_epi8(kPixelBytes, s + 3 * i);
    Put16(out, d + i,
          _mm512_or_si512(_mm512_maskz_permutexvar_epi8(kColorBytes, spread, raw), alpha));
  }
  Bgr24Portable(s + 3 * i, n - i, d + i);
  MarkTheRest(marks, d, i, n);
}

// B, G, R, unused: 16 pixels per load, alpha set.
__attribute__((target("avx512f"))) void Bgrx32Avx512(const std::uint8_t* s, std::size_t n,
                                                     std::uint32_t* d, const Marks& marks) {
  Out16 out = MakeOut(marks);
  const __m512i alpha = _mm512_set1_epi32(int(kOpaque));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Put16(out, d + i, _mm512_or_si512(_mm512_loadu_si512(s + 4 * i), alpha));
  }
  Bgrx32Portable(s + 4 * i, n - i, d + i);
  MarkTheRest(marks, d, i, n);
}

// 64 pixels per step. Each channel is two 128-entry byte-table lookups (vpermi2b
// over the low and high half of the palette) chosen by the index's top bit.
// Interleaving the channels into pixels works within 16-byte lanes, so the
// indices are first reordered to make the interleaved pixels come out in
// order: byte 16k + 4j + m of the reordered indices is index 16j + 4k + m.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Indexed8Vbmi(
    const std::uint8_t* s, std::size_t n, std::uint32_t* d, const PalettePlanes& planes,
    const std::uint32_t* palette, const Marks& marks) {
  alignas(64) static constexpr std::array<std::uint8_t, 64> kOrder = [] {
    std::array<std::uint8_t, 64> order{};
    for (int q = 0; q < 64; ++q) {
      const int k = q / 16;
      const int j = (q % 16) / 4;
      const int m = q % 4;
      order[std::size_t(q)] = std::uint8_t(16 * j + 4 * k + m);
    }
    return order;
  }();
  Out16 out = MakeOut(marks);
  const __m512i order = _mm512_load_si512(kOrder.data());
  // Lambdas would not inherit this function's target: plain loads.
  const std::uint8_t* const blueTable = planes.blue.data();
  const std::uint8_t* const greenTable = planes.green.data();
  const std::uint8_t* const redTable = planes.red.data();
  const __m512i b0 = _mm512_load_si512(blueTable), b1 = _mm512_load_si512(blueTable + 64);
  const __m512i b2 = _mm512_load_si512(blueTable + 128), b3 = _mm512_load_si512(blueTable + 192);
  const __m512i g0 = _mm512_load_si512(greenTable), g1 = _mm512_load_si512(greenTable + 64);
  const __m512i g2 = _mm512_load_si512(greenTable + 128), g3 = _mm512_load_si512(greenTable + 192);
  const __m512i r0 = _mm512_load_si512(redTable), r1 = _mm512_load_si512(redTable + 64);
  const __m512i r2 = _mm512_load_si512(redTable + 128), r3 = _mm512_load_si512(redTable + 192);
  const __m512i alpha = _mm512_set1_epi8(char(0xFF));
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    // The zero-masking form: the plain one trips GCC 12's uninitialised-value warning.
    const __m512i index =
        _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(s + i));
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i blue = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(b0, index, b1),
                                                _mm512_permutex2var_epi8(b2, index, b3));
    const __m512i green = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(g0, index, g1),
                                                 _mm512_permutex2var_epi8(g2, index, g3));
    const __m512i red = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(r0, index, r1),
                                               _mm512_permutex2var_epi8(r2, index, r3));
    const __m512i blueGreenLo = _mm512_unpacklo_epi8(blue, green);
    const __m512i blueGreenHi = _mm512_unpackhi_epi8(blue, green);
    const __m512i redAlphaLo = _mm512_unpacklo_epi8(red, alpha);
    const __m512i redAlphaHi = _mm512_unpackhi_epi8(red, alpha);
    Put16(out, d + i, _mm512_unpacklo_epi16(blueGreenLo, redAlphaLo));
    Put16(out, d + i + 16, _mm512_unpackhi_epi16(blueGreenLo, redAlphaLo));
    Put16(out, d + i + 32, _mm512_unpacklo_epi16(blueGreenHi, redAlphaHi));
    Put16(out, d + i + 48, _mm512_unpackhi_epi16(blueGreenHi, redAlphaHi));
  }
  Indexed8Portable(s + i, n - i, d + i, palette);
  MarkTheRest(marks, d, i, n);
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}

bool HasAvx512Vbmi() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}
#endif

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
  RowConverter(const Header& h, const std::array<std::uint32_t, 256>& palette,
               const ColumnMarks& marks)
      : bits_(h.bits), palette_(palette), planes_(palette), marks_(marks) {
    if (bits_ == 16 || bits_ == 32) {
      plain32_ = bits_ == 32 && h.masks == std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
      red_ = Channel(h.masks[0]);
      green_ = Channel(h.masks[1]);
      blue_ = Channel(h.masks[2]);
    }
    const BmpDecoder::Kernels kernels = kernelsInUse.load(std::memory_order_relaxed);
#ifdef VANTREL_X86
    const bool sse = kernels != BmpDecoder::Kernels::Portable;
    const bool fastest = kernels == BmpDecoder::Kernels::Fastest;
    bgr24_ = sse && HasSsse3() ? Bgr24Ssse3 : Bgr24Portable;
    bgrx32_ = sse ? Bgrx32Sse2 : Bgrx32Portable;
    vbmi_ = fastest && HasAvx512Vbmi();
    avx512_ = fastest && HasAvx512();
#else
    (void)kernels;
#endif
  }

  std::size_t UnitBytes() const {
    return bits_ >= 8 ? std::size_t(bits_ / 8) : 1;
  }
  std::size_t PixelsPerUnit() const {
    return bits_ >= 8 ? 1 : std::size_t(8 / bits_);
  }

  // Converts a whole row, `width` pixels from the row's bytes in the file,
  // marks included.
  void ConvertRow(const std::uint8_t* s, std::uint32_t* d, std::size_t width) const {
#ifdef VANTREL_X86
    if (bits_ == 24 && vbmi_) {
      Bgr24Vbmi(s, width, d, marks_);
      return;
    }
    if (bits_ == 32 && plain32_ && avx512_) {
      Bgrx32Avx512(s, width, d, marks_);
      return;
    }
    if (bits_ == 8 && vbmi_) {
      Indexed8Vbmi(s, width, d, planes_, palette_.data(), marks_);
      return;
    }
#endif
    if (bits_ == 24) {
      bgr24_(s, width, d);
    } else if (bits_ == 32 && plain32_) {
      bgrx32_(s, width, d);
    } else if (bits_ == 8) {
      Indexed8Portable(s, width, d, palette_.data());
    } else {
      Convert(s, (width + PixelsPerUnit() - 1) / PixelsPerUnit(), d, width);
    }
    FinishRow(d, width);
  }

  // Sets the marks of a row converted with Convert.
  void FinishRow(std::uint32_t* row, std::size_t width) const {
    marks_.Apply(row, 0, width);
  }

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
        Indexed8Portable(s, units, d, palette_.data());
        break;
      case 16:
        for (std::size_t i = 0; i < units; ++i) {
          const std::uint32_t p = U16(s + 2 * i);
          d[i] = kOpaque | (red_(p) << 16) | (green_(p) << 8) | blue_(p);
        }
        break;
      case 24:
        bgr24_(s, units, d);
        break;
      default:  // 32
        if (plain32_) {
          bgrx32_(s, units, d);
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
  int bits_;
  const std::array<std::uint32_t, 256>& palette_;
  PalettePlanes planes_;
  bool plain32_ = false;
  Channel red_, green_, blue_;
  Marks marks_;
  void (*bgr24_)(const std::uint8_t*, std::size_t, std::uint32_t*) = Bgr24Portable;
  void (*bgrx32_)(const std::uint8_t*, std::size_t, std::uint32_t*) = Bgrx32Portable;
  bool vbmi_ = false;
  bool avx512_ = false;
};

// Uncompressed rows straight into the picture's buffer. Rows that fit in a
// chunk are read a chunk of whole rows at a time and converted from there;
// wider rows are converted piece by piece as the data arrives.
void DecodeRows(Reader& reader, const Header& h, const RowConverter& converter,
                std::uint32_t* pixels, std::uint64_t stride, std::uint64_t rowBytes) {
  const std::size_t width = static_cast<std::size_t>(h.width);
  auto rowAt = [&](std::int64_t r) {  // r counts rows in file order
    const std::int64_t y = h.topDown ? r : h.height - 1 - r;
    return pixels + std::size_t(y) * width;
  };

  if (stride <= BmpDecoder::kChunkBytes) {
    const std::int64_t perChunk = std::int64_t(BmpDecoder::kChunkBytes / stride);
    for (std::int64_t first = 0; first < h.height; first += perChunk) {
      const std::int64_t count = std::min(perChunk, h.height - first);
      // The last row of the file may lack its padding.
      const bool last = first + count == h.height;
      const std::size_t bytes =
          std::size_t(stride * std::uint64_t(count - 1) + (last ? rowBytes : stride));
      reader.Need(bytes);
      const std::uint8_t* chunk = reader.Data();
      // Bottom-up rows go to decreasing addresses: take them last first so
      // that the buffer is written forwards (see the header).
      for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t j = h.topDown ? k : count - 1 - k;
        converter.ConvertRow(chunk + std::size_t(j) * stride, rowAt(first + j), width);
      }
      reader.Consume(bytes);
    }
    return;
  }

  const std::size_t unitBytes = converter.UnitBytes();
  const std::size_t perUnit = converter.PixelsPerUnit();
  const std::uint64_t unitsPerRow = rowBytes / unitBytes;
  for (std::int64_t r = 0; r < h.height; ++r) {
    std::uint32_t* row = rowAt(r);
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
    converter.FinishRow(row, width);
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

void BmpDecoder::LoadFile(TBitmap& bitmap, const std::string& fileName, const ColumnMarks& marks) {
  FileSource source(fileName);
  Decode(bitmap, source, marks, TBitmap::kMaxPixels);
}

void BmpDecoder::LoadMemory(TBitmap& bitmap, const void* data, std::size_t size,
                            const ColumnMarks& marks) {
  LoadMemory(bitmap, data, size, marks, TBitmap::kMaxPixels);
}

void BmpDecoder::LoadMemory(TBitmap& bitmap, const void* data, std::size_t size,
                            const ColumnMarks& marks, std::int64_t maxPixels) {
  MemorySource source(data, size);
  Decode(bitmap, source, marks, std::min(maxPixels, TBitmap::kMaxPixels));
}

void BmpDecoder::UseKernels(Kernels kernels) {
  kernelsInUse.store(kernels, std::memory_order_relaxed);
}

void BmpDecoder::Decode(TBitmap& bitmap, Source& source, const ColumnMarks& marks,
                        std::int64_t maxPixels) {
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
  if (h.width * h.height > maxPixels) {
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
    const Marks rowMarks(marks);
    for (std::size_t y = 0; y < height; ++y) {
      rowMarks.Apply(bitmap.pixels_.data() + y * width, 0, width);
    }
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
  DecodeRows(reader, h, RowConverter(h, palette, marks), bitmap.pixels_.data(), stride, rowBytes);
}

}  // namespace vantrel
