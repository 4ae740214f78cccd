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

}  // namespace
}  // namespace vantrel
