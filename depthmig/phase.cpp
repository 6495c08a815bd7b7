// Unit phasors of single-precision angles in a loop the compiler vectorises: compiled twice, for the
// baseline and for AVX2, the CPU's best chosen when the program starts; both perform the same
// single-precision operations, so the results do not depend on the machine.
#include "depthmig/phase.h"

#include "depthmig/phase_core.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__AVX2__)
#define TESSIK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESSIK_VECTOR_CLONES
#endif

namespace tessik {

TESSIK_VECTOR_CLONES
void unit_phasors(const float* __restrict angle, float* __restrict cosv, float* __restrict sinv, std::size_t n) {
    int out_of_range = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sincos_reduced(angle[i], sinv[i], cosv[i]);
        out_of_range |= int(std::fabs(angle[i]) > kPhaseFastLimit);
    }
    if (out_of_range != 0) {
        fix_large_angles(angle, cosv, sinv, n);
    }
}

} // namespace tessik
