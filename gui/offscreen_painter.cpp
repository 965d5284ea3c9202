// offscreen_painter.cpp: COffscreenPainter.
#include "gui/offscreen_painter.h"

#include <cmath>
#include <vector>

#include "gui/panel.h"
#include "gui/picture.h"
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

// Pixels left as they were: the caller fills or covers them.
platform::Surface takeBitmap(int width, int height, double scale) {
    platform::Surface s;
    if (!tSpareBitmaps.empty()) {
        s = std::move(tSpareBitmaps.back());
        tSpareBitmaps.pop_back();
    }
    s.resizeLogicalUnfilled(width, height, platform::nearestSupportedScale(scale));
    return s;
}

}  // namespace

COffscreenPainter::COffscreenPainter(CPanel* panel, int width, int height, CRgb background)
    : COffscreenPainter(panel, width, height, background, scaleOf(panel)) {}

COffscreenPainter::COffscreenPainter(CPanel* panel, int width, int height, CRgb background,
                                     double scale)
    : COffscreenPainter(panel, width, height, background, scale, Unfilled{}) {
    bitmap_.fill(platform::toPixel(background.value()));
}

COffscreenPainter::COffscreenPainter(CPanel* panel, int width, int height, CRgb background,
                                     CPicture* picture, CBounds dest, CPos from)
    : COffscreenPainter(panel, width, height, background, scaleOf(panel), Unfilled{}) {
    const platform::Surface* pixels = picture ? picture->bitmapAt(bitmap_.scale()) : nullptr;
    const platform::Rect cover =
        pixels ? memory_.copyCover(*pixels, toPoint(dest.topLeft()),
                                   platform::Size{dest.width(), dest.height()}, toPoint(from))
               : platform::Rect{};
    const bool whole = cover.left <= 0 && cover.top <= 0 && cover.right >= bitmap_.width() &&
                       cover.bottom >= bitmap_.height();
    if (!whole) bitmap_.fill(platform::toPixel(background.value()));
    if (picture) picture->draw(*this, dest, from);
}

COffscreenPainter::COffscreenPainter(CPanel* panel, int width, int height, CRgb background,
                                     double scale, Unfilled)
    : CPainter(panel, nullptr, nullptr),
      width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      background_(background),
      bitmap_(takeBitmap(width_, height_, scale)) {
    memory_.setTarget(&bitmap_);
    attachContext(&memory_);
    // The text colour the state table promises; a fresh context would write
    // black text otherwise.
    setTextColour(textColour());
    // The bitmap starts as the background; the painter's state says so too
    // (paint and line colour).
    setPaintColour(background);
    setLineColour(background);
}

bool COffscreenPainter::coversExactly(const CPainter& target, CBounds dest) {
    const platform::DrawContext* context = target.context();
    if (!context || dest.width() <= 0 || dest.height() <= 0) return false;
    const double scale = context->scale();
    const platform::Rect device = context->deviceRect(toRect(dest));
    return device.width() == static_cast<int>(std::floor(dest.width() * scale)) &&
           device.height() == static_cast<int>(std::floor(dest.height() * scale));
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
