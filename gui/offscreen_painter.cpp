// offscreen_painter.cpp: COffscreenPainter.
#include "gui/offscreen_painter.h"

#include <vector>

#include "gui/panel.h"
#include "platform/display_scale.h"
#include "platform/window.h"

namespace {

double scaleOf(CPanel* panel) {
    return panel && panel->window() ? platform::windowScale(panel->window()) : 1.0;
}

// Displays make an offscreen painter for every paint, of the same few sizes;
// handing the pixel memory on to the next one saves the allocation and the
// fresh pages (a large share of a paint at the higher display scales).
constexpr std::size_t kSpareBitmaps = 4;
thread_local std::vector<platform::Surface> tSpareBitmaps;

platform::Surface takeBitmap(int width, int height, double scale, platform::Pixel fill) {
    platform::Surface s;
    if (!tSpareBitmaps.empty()) {
        s = std::move(tSpareBitmaps.back());
        tSpareBitmaps.pop_back();
    }
    s.resizeLogical(width, height, platform::nearestSupportedScale(scale), fill);
    return s;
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
      bitmap_(takeBitmap(width_, height_, scale, platform::toPixel(background.value()))) {
    memory_.setTarget(&bitmap_);
    attachContext(&memory_);
    // The text colour the state table promises; a fresh context would write
    // black text otherwise.
    setTextColour(textColour());
    // The bitmap starts filled with the background; the painter's state
    // says so too (paint and line colour).
    setPaintColour(background);
    setLineColour(background);
}

COffscreenPainter::~COffscreenPainter() {
    attachContext(nullptr);
    if (tSpareBitmaps.size() < kSpareBitmaps) tSpareBitmaps.push_back(std::move(bitmap_));
}

void COffscreenPainter::copyTo(CPainter& target, CBounds dest, CPos from) {
    if (!target.context()) return;
    target.context()->copyFrom(memory_, platform::Point{dest.left, dest.top},
                               platform::Size{dest.width(), dest.height()}, toPoint(from));
}
