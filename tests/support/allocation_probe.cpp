// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The replaced operator new and new[] both put the requested size through one shared atomic
// maximum before malloc runs, so a request that then fails is counted too. A test resets the
// maximum, runs the code to be measured and reads back the largest single request, not a sum.
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

namespace vantrel::testing {

void ResetLargestAllocation() {
  largestAllocation = 0;
}

std::size_t LargestAllocation() {
  return largestAllocation.load();
}

}  // namespace vantrel::testing

// GCC 12 takes free() in these replacements for a mismatch once inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once another thread has stored a size at
  // least as large.
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which would be taken for exhausted memory.
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop
