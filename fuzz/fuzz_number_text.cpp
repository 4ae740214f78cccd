// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts: TryStrToInt and StrToInt must agree with a plain reading of
// the rules, and IntToStr must give texts that read back as the same number.
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/core/errors.h"
#include "platform/core/numbers.h"

namespace vantrel::fuzz {

namespace {

bool AllOf(std::string_view text, bool (*accept)(char)) {
  for (const char c : text) {
    if (!accept(c)) {
      return false;
    }
  }
  return true;
}

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// The rules read the other way round from the implementation: decide by the
// shape of the text and compare digit strings, then convert with the library.
std::optional<std::int32_t> ReferenceNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  text.remove_prefix(start);

  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (!text.starts_with(prefix)) {
      continue;
    }
    const std::string_view digits = text.substr(prefix.size());
    if (digits.empty() || !AllOf(digits, IsHex)) {
      return std::nullopt;
    }
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 8) {
      return std::nullopt;
    }
    std::uint32_t bits = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), bits, 16);
    return static_cast<std::int32_t>(bits);  // modular since C++20
  }

  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !AllOf(text, IsDecimal)) {
    return std::nullopt;
  }
  const std::string_view significant = WithoutLeadingZeros(text);
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  if (significant.size() > limit.size() ||
      (significant.size() == limit.size() && significant > limit)) {
    return std::nullopt;
  }
  std::int64_t magnitude = 0;
  std::from_chars(significant.data(), significant.data() + significant.size(), magnitude);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// "0", or an optional minus and digits without a leading zero, never "-0".
bool IsPlainDecimal(std::string_view text) {
  if (text == "0") {
    return true;
  }
  if (text.starts_with('-')) {
    text.remove_prefix(1);
  }
  return !text.empty() && text.front() != '0' && AllOf(text, IsDecimal);
}

}  // namespace

int FuzzNumberText(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  const std::optional<std::int32_t> expected = ReferenceNumber(text);

  Check(TryStrToInt(text) == expected, "TryStrToInt differs from the rules");

  try {
    const std::int32_t value = StrToInt(text);
    Check(expected.has_value(), "StrToInt accepted a text the rules reject");
    Check(value == *expected, "StrToInt gave another value than the rules");
  } catch (const EConvertError& error) {
    Check(!expected.has_value(), "StrToInt rejected a number");
    // The error box must show the offending text byte for byte, at least its
    // first 200 bytes: a longer text is quoted up to its 200th character.
    Check(error.Message().find(text.substr(0, 200)) != std::string::npos,
          "EConvertError lost the text");
  }

  if (expected) {
    const std::string written = IntToStr(*expected);
    Check(IsPlainDecimal(written), "IntToStr wrote a text that is not plain decimal");
    Check(TryStrToInt(written) == expected, "IntToStr's text reads back as another number");
  }

  // IntToStr takes any 64-bit value; the C library's text is the plain one.
  if (size >= sizeof(std::int64_t)) {
    std::int64_t wide = 0;
    std::memcpy(&wide, data, sizeof wide);
    Check(IntToStr(wide) == std::to_string(wide), "IntToStr differs from std::to_string");
  }
  return 0;
}

}  // namespace vantrel::fuzz

#ifndef VANTREL_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vantrel::fuzz::FuzzNumberText(data, size);
}
#endif
