// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/fit_texts.h"

namespace vantrel {

// Takes plane fits and pixels outside the remembered range; stores nothing.
char* FitTexts::Compute(char* out, int x, int height) const {
  return PutValue(out, fit_.ValueAt(x, height));
}

char* FitTexts::Remember(char* out, std::size_t key, int x, int height) {
  char* end = PutValue(out, fit_.ValueAt(x, height));
  const auto size = static_cast<std::uint8_t>(end - out);
  if (size <= kShortText) {
    Entry entry = 0;
    std::memcpy(&entry, out, size);
    // Seven characters at most leave the top byte zero, so "12.5" puts exactly 4 there.
    entries_[key] = entry | (Entry{size} << 56);
  } else {
    // Allocated whole at the first longer text, so one key indexes both tables.
    if (long_.empty()) {
      long_.resize(keys_);
    }
    std::memcpy(long_[key].text, out, size);
    long_[key].size = size;
    entries_[key] = Entry{kLong} << 56;
  }
  return end;
}

}  // namespace vantrel
