// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz entries share: their declarations and a check that makes a
// broken rule visible. The entries work in memory only: a file written and
// read for every input would cost more than the code under test.
//
// Each entry is a plain function. The fuzzer binaries wrap one of them in
// LLVMFuzzerTestOneInput; the regression test (built with
// VANTREL_FUZZ_NO_MAIN) calls all of them over the saved inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// For the harness's own checks and loops: without coverage hooks they
// cost a fraction, and the address sanitizer still checks every access.
#if defined(__clang__)
#define VANTREL_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define VANTREL_NO_COVERAGE
#endif

namespace vantrel::fuzz {

int FuzzNumberText(const std::uint8_t* data, std::size_t size);
int FuzzTableFile(const std::uint8_t* data, std::size_t size);
int FuzzBmpDecoder(const std::uint8_t* data, std::size_t size);
int FuzzPictureContainers(const std::uint8_t* data, std::size_t size);
int FuzzJournal(const std::uint8_t* data, std::size_t size);
int FuzzAxesFile(const std::uint8_t* data, std::size_t size);

// Raised by Check in the regression test, where a trap would end every test
// of the binary without saying which input broke which rule.
class CheckFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Under libFuzzer: prints `what` and traps, so the input is saved as a crash.
// In the regression test: throws CheckFailure.
[[noreturn]] void Fail(const std::string& what);

inline void Check(bool ok, const char* what) {
  if (!ok) {
    Fail(what);
  }
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vantrel::fuzz
