// colour.h: CRgb and the named colours.
//
// Four bytes: red, green, blue and a fourth byte that the system's constants
// leave 0 and that is never passed on or compared.
#pragma once

#include <cstdint>

#include "platform/surface.h"

struct CRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t unused = 0;

    constexpr CRgb() = default;
    constexpr CRgb(uint8_t r, uint8_t g, uint8_t b, uint8_t fourth = 0)
        : red(r), green(g), blue(b), unused(fourth) {}

    // The platform's colour value: red + green * 256 + blue * 65536.
    constexpr platform::ColorValue value() const {
        return static_cast<platform::ColorValue>(red) |
               (static_cast<platform::ColorValue>(green) << 8) |
               (static_cast<platform::ColorValue>(blue) << 16);
    }
    static constexpr CRgb fromValue(platform::ColorValue v) {
        return CRgb(static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                    static_cast<uint8_t>((v >> 16) & 0xFF));
    }
    // Red, green and blue only; the fourth byte does not count.
    constexpr bool sameColour(const CRgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

inline constexpr CRgb kWhite{255, 255, 255};
inline constexpr CRgb kBlack{0, 0, 0};
inline constexpr CRgb kGrey{127, 127, 127};
inline constexpr CRgb kRed{255, 0, 0};
inline constexpr CRgb kGreen{0, 255, 0};
inline constexpr CRgb kBlue{0, 0, 255};
inline constexpr CRgb kYellow{255, 255, 0};
inline constexpr CRgb kMagenta{255, 0, 255};
inline constexpr CRgb kCyan{0, 255, 255};
