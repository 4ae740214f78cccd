// Fields of picture containers written byte by byte, for tests and fuzz seeds
// that build files the checks and readers must take apart. No Qt.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::testing {

inline std::string Be32(std::uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string Le16(std::uint32_t v) {
  return std::string{char(v), char(v >> 8)};
}

inline std::string Le32(std::uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// CRC-32 as PNG chunks carry it.
inline std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

// A PNG chunk with its length and CRC.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  return Be32(std::uint32_t(data.size())) + type + data + Be32(Crc32(type + data));
}

}  // namespace vantrel::testing
