// tool_button.h: CToolButton, one bitmap button of the toolbar (also the
// flag areas of the info window). Its bitmap holds the released image above
// the pressed one; the hit test is strict, so the edge pixels do not count.
#pragma once

#include "platform/draw_context.h"
#include "platform/surface.h"

namespace app {

class CToolButton {
public:
    CToolButton(int x, int y, int width, int height, const platform::Surface* source,
                platform::DrawContext* target, int sourceX, int sourceY, int pressedOffset);

    bool hitTest(int px, int py) const {
        return px > x && px < x + width && py > y && py < y + height;
    }
    // Copies the released or pressed image to the target; nothing without both.
    void draw(bool pressed) const;

    int left() const { return x; }
    int top() const { return y; }

private:
    int x, y, width, height;
    const platform::Surface* sourceDC;
    platform::DrawContext* targetDC;
    int sourceX, sourceY;
    int pressedOffset;
};

}  // namespace app
