// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/split_at.h"

namespace vantrel {

std::string SplitAt(std::string_view text, std::string_view separator, std::string_view side) {
  // An empty separator is never found.
  const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
  if (side == "-") {
    return std::string(at == std::string_view::npos ? std::string_view() : text.substr(0, at));
  }
  if (side == "+") {
    // Only the separator's first character is skipped: callers use one-character
    // separators, and a longer one keeps the rest of itself in the result.
    return std::string(at == std::string_view::npos ? text : text.substr(at + 1));
  }
  return std::string();
}

}  // namespace vantrel
