// icon_art.cpp: the icon, drawn on a 64-unit grid scaled to the size asked for.
#include "resources/icon_art.h"

#include <algorithm>

#include "gui/offscreen_painter.h"
#include "resources/demo_palette.h"

namespace icon_art {

platform::Surface drawIcon(int size) {
    using namespace demo_palette;
    size = std::max(size, 8);
    auto u = [size](int units) { return units * size / 64; };
    COffscreenPainter p(nullptr, size, size, kFaceDark);

    // The face with a bevel, then the display window.
    p.setPaintColour(kFace);
    p.paintBox(CBounds(0, 0, size - 1, size - 1));
    p.setLineColour(kFaceLight);
    p.outlineBox(CBounds(0, 0, size - 1, size - 1));
    const CBounds display(u(8), u(8), size - 1 - u(8), size - 1 - u(8));
    p.setPaintColour(kDisplay);
    p.paintBox(CBounds(display.left - 1, display.top - 1, display.right + 1, display.bottom + 1));

    // Grid: thirds of the display (only where there is room for it).
    p.setLineColour(kAmber);
    if (size >= 24) {
        for (int i = 1; i < 3; ++i) {
            const int x = display.left + display.width() * i / 3;
            const int y = display.top + display.height() * i / 3;
            p.moveTo(CPos(x, display.top));
            p.lineTo(CPos(x, display.bottom + 1));
            p.moveTo(CPos(display.left, y));
            p.lineTo(CPos(display.right + 1, y));
        }
    }
    // The characteristic: 1:1 up to the threshold, then flat.
    const CPos curve[] = {
        CPos(display.left, display.bottom),
        CPos(display.left + display.width() * 5 / 9, display.bottom - display.height() * 5 / 9),
        CPos(display.right, display.top + display.height() * 2 / 9),
    };
    p.setLineColour(kGreenLit);
    p.setLineWidth(std::max(1, size / 20));
    p.drawPolyline(curve, 3);
    p.setLineWidth(1);
    // The level dot on the knee.
    const int r = std::max(1, size / 16);
    p.setPaintColour(kAmberLit);
    p.paintEllipse(CBounds(curve[1].x - r - 1, curve[1].y - r - 1, curve[1].x + r, curve[1].y + r));
    return p.bitmap();
}

}  // namespace icon_art
