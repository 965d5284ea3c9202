// value_text.h: the fixed-width texts in which effects show values.
//
// Every buffer must hold at least kValueTextSize bytes; every result is at
// most 8 characters and a terminating NUL.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kValueTextSize = 9;

// 8 characters, digits truncated (never rounded): 0.0 -> "0.000000",
// -12.5 -> "-12.5000", 1234567 -> "1234567.". Values too large for 8
// characters read " Huge!  ". An integer part of 8 digits (or 7 with a minus
// sign) is shown without the decimal point: 12345678 -> "12345678".
void floatToText(float value, char* text);

// "%7d", cut to 8 characters; 100000000 and above read " Huge!  ".
void intToText(int32_t value, char* text);

// A linear amplitude as dB with floatToText; 0 and below read "  -oo   ".
void levelToText(float value, char* text);
