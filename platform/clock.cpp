/*
 * Both counters read the steady clock, so changing the system time does not disturb measured
 * intervals.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

std::uint32_t tickCount() {
    using namespace std::chrono;
    // Keeps the low 32 bits; unsigned subtraction of two ticks stays right across one wrap.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t microseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMs(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
