// SPDX-License-Identifier: GPL-3.0-or-later
// A table cell's height as the values export reads it: plain digits, the
// common case, are read here, eight characters at a time where eight bytes
// can be read; anything else goes through the table's own conversion rule,
// which raises its conversion error. No window.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/numbers.h"

namespace vantrel {

// The height of cell (col, row), of any length, as CellToInt reads it.
inline int CellHeight(std::string_view cell, int col, int row) {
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
  return CellToInt(cell, col, row);
}

// How many of the eight characters in `chunk` (the first in its lowest byte)
// are digits before the first that is not.
inline int LeadingDigits(std::uint64_t chunk) {
  const std::uint64_t x = chunk ^ 0x3030303030303030u;
  // A digit's byte is now 0 to 9: adding 6 keeps it below 16. A carry out of
  // a byte that is no digit only spoils the bytes after it.
  const std::uint64_t other = ((x + 0x0606060606060606u) | x) & 0xF0F0F0F0F0F0F0F0u;
  return other == 0 ? 8 : __builtin_ctzll(other) / 8;
}

// The value of the first `digits` characters of `chunk`, all digits.
inline std::uint32_t DigitsValue(std::uint64_t chunk, int digits) {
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

}  // namespace vantrel
