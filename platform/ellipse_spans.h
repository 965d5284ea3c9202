#pragma once
// The rows of an ellipse inscribed in a rectangle, as one horizontal span per
// row. Shared by filled ellipses and arcs so that an arc lies exactly on the
// border of the ellipse drawn in the same rectangle.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/surface.h"

namespace platform {

class EllipseSpans {
public:
    // Pixels whose centres lie inside the ellipse touching the midpoints of
    // r's sides; the middle row(s) always reach the left and right sides and
    // every row holds at least the centre pixel(s), so the shape touches all
    // four sides of l..r-1 x t..b-1. An empty r gives no rows. Only the rows
    // firstRow..lastRow-1 are worked out (the caller's visible rows; the rest
    // read as empty), so a huge rectangle costs no more than the clip.
    EllipseSpans(Rect r, int firstRow, int lastRow);
    explicit EllipseSpans(Rect r) : EllipseSpans(r, r.top, r.bottom) {}

    // The ellipse of r shrunk by (penWidth - 1) on every side: what is left of
    // the ellipse inside a border of penWidth pixels is its interior().
    static EllipseSpans inset(Rect r, int penWidth, int firstRow, int lastRow);

    int top() const { return top_; }
    int bottom() const { return top_ + static_cast<int>(spans_.size()); }

    // [x0, x1) of row y; empty outside the rows.
    std::pair<int, int> span(int y) const;
    // Pixels of row y whose four neighbours all belong to the ellipse.
    std::pair<int, int> interior(int y) const;

    // Calls fn(x, y) for every pixel of this ellipse in columns
    // firstColumn..lastColumn-1 that is not in inner.interior(): the border of
    // a pen of the width inner was made for.
    template <typename Fn>
    void ring(const EllipseSpans& inner, int firstColumn, int lastColumn, Fn&& fn) const {
        for (int y = top(); y < bottom(); ++y) {
            auto [a, b] = span(y);
            a = a > firstColumn ? a : firstColumn;
            b = b < lastColumn ? b : lastColumn;
            const auto [c, d] = inner.interior(y);
            for (int x = a; x < b; ++x)
                if (x < c || x >= d) fn(x, y);
        }
    }

private:
    EllipseSpans() = default;
    int top_ = 0;
    std::vector<std::pair<int, int>> spans_;
};

}  // namespace platform
