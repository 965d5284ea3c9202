#pragma once
// A 32-bit pixel surface: the memory every window, offscreen bitmap and
// picture draws into. Pixels are 0x00RRGGBB, rows top to bottom, no padding.
// Colour values in the drawing API are 0x00BBGGRR (red in the low byte);
// toPixel/fromPixel convert between the two.

#include <cstdint>
#include <vector>

namespace platform {

using Pixel = std::uint32_t;       // 0x00RRGGBB
using ColorValue = std::uint32_t;  // red + green * 256 + blue * 65536

constexpr Pixel toPixel(ColorValue c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr ColorValue fromPixel(Pixel p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
constexpr Pixel kWhitePixel = 0x00FFFFFFu;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Half-open: covers left..right-1 x top..bottom-1.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    constexpr std::int32_t width() const { return right - left; }
    constexpr std::int32_t height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = kWhitePixel) { resize(width, height, fill); }

    void resize(int width, int height, Pixel fill = kWhitePixel) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel& at(int x, int y) { return row(y)[x]; }
    Pixel at(int x, int y) const { return row(y)[x]; }

    Pixel* data() { return pixels_.data(); }
    const Pixel* data() const { return pixels_.data(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace platform
