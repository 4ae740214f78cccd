// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320): the
// journal's checksum of each record, and the checksum of PNG chunks that
// tests and fuzz seeds build.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

std::uint32_t Crc32(std::string_view bytes);

}  // namespace vantrel
