/*
 * Fixture that the drawing tests derive from or alias. A test draws through the context, then
 * turns the surface into a set of coordinates and compares it with a box or with another set.
 * Resizing the surface with the backdrop colour gives a fresh canvas within one test.
 */
#pragma once
// A small canvas for pixel tests: a surface in a known background colour, a
// context on it, and ways to ask which pixels a call changed.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/draw_context.h"

namespace platform::test {

// The four colours differ from each other, so exact comparison tells backdrop, pen, brush and
// background apart.
constexpr ColorValue kBackdrop = makeColor(10, 20, 30);
constexpr ColorValue kInk = makeColor(200, 0, 0);
constexpr ColorValue kFill = makeColor(0, 180, 0);
constexpr ColorValue kPaper = makeColor(0, 0, 220);

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

struct Bounds {
    int left, top, right, bottom;  // inclusive; left > right when nothing
};

class Canvas : public ::testing::Test {
protected:
    // The surface must be declared before dc, since members are initialised in declaration order
    // and dc is constructed from it.
    explicit Canvas(int width = 64, int height = 64)
        : surface(width, height, toPixel(kBackdrop)), dc(surface) {}

    ColorValue at(int x, int y) const { return fromPixel(surface.at(x, y)); }

    PixelSet pixelsOf(ColorValue color) const {
        PixelSet out;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (at(x, y) == color) out.insert({x, y});
        return out;
    }

    // Anything but the exact backdrop colour counts, blended edge pixels included, whereas
    // pixelsOf misses those.
    PixelSet changed() const {
        PixelSet out;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (at(x, y) != kBackdrop) out.insert({x, y});
        return out;
    }

    static Bounds boundsOf(const PixelSet& pixels) {
        // Starting values far outside the canvas leave left > right for an empty set.
        Bounds b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (const auto& [x, y] : pixels) {
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
        return b;
    }

    static PixelSet box(int left, int top, int right, int bottom) {  // half-open
        PixelSet out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) out.insert({x, y});
        return out;
    }

    void usePen(PenStyle style, int width, ColorValue color = kInk) {
        dc.setPen(Pen{style, width, color});
    }

    Surface surface;
    DrawContext dc;
};

}  // namespace platform::test
