// SPDX-License-Identifier: GPL-3.0-or-later
// A journal record's payload: the changes of one step, each as journal.h
// describes them, encoded and decoded; and the fields both it and the
// journal's header are made of. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/byte_fields.h"
#include "platform/core/edit_history.h"

namespace vantrel::journal {

// The version that adds points (kinds 3 and 4).
constexpr std::uint32_t kVersionPoints = 3;

// A field in T's width, a signed one as its two's complement bits.
template <typename T>
void Put(std::string& out, T value) {
  AppendLe(out, static_cast<std::make_unsigned_t<T>>(value));
}

// Reads little-endian values from a run of bytes; every read checks that the
// bytes are there.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  template <typename T>
  std::optional<T> Get() {
    if (bytes_.size() - pos_ < sizeof(T)) {
      return std::nullopt;
    }
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes_.data() + pos_);
    pos_ += sizeof(T);
    if constexpr (sizeof(T) == 1) {
      return static_cast<T>(*at);
    } else if constexpr (sizeof(T) == 4) {
      return static_cast<T>(Le32(at));
    } else {
      static_assert(sizeof(T) == 8, "the journal's fields are of 1, 4 or 8 bytes");
      return static_cast<T>(Le64(at));
    }
  }

  std::optional<std::string_view> Bytes(std::uint64_t count) {
    if (bytes_.size() - pos_ < count) {
      return std::nullopt;
    }
    const std::string_view out = bytes_.substr(pos_, std::size_t(count));
    pos_ += std::size_t(count);
    return out;
  }

  std::optional<std::string_view> Text() {
    const std::optional<std::uint64_t> size = Get<std::uint64_t>();
    return size ? Bytes(*size) : std::nullopt;
  }

  std::size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Whether the step adds or removes a point.
bool HasPoints(std::span<const TableChange> step);

// The step a payload holds, or nullopt when it does not hold (points only
// from kVersionPoints on).
std::optional<TableStep> DecodePayload(std::string_view payload, std::uint32_t version);

// Hands the payload's bytes to `sink` in pieces of a few hundred kilobytes,
// and the joined texts of long rows as they lie in the table.
using Sink = std::function<void(std::string_view)>;
void EncodePayload(std::span<const TableChange> step, const Sink& sink);

}  // namespace vantrel::journal
