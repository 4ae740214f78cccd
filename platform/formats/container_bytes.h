// Reading the fields of a container without reading past its end.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace vantrel::formats {

struct Bytes {
  explicit Bytes(const QByteArray& file)
      : data(reinterpret_cast<const std::uint8_t*>(file.constData())),
        size(std::size_t(file.size())) {}
  // True when `count` bytes from `at` lie inside the file.
  bool Has(std::size_t at, std::size_t count) const { return at <= size && count <= size - at; }
  std::uint16_t Be16(std::size_t at) const { return std::uint16_t(data[at] << 8 | data[at + 1]); }
  std::uint32_t Be32(std::size_t at) const {
    return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
           std::uint32_t(data[at + 2]) << 8 | data[at + 3];
  }
  std::uint16_t Le16(std::size_t at) const { return std::uint16_t(data[at] | data[at + 1] << 8); }
  std::uint32_t Le32(std::size_t at) const {
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
           std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24;
  }

  const std::uint8_t* data;
  std::size_t size;
};

}  // namespace vantrel::formats
