// offscreen_painter.cpp: COffscreenPainter.
#include "gui/offscreen_painter.h"

#include "gui/panel.h"
#include "platform/display_scale.h"
#include "platform/window.h"

namespace {

double scaleOf(CPanel* panel) {
    return panel && panel->window() ? platform::windowScale(panel->window()) : 1.0;
}

}  // namespace

COffscreenPainter::COffscreenPainter(CPanel* panel, int width, int height, CRgb background)
    : COffscreenPainter(panel, width, height, background, scaleOf(panel)) {}

COffscreenPainter::COffscreenPainter(CPanel* panel, int width, int height, CRgb background,
                                     double scale)
    : CPainter(panel, nullptr, nullptr),
      width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      background_(background),
      bitmap_(platform::Surface::forLogical(width_, height_, platform::nearestSupportedScale(scale),
                                            platform::toPixel(background.value()))) {
    memory_.setTarget(&bitmap_);
    attachContext(&memory_);
    // The text colour the state table promises; a fresh context would write
    // black text otherwise.
    setTextColour(textColour());
    setPaintColour(background);
    setLineColour(background);
    paintBox(CBounds(0, 0, width_, height_));
    outlineBox(CBounds(0, 0, width_, height_));
}

COffscreenPainter::~COffscreenPainter() { attachContext(nullptr); }

void COffscreenPainter::copyTo(CPainter& target, CBounds dest, CPos from) {
    if (!target.context()) return;
    target.context()->copyFrom(memory_, platform::Point{dest.left, dest.top},
                               platform::Size{dest.width(), dest.height()}, toPoint(from));
}
