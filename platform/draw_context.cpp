// draw_context.cpp: DrawContext, drawing into a surface.
//
// Contents: helpers, target and drawing tools, device primitives, slanted lines, lines, areas,
// pixels and text, block transfers.
//
// Clip, origin and every coordinate handed in are logical; the device clip
// (deviceClip_, deviceExcluded_) is the logical one mapped by the target's
// scale, and the primitives below work on it.
#include "platform/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "platform/display_scale.h"

namespace platform {

// ---- helpers ------------------------------------------------------------------------------------

namespace {

Rect intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Rect surfaceBounds(const Surface* s) {
    return s ? Rect{0, 0, s->logicalWidth(), s->logicalHeight()} : Rect{};
}

Rect offset(const Rect& r, Point by) {
    return Rect{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// Device coordinates are kept within +-2^30, far outside any surface.
int clampDevice(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, -(std::int64_t{1} << 30), std::int64_t{1} << 30));
}

int floorDiv2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Calls fn(x0, x1) for the visible pieces of row y between x0 and x1 - 1:
// the part inside clip, minus the excluded rectangles from `first` on.
template <typename Fn>
void forEachVisiblePiece(const std::vector<Rect>& excluded, std::size_t first, int y, int x0,
                         int x1, Fn&& fn) {
    for (std::size_t i = first; i < excluded.size(); ++i) {
        const Rect& e = excluded[i];
        if (y < e.top || y >= e.bottom || e.right <= x0 || e.left >= x1) continue;
        if (e.left > x0) forEachVisiblePiece(excluded, i + 1, y, x0, e.left, fn);
        if (e.right < x1) forEachVisiblePiece(excluded, i + 1, y, e.right, x1, fn);
        return;
    }
    fn(x0, x1);
}

Pixel blend(Pixel dst, Pixel src, unsigned coverage) {
    if (coverage >= 255) return src;
    const unsigned inverse = 255 - coverage;
    Pixel out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned d = (dst >> shift) & 0xFFu;
        const unsigned s = (src >> shift) & 0xFFu;
        out |= ((s * coverage + d * inverse + 127) / 255) << shift;
    }
    return out;
}

// The row loops below are most of a paint; at -O2 gcc leaves them scalar.
#if defined(__GNUC__) && !defined(__clang__)
#define DRAW_VECTORIZE __attribute__((optimize("tree-vectorize")))
#else
#define DRAW_VECTORIZE
#endif

DRAW_VECTORIZE void fillRow(Pixel* __restrict dst, int count, Pixel color) {
    for (int i = 0; i < count; ++i) dst[i] = color;
}

// Source and destination rows never overlap here (a copy within one surface
// goes through a snapshot), which lets the compiler vectorise the select.
DRAW_VECTORIZE void keyedCopyRow(Pixel* __restrict dst, const Pixel* __restrict src, int count,
                                 Pixel key) {
    for (int i = 0; i < count; ++i) {
        const Pixel s = src[i];
        dst[i] = (s & 0xFFFFFFu) == key ? dst[i] : s;
    }
}

const std::shared_ptr<const Font>& defaultFont() {
    static const auto* font = new std::shared_ptr<const Font>(Font::create(FontRequest{}));
    return *font;
}

}  // namespace

// ---- target and drawing tools -------------------------------------------------------------------

DrawContext::DrawContext(Surface& target) { setTarget(&target); }

DrawContext::DrawContext(Surface& target, Point origin, Rect clip) {
    setTarget(&target);
    origin_ = origin;
    setClip(clip);
}

void DrawContext::setTarget(Surface* target) {
    target_ = target;
    scale_ = target ? target->scale() : 1.0;
    origin_ = Point{};
    clip_ = surfaceBounds(target);
    excluded_.clear();
    joinable_ = false;
    updateDeviceClip();
}

void DrawContext::setClip(Rect surfaceRect) {
    clip_ = intersect(surfaceRect, surfaceBounds(target_));
    excluded_.clear();
    updateDeviceClip();
}

void DrawContext::intersectClip(Rect surfaceRect) {
    clip_ = intersect(clip_, surfaceRect);
    updateDeviceClip();
}

void DrawContext::excludeClip(Rect surfaceRect) {
    if (!surfaceRect.empty()) excluded_.push_back(surfaceRect);
    updateDeviceClip();
}

void DrawContext::keepExclusions(std::size_t count) {
    if (count >= excluded_.size()) return;
    excluded_.resize(count);
    updateDeviceClip();
}

Rect DrawContext::deviceRect(Rect logical) const {
    return toDevice(offset(logical, origin_), scale_);
}

void DrawContext::updateDeviceClip() {
    const Rect device{0, 0, target_ ? target_->width() : 0, target_ ? target_->height() : 0};
    deviceClip_ = intersect(toDevice(clip_, scale_), device);
    deviceExcluded_.clear();
    for (const Rect& e : excluded_) deviceExcluded_.push_back(toDevice(e, scale_));
}

bool DrawContext::isVisible(Point logical) const {
    const int x = logical.x + origin_.x;
    const int y = logical.y + origin_.y;
    if (!target_ || x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom)
        return false;
    for (const Rect& e : excluded_)
        if (x >= e.left && x < e.right && y >= e.top && y < e.bottom) return false;
    return true;
}

Pen DrawContext::setPen(const Pen& pen) {
    Pen old = pen_;
    pen_ = pen;
    joinable_ = false;
    return old;
}

Brush DrawContext::setBrush(const Brush& brush) {
    Brush old = brush_;
    brush_ = brush;
    return old;
}

std::shared_ptr<const Font> DrawContext::setFont(std::shared_ptr<const Font> font) {
    std::shared_ptr<const Font> old = this->font();
    font_ = std::move(font);
    return old;
}

const std::shared_ptr<const Font>& DrawContext::font() const {
    return font_ ? font_ : defaultFont();
}

ColorValue DrawContext::setTextColor(ColorValue color) {
    return std::exchange(textColor_, color & 0xFFFFFFu);
}

ColorValue DrawContext::setBackgroundColor(ColorValue color) {
    return std::exchange(backgroundColor_, color & 0xFFFFFFu);
}

BackgroundMode DrawContext::setBackgroundMode(BackgroundMode mode) {
    return std::exchange(backgroundMode_, mode);
}

// ---- device primitives --------------------------------------------------------------------------

void DrawContext::fillSpan(int y, int x0, int x1, Pixel color) {
    if (!target_ || y < deviceClip_.top || y >= deviceClip_.bottom) return;
    x0 = std::max(x0, deviceClip_.left);
    x1 = std::min(x1, deviceClip_.right);
    if (x0 >= x1) return;
    Pixel* row = target_->row(y);
    forEachVisiblePiece(deviceExcluded_, 0, y, x0, x1,
                        [&](int a, int b) { fillRow(row + a, b - a, color); });
}

inline void DrawContext::plot(int x, int y, Pixel color) {
    if (!target_ || x < deviceClip_.left || x >= deviceClip_.right || y < deviceClip_.top ||
        y >= deviceClip_.bottom)
        return;
    for (const Rect& e : deviceExcluded_)
        if (x >= e.left && x < e.right && y >= e.top && y < e.bottom) return;
    target_->at(x, y) = color;
}

// coverage[i] belongs to pixel x0 + i; x0..x1-1 already lies within the
// clip's columns.
void DrawContext::blendSpan(int y, int x0, int x1, Pixel color, const float* coverage) {
    if (!target_ || y < deviceClip_.top || y >= deviceClip_.bottom || x0 >= x1) return;
    Pixel* row = target_->row(y);
    forEachVisiblePiece(deviceExcluded_, 0, y, x0, x1, [&](int a, int b) {
        for (int x = a; x < b; ++x) {
            const float c = coverage[x - x0];
            if (c > 0.0f) row[x] = blend(row[x], color, static_cast<unsigned>(c * 255.0f + 0.5f));
        }
    });
}

void DrawContext::fillSurfaceRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                                  Pixel color) {
    const int x0 = clampDevice(toDevice(l, scale_)), x1 = clampDevice(toDevice(r, scale_));
    const int y0 = std::max(clampDevice(toDevice(t, scale_)), deviceClip_.top);
    const int y1 = std::min(clampDevice(toDevice(b, scale_)), deviceClip_.bottom);
    for (int y = y0; y < y1; ++y) fillSpan(y, x0, x1, color);
}

void DrawContext::plotLogical(std::int64_t x, std::int64_t y, Pixel color) {
    if (scale_ == 1.0) {
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            plot(static_cast<int>(x), static_cast<int>(y), color);
        return;
    }
    fillSurfaceRect(x, y, x + 1, y + 1, color);
}

void DrawContext::stamp(std::int64_t x, std::int64_t y, int width, Pixel color) {
    if (width <= 1) {
        plotLogical(x, y, color);
        return;
    }
    const int lo = -(width / 2);
    const int hi = lo + width - 1;
    if (width <= 3) {
        fillSurfaceRect(x + lo, y + lo, x + hi + 1, y + hi + 1, color);
        return;
    }
    // Wider pens get a round stamp (round caps and joins).
    const double centre = (lo + hi) / 2.0;
    const double r2 = (width / 2.0) * (width / 2.0);
    for (int dy = lo; dy <= hi; ++dy) {
        const double ddy = dy - centre;
        const double half = std::sqrt(std::max(0.0, r2 - ddy * ddy));
        const int a = static_cast<int>(std::ceil(centre - half));
        const int b = static_cast<int>(std::floor(centre + half));
        fillSurfaceRect(x + std::max(a, lo), y + dy, x + std::min(b, hi) + 1, y + dy + 1, color);
    }
}

// ---- slanted lines ------------------------------------------------------------------------------
//
// A slanted solid line is a band of the pen's width (in device pixels)
// around the segment between the centres of its end pixels: round at the
// start, cut square half a logical pixel before the end point, so the end
// point stays out as it does for a stepped line. A pixel's coverage is
// max(0, min(1, half width + 1/2 - distance)), exact for a band along the
// pixel grid and a good estimate elsewhere. A line that starts where the
// previous one ended (same pen) takes the union with it: where the previous
// band already covered a pixel, only the difference is added.

namespace {

double bandCoverage(double u, double v, double halfWidth, double endCut) {
    const double distance = u < 0.0 ? std::sqrt(u * u + v * v) : std::abs(v);
    double c = std::clamp(halfWidth + 0.5 - distance, 0.0, 1.0);
    if (u > endCut - 0.5) c *= std::clamp(endCut + 0.5 - u, 0.0, 1.0);
    return c;
}

}  // namespace

void DrawContext::strokeSlanted(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                std::int64_t y1) {
    // Surface coordinates (logical) in, device coordinates from here on.
    Segment seg;
    // The device pixel x covers [x, x + 1); a logical pixel's centre lies at
    // (x + 1/2) * scale. A pen of even width is centred half a pixel up and
    // left, where the square stamps of straight lines have their middle, so
    // the two kinds of line meet without a step.
    const int penWidth = std::clamp(pen_.width, 1, 1000);
    const double centre = penWidth % 2 == 0 ? 0.0 : 0.5;
    seg.ax = (static_cast<double>(x0) + centre) * scale_;
    seg.ay = (static_cast<double>(y0) + centre) * scale_;
    seg.bx = (static_cast<double>(x1) + centre) * scale_;
    seg.by = (static_cast<double>(y1) + centre) * scale_;
    seg.halfWidth = penWidth * scale_ * 0.5;
    const double dx = seg.bx - seg.ax, dy = seg.by - seg.ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    seg.endCut = length - 0.5 * scale_;
    const double ux = dx / length, uy = dy / length;  // along
    const double nx = -uy, ny = ux;                   // across
    const bool join = joinable_ && lastSegment_.bx == seg.ax && lastSegment_.by == seg.ay;
    const Segment prev = lastSegment_;
    const double pdx = prev.bx - prev.ax, pdy = prev.by - prev.ay;
    const double plen = std::sqrt(pdx * pdx + pdy * pdy);
    const double pux = join ? pdx / plen : 0, puy = join ? pdy / plen : 0;
    lastSegment_ = seg;
    joinable_ = true;

    const double reach = seg.halfWidth + 1.0;
    const double top = std::min(seg.ay, seg.by) - reach, bottom = std::max(seg.ay, seg.by) + reach;
    const int row0 = std::max(deviceClip_.top, static_cast<int>(std::max(-1e9, std::floor(top))));
    const int row1 =
        std::min(deviceClip_.bottom, static_cast<int>(std::min(1e9, std::ceil(bottom))) + 1);
    const Pixel ink = toPixel(pen_.color);
    for (int y = row0; y < row1; ++y) {
        const double py = y + 0.5;
        // Columns where the band (widened by a pixel) crosses this row:
        // |across| <= reach and -reach <= along <= length + reach, both
        // linear in x.
        double lo = deviceClip_.left, hi = deviceClip_.right;
        const auto limit = [&](double k, double c, double a, double b) {
            // a <= k * (x + 0.5) + c <= b
            if (std::abs(k) < 1e-12) {
                if (c < a || c > b) hi = lo - 1;
                return;
            }
            double e0 = (a - c) / k - 0.5, e1 = (b - c) / k - 0.5;
            if (e0 > e1) std::swap(e0, e1);
            lo = std::max(lo, std::floor(e0));
            hi = std::min(hi, std::ceil(e1) + 1.0);
        };
        limit(nx, ny * (py - seg.ay) - nx * seg.ax, -reach, reach);
        limit(ux, uy * (py - seg.ay) - ux * seg.ax, -reach, length + reach);
        if (lo >= hi) continue;
        const int xa = static_cast<int>(lo), xb = static_cast<int>(hi);
        coverage_.assign(static_cast<std::size_t>(xb - xa), 0.0f);
        bool any = false;
        for (int x = xa; x < xb; ++x) {
            const double px = x + 0.5;
            const double rx = px - seg.ax, ry = py - seg.ay;
            double c =
                bandCoverage(rx * ux + ry * uy, rx * nx + ry * ny, seg.halfWidth, seg.endCut);
            if (c <= 0.0) continue;
            if (join) {
                const double qx = px - prev.ax, qy = py - prev.ay;
                const double before = bandCoverage(qx * pux + qy * puy, -qx * puy + qy * pux,
                                                   prev.halfWidth, prev.endCut);
                c = before >= 1.0 ? 0.0 : std::max(0.0, c - before) / (1.0 - before);
            }
            coverage_[static_cast<std::size_t>(x - xa)] = static_cast<float>(c);
            any = any || c > 0.0;
        }
        if (any) blendSpan(y, xa, xb, ink, coverage_.data());
    }
}

void DrawContext::strokeLine(Point from, Point to) {
    if (!target_ || pen_.style == PenStyle::None) return;
    const bool dotted = pen_.style == PenStyle::Dotted && pen_.width <= 1;
    const Pixel ink = toPixel(pen_.color);
    const Pixel gap = toPixel(backgroundColor_);
    const bool fillGaps = backgroundMode_ == BackgroundMode::Opaque;
    std::int64_t x = std::int64_t{from.x} + origin_.x;
    std::int64_t y = std::int64_t{from.y} + origin_.y;
    std::int64_t ex = std::int64_t{to.x} + origin_.x;
    std::int64_t ey = std::int64_t{to.y} + origin_.y;
    const int reach = std::clamp(pen_.width, 1, 1000);
    const auto steps = [](std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
        return std::max(ax > bx ? ax - bx : bx - ax, ay > by ? ay - by : by - ay);
    };
    if (x == ex && y == ey) return;
    // A line wholly outside the clip only moves the dot pattern on.
    if (std::max(x, ex) + reach < clip_.left || std::min(x, ex) - reach >= clip_.right ||
        std::max(y, ey) + reach < clip_.top || std::min(y, ey) - reach >= clip_.bottom) {
        dotPhase_ = static_cast<int>((dotPhase_ + steps(x, y, ex, ey)) % (2 * kDotLength));
        joinable_ = false;
        return;
    }
    const bool straight = x == ex || y == ey;
    if (!dotted && straight && reach <= 3) {
        // The stamps of every covered pixel make one rectangle.
        joinable_ = false;
        const int lo = -(reach / 2), hi = lo + reach - 1;
        const std::int64_t l = x == ex ? x : (x < ex ? x : ex + 1);
        const std::int64_t r = x == ex ? x + 1 : (x < ex ? ex : x + 1);
        const std::int64_t t = y == ey ? y : (y < ey ? y : ey + 1);
        const std::int64_t b = y == ey ? y + 1 : (y < ey ? ey : y + 1);
        fillSurfaceRect(l + lo, t + lo, r + hi, b + hi, ink);
        return;
    }
    if (!dotted && !straight) {
        strokeSlanted(x, y, ex, ey);
        return;
    }
    joinable_ = false;
    // A very long line is cut to the clip (with a margin) first, so it costs
    // what its visible part costs; ordinary lines are stepped whole, exactly.
    if (steps(x, y, ex, ey) > 4096) {
        const double margin = reach + 2.0;
        const double box[4] = {clip_.left - margin, clip_.right + margin, clip_.top - margin,
                               clip_.bottom + margin};
        const double x0 = static_cast<double>(x), y0 = static_cast<double>(y);
        const double ddx = static_cast<double>(ex - x), ddy = static_cast<double>(ey - y);
        double t0 = 0.0, t1 = 1.0;
        const double p[4] = {-ddx, ddx, -ddy, ddy};
        const double q[4] = {x0 - box[0], box[1] - x0, y0 - box[2], box[3] - y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0.0) {
                if (q[i] < 0.0) t1 = -1.0;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            dotPhase_ = static_cast<int>((dotPhase_ + steps(x, y, ex, ey)) % (2 * kDotLength));
            return;
        }
        const std::int64_t cx0 = std::llround(x0 + t0 * ddx), cy0 = std::llround(y0 + t0 * ddy);
        dotPhase_ = static_cast<int>((dotPhase_ + steps(x, y, cx0, cy0)) % (2 * kDotLength));
        if (t1 < 1.0) ex = std::llround(x0 + t1 * ddx), ey = std::llround(y0 + t1 * ddy);
        x = cx0, y = cy0;
    }
    const std::int64_t dx = ex > x ? ex - x : x - ex;
    const std::int64_t dy = -(ey > y ? ey - y : y - ey);
    const int sx = x < ex ? 1 : -1;
    const int sy = y < ey ? 1 : -1;
    std::int64_t err = dx + dy;
    const int width = reach;
    while (x != ex || y != ey) {
        if (dotted) {
            const bool on = (dotPhase_ / kDotLength) % 2 == 0;
            dotPhase_ = (dotPhase_ + 1) % (2 * kDotLength);
            if (on)
                plotLogical(x, y, ink);
            else if (fillGaps)
                plotLogical(x, y, gap);
        } else {
            stamp(x, y, width, ink);
        }
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void DrawContext::strokeDevicePixels(const std::vector<Point>& devicePoints) {
    if (pen_.style == PenStyle::None) return;
    const Pixel ink = toPixel(pen_.color);
    for (const Point& p : devicePoints) plot(p.x, p.y, ink);
}

// ---- lines --------------------------------------------------------------------------------------

Point DrawContext::moveTo(Point p) {
    dotPhase_ = 0;
    joinable_ = false;
    return std::exchange(position_, p);
}

void DrawContext::lineTo(Point p) {
    strokeLine(position_, p);
    position_ = p;
}

void DrawContext::polyline(const Point* points, int count) {
    if (!points || count < 2) return;
    const int savedPhase = dotPhase_;
    dotPhase_ = 0;
    joinable_ = false;
    for (int i = 1; i < count; ++i) strokeLine(points[i - 1], points[i]);
    dotPhase_ = savedPhase;
    joinable_ = false;
}

// ---- areas --------------------------------------------------------------------------------------

void DrawContext::fillRect(Rect r, ColorValue color) {
    fillSurfaceRect(std::int64_t{r.left} + origin_.x, std::int64_t{r.top} + origin_.y,
                    std::int64_t{r.right} + origin_.x, std::int64_t{r.bottom} + origin_.y,
                    toPixel(color));
}

void DrawContext::fillRect(Rect r) {
    if (brush_.style == BrushStyle::Solid) fillRect(r, brush_.color);
}

void DrawContext::rectangle(Rect r) {
    if (r.empty()) return;
    if (pen_.style == PenStyle::None) {
        fillRect(r);
        return;
    }
    const int w = std::max(1, pen_.width);
    const Rect inner{r.left + w, r.top + w, r.right - w, r.bottom - w};
    if (!inner.empty()) fillRect(inner);
    if (pen_.style == PenStyle::Dotted && w == 1) {
        const Point saved = position_;
        moveTo({r.left, r.top});
        lineTo({r.right - 1, r.top});
        lineTo({r.right - 1, r.bottom - 1});
        lineTo({r.left, r.bottom - 1});
        lineTo({r.left, r.top});
        position_ = saved;
        return;
    }
    // Solid frames of width w lie inside the rectangle.
    const ColorValue c = pen_.color;
    const int bandH = std::min(w, r.height());
    fillRect({r.left, r.top, r.right, r.top + bandH}, c);
    fillRect({r.left, std::max(r.top, r.bottom - w), r.right, r.bottom}, c);
    fillRect({r.left, r.top, std::min(r.right, r.left + w), r.bottom}, c);
    fillRect({std::max(r.left, r.right - w), r.top, r.right, r.bottom}, c);
}

void DrawContext::polygon(const Point* points, int count) {
    if (!target_ || !points || count < 2) return;
    if (brush_.style == BrushStyle::Solid && count >= 3) {
        // Device rows and columns: the corners at their logical places times
        // the scale, pixels whose device centres lie inside.
        const auto devX = [&](const Point& p) {
            return (static_cast<double>(p.x) + origin_.x) * scale_;
        };
        const auto devY = [&](const Point& p) {
            return (static_cast<double>(p.y) + origin_.y) * scale_;
        };
        double minY = devY(points[0]), maxY = minY;
        for (int i = 1; i < count; ++i) {
            minY = std::min(minY, devY(points[i]));
            maxY = std::max(maxY, devY(points[i]));
        }
        const Pixel p = toPixel(brush_.color);
        std::vector<double> crossings;
        crossings.reserve(static_cast<std::size_t>(count));
        const int firstRow =
            static_cast<int>(std::max(std::floor(minY) - 1.0, double(deviceClip_.top)));
        const int lastRow =
            static_cast<int>(std::min(std::ceil(maxY) + 1.0, double(deviceClip_.bottom)));
        for (int y = firstRow; y < lastRow; ++y) {
            const double yc = y + 0.5;
            crossings.clear();
            for (int i = 0; i < count; ++i) {
                const double ax = devX(points[i]), ay = devY(points[i]);
                const double bx = devX(points[(i + 1) % count]), by = devY(points[(i + 1) % count]);
                if (ay == by) continue;
                const bool spans = (ay <= yc && yc < by) || (by <= yc && yc < ay);
                if (!spans) continue;
                crossings.push_back(ax + (yc - ay) * (bx - ax) / (by - ay));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Pixels whose centres x + 0.5 lie in [from, to), kept
                // within the clip's columns before leaving double.
                const double lo = deviceClip_.left - 1.0, hi = deviceClip_.right + 1.0;
                const int x0 = static_cast<int>(std::clamp(std::ceil(crossings[i] - 0.5), lo, hi));
                const int x1 =
                    static_cast<int>(std::clamp(std::ceil(crossings[i + 1] - 0.5), lo, hi));
                fillSpan(y, x0, x1, p);
            }
        }
    }
    if (pen_.style != PenStyle::None) {
        const int savedPhase = dotPhase_;
        dotPhase_ = 0;
        joinable_ = false;
        for (int i = 0; i < count; ++i) strokeLine(points[i], points[(i + 1) % count]);
        dotPhase_ = savedPhase;
        joinable_ = false;
    }
}

// Ellipses and arcs are antialiased: a pixel's coverage is 1/2 minus its
// centre's (estimated) signed distance from the ellipse inscribed in the
// device rectangle, clamped to 0..1; the pen covers what lies inside the
// ellipse but outside the one inset by the pen's width. The pixels of the
// rectangle's side midpoints are covered fully, so the shape still touches
// all four sides, and no pixel outside the rectangle is touched.
namespace {

struct EllipseGeometry {
    double cx, cy, a, b;

    // Signed distance estimate of (px, py) from the ellipse shrunk by inset
    // on every side (negative inside); +infinity-like when it is empty.
    double distance(double px, double py, double inset) const {
        const double ai = a - inset, bi = b - inset;
        if (ai <= 0.0 || bi <= 0.0) return 1e30;
        const double x = (px - cx) / ai, y = (py - cy) / bi;
        const double f = std::sqrt(x * x + y * y);
        const double gx = x / ai, gy = y / bi;
        const double g = std::sqrt(gx * gx + gy * gy);
        if (f < 1e-12 || g < 1e-12) return -std::min(ai, bi);
        return (f - 1.0) * f / g;
    }
    // Columns of row y that the ellipse shrunk by inset may touch.
    std::pair<double, double> columns(double yc, double inset) const {
        const double ai = a - inset, bi = b - inset;
        if (ai <= 0.0 || bi <= 0.0) return {0.0, 0.0};
        const double t = (yc - cy) / bi;
        if (std::abs(t) >= 1.0) return {cx, cx};
        const double half = ai * std::sqrt(1.0 - t * t);
        return {cx - half, cx + half};
    }
};

double coverageOf(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

}  // namespace

void DrawContext::ellipseCoverage(Rect r, bool fill, bool outline, const ArcSweep* sweep) {
    const Rect d = toDevice(offset(r, origin_), scale_);
    if (d.empty()) return;
    const EllipseGeometry e{(static_cast<double>(d.left) + d.right) / 2.0,
                            (static_cast<double>(d.top) + d.bottom) / 2.0,
                            (static_cast<double>(d.right) - d.left) / 2.0,
                            (static_cast<double>(d.bottom) - d.top) / 2.0};
    const double penWidth = outline ? std::clamp(pen_.width, 1, 1 << 20) * scale_ : 0.0;
    const Pixel brushInk = toPixel(brush_.color);
    const Pixel penInk = toPixel(pen_.color);
    Rect area = intersect(d, deviceClip_);
    if (sweep) area = intersect(area, sweep->bounds(e.a, e.b));
    const int row0 = area.top, row1 = area.bottom;
    const int col0 = area.left, col1 = area.right;
    if (col0 >= col1) return;
    std::vector<float> brushCover, penCover;
    for (int y = row0; y < row1; ++y) {
        const double yc = y + 0.5;
        // The band where the edges lie: between the ellipse grown by a pixel
        // and the one shrunk by the pen and a pixel more; inside that, the
        // brush alone, in full.
        const auto [o0, o1] = e.columns(yc, -1.0);
        const auto [i0, i1] = e.columns(yc, penWidth + 1.5);
        // Clamped in double: far-out ellipses must not overflow an int.
        const auto column = [&](double v, int lo, int hi) {
            return static_cast<int>(
                std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
        };
        const int a = column(std::floor(o0), col0, col1);
        const int b = column(std::ceil(o1) + 1.0, col0, col1);
        if (a >= b) continue;
        const int innerA = column(std::ceil(i0), a, b);
        const int innerB = column(std::floor(i1), innerA, b);
        if (fill && innerA < innerB) fillSpan(y, innerA, innerB, brushInk);
        brushCover.assign(static_cast<std::size_t>(b - a), 0.0f);
        penCover.assign(static_cast<std::size_t>(b - a), 0.0f);
        bool anyBrush = false, anyPen = false;
        for (int x = a; x < b; ++x) {
            if (x >= innerA && x < innerB) continue;
            const double xc = x + 0.5;
            const double outer = coverageOf(e.distance(xc, yc, 0.0));
            if (outer <= 0.0) continue;
            const double inner = outline ? coverageOf(e.distance(xc, yc, penWidth)) : outer;
            const auto i = static_cast<std::size_t>(x - a);
            if (fill && inner > 0.0) {
                brushCover[i] = static_cast<float>(inner);
                anyBrush = true;
            }
            if (outline && outer > inner) {
                if (sweep && !sweep->holds(xc, yc)) continue;
                // Over the brush, the pen takes the rest of the pixel.
                const double rest = fill ? 1.0 - inner : 1.0;
                penCover[i] = static_cast<float>(rest > 0.0 ? (outer - inner) / rest : 1.0);
                anyPen = true;
            }
        }
        if (anyBrush) blendSpan(y, a, b, brushInk, brushCover.data());
        if (anyPen) blendSpan(y, a, b, penInk, penCover.data());
    }
}

void DrawContext::ellipse(Rect r) {
    if (!target_ || r.empty()) return;
    ellipseCoverage(r, brush_.style == BrushStyle::Solid, pen_.style != PenStyle::None, nullptr);
}

Rect DrawContext::ArcSweep::bounds(double a, double b) const {
    // The ends of the arc and the axis points it passes, a pixel wider all
    // round for the antialiased edge.
    constexpr double kHalfPi = std::numbers::pi / 2.0;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    const auto take = [&](double angle) {
        const double x = cx + a * std::cos(angle), y = cy - b * std::sin(angle);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    take(start);
    take(start + sweep);
    for (int k = 0; k < 8; ++k) {
        const double axis = k * kHalfPi;
        if (axis > start && axis < start + sweep) take(axis);
    }
    const auto edge = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); };
    return Rect{edge(std::floor(x0) - 1.0), edge(std::floor(y0) - 1.0), edge(std::ceil(x1) + 2.0),
                edge(std::ceil(y1) + 2.0)};
}

bool DrawContext::ArcSweep::holds(double x, double y) const {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    constexpr double kEpsilon = 1e-9;
    double a = std::atan2(cy - y, x - cx);
    if (a < 0) a += kTwoPi;
    a -= start;
    if (a < -kEpsilon) a += kTwoPi;
    if (a > kTwoPi - kEpsilon) a -= kTwoPi;
    return a <= sweep + kEpsilon;
}

void DrawContext::arc(Rect r, Point from, Point to) {
    if (!target_ || r.empty() || pen_.style == PenStyle::None) return;
    const Rect d = toDevice(offset(r, origin_), scale_);
    if (d.empty()) return;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    ArcSweep s;
    s.cx = (static_cast<double>(d.left) + d.right) / 2.0;
    s.cy = (static_cast<double>(d.top) + d.bottom) / 2.0;
    // Angles grow counter-clockwise on the screen (y points down); the rays
    // aim at the centres of the logical pixels named.
    const auto angleOf = [&](double x, double y) {
        const double a = std::atan2(s.cy - y, x - s.cx);
        return a < 0 ? a + kTwoPi : a;
    };
    const auto centre = [&](int v, int o) { return (static_cast<double>(v) + o + 0.5) * scale_; };
    s.start = angleOf(centre(from.x, origin_.x), centre(from.y, origin_.y));
    s.sweep = angleOf(centre(to.x, origin_.x), centre(to.y, origin_.y)) - s.start;
    if (s.sweep < 0) s.sweep += kTwoPi;
    if (s.sweep < 1e-9) s.sweep = kTwoPi;  // same ray: the whole ellipse
    ellipseCoverage(r, false, true, &s);
}

// ---- pixels and text ----------------------------------------------------------------------------

void DrawContext::setPixel(Point p, ColorValue color) {
    if (isVisible(p))
        plotLogical(std::int64_t{p.x} + origin_.x, std::int64_t{p.y} + origin_.y, toPixel(color));
}

ColorValue DrawContext::getPixel(Point p) const {
    if (!isVisible(p)) return kInvalidColor;
    const Point d = toDevice(Point{p.x + origin_.x, p.y + origin_.y}, scale_);
    if (!target_->contains(d.x, d.y)) return kInvalidColor;
    return fromPixel(target_->at(d.x, d.y));
}

const Font& DrawContext::deviceFont() const {
    const Font& logical = *font();
    if (scale_ == 1.0) return logical;
    if (deviceFontOf_.get() != &logical || !deviceFont_) {
        FontRequest request = logical.request();
        request.height = static_cast<int>(std::lround(logical.height() * scale_));
        deviceFont_ = Font::create(request);
        deviceFontOf_ = font();  // held, so no other font can take its address
    }
    return *deviceFont_;
}

Size DrawContext::textExtent(std::string_view text) const {
    const Font& f = deviceFont();
    if (scale_ == 1.0) return Size{f.textWidth(text), f.cellHeight()};
    // Logical pixels that hold the device extent.
    return Size{static_cast<std::int32_t>(std::ceil(f.textWidth(text) / scale_)),
                static_cast<std::int32_t>(std::ceil(f.cellHeight() / scale_))};
}

void DrawContext::drawText(std::string_view text, Rect r, unsigned flags) {
    if (!target_) return;
    // Placed in device pixels, so centred and right-aligned text sits where
    // the device font's own extent puts it.
    const Font& f = deviceFont();
    const Rect d = toDevice(offset(r, origin_), scale_);
    const Size extent{f.textWidth(text), f.cellHeight()};
    int x = d.left;
    if ((flags & 0x3u) == kTextCenter)
        x = d.left + floorDiv2(d.width() - extent.width);
    else if ((flags & 0x3u) == kTextRight)
        x = d.right - extent.width;
    int y = d.top;
    if (flags & kTextVCenter) y = d.top + floorDiv2(d.height() - extent.height);

    const Rect savedClip = deviceClip_;
    if (!(flags & kTextNoClip)) deviceClip_ = intersect(deviceClip_, d);
    if (!deviceClip_.empty()) drawGlyphs(x, y, text);
    deviceClip_ = savedClip;
}

void DrawContext::textOut(Point p, std::string_view text) {
    const Point d = toDevice(Point{p.x + origin_.x, p.y + origin_.y}, scale_);
    drawGlyphs(d.x, d.y, text);
}

void DrawContext::drawGlyphs(int left, int top, std::string_view text) {
    if (!target_ || deviceClip_.empty()) return;
    const Font& f = deviceFont();
    if (backgroundMode_ == BackgroundMode::Opaque) {
        const int width = f.textWidth(text);
        const Pixel bk = toPixel(backgroundColor_);
        for (int y = top; y < top + f.cellHeight(); ++y) fillSpan(y, left, left + width, bk);
    }
    const Pixel ink = toPixel(textColor_);
    const int baseline = top + f.ascent();
    const Rect& clip = deviceClip_;
    f.forEachGlyph(text, [&](const Glyph& g, int penX) {
        const int gx = left + penX + g.left;
        const int gy = baseline - g.top;
        const int y0 = std::max(gy, clip.top);
        const int y1 = std::min(gy + g.height, clip.bottom);
        const int x0 = std::max(gx, clip.left);
        const int x1 = std::min(gx + g.width, clip.right);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* cov =
                g.coverage + static_cast<std::ptrdiff_t>(y - gy) * g.width - gx;
            Pixel* row = target_->row(y);
            forEachVisiblePiece(deviceExcluded_, 0, y, x0, x1, [&](int a, int b) {
                for (int xx = a; xx < b; ++xx)
                    if (cov[xx]) row[xx] = blend(row[xx], ink, cov[xx]);
            });
        }
    });
}

// ---- block transfers ----------------------------------------------------------------------------

void DrawContext::blit(const Surface& src, Point srcOrigin, Point dest, Size size, Point srcPos,
                       bool keyed, Pixel key) {
    if (!target_ || size.width <= 0 || size.height <= 0) return;
    const double srcScale = src.scale();
    // The logical rectangles (surface coordinates) on both sides.
    const std::int64_t lx = std::int64_t{dest.x} + origin_.x;
    const std::int64_t ly = std::int64_t{dest.y} + origin_.y;
    const std::int64_t sxl = std::int64_t{srcPos.x} + srcOrigin.x;
    const std::int64_t syl = std::int64_t{srcPos.y} + srcOrigin.y;
    if (srcScale != scale_) {
        // A source drawn at another scale: each device pixel takes the source
        // pixel under its centre.
        const Rect d = toDevice(Rect{clampDevice(lx), clampDevice(ly), clampDevice(lx + size.width),
                                     clampDevice(ly + size.height)},
                                scale_);
        const Rect area = intersect(d, deviceClip_);
        for (int y = area.top; y < area.bottom; ++y) {
            const double logicalY = (y + 0.5) / scale_ - static_cast<double>(ly) + syl;
            const auto sy = static_cast<std::int64_t>(std::floor(logicalY * srcScale));
            if (sy < 0 || sy >= src.height()) continue;
            const Pixel* s = src.row(static_cast<int>(sy));
            Pixel* row = target_->row(y);
            forEachVisiblePiece(deviceExcluded_, 0, y, area.left, area.right, [&](int a, int b) {
                for (int x = a; x < b; ++x) {
                    const double logicalX = (x + 0.5) / scale_ - static_cast<double>(lx) + sxl;
                    const auto sx = static_cast<std::int64_t>(std::floor(logicalX * srcScale));
                    if (sx < 0 || sx >= src.width()) continue;
                    const Pixel p = s[sx];
                    if (!keyed || (p & 0xFFFFFFu) != key) row[x] = p;
                }
            });
        }
        return;
    }
    const DeviceCopy c = deviceCopy(src, srcOrigin, dest, size, srcPos);
    int dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
    // Trim to the destination clip.
    const int cx0 = std::max(dx, deviceClip_.left), cy0 = std::max(dy, deviceClip_.top);
    const int cx1 = std::min(dx + w, deviceClip_.right), cy1 = std::min(dy + h, deviceClip_.bottom);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    sx += cx0 - dx, sy += cy0 - dy;
    dx = cx0, dy = cy0;
    w = cx1 - cx0, h = cy1 - cy0;

    // A copy within one surface may overlap: read from a snapshot.
    Surface snapshot;
    const Surface* from = &src;
    if (&src == target_) {
        snapshot.resize(w, h);
        for (int j = 0; j < h; ++j) std::copy_n(src.row(sy + j) + sx, w, snapshot.row(j));
        from = &snapshot;
        sx = 0, sy = 0;
    }
    for (int j = 0; j < h; ++j) {
        const Pixel* s = from->row(sy + j) + sx - dx;  // indexed by destination x
        Pixel* d = target_->row(dy + j);
        forEachVisiblePiece(deviceExcluded_, 0, dy + j, dx, dx + w, [&](int a, int b) {
            if (!keyed) {
                std::copy(s + a, s + b, d + a);
                return;
            }
            keyedCopyRow(d + a, s + a, b - a, key);
        });
    }
}

DrawContext::DeviceCopy DrawContext::deviceCopy(const Surface& src, Point srcOrigin, Point dest,
                                                Size size, Point srcPos) const {
    const std::int64_t lx = std::int64_t{dest.x} + origin_.x;
    const std::int64_t ly = std::int64_t{dest.y} + origin_.y;
    const std::int64_t sxl = std::int64_t{srcPos.x} + srcOrigin.x;
    const std::int64_t syl = std::int64_t{srcPos.y} + srcOrigin.y;
    DeviceCopy c;
    c.dx = clampDevice(toDevice(lx, scale_));
    c.dy = clampDevice(toDevice(ly, scale_));
    c.sx = clampDevice(toDevice(sxl, scale_));
    c.sy = clampDevice(toDevice(syl, scale_));
    c.w = clampDevice(toDevice(lx + size.width, scale_)) - c.dx;
    c.h = clampDevice(toDevice(ly + size.height, scale_)) - c.dy;
    // Trim to the source surface: pixels with no source stay as they are.
    if (c.sx < 0) c.w += c.sx, c.dx -= c.sx, c.sx = 0;
    if (c.sy < 0) c.h += c.sy, c.dy -= c.sy, c.sy = 0;
    c.w = std::min(c.w, src.width() - c.sx);
    c.h = std::min(c.h, src.height() - c.sy);
    return c;
}

Rect DrawContext::copyCover(const Surface& src, Point dest, Size size, Point srcPos) const {
    if (size.width <= 0 || size.height <= 0 || src.scale() != scale_) return Rect{};
    const DeviceCopy c = deviceCopy(src, Point{}, dest, size, srcPos);
    if (c.w <= 0 || c.h <= 0) return Rect{};
    return Rect{c.dx, c.dy, c.dx + c.w, c.dy + c.h};
}

void DrawContext::copyFrom(const DrawContext& src, Point dest, Size size, Point srcPos) {
    if (src.target_) blit(*src.target_, src.origin_, dest, size, srcPos, false, 0);
}

void DrawContext::copyFrom(const Surface& src, Point dest, Size size, Point srcPos) {
    blit(src, Point{}, dest, size, srcPos, false, 0);
}

void DrawContext::copyKeyedFrom(const DrawContext& src, Point dest, Size size, Point srcPos,
                                ColorValue key) {
    if (src.target_) blit(*src.target_, src.origin_, dest, size, srcPos, true, toPixel(key));
}

void DrawContext::copyKeyedFrom(const Surface& src, Point dest, Size size, Point srcPos,
                                ColorValue key) {
    blit(src, Point{}, dest, size, srcPos, true, toPixel(key));
}

}  // namespace platform
