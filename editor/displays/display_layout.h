// display_layout.h: small layout rules the displays share.
//
//   normalised  a rectangle from two corners in any order
//   textLeft    where the painter's drawText puts a text of a given width
#pragma once

#include <algorithm>

#include "gui/geometry.h"

namespace display_layout {

// left <= right and top <= bottom, whichever corners were given.
inline CBounds normalised(int l, int t, int r, int b) {
    return CBounds(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

// Where drawText puts a text of width w in b: centred (1) with the extra pixel
// on the right, right-aligned (2) or left-aligned (0, one pixel in).
inline int textLeft(const CBounds& b, int w, int align) {
    if (align == 1) {
        const int d = b.width() - w;
        return b.left + (d >= 0 ? d / 2 : -((1 - d) / 2));
    }
    if (align == 2) return b.right - w;
    return b.left + 1;
}

}  // namespace display_layout
