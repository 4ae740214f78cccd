// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/table_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "model/conventions.h"
#include "platform/core/cpu_features.h"
#include "platform/core/crc32.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numbers.h"
#include "platform/core/progress.h"

#ifdef VANTREL_X86
#include <immintrin.h>
#endif

namespace vantrel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsBreakOrComma(char c) {
  return c == ',' || c == '\r' || c == '\n';
}

// Walks a text once, from the first byte to the last, writing where its cells
// and rows end. The vector steps look at a block of bytes at a time: a block
// without a line break, whose commas all end cells of the row (nearly all
// blocks), has its ends written at once; any other block hands its
// separators to At() one by one.
class Cutter {
 public:
  // Raised, and caught by CutTable, when a row past maxRows would begin.
  struct TooManyRows {};

  Cutter(PackedRows& table, int fieldCount, std::size_t wideRow, std::size_t maxRows)
      : table_(table),
        text_(table.text.data()),
        size_(table.text.size()),
        fields_(fieldCount > 0 ? static_cast<std::uint32_t>(fieldCount) : 0),
        wideRow_(wideRow),
        maxRows_(maxRows) {
    table_.ends.clear();
    table_.wideEnds.clear();
    table_.rows.clear();
    out_ = table_.ends.data();
    room_ = table_.ends.capacity();
  }

#ifdef VANTREL_X86
  __attribute__((target("avx512f,avx512bw"))) std::size_t Avx512Bw(std::size_t i) {
    const __m512i comma = _mm512_set1_epi8(',');
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (; i + 64 <= size_; i += 64) {
      MakeRoom(64);
      const __m512i bytes = _mm512_loadu_si512(text_ + i);
      const std::uint64_t commas = _mm512_cmpeq_epi8_mask(bytes, comma);
      const std::uint64_t breaks =
          _mm512_cmpeq_epi8_mask(bytes, cr) | _mm512_cmpeq_epi8_mask(bytes, lf);
      const auto found = static_cast<std::uint32_t>(__builtin_popcountll(commas));
      if (breaks == 0 && cells_ + found <= fields_) {
        // Each sixteen bytes: the offsets of their commas packed to the front
        // of a vector, stored whole; the room takes the lanes past them. A
        // wide row's offsets wrap here and are redone when the row ends.
        const auto base = static_cast<std::uint32_t>(i - rowBegin_);
        std::uint32_t* out = out_ + count_;
        for (unsigned part = 0; part < 4; ++part) {
          const auto mask = static_cast<__mmask16>(commas >> (16 * part));
          const __m512i at =
              _mm512_add_epi32(iota, _mm512_set1_epi32(static_cast<int>(base + 16 * part)));
          _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(mask, at));
          out += __builtin_popcount(mask);
        }
        count_ += found;
        cells_ += found;
        continue;
      }
      for (std::uint64_t mask = commas | breaks; mask != 0; mask &= mask - 1) {
        At(i + static_cast<std::size_t>(__builtin_ctzll(mask)));
      }
    }
    return i;
  }
#else
  std::size_t Avx512Bw(std::size_t i) {
    return i;
  }
#endif

  std::size_t Sse2(std::size_t i) {
#ifdef VANTREL_X86
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size_; i += 16) {
      MakeRoom(16);
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i));
      const auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
      const auto breaks = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
      const auto found = static_cast<std::uint32_t>(__builtin_popcount(commas));
      if (breaks == 0 && cells_ + found <= fields_) {
        const auto base = static_cast<std::uint32_t>(i - rowBegin_);
        std::uint32_t* out = out_ + count_;
        for (unsigned mask = commas; mask != 0; mask &= mask - 1) {
          *out++ = base + static_cast<std::uint32_t>(__builtin_ctz(mask));
        }
        count_ += found;
        cells_ += found;
        continue;
      }
      for (unsigned mask = commas | breaks; mask != 0; mask &= mask - 1) {
        At(i + static_cast<std::size_t>(__builtin_ctz(mask)));
      }
    }
#endif
    return i;
  }

  // The bytes from i on, one at a time.
  void Portable(std::size_t i) {
    for (; i < size_; ++i) {
      if (IsBreakOrComma(text_[i])) {
        MakeRoom(1);
        At(i);
      }
    }
  }

  // After the last byte. The line after a final break is empty and is not a
  // row of the table.
  void Finish() {
    if (rowBegin_ < size_) {
      EndRow(size_);
    }
    table_.ends.resize(count_);
  }

 private:
  void MakeRoom(std::size_t more) {
    if (count_ + more > room_) {
      table_.ends.resize(count_);
      table_.ends.reserve(std::max({room_ * 2, count_ + more, std::size_t{1024}}));
      out_ = table_.ends.data();
      room_ = table_.ends.capacity();
    }
  }

  // Byte i is a comma, CR or LF; room for one end is made.
  void At(std::size_t i) {
    const char c = text_[i];
    if (c == ',') {
      if (cells_ < fields_) {
        out_[count_++] = static_cast<std::uint32_t>(i - rowBegin_);
        ++cells_;
      }
      return;
    }
    if (i < rowBegin_) {
      return;  // the LF of a CR LF
    }
    EndRow(i);
    rowBegin_ = i + 1;
    if (c == '\r' && rowBegin_ < size_ && text_[rowBegin_] == '\n') {
      ++rowBegin_;
    }
  }

  void EndRow(std::size_t end) {
    if (table_.rows.size() == maxRows_) {
      throw TooManyRows{};
    }
    const std::size_t size = end - rowBegin_;
    if (size >= wideRow_) {
      EndWideRow(size);
      return;
    }
    // The text after the last comma is a field too.
    MakeRoom(1);
    if (cells_ < fields_) {
      out_[count_++] = static_cast<std::uint32_t>(size);
      ++cells_;
    }
    table_.rows.push_back(PackedRows::Row{rowBegin_, size, firstEnd_, cells_, false});
    firstEnd_ = count_;
    cells_ = 0;
  }

  // A row too long for 32-bit ends is cut again, one byte at a time.
  void EndWideRow(std::size_t size) {
    count_ = firstEnd_;
    const std::size_t first = table_.wideEnds.size();
    std::uint32_t cells = 0;
    for (std::size_t k = 0; k < size && cells < fields_; ++k) {
      if (text_[rowBegin_ + k] == ',') {
        table_.wideEnds.push_back(k);
        ++cells;
      }
    }
    if (cells < fields_) {
      table_.wideEnds.push_back(size);
      ++cells;
    }
    table_.rows.push_back(PackedRows::Row{rowBegin_, size, first, cells, true});
    cells_ = 0;
  }

  PackedRows& table_;
  const char* const text_;
  const std::size_t size_;
  const std::uint32_t fields_;
  const std::size_t wideRow_;
  const std::size_t maxRows_;
  std::uint32_t* out_;
  std::size_t count_ = 0;
  std::size_t room_;
  std::size_t rowBegin_ = 0;
  std::size_t firstEnd_ = 0;
  std::uint32_t cells_ = 0;
};

// Appends one line of the file: `cols` cells, each followed by a comma, then
// CR LF. A row read from a file and not edited since holds its cells already
// joined by commas, and is copied as one run.
void AppendRow(std::string& text, const StoredCells& cells, std::size_t cols) {
  const std::size_t stored = std::min(cols, cells.size());
  std::size_t c = 0;
  if (const std::optional<std::string_view> joined = cells.Joined(stored)) {
    text.append(*joined);
    c = stored - 1;
  } else {
    for (; c + 1 < stored; ++c) {
      text.append(cells[c]);
      text.push_back(',');
    }
    if (stored != 0) {
      text.append(cells[c]);
    }
  }
  // Every cell is followed by a comma, the empty ones after the stored too.
  text.append(cols - c, ',');
  text.append(kLineEnd);
}

}  // namespace

std::string BuildTableText(const GridCells& grid) {
  const std::size_t cols = static_cast<std::size_t>(grid.ColCount());
  const int rows = grid.RowCount();
  std::string text;
  for (int r = 0; r < rows; ++r) {
    AppendRow(text, grid.StoredRow(r), cols);
  }
  return text;
}

TableFingerprint FingerprintOf(const GridCells& grid) {
  const std::size_t cols = static_cast<std::size_t>(grid.ColCount());
  Crc32Stream crc;
  TableFingerprint print;
  std::string line;
  for (int r = 0; r < grid.RowCount(); ++r) {
    line.clear();
    AppendRow(line, grid.StoredRow(r), cols);
    crc.Add(line);
    print.size += line.size();
  }
  print.crc = crc.Value();
  return print;
}

bool HoldsOnlyLabels(const GridCells& grid) {
  const std::size_t cols = static_cast<std::size_t>(grid.ColCount());
  for (int r = 0; r < grid.RowCount(); ++r) {
    const StoredCells cells = grid.StoredRow(r);
    const std::size_t stored = std::min(cols, cells.size());
    for (std::size_t c = 0; c < stored; ++c) {
      const std::string_view cell = cells[c];
      if (cell.empty()) {
        continue;
      }
      // The labels the program writes: each column's x, each row's number.
      const std::int64_t label = r == 0 ? ColumnX(int(c)) : std::int64_t{r};
      if ((r == 0) == (c == 0) || cell != IntToStr(label)) {
        return false;
      }
    }
  }
  return true;
}

void SaveTable(const GridCells& grid, const std::string& fileName) {
  // Written a few hundred kilobytes at a time from one buffer, which stays in
  // the processor's caches, instead of building the whole text first.
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  const std::size_t cols = static_cast<std::size_t>(grid.ColCount());
  const int rows = grid.RowCount();
  int row = 0;
  std::string piece;
  piece.reserve(kPiece + 1024);
  WriteFileAtomically(fileName, [&]() -> std::string_view {
    piece.clear();
    ReportProgress(Work::kSave, std::uint64_t(row), std::uint64_t(rows));
    for (; row < rows && piece.size() < kPiece; ++row) {
      AppendRow(piece, grid.StoredRow(row), cols);
    }
    return piece;
  });
}

namespace {

// Cuts the bytes in table.text into rows, refusing a table over the cell
// limit. Fields beyond the picture's columns are dropped, so the table spans
// the wider of the two by the line count. Cutting stops at the first row past
// the limit, so a file of millions of short lines is refused before its rows
// take many times its size.
void CutWithinLimit(const GridCells& grid, PackedRows& table, int fieldCount) {
  const std::int64_t cols = std::max({grid.ColCount(), fieldCount, 1});
  CutOptions options;
  options.maxRows = static_cast<std::size_t>(kMaxTableCells / cols);
  if (!CutTable(table, fieldCount, options)) {
    CheckTableCells(cols, static_cast<std::int64_t>(
                              CountLines(std::string_view(table.text.data(), table.text.size()))));
  }
  CheckTableCells(cols, static_cast<std::int64_t>(table.RowCount()));
}

// The end of a load: the cut rows into the grid, RowCount set to their number.
int PutTable(GridCells& grid, PackedRows table) {
  const int lineCount = static_cast<int>(table.RowCount());
  grid.SetRowCount(lineCount);
  grid.SetPackedRows(std::move(table));
  return lineCount;
}

}  // namespace

int LoadTable(GridCells& grid, const std::string& fileName, int fieldCount) {
  PackedRows table = grid.TakeSpareRows();
  ConcerningFile(fileName, FileRole::kTable, [&] { ReadWholeFile(fileName, table.text); });
  CutWithinLimit(grid, table, fieldCount);
  return PutTable(grid, std::move(table));
}

int LoadTableText(GridCells& grid, std::string_view text, int fieldCount) {
  PackedRows table = grid.TakeSpareRows();
  table.text.resize(text.size());
  std::copy(text.begin(), text.end(), table.text.data());
  CutWithinLimit(grid, table, fieldCount);
  return PutTable(grid, std::move(table));
}

void ReadTable(const std::string& fileName, int fieldCount, PackedRows& into) {
  ConcerningFile(fileName, FileRole::kTable, [&] { ReadWholeFile(fileName, into.text); });
  CutTable(into, fieldCount, {});
}

bool CutTable(PackedRows& table, int fieldCount, const CutOptions& options) {
  table.fieldCount = fieldCount;
  Cutter cutter(table, fieldCount, options.wideRow, options.maxRows);
  try {
    const CpuKernels cpu = KernelsFor(options.kernels);
    std::size_t i = 0;
    if (cpu.avx512bw) {
      i = cutter.Avx512Bw(i);
    }
    if (cpu.sse2) {
      i = cutter.Sse2(i);
    }
    cutter.Portable(i);
    cutter.Finish();
  } catch (const Cutter::TooManyRows&) {
    table.ends.clear();
    table.wideEnds.clear();
    table.rows.clear();
    return false;
  }
  return true;
}

std::size_t CountLines(std::string_view text) {
  std::size_t lines = 0;
  std::size_t i = 0;
  std::size_t lineBegin = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      ++lines;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      lineBegin = i + 1;
    }
  }
  // The line after a final break is empty and is not counted.
  return lines + (lineBegin < text.size() ? 1 : 0);
}

}  // namespace vantrel
