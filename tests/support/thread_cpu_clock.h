// thread_cpu_clock.h: the CPU time of the calling thread, for benchmarks that
// report a real-time factor (audio seconds over the CPU seconds they took).
#pragma once

#include <ctime>

namespace testclock {

inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace testclock
