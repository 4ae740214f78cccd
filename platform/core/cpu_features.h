// SPDX-License-Identifier: GPL-3.0-or-later
// The processor's vector instructions, and how much of them a caller lets its
// kernels use. Every vector kernel has a portable version that gives the same
// result; tests pick each version in turn and compare.
#pragma once

// Vector kernels are built for x86-64 only, where SSE2 is always there and the
// rest is checked at run time.
#if defined(__x86_64__)
#define VANTREL_X86 1
#endif

namespace vantrel {

// Which kernels to use: the fastest the processor runs (the default), at most
// the SSE ones, or the portable ones only.
enum class KernelChoice { Fastest, UpToSse, Portable };

// The instruction sets a choice allows on this processor; all false where no
// vector kernels are built.
struct CpuKernels {
  bool sse2 = false;
  bool ssse3 = false;
  bool avx512f = false;
  bool avx512bw = false;    // with AVX-512F
  bool avx512vbmi = false;  // with AVX-512F and BW
};
CpuKernels KernelsFor(KernelChoice choice);

}  // namespace vantrel
