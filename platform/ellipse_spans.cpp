/*
 * Turns an ellipse into one half-open column range per pixel row. The constructor works out the
 * rows inside the caller's clip and stores them from top_ on; span() looks a row up, and
 * interior() combines a row with its two neighbours to find what lies behind a one-pixel edge. A
 * thicker border comes from pairing the outer ellipse with the interior of a smaller one built by
 * inset().
 */
#include "platform/ellipse_spans.h"

#include <algorithm>
#include <cmath>

namespace platform {

EllipseSpans::EllipseSpans(Rect r, int firstRow, int lastRow) {
    firstRow = std::max(firstRow, r.top);
    lastRow = std::min(lastRow, r.bottom);
    top_ = firstRow;
    if (r.empty() || firstRow >= lastRow) return;
    // In double: the sides may be far apart enough to overflow an int.
    const double cx = (static_cast<double>(r.left) + r.right) / 2.0;
    const double cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
    const double a = (static_cast<double>(r.right) - r.left) / 2.0;
    const double b = (static_cast<double>(r.bottom) - r.top) / 2.0;
    // The centre pixel(s) of a row: one for odd widths, two for even ones.
    const double centreLeft = std::ceil(cx - 1.0);
    const double centreRight = std::floor(cx) + 1.0;
    spans_.reserve(static_cast<std::size_t>(lastRow - firstRow));
    for (int y = firstRow; y < lastRow; ++y) {
        const double dy = std::abs(y + 0.5 - cy);
        double half = a;
        // The middle row, or both middle rows of an even height (dy 0.5), keep the full half
        // width. In a 5 x 5 rectangle row 0 has dy 2 and half 1.5, giving the span [1, 4).
        if (dy > 0.5) {
            const double t = dy / b;
            half = a * std::sqrt(std::max(0.0, 1.0 - t * t));
        }
        const double x0 =
            std::max(std::min(std::ceil(cx - half - 0.5), centreLeft), static_cast<double>(r.left));
        const double x1 = std::min(std::max(std::floor(cx + half - 0.5) + 1.0, centreRight),
                                   static_cast<double>(r.right));
        spans_.emplace_back(static_cast<int>(x0), static_cast<int>(x1));
    }
}

EllipseSpans EllipseSpans::inset(Rect r, int penWidth, int firstRow, int lastRow) {
    const int by = std::clamp(penWidth - 1, 0, 1 << 20);
    const Rect inner{r.left + by, r.top + by, r.right - by, r.bottom - by};
    return EllipseSpans(inner, firstRow, lastRow);
}

std::pair<int, int> EllipseSpans::span(int y) const {
    if (y < top() || y >= bottom()) return {0, 0};
    return spans_[static_cast<std::size_t>(y - top_)];
}

std::pair<int, int> EllipseSpans::interior(int y) const {
    const auto [a, b] = span(y);
    const auto [a0, b0] = span(y - 1);
    const auto [a1, b1] = span(y + 1);
    // Rows that were not worked out read as empty, so the first and last stored rows have no
    // interior.
    if (a >= b || a0 >= b0 || a1 >= b1) return {0, 0};
    const int x0 = std::max({a + 1, a0, a1});
    const int x1 = std::min({b - 1, b0, b1});
    return x0 < x1 ? std::make_pair(x0, x1) : std::make_pair(0, 0);
}

}  // namespace platform
