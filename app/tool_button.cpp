/*
 * Copies one button's image from a source surface to a target context; it keeps both as plain
 * pointers, so they must stay valid while draw() can be called.
 */
#include "app/tool_button.h"

namespace app {

CToolButton::CToolButton(int px, int py, int w, int h, const platform::Surface* source,
                         platform::DrawContext* target, int sx, int sy, int offset)
    : x(px),
      y(py),
      width(w),
      height(h),
      sourceDC(source),
      targetDC(target),
      sourceX(sx),
      sourceY(sy),
      pressedOffset(offset) {}

void CToolButton::draw(bool pressed) const {
    if (!sourceDC || !targetDC) return;
    // With sourceY 10 and pressedOffset 20, a pressed button copies from row 30.
    targetDC->copyFrom(*sourceDC, platform::Point{x, y}, platform::Size{width, height},
                       platform::Point{sourceX, sourceY + (pressed ? pressedOffset : 0)});
}

}  // namespace app
