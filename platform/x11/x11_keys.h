#pragma once
// X key symbols -> the platform's virtual keys (0 for keys it has none for).

#include <cstdint>

namespace platform::x11 {

// sym: the key's symbol without modifiers; shifted: with Shift (keypad digits
// under Num Lock are told apart by it).
std::uint32_t virtualKey(unsigned long sym, unsigned long shifted);

}  // namespace platform::x11
