// PNG chunks for tests and fuzz seeds that build files the container checks
// and readers must take apart; the fields themselves are written through
// platform/core/byte_fields.h. No Qt.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/byte_fields.h"
#include "platform/core/crc32.h"

namespace vantrel::testing {

// A PNG chunk with its length and CRC.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  return Be32Bytes(std::uint32_t(data.size())) + type + data + Be32Bytes(Crc32(type + data));
}

}  // namespace vantrel::testing
