#pragma once
// The display scale: how many device pixels one logical pixel covers.
//
// Everything above the platform layer works in logical pixels, the sizes the
// panel is laid out in. Window surfaces hold device pixels; drawing contexts
// map logical coordinates onto them and the backends map input back. One
// scale holds for the whole process: it is chosen at start-up (from the
// display's DPI where the backend knows it, overridden by the environment
// variable COMPRESSOR_DEMO_SCALE) before the first window is made.
//
// Mapping: device = floor(logical * scale), for coordinates and edges alike,
// so rectangles that touch in logical pixels touch on the device too, and at
// 1.5x the device widths of logical pixels alternate 1, 2, 1, 2.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/surface.h"

namespace platform {

inline constexpr double kSupportedScales[] = {1.0, 1.5, 2.0, 3.0};
inline constexpr double kReferenceDpi = 96.0;  // the DPI of scale 1

// The scale of windows made from now on (1 until set).
double displayScale();
// Sets it; anything but a supported scale is taken as the nearest one.
void setDisplayScale(double scale);

// The supported scale nearest to value (1 for values that are not positive or
// not finite).
double nearestSupportedScale(double value);
// "1", "1.5", "2", "3", also "2x" and "150%"; nothing for text that is no
// number, or whose number is not (near) a supported scale.
std::optional<double> parseScale(std::string_view text);
// A display's DPI as a scale: 96 -> 1, 144 -> 1.5, 192 -> 2, 288 -> 3,
// in between the nearest one; nothing for a DPI that is not plausible.
std::optional<double> scaleForDpi(double dpi);
// The Xft.dpi entry of an X resource database text ("Xft.dpi:\t192\n..."),
// where desktops keep their text scaling; nothing without one.
std::optional<double> dpiFromXResources(const char* resources);
// What start-up picks: the environment's COMPRESSOR_DEMO_SCALE when it is a
// valid scale, else the DPI's scale, else 1. A bad variable is reported once
// on stderr and ignored.
double chooseDisplayScale(std::optional<double> displayDpi);

// Logical -> device (floor), in 64 bits so far-away coordinates do not wrap.
constexpr std::int64_t toDevice(std::int64_t logical, double scale) {
    const double v = static_cast<double>(logical) * scale;
    const auto t = static_cast<std::int64_t>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
}
// Device -> logical: the logical pixel whose device block holds the pixel.
constexpr std::int32_t toLogical(std::int64_t device, double scale) {
    // floor((device + 0.5) / scale): the centre of the device pixel decides.
    const double v = (static_cast<double>(device) + 0.5) / scale;
    const auto t = static_cast<std::int64_t>(v);
    return static_cast<std::int32_t>(static_cast<double>(t) > v ? t - 1 : t);
}
Point toDevice(Point logical, double scale);
Point toLogical(Point device, double scale);
Rect toDevice(const Rect& logical, double scale);
// A device pixel of a window's content (its client area and scroll bar, at
// content in the logical screen) as a point of the logical screen: what
// backends post for the pointer.
inline Point screenFromContentDevice(const Rect& content, Point device, double scale) {
    const Point p = toLogical(device, scale);
    return Point{content.left + p.x, content.top + p.y};
}

}  // namespace platform
