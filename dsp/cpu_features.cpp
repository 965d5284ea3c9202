#include "dsp/cpu_features.h"

namespace dsp {

namespace {

bool detectAvx2() {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

const bool kHaveAvx2 = detectAvx2();

}  // namespace

bool cpuHasAvx2() { return kHaveAvx2; }

}  // namespace dsp
