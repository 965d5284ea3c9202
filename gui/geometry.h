// geometry.h: CPos and CBounds, the pixel points and rectangles of the
// toolkit.
//
// CPos has the layout of the platform's point record, so an array of them can
// be handed to the polyline and polygon calls as it is. CBounds is inclusive
// for hit testing (all four edges count as inside) while its width and height
// are right - left and bottom - top.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

struct CPos {
    int32_t x = 0;
    int32_t y = 0;

    constexpr CPos() = default;
    constexpr CPos(int32_t px, int32_t py) : x(px), y(py) {}
    constexpr bool operator==(const CPos&) const = default;
};

struct CBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CBounds() = default;
    constexpr CBounds(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l), top(t), right(r), bottom(b) {}

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    // Edges included: left <= x <= right and top <= y <= bottom.
    constexpr bool contains(const CPos& p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    constexpr CBounds offset(int32_t dx, int32_t dy) const {
        return CBounds(left + dx, top + dy, right + dx, bottom + dy);
    }
    constexpr CPos topLeft() const { return CPos(left, top); }
    constexpr bool operator==(const CBounds&) const = default;
};

static_assert(sizeof(CPos) == sizeof(platform::Point) && alignof(CPos) == alignof(platform::Point));
static_assert(offsetof(CPos, x) == offsetof(platform::Point, x) &&
              offsetof(CPos, y) == offsetof(platform::Point, y));

inline platform::Point toPoint(const CPos& p) { return platform::Point{p.x, p.y}; }
inline platform::Rect toRect(const CBounds& b) {
    return platform::Rect{b.left, b.top, b.right, b.bottom};
}
