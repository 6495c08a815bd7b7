// Clones of the per-row pixel loops of the rasters built for AVX2 where the processor has it
// (picked at load time; the same operations in the same order, so the pixels do not depend on the
// choice).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROW_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ROW_KERNEL_CLONES
#endif
