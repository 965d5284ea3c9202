#include "platform/ellipse_spans.h"

#include <algorithm>
#include <cmath>

namespace platform {

EllipseSpans::EllipseSpans(Rect r) {
    top_ = r.top;
    if (r.empty()) return;
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    const double a = r.width() / 2.0;
    const double b = r.height() / 2.0;
    // The centre pixel(s) of a row: one for odd widths, two for even ones.
    const int centreLeft = static_cast<int>(std::ceil(cx - 1.0));
    const int centreRight = static_cast<int>(std::floor(cx)) + 1;
    spans_.reserve(static_cast<std::size_t>(r.height()));
    for (int y = r.top; y < r.bottom; ++y) {
        const double dy = std::abs(y + 0.5 - cy);
        double half = a;
        if (dy > 0.5) {
            const double t = dy / b;
            half = a * std::sqrt(std::max(0.0, 1.0 - t * t));
        }
        int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
        int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
        x0 = std::max(std::min(x0, centreLeft), r.left);
        x1 = std::min(std::max(x1, centreRight), r.right);
        spans_.emplace_back(x0, x1);
    }
}

EllipseSpans EllipseSpans::inset(Rect r, int penWidth) {
    const int by = std::max(0, penWidth - 1);
    const Rect inner{r.left + by, r.top + by, r.right - by, r.bottom - by};
    if (inner.empty()) {
        EllipseSpans none;
        none.top_ = r.top;
        return none;
    }
    return EllipseSpans(inner);
}

std::pair<int, int> EllipseSpans::span(int y) const {
    if (y < top() || y >= bottom()) return {0, 0};
    return spans_[static_cast<std::size_t>(y - top_)];
}

std::pair<int, int> EllipseSpans::interior(int y) const {
    const auto [a, b] = span(y);
    const auto [a0, b0] = span(y - 1);
    const auto [a1, b1] = span(y + 1);
    if (a >= b || a0 >= b0 || a1 >= b1) return {0, 0};
    const int x0 = std::max({a + 1, a0, a1});
    const int x1 = std::min({b - 1, b0, b1});
    return x0 < x1 ? std::make_pair(x0, x1) : std::make_pair(0, 0);
}

}  // namespace platform
