// SPDX-License-Identifier: GPL-3.0-or-later
// The name and colour of each set of points, by its number: the name given
// (none until one is), and the colour given, else one of a palette by number. Kept
// apart from the sets themselves so that the traced lines' names can share
// it. No Qt.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantrel {

class SetLabels {
 public:
  // Empty where none was given: the window then says "set N" in its words.
  std::string Name(int set) const;
  // 0x00RRGGBB.
  std::uint32_t Color(int set) const;
  void SetName(int set, std::string name);
  void SetColor(int set, std::uint32_t color);
  void Clear();
  // Whether a colour was given, not the palette's.
  bool HasColor(int set) const { return colors_.count(set) > 0; }
  // The numbers given a name or a colour, ascending.
  std::vector<int> Given() const;
  // The name and colour given to `set` go.
  void Forget(int set);
  bool operator==(const SetLabels&) const = default;

 private:
  std::map<int, std::string> names_;
  std::map<int, std::uint32_t> colors_;
};

}  // namespace vantrel
