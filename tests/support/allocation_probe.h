// SPDX-License-Identifier: GPL-3.0-or-later
// The largest single allocation a test binary made since the last reset, for
// tests that check a refused picture cost no buffer of its claimed size.
// Linking this replaces the binary's global operator new and delete.
#pragma once

#include <cstddef>

namespace vantrel::testing {

void ResetLargestAllocation();
std::size_t LargestAllocation();

}  // namespace vantrel::testing
