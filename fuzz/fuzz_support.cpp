// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzz_support.h"

#include <cstdio>

namespace vantrel::fuzz {

// Both branches must leave without returning, since the header declares this [[noreturn]].
void Fail(const std::string& what) {
#ifdef VANTREL_FUZZ_NO_MAIN
  throw CheckFailure(what);
#else
  // Print and flush come before the trap, which ends the process without flushing stdio.
  std::fprintf(stderr, "\n==== fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
#endif
}

}  // namespace vantrel::fuzz
