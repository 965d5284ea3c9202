#include "effect/value_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kHuge[] = " Huge!  ";
constexpr int kWidth = 8;

}  // namespace

void floatToText(float value, char* text) {
    if (!text) return;
    const bool negative = value < 0.0f;
    const double a = negative ? -static_cast<double>(value) : static_cast<double>(value);
    const double limit = negative ? 9999999.0 : 99999999.0;
    if (!(a <= limit)) {  // also catches NaN
        std::memcpy(text, kHuge, sizeof kHuge);
        return;
    }

    // Integer digits, produced from the right. The scaled value is not floored
    // between steps; only the integer part of each remainder counts.
    char digits[kWidth + 1];
    int count = 0;
    double whole = std::floor(a);
    const int room = kWidth - (negative ? 1 : 0);  // digits beside the sign
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(std::fmod(whole, 10.0)));
        whole *= 0.1;
    } while (whole >= 1.0 && count < room);

    int length = 0;
    if (negative) text[length++] = '-';
    for (int i = count - 1; i >= 0; --i) text[length++] = digits[i];
    if (length < kWidth) {
        text[length++] = '.';
    }
    // else: the integer part fills all 8 characters; no point, no fraction.

    const int fraction = kWidth - length;
    if (fraction > 0) {
        double f = std::fmod(a, 1.0) * std::pow(10.0, fraction);
        for (int i = fraction - 1; i >= 0; --i) {
            if (f <= 0.0) {
                text[length + i] = '0';
            } else {
                text[length + i] = static_cast<char>('0' + static_cast<int>(std::fmod(f, 10.0)));
                f *= 0.1;
            }
        }
        length += fraction;
    }
    text[length] = '\0';
}

void intToText(int32_t value, char* text) {
    if (!text) return;
    if (value >= 100000000) {
        std::memcpy(text, kHuge, sizeof kHuge);
        return;
    }
    char wide[16];
    std::snprintf(wide, sizeof wide, "%7d", static_cast<int>(value));
    std::memcpy(text, wide, kWidth);
    text[kWidth] = '\0';
}

void levelToText(float value, char* text) {
    if (!text) return;
    if (!(value > 0.0f)) {
        std::memcpy(text, "  -oo   ", kWidth + 1);
        return;
    }
    // In double: the float logarithm of 0.5 lands one digit off (-6.02060).
    floatToText(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text);
}
