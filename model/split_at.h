// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a text at the first occurrence of a separator.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// side "-": the text before the first `separator` (empty when there is none);
// side "+": the text after the separator's first character (the whole text when
// there is none). Any other side gives the empty text.
std::string SplitAt(std::string_view text, std::string_view separator, std::string_view side);

}  // namespace vantrel
