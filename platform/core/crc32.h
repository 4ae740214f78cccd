// SPDX-License-Identifier: GPL-3.0-or-later
// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320): the
// journal's checksum of each record, and the checksum of PNG chunks that
// tests and fuzz seeds build.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

std::uint32_t Crc32(std::string_view bytes);

// The same over bytes that come in pieces: a journal record is written as it
// is encoded, never held whole.
class Crc32Stream {
 public:
  void Add(std::string_view bytes);
  std::uint32_t Value() const { return state_ ^ 0xFFFFFFFFu; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace vantrel
