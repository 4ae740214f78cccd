// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/conventions.h"

#include "model/split_at.h"
#include "platform/core/numbers.h"

namespace vantrel {

// Stateless conversions from pixels to table columns and names; nothing clamps a negative x.
int SnapColumn(long long x) {
  // Integer division would lose the half that decides ties.
  const long double position = static_cast<long double>(x) / kColumnStep;
  return static_cast<int>(RoundHalfEven(position) + 1);
}

int ColumnCountForWidth(int width) {
  // Partial steps are dropped: widths 640 to 649 give 66.
  return width / kColumnStep + 2;
}

std::string TableFileName(std::string_view pictureName) {
  return SplitAt(pictureName, ".", "-") + ".csv";
}

}  // namespace vantrel
