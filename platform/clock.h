#pragma once
// Time: a monotonic millisecond tick (wraps after about 49 days, like the
// counter the code above was written for) and sleeps.

#include <cstdint>

namespace platform {

std::uint32_t tickCount();
// Monotonic microseconds, for measuring.
std::uint64_t microseconds();
void sleepMs(unsigned milliseconds);

}  // namespace platform
