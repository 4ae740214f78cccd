// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/crc32.h"

#include <array>
#include <cstring>

namespace vantrel {

namespace {

// Eight tables: table k gives the CRC of a byte followed by k zero bytes, so
// eight bytes are taken per step (records of tens of megabytes are summed
// while they are written; a byte at a time took longer than writing them).
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

const Tables& CrcTables() {
  static const Tables tables = [] {
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) {
        c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
      for (std::size_t k = 1; k < 8; ++k) {
        t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
      }
    }
    return t;
  }();
  return tables;
}

}  // namespace

void Crc32Stream::Add(std::string_view bytes) {
  const Tables& t = CrcTables();
  std::uint32_t crc = state_;
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + 4, 4);
    // Little-endian words: the first byte in the lowest bits.
    low ^= crc;
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; n > 0; --n, ++p) {
    crc = t[0][(crc ^ static_cast<unsigned char>(*p)) & 0xFF] ^ (crc >> 8);
  }
  state_ = crc;
}

std::uint32_t Crc32(std::string_view bytes) {
  Crc32Stream crc;
  crc.Add(bytes);
  return crc.Value();
}

}  // namespace vantrel
