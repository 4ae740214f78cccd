// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of one axis fit's values at whole pixels, remembered for the
// values export. No window.
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/axes.h"

namespace vantrel {

// Room for one number: a shortest double takes at most 24 characters, and
// the cached texts are copied 32 bytes at a time.
constexpr std::size_t kNumberRoom = 32;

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
  // The shortest number, or a date as ISO 8601 text on a date axis.
  char* PutValue(char* out, double value) const {
    if (fit_.kind == AxisKind::Date) {
      const std::string text = AxisValueText(fit_, value);
      std::memcpy(out, text.data(), std::min(text.size(), kNumberRoom));
      return out + std::min(text.size(), kNumberRoom);
    }
    return std::to_chars(out, out + kNumberRoom, value).ptr;
  }

  // Out of line (fit_texts.cpp), so that the remembered path stays small
  // enough to inline into the row loop.
  [[gnu::noinline]] char* Compute(char* out, int x, int height) const;
  [[gnu::noinline]] char* Remember(char* out, std::size_t key, int x, int height);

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

}  // namespace vantrel
