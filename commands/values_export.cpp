#include "commands/values_export.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/conventions.h"
#include "platform/core/cpu_features.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/raw_buffer.h"

#ifdef VANTREL_X86
#include <immintrin.h>
#endif

namespace vantrel {

namespace {

constexpr std::size_t kPiece = std::size_t{256} << 10;

const AxisFit& FitOrRaise(const Calibration& calibration, Axis axis) {
  const AxisFit* fit = calibration.Fit(axis);
  if (!fit) {
    throw EAxesError(calibration.Problem(axis));
  }
  return *fit;
}

// Room for one number: a shortest double takes at most 24 characters, and
// the cached texts are copied 32 bytes at a time.
constexpr std::size_t kNumberRoom = 32;

// A height as the table's conversion reads it. Plain digits, the common case,
// are read here; anything else goes through the table's own rule, which
// raises its conversion error.
int Height(std::string_view cell) {
  if (cell.size() <= 9) {
    // Unsigned, as the characters may be anything until all were looked at.
    std::uint32_t value = 0;
    bool plain = true;
    for (const char c : cell) {
      const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - '0';
      plain = plain && digit <= 9;
      value = value * 10 + digit;
    }
    if (plain) {
      return static_cast<int>(value);
    }
  }
  return StrToInt(cell);
}

// How many of the eight characters in `chunk` (the first in its lowest byte)
// are digits before the first that is not.
int LeadingDigits(std::uint64_t chunk) {
  const std::uint64_t x = chunk ^ 0x3030303030303030u;
  // A digit's byte is now 0 to 9: adding 6 keeps it below 16. A carry out of
  // a byte that is no digit only spoils the bytes after it.
  const std::uint64_t other = ((x + 0x0606060606060606u) | x) & 0xF0F0F0F0F0F0F0F0u;
  return other == 0 ? 8 : __builtin_ctzll(other) / 8;
}

// The value of the first `digits` characters of `chunk`, all digits.
std::uint32_t DigitsValue(std::uint64_t chunk, int digits) {
  if (digits == 0) {
    return 0;
  }
  // The digits moved to the top bytes, the bytes below reading as zeros;
  // then pairs, fours and eights of digits are combined by multiplies.
  std::uint64_t v = (chunk & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - digits));
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  return static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32);
}

#ifdef VANTREL_X86
// GCC 12's AVX-512 shifts and conversions start from an undefined register
// and warn about it where they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen cells at once: cell i spans text[ends[i] + 1, ends[i + 1]) (`ends`
// starts at the end of the cell before the first), all within 128 bytes of
// the first's start, and the text may be read up to `limit`. When every cell
// is one to four plain digits whose height has a remembered text of up to
// seven characters in `memo` (`keys` entries), writes each text after `sep`
// and returns the end (having written up to 128 bytes past where it began);
// otherwise writes nothing and returns null.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt"))) char* PutBlock16(
    char* out, const char* text, const std::uint32_t* ends, const char* limit,
    const std::uint64_t* memo, std::uint32_t keys, char sep) {
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i begin = _mm512_add_epi32(_mm512_loadu_si512(ends), one);
  const __m512i size = _mm512_sub_epi32(_mm512_loadu_si512(ends + 1), begin);
  __mmask16 ok = _mm512_cmple_epu32_mask(_mm512_sub_epi32(size, one), _mm512_set1_epi32(3));
  // The 128 bytes from the first cell, then each cell's first four bytes
  // picked from them.
  const char* base = text + ends[0] + 1;
  const std::size_t room = static_cast<std::size_t>(limit - base);
  const __mmask64 first = room >= 64 ? ~__mmask64{0} : (__mmask64{1} << room) - 1;
  const __mmask64 second = room >= 128  ? ~__mmask64{0}
                           : room <= 64 ? 0
                                        : (__mmask64{1} << (room - 64)) - 1;
  const __m512i window0 = _mm512_maskz_loadu_epi8(first, base);
  const __m512i window1 = _mm512_maskz_loadu_epi8(second, base + 64);
  const __m512i offset = _mm512_sub_epi32(begin, _mm512_set1_epi32(static_cast<int>(ends[0] + 1)));
  const __m512i picks = _mm512_add_epi32(_mm512_mullo_epi32(offset, _mm512_set1_epi32(0x01010101)),
                                         _mm512_set1_epi32(0x03020100));
  const __m512i words = _mm512_permutex2var_epi8(window0, picks, window1);
  // As in DigitsValue, in 32 bits: the digits moved to the top bytes, then
  // checked and combined.
  const __m512i shift = _mm512_sub_epi32(_mm512_set1_epi32(32), _mm512_slli_epi32(size, 3));
  const __m512i x =
      _mm512_sllv_epi32(_mm512_xor_si512(words, _mm512_set1_epi32(0x30303030)), shift);
  const __m512i other =
      _mm512_and_si512(_mm512_or_si512(_mm512_add_epi32(x, _mm512_set1_epi32(0x06060606)), x),
                       _mm512_set1_epi32(static_cast<int>(0xF0F0F0F0u)));
  ok &= _mm512_testn_epi32_mask(other, other);
  __m512i height = _mm512_srli_epi32(_mm512_mullo_epi32(x, _mm512_set1_epi32(2561)), 8);
  height =
      _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_and_si512(height, _mm512_set1_epi32(0x00FF00FF)),
                                           _mm512_set1_epi32(6553601)),
                        16);
  ok &= _mm512_cmplt_epu32_mask(height, _mm512_set1_epi32(static_cast<int>(keys)));
  if (ok != 0xFFFF) {
    return nullptr;
  }
  const __m512i separator = _mm512_set1_epi64(static_cast<unsigned char>(sep));
  const __m512i entries[2] = {
      _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(height, 0), memo, 8),
      _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(height, 1), memo, 8)};
  // Eight bytes a cell, the separator first, of which the first size + 1
  // are kept and packed together.
  std::uint64_t masks[2];
  for (int half = 0; half < 2; ++half) {
    const __m512i sizes = _mm512_srli_epi64(entries[half], 56);
    if (_mm512_cmpge_epu64_mask(_mm512_sub_epi64(sizes, _mm512_set1_epi64(1)),
                                _mm512_set1_epi64(7)) != 0) {
      return nullptr;
    }
    const __m512i keep =
        _mm512_sub_epi64(_mm512_sllv_epi64(_mm512_set1_epi64(2), sizes), _mm512_set1_epi64(1));
    masks[half] = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm512_cvtepi64_epi8(keep)));
  }
  for (int half = 0; half < 2; ++half) {
    const __m512i slots = _mm512_or_si512(_mm512_slli_epi64(entries[half], 8), separator);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(_cvtu64_mask64(masks[half]), slots));
    out += _mm_popcnt_u64(masks[half]);
  }
  return out;
}

#pragma GCC diagnostic pop
#endif

// The texts of one fit's values at whole pixels. An axis aligned with the
// picture depends on one coordinate only, and a table repeats that
// coordinate (a column's x, a traced height) many times: its texts are
// remembered for the picture's range, which keeps the export near the cost
// of saving the table. The cells' heights come in any order, so the texts
// are kept in 16-byte entries (a few times fewer cache misses than room for
// the longest text); a longer text goes to a second table.
class FitTexts {
 public:
  // A remembered text of up to kShortText characters in its first bytes, its
  // size in the last; size 0: not remembered yet; kLong: in the long table.
  using Entry = std::uint64_t;
  static constexpr std::size_t kShortText = 7;
  static constexpr std::uint8_t kLong = 0xFF;
  static std::uint8_t SizeOf(Entry entry) { return static_cast<std::uint8_t>(entry >> 56); }
  static_assert(std::endian::native == std::endian::little, "the size is the entry's last byte");

  FitTexts(const AxisFit& fit, Axis axis, int limit) : fit_(fit) {
    if (!fit.plane) {
      byHeight_ = axis == Axis::Y;
      keys_ = static_cast<std::size_t>(std::max(limit, 0)) + 1;
    }
  }

  // Writes the value at (x, height) at `out`, which has kNumberRoom bytes of
  // room; returns the end of the text.
  char* Put(char* out, int x, int height) {
    if (!fit_.plane) {
      const std::size_t key =
          static_cast<std::size_t>(static_cast<unsigned>(byHeight_ ? height : x));
      if (key < keys_) {
        if (entries_.empty()) {
          entries_.resize(keys_);
        }
        const Entry entry = entries_[key];
        const std::uint8_t size = SizeOf(entry);
        if (size == 0) {
          return Remember(out, key, x, height);
        }
        if (size != kLong) {
          std::memcpy(out, &entry, sizeof entry);
          return out + size;
        }
        const LongEntry& text = long_[key];
        std::memcpy(out, &text, sizeof text);
        return out + text.size;
      }
    }
    return Compute(out, x, height);
  }

  // The remembered texts by height when the value depends on the height
  // alone (allocated here), for a caller's loop to read without a call;
  // keys is 0 otherwise. An entry of size 0 or kLong is to be asked of Put.
  struct Memo {
    const Entry* entries = nullptr;
    std::size_t keys = 0;
  };
  Memo HeightMemo() {
    if (fit_.plane || !byHeight_ || keys_ == 0) {
      return {};
    }
    if (entries_.empty()) {
      entries_.resize(keys_);
    }
    return {entries_.data(), keys_};
  }

  // Any point, the mid-height of the header's included.
  char* Put(char* out, int x, double height) { return PutValue(out, fit_.ValueAt(x, height)); }

 private:
  static char* PutValue(char* out, double value) {
    return std::to_chars(out, out + kNumberRoom, value).ptr;
  }

  // Out of line, so that the remembered path stays small enough to inline
  // into the row loop.
  [[gnu::noinline]] char* Compute(char* out, int x, int height) const {
    return PutValue(out, fit_.ValueAt(x, height));
  }

  [[gnu::noinline]] char* Remember(char* out, std::size_t key, int x, int height) {
    char* end = PutValue(out, fit_.ValueAt(x, height));
    const auto size = static_cast<std::uint8_t>(end - out);
    if (size <= kShortText) {
      Entry entry = 0;
      std::memcpy(&entry, out, size);
      entries_[key] = entry | (Entry{size} << 56);
    } else {
      if (long_.empty()) {
        long_.resize(keys_);
      }
      std::memcpy(long_[key].text, out, size);
      long_[key].size = size;
      entries_[key] = Entry{kLong} << 56;
    }
    return end;
  }

  struct LongEntry {
    char text[kNumberRoom - 1];
    std::uint8_t size = 0;
  };
  static_assert(sizeof(LongEntry) == kNumberRoom);
  const AxisFit& fit_;
  bool byHeight_ = false;
  std::size_t keys_ = 0;
  // Allocated at the first whole-pixel value: the short form's header needs
  // none.
  std::vector<Entry> entries_;
  std::vector<LongEntry> long_;
};

}  // namespace

class ValuesText::Impl {
 public:
  Impl(const GridCells& cells, const Calibration& calibration, const ValuesOptions& options)
      : cells_(cells),
        options_(options),
        xTexts_(FitOrRaise(calibration, Axis::X), Axis::X,
                static_cast<int>(std::min<std::int64_t>(ColumnX(cells.ColCount()), INT32_MAX))),
        yTexts_(FitOrRaise(calibration, Axis::Y), Axis::Y, options.pictureHeight) {
    // Room for a piece and the row that ends it, or for about the whole text
    // of a small table.
    const std::size_t extent = static_cast<std::size_t>(std::max(cells.RowCount(), 1)) *
                               static_cast<std::size_t>(std::max(cells.ColCount(), 1));
    piece_.reserve(std::min(kPiece * 2, 256 + extent * 12));
  }

  std::string_view Next() {
    piece_.clear();
    if (row_ == 0) {
      Header();
      row_ = 1;
    }
    const int rows = cells_.RowCount();
    for (; row_ < rows && piece_.size() < kPiece; ++row_) {
      if (options_.form == ValuesForm::Short) {
        ShortRow(row_);
      } else {
        LongRows(row_);
      }
    }
    return {piece_.data(), piece_.size()};
  }

 private:
  // Makes room for `bytes` more and returns where they go; Done() then sets
  // the end.
  char* Room(std::size_t bytes) {
    const std::size_t used = piece_.size();
    piece_.resize(used + bytes);
    piece_.resize(used);
    return piece_.data() + used;
  }
  void Done(const char* end) { piece_.resize(static_cast<std::size_t>(end - piece_.data())); }
  static char* Put(char* out, std::string_view text) {
    if (!text.empty()) {
      std::memcpy(out, text.data(), text.size());
    }
    return out + text.size();
  }
  static char* EndLine(char* out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
  }

  void Header() {
    const char sep = options_.separator;
    const int cols = cells_.ColCount();
    char* out = Room(16 + static_cast<std::size_t>(cols) * (kNumberRoom + 1));
    if (options_.form == ValuesForm::Long) {
      out = Put(out, "line");
      *out++ = sep;
      *out++ = 'x';
      *out++ = sep;
      *out++ = 'y';
      Done(EndLine(out));
      return;
    }
    // Row 0 as in the table: an empty corner, then each column's X.
    const double midHeight = (static_cast<double>(options_.pictureHeight) + 1) / 2;
    for (int c = 1; c < cols; ++c) {
      *out++ = sep;
      out = xTexts_.Put(out, static_cast<int>(ColumnX(c)), midHeight);
    }
    Done(EndLine(out));
  }

  void ShortRow(int row) {
    const char sep = options_.separator;
    const StoredCells stored = cells_.StoredRow(row);
    const std::size_t cols = static_cast<std::size_t>(cells_.ColCount());
    const std::string_view label = stored.empty() ? std::string_view() : stored[0];
    char* out = Room(label.size() + cols * (kNumberRoom + 1) + 2);
    out = Put(out, label);
    const std::size_t filled = std::min(cols, stored.size());
    std::size_t c = 1;
    int x = 0;
    if (filled > 1 && stored.RunText() != nullptr) {
      out = ShortCellsInRun(out, stored.RunText(), stored.RunEnds(), filled);
      c = filled;
    }
    for (; c < filled; ++c, x += kColumnStep) {
      *out++ = sep;
      out = PutCell(out, x, stored[c]);
    }
    for (c = std::max<std::size_t>(filled, 1); c < cols; ++c) {
      *out++ = sep;
    }
    Done(EndLine(out));
  }

  // Cells 1 to filled - 1 of a row that lies in one run of the table's text
  // with 32-bit cell ends. Where each cell begins is known, so the cells are
  // read independently of one another: a cell of up to eight plain digits is
  // read at once, and its value text, when remembered, copied without a
  // call. Anything else goes the general way.
  char* ShortCellsInRun(char* out, const char* text, const std::uint32_t* ends,
                        std::size_t filled) {
    const char sep = options_.separator;
    const FitTexts::Memo memo = yTexts_.HeightMemo();
    // Eight bytes may be read from a cell that starts at least eight before
    // the end of the last cell.
    const std::uint32_t rowEnd = ends[filled - 1];
    const std::uint32_t wholeReads = rowEnd >= 8 ? rowEnd - 8 : 0;
    int x = 0;
    std::size_t c = 1;
#ifdef VANTREL_X86
    // Cells before this one go one at a time (after a block the vector way
    // could not take).
    std::size_t singlyUntil = vector_ && memo.keys != 0 ? 1 : filled;
#endif
    while (c < filled) {
#ifdef VANTREL_X86
      if (c >= singlyUntil) {
        char* end = nullptr;
        if (c + 16 <= filled && ends[c + 15] - ends[c - 1] <= 124) {
          end = PutBlock16(out, text, ends + c - 1, text + rowEnd, memo.entries,
                           static_cast<std::uint32_t>(memo.keys), sep);
        }
        if (end != nullptr) {
          out = end;
          c += 16;
          x += 16 * kColumnStep;
          continue;
        }
        singlyUntil = c + 16;
      }
#endif
      *out++ = sep;
      const std::uint32_t begin = ends[c - 1] + 1;
      const std::uint32_t size = ends[c] - begin;
      out = size - 1 < 8 && begin <= wholeReads ? PutShortCell(out, x, text + begin, size, memo)
                                                : PutCell(out, x, {text + begin, size});
      ++c;
      x += kColumnStep;
    }
    return out;
  }

  // A cell of one to eight characters with eight bytes to read from `cell`:
  // plain digits are read at once, and a remembered text copied without a
  // call.
  char* PutShortCell(char* out, int x, const char* cell, std::uint32_t size,
                     const FitTexts::Memo& memo) {
    std::uint64_t chunk;
    std::memcpy(&chunk, cell, sizeof chunk);
    if (LeadingDigits(chunk) < static_cast<int>(size)) {
      return PutCell(out, x, {cell, size});
    }
    const std::uint32_t height = DigitsValue(chunk, static_cast<int>(size));
    if (height < memo.keys) {
      const FitTexts::Entry entry = memo.entries[height];
      const std::uint8_t textSize = FitTexts::SizeOf(entry);
      if (textSize != 0 && textSize != FitTexts::kLong) {
        std::memcpy(out, &entry, sizeof entry);
        return out + textSize;
      }
    }
    return yTexts_.Put(out, x, static_cast<int>(height));
  }

  // A cell the general way; nothing for an empty one.
  char* PutCell(char* out, int x, std::string_view cell) {
    return cell.empty() ? out : yTexts_.Put(out, x, Height(cell));
  }

  void LongRows(int row) {
    const char sep = options_.separator;
    const StoredCells stored = cells_.StoredRow(row);
    const std::size_t cols = std::min(static_cast<std::size_t>(cells_.ColCount()), stored.size());
    if (cols <= 1) {
      return;
    }
    const std::string_view label = stored[0];
    const std::size_t line = label.size() + 2 * (kNumberRoom + 1) + 2;
    int x = 0;
    for (std::size_t c = 1; c < cols; ++c, x += kColumnStep) {
      const std::string_view cell = stored[c];
      if (cell.empty()) {
        continue;
      }
      const int height = Height(cell);
      char* out = Put(Room(line), label);
      *out++ = sep;
      out = xTexts_.Put(out, x, height);
      *out++ = sep;
      out = yTexts_.Put(out, x, height);
      Done(EndLine(out));
    }
  }

  const GridCells& cells_;
  ValuesOptions options_;
#ifdef VANTREL_X86
  bool vector_ = KernelsFor(options_.kernels).avx512vbmi2;
#endif
  FitTexts xTexts_;
  FitTexts yTexts_;
  int row_ = 0;
  RawBuffer<char> piece_;
};

ValuesText::ValuesText(const GridCells& cells, const Calibration& calibration,
                       const ValuesOptions& options)
    : impl_(std::make_unique<Impl>(cells, calibration, options)) {}

ValuesText::~ValuesText() = default;

std::string_view ValuesText::Next() {
  return impl_->Next();
}

std::string BuildValuesText(const GridCells& cells, const Calibration& calibration,
                            const ValuesOptions& options) {
  ValuesText pieces(cells, calibration, options);
  std::string text;
  for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
    text += piece;
  }
  return text;
}

void SaveValues(const GridCells& cells, const Calibration& calibration,
                const ValuesOptions& options, const std::string& fileName) {
  ValuesText pieces(cells, calibration, options);
  WriteFileAtomically(fileName, [&pieces] { return pieces.Next(); });
}

std::string ValuesFileName(std::string_view dataFileName, ValuesForm form) {
  std::string name = AxesFileName(dataFileName);
  name.resize(name.size() - std::string_view(".axes").size());
  return name + (form == ValuesForm::Short ? "-values.csv" : "-values-long.csv");
}

}  // namespace vantrel
