// SPDX-License-Identifier: GPL-3.0-or-later
// The writers of binary fields against the readers, and CRC-32 against the
// check value every CRC-32 implementation agrees on.
#include "platform/core/byte_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/core/crc32.h"

namespace vantrel {
namespace {

const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(ByteFields, WritersGiveTheBytesTheReadersTakeBack) {
  for (const std::uint32_t value : {0u, 1u, 0x1234u, 0x89ABCDEFu, 0xFFFFFFFFu}) {
    const auto low = static_cast<std::uint16_t>(value);
    EXPECT_EQ(Le16(Bytes(Le16Bytes(low))), low);
    EXPECT_EQ(Le32(Bytes(Le32Bytes(value))), value);
    EXPECT_EQ(Be32(Bytes(Be32Bytes(value))), value);
    std::string wide;
    AppendLe(wide, std::uint64_t{value} << 24 | 0x5A);
    EXPECT_EQ(Le64(Bytes(wide)), std::uint64_t{value} << 24 | 0x5A);
  }
  // Byte order itself, not only a round trip.
  EXPECT_EQ(Le32Bytes(0x11223344u), std::string("\x44\x33\x22\x11"));
  EXPECT_EQ(Be32Bytes(0x11223344u), std::string("\x11\x22\x33\x44"));
  EXPECT_EQ(Le16Bytes(0xA1B2u), std::string("\xB2\xA1"));
}

TEST(ByteFields, StoresOverwriteInPlaceAndRefuseToGoPastTheEnd) {
  std::string bytes(6, '.');
  StoreLe32(bytes, 1, 0x64636261u);
  EXPECT_EQ(bytes, ".abcd.");
  StoreLe16(bytes, 4, 0x7A79u);
  EXPECT_EQ(bytes, ".abcyz");
  EXPECT_THROW(StoreLe16(bytes, 5, 1), std::out_of_range);
  EXPECT_THROW(StoreLe32(bytes, 3, 1), std::out_of_range);
  EXPECT_EQ(bytes, ".abcyz");
}

TEST(Crc32, GivesTheStandardCheckValue) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
  // PNG's IEND chunk carries the CRC of its type.
  EXPECT_EQ(Crc32("IEND"), 0xAE426082u);
}

// Eight bytes at a time, in pieces cut anywhere: the same as a byte at a
// time through the polynomial.
TEST(Crc32, PiecesCutAnywhereGiveTheSumOfTheWhole) {
  std::string bytes;
  for (int i = 0; i < 61; ++i) {
    bytes.push_back(static_cast<char>(i * 37 + 11));
  }
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    const std::string_view whole(bytes.data(), size);
    std::uint32_t plain = 0xFFFFFFFFu;
    for (const char byte : whole) {
      plain ^= static_cast<unsigned char>(byte);
      for (int k = 0; k < 8; ++k) {
        plain = (plain & 1) != 0 ? 0xEDB88320u ^ (plain >> 1) : plain >> 1;
      }
    }
    EXPECT_EQ(Crc32(whole), plain ^ 0xFFFFFFFFu) << size << " bytes";
    for (std::size_t cut = 0; cut <= size; cut += 3) {
      Crc32Stream pieces;
      pieces.Add(whole.substr(0, cut));
      pieces.Add(whole.substr(cut));
      EXPECT_EQ(pieces.Value(), Crc32(whole)) << size << " bytes cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace vantrel
