// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/cpu_features.h"

namespace vantrel {

namespace {

#ifdef VANTREL_X86
// Asked once: the answer does not change while the program runs.
struct Supported {
  bool ssse3 = __builtin_cpu_supports("ssse3");
  bool avx512f = __builtin_cpu_supports("avx512f");
  // Members initialise in declaration order, so avx512f must stay above this line and avx512bw
  // above avx512vbmi; each reads the one before it.
  bool avx512bw = avx512f && __builtin_cpu_supports("avx512bw");
  bool avx512vbmi = avx512bw && __builtin_cpu_supports("avx512vbmi");
};

const Supported& Cpu() {
  static const Supported supported;
  return supported;
}
#endif

}  // namespace

CpuKernels KernelsFor(KernelChoice choice) {
  CpuKernels kernels;
#ifdef VANTREL_X86
  // The flags still hold their false defaults here, so Portable returns without asking the
  // processor.
  if (choice == KernelChoice::Portable) {
    return kernels;
  }
  const Supported& cpu = Cpu();
  kernels.sse2 = true;
  kernels.ssse3 = cpu.ssse3;
  // UpToSse skips this, leaving the AVX-512 flags false even where the processor has them.
  if (choice == KernelChoice::Fastest) {
    kernels.avx512f = cpu.avx512f;
    kernels.avx512bw = cpu.avx512bw;
    kernels.avx512vbmi = cpu.avx512vbmi;
  }
#else
  (void)choice;
#endif
  return kernels;
}

}  // namespace vantrel
