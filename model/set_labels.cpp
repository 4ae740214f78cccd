// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/set_labels.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vantrel {

namespace {

// Strong colours that stand out on a chart and from the table's red and lime
// lines and the tracer's orange and magenta marks.
constexpr std::array<std::uint32_t, 8> kPalette = {0x1E90FF, 0x00A000, 0x9400D3, 0x00CED1,
                                                   0x8B4513, 0x0000CD, 0x808000, 0xFF1493};

}  // namespace

std::string SetLabels::Name(int set) const {
  const auto named = names_.find(set);
  return named != names_.end() ? named->second : std::string();
}

std::uint32_t SetLabels::Color(int set) const {
  const auto colored = colors_.find(set);
  if (colored != colors_.end()) {
    return colored->second;
  }
  const std::size_t at = set > 0 ? std::size_t(set - 1) % kPalette.size() : 0;
  return kPalette[at];
}

void SetLabels::SetName(int set, std::string name) {
  names_[set] = std::move(name);
}

void SetLabels::SetColor(int set, std::uint32_t color) {
  colors_[set] = color;
}

std::vector<int> SetLabels::Given() const {
  std::vector<int> given;
  for (const auto& [set, name] : names_) {
    given.push_back(set);
  }
  for (const auto& [set, color] : colors_) {
    if (names_.count(set) == 0) {
      given.push_back(set);
    }
  }
  std::sort(given.begin(), given.end());
  return given;
}

void SetLabels::Forget(int set) {
  names_.erase(set);
  colors_.erase(set);
}

void SetLabels::Clear() {
  names_.clear();
  colors_.clear();
}

}  // namespace vantrel
