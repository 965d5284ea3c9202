// display_scale.cpp: the process's display scale and how it is chosen.
#include "platform/display_scale.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

namespace {

// Relaxed order is enough for its loads and stores: the scale is a lone value that announces no
// other data.
std::atomic<double> g_scale{1.0};

// Saturates instead of wrapping: 2000000000 at scale 1.5 is 3000000000, which becomes 2147483647
// and not a negative coordinate.
std::int32_t clampToInt(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace

double displayScale() { return g_scale.load(std::memory_order_relaxed); }

void setDisplayScale(double scale) {
    g_scale.store(nearestSupportedScale(scale), std::memory_order_relaxed);
}

double nearestSupportedScale(double value) {
    if (!std::isfinite(value) || value <= 0) return 1.0;
    double best = kSupportedScales[0];
    // The strict comparison keeps the earlier, smaller scale on a tie: 1.25 gives 1 and 2.5 gives
    // 2.
    for (double s : kSupportedScales)
        if (std::fabs(s - value) < std::fabs(best - value)) best = s;
    return best;
}

std::optional<double> parseScale(std::string_view text) {
    std::string s(text);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    s = s.substr(start);
    double divisor = 1.0;
    // One suffix at most is removed: "150%" becomes 150 with divisor 100, hence 1.5.
    if (!s.empty() && (s.back() == 'x' || s.back() == 'X')) {
        s.pop_back();
    } else if (!s.empty() && s.back() == '%') {
        s.pop_back();
        divisor = 100.0;
    }
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The number must use up the whole text, so "2abc" and "1 x" are refused, and so is "inf".
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    const double scale = v / divisor;
    // Returns the table's own value, so exact tests such as scale_ == 1.0 in DrawContext work.
    // Unlike setDisplayScale, 1.25 is refused here, not rounded.
    for (double supported : kSupportedScales)
        if (std::fabs(supported - scale) < 1e-6) return supported;
    return std::nullopt;
}

std::optional<double> scaleForDpi(double dpi) {
    // Below 30 or above 1000 the display reports nonsense (no size known, a
    // projector's made-up millimetres): better the plain scale.
    if (!std::isfinite(dpi) || dpi < 30.0 || dpi > 1000.0) return std::nullopt;
    return nearestSupportedScale(dpi / kReferenceDpi);
}

// Scans line by line for the key at the very start of a line. The first such line decides, even
// when its value is unusable.
std::optional<double> dpiFromXResources(const char* resources) {
    if (!resources) return std::nullopt;
    const std::string_view text(resources);
    constexpr std::string_view kKey = "Xft.dpi:";
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (line.substr(0, kKey.size()) == kKey) {
            // The copy ends the text at the line's end; strtod skips white space, newlines
            // included, and could otherwise take a number from the next line.
            const std::string value(line.substr(kKey.size()));
            char* stop = nullptr;
            const double dpi = std::strtod(value.c_str(), &stop);
            if (stop != value.c_str() && std::isfinite(dpi) && dpi > 0) return dpi;
            return std::nullopt;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

double chooseDisplayScale(std::optional<double> displayDpi) {
    if (const char* env = std::getenv("COMPRESSOR_DEMO_SCALE"); env && *env) {
        if (auto scale = parseScale(env)) return *scale;
        // exchange returns the old flag, so one caller prints even if several threads get here
        // together.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            std::fprintf(stderr, "COMPRESSOR_DEMO_SCALE=%s is not one of 1, 1.5, 2, 3; ignored\n",
                         env);
    }
    if (displayDpi)
        if (auto scale = scaleForDpi(*displayDpi)) return *scale;
    return 1.0;
}

// The inner calls pick the 64-bit overload from the header, so clamping happens after scaling,
// before anything is narrowed.
Point toDevice(Point logical, double scale) {
    return Point{clampToInt(toDevice(logical.x, scale)), clampToInt(toDevice(logical.y, scale))};
}

// Needs no clamp for scales of 1 or more, as dividing cannot leave the 32-bit range. At 1.5,
// device pixel 0 gives 0, and 1 and 2 both give 1.
Point toLogical(Point device, double scale) {
    return Point{toLogical(device.x, scale), toLogical(device.y, scale)};
}

// Maps edges, not sizes: at 1.5 the columns 1..2 become 1..3, and the neighbour 2..3 becomes 3..4.
Rect toDevice(const Rect& logical, double scale) {
    return Rect{clampToInt(toDevice(logical.left, scale)), clampToInt(toDevice(logical.top, scale)),
                clampToInt(toDevice(logical.right, scale)),
                clampToInt(toDevice(logical.bottom, scale))};
}

}  // namespace platform
