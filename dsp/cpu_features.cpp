/*
 * Combines a start-up processor check with a switch that can withhold AVX2 but never force it.
 */
#include "dsp/cpu_features.h"

#include <atomic>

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

// Still false if another file's static initialiser asks before this one has run.
const bool kHaveAvx2 = detectAvx2();
std::atomic<bool> g_avx2Allowed{true};

}  // namespace

// Relaxed order is enough: the flag publishes no other data.
bool cpuHasAvx2() { return kHaveAvx2 && g_avx2Allowed.load(std::memory_order_relaxed); }

void allowAvx2(bool allowed) { g_avx2Allowed.store(allowed, std::memory_order_relaxed); }

}  // namespace dsp
