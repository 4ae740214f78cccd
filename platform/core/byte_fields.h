// SPDX-License-Identifier: GPL-3.0-or-later
// Fields of binary file formats: read from bytes the caller knows are there,
// and written for the files the program and its tests build byte by byte
// (the journal, the sample chart, test pictures and fuzz seeds).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

inline std::uint16_t Le16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t Le64(const std::uint8_t* p) {
  return std::uint64_t(Le32(p)) | (std::uint64_t(Le32(p + 4)) << 32);
}
inline std::uint16_t Be16(const std::uint8_t* p) {
  return std::uint16_t((p[0] << 8) | p[1]);
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

// Appends `value` least significant byte first, in as many bytes as U has.
template <std::unsigned_integral U>
void AppendLe(std::string& out, U value) {
  for (std::size_t i = 0; i < sizeof(U); ++i) {
    out.push_back(static_cast<char>(value & 0xFFu));
    value = static_cast<U>(value >> 8);
  }
}
inline void AppendLe16(std::string& out, std::uint16_t value) {
  AppendLe(out, value);
}
inline void AppendLe32(std::string& out, std::uint32_t value) {
  AppendLe(out, value);
}
inline void AppendBe32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFFu));
  }
}

// The same as a piece of its own, for files written as sums of pieces.
inline std::string Le16Bytes(std::uint16_t value) {
  std::string out;
  AppendLe16(out, value);
  return out;
}
inline std::string Le32Bytes(std::uint32_t value) {
  std::string out;
  AppendLe32(out, value);
  return out;
}
inline std::string Be32Bytes(std::uint32_t value) {
  std::string out;
  AppendBe32(out, value);
  return out;
}

// Overwrites a field of bytes already there; std::out_of_range past the end.
inline void StoreLe16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at + 1);
  bytes[at] = static_cast<char>(value & 0xFFu);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
inline void StoreLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes.at(at + 3);  // before any byte is written
  StoreLe16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFFu));
  StoreLe16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace vantrel
