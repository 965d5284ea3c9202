#pragma once
// A 32-bit pixel surface: the memory every window, offscreen bitmap and
// picture draws into. Pixels are 0x00RRGGBB, rows top to bottom, no padding.
// width() and height() count device pixels; a surface drawn at a display
// scale (see display_scale.h) also knows its scale, and drawing contexts map
// their logical coordinates onto it by that scale.
// Colour values in the drawing API are 0x00BBGGRR (red in the low byte);
// toPixel/fromPixel convert between the two.

#include <algorithm>
#include <cmath>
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
    // A surface for a logical size at a scale: device size floor(size * scale), the mapping every
    // drawing context uses.
    static Surface forLogical(int width, int height, double scale, Pixel fill = kWhitePixel) {
        Surface s(static_cast<int>(std::floor(width * scale)),
                  static_cast<int>(std::floor(height * scale)), fill);
        s.scale_ = scale;
        return s;
    }

    // Resizes to a logical size at a scale, keeping the memory it has.
    void resizeLogical(int width, int height, double scale, Pixel fill = kWhitePixel) {
        scale_ = scale > 0 ? scale : 1.0;
        resize(static_cast<int>(std::floor(width * scale_)),
               static_cast<int>(std::floor(height * scale_)), fill);
    }

    // As resizeLogical, but the pixels are left as they are (any values): for
    // a caller that writes every one of them next.
    void resizeLogicalUnfilled(int width, int height, double scale) {
        scale_ = scale > 0 ? scale : 1.0;
        width_ = std::max(0, static_cast<int>(std::floor(width * scale_)));
        height_ = std::max(0, static_cast<int>(std::floor(height * scale_)));
        pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    }
    void fill(Pixel colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

    void resize(int width, int height, Pixel fill = kWhitePixel) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    // Device pixels per logical pixel (1, 1.5, 2 or 3); 1 unless set.
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1.0; }
    // The logical size that covers every device pixel.
    int logicalWidth() const { return static_cast<int>(std::ceil(width_ / scale_)); }
    int logicalHeight() const { return static_cast<int>(std::ceil(height_ / scale_)); }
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
    double scale_ = 1.0;
    std::vector<Pixel> pixels_;
};

}  // namespace platform
