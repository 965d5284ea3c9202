// draw_context.cpp: DrawContext, drawing into a surface.
//
// Contents: helpers, target and drawing tools, surface-coordinate primitives, lines, areas, pixels
// and text, block transfers.
#include "platform/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/ellipse_spans.h"

namespace platform {

// ---- helpers ------------------------------------------------------------------------------------

namespace {

Rect intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Rect surfaceBounds(const Surface* s) { return s ? Rect{0, 0, s->width(), s->height()} : Rect{}; }

Rect offset(const Rect& r, Point by) {
    return Rect{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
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
    origin_ = Point{};
    clip_ = surfaceBounds(target);
    excluded_.clear();
}

void DrawContext::setClip(Rect surfaceRect) {
    clip_ = intersect(surfaceRect, surfaceBounds(target_));
    excluded_.clear();
}

void DrawContext::intersectClip(Rect surfaceRect) { clip_ = intersect(clip_, surfaceRect); }

void DrawContext::excludeClip(Rect surfaceRect) {
    if (!surfaceRect.empty()) excluded_.push_back(surfaceRect);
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

// ---- surface-coordinate primitives --------------------------------------------------------------

void DrawContext::fillSpan(int y, int x0, int x1, Pixel color) {
    if (!target_ || y < clip_.top || y >= clip_.bottom) return;
    x0 = std::max(x0, clip_.left);
    x1 = std::min(x1, clip_.right);
    if (x0 >= x1) return;
    Pixel* row = target_->row(y);
    forEachVisiblePiece(excluded_, 0, y, x0, x1,
                        [&](int a, int b) { fillRow(row + a, b - a, color); });
}

inline void DrawContext::plot(int x, int y, Pixel color) {
    if (!target_ || x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom)
        return;
    for (const Rect& e : excluded_)
        if (x >= e.left && x < e.right && y >= e.top && y < e.bottom) return;
    target_->at(x, y) = color;
}

void DrawContext::stamp(int x, int y, int width, Pixel color) {
    if (width <= 1) {
        plot(x, y, color);
        return;
    }
    const int lo = -(width / 2);
    const int hi = lo + width - 1;
    if (width <= 3) {
        for (int dy = lo; dy <= hi; ++dy)
            for (int dx = lo; dx <= hi; ++dx) plot(x + dx, y + dy, color);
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
        fillSpan(y + dy, x + std::max(a, lo), x + std::min(b, hi) + 1, color);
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
    // A line wholly outside the clip only moves the dot pattern on.
    if (std::max(x, ex) + reach < clip_.left || std::min(x, ex) - reach >= clip_.right ||
        std::max(y, ey) + reach < clip_.top || std::min(y, ey) - reach >= clip_.bottom) {
        dotPhase_ = static_cast<int>((dotPhase_ + steps(x, y, ex, ey)) % (2 * kDotLength));
        return;
    }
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
    // From here every point lies within 4096 pixels (plus margin) of the
    // clip, so it fits an int; plot() does the clipping.
    while (x != ex || y != ey) {
        if (dotted) {
            const bool on = (dotPhase_ / kDotLength) % 2 == 0;
            dotPhase_ = (dotPhase_ + 1) % (2 * kDotLength);
            if (on)
                plot(static_cast<int>(x), static_cast<int>(y), ink);
            else if (fillGaps)
                plot(static_cast<int>(x), static_cast<int>(y), gap);
        } else {
            if (width <= 1)
                plot(static_cast<int>(x), static_cast<int>(y), ink);
            else
                stamp(static_cast<int>(x), static_cast<int>(y), width, ink);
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

void DrawContext::strokePixels(const std::vector<Point>& surfacePoints) {
    if (pen_.style == PenStyle::None) return;
    const Pixel ink = toPixel(pen_.color);
    for (const Point& p : surfacePoints) plot(p.x, p.y, ink);
}

// ---- lines --------------------------------------------------------------------------------------

Point DrawContext::moveTo(Point p) {
    dotPhase_ = 0;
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
    for (int i = 1; i < count; ++i) strokeLine(points[i - 1], points[i]);
    dotPhase_ = savedPhase;
}

// ---- areas --------------------------------------------------------------------------------------

void DrawContext::fillRect(Rect r, ColorValue color) {
    const Rect s = offset(r, origin_);
    const Pixel p = toPixel(color);
    for (int y = std::max(s.top, clip_.top); y < std::min(s.bottom, clip_.bottom); ++y)
        fillSpan(y, s.left, s.right, p);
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
        int minY = points[0].y, maxY = points[0].y;
        for (int i = 1; i < count; ++i) {
            minY = std::min(minY, points[i].y);
            maxY = std::max(maxY, points[i].y);
        }
        const Pixel p = toPixel(brush_.color);
        std::vector<double> crossings;
        crossings.reserve(static_cast<std::size_t>(count));
        const int firstRow = std::max(minY, clip_.top - origin_.y);
        const int lastRow = std::min(maxY, clip_.bottom - origin_.y);
        for (int y = firstRow; y < lastRow; ++y) {
            const double yc = y + 0.5;
            crossings.clear();
            for (int i = 0; i < count; ++i) {
                const Point& a = points[i];
                const Point& b = points[(i + 1) % count];
                if (a.y == b.y) continue;
                const bool spans = (a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y);
                if (!spans) continue;
                crossings.push_back(a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) /
                                              (static_cast<double>(b.y) - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Pixels whose centres x + 0.5 lie in [from, to), kept
                // within the clip's columns before leaving double.
                const double lo = clip_.left - origin_.x - 1.0, hi = clip_.right - origin_.x + 1.0;
                const int x0 = static_cast<int>(std::clamp(std::ceil(crossings[i] - 0.5), lo, hi));
                const int x1 =
                    static_cast<int>(std::clamp(std::ceil(crossings[i + 1] - 0.5), lo, hi));
                fillSpan(y + origin_.y, x0 + origin_.x, x1 + origin_.x, p);
            }
        }
    }
    if (pen_.style != PenStyle::None) {
        const int savedPhase = dotPhase_;
        dotPhase_ = 0;
        for (int i = 0; i < count; ++i) strokeLine(points[i], points[(i + 1) % count]);
        dotPhase_ = savedPhase;
    }
}

void DrawContext::ellipse(Rect r) {
    if (!target_ || r.empty()) return;
    // Rows of the clip, plus one either side for the border test.
    const int firstRow = clip_.top - origin_.y - 1;
    const int lastRow = clip_.bottom - origin_.y + 1;
    const EllipseSpans outer(r, firstRow, lastRow);
    const bool outline = pen_.style != PenStyle::None;
    const EllipseSpans inner =
        EllipseSpans::inset(r, outline ? std::max(1, pen_.width) : 0, firstRow, lastRow);
    if (brush_.style == BrushStyle::Solid) {
        const Pixel p = toPixel(brush_.color);
        const EllipseSpans& area = outline ? inner : outer;
        for (int y = area.top(); y < area.bottom(); ++y) {
            const auto [x0, x1] = outline ? inner.interior(y) : outer.span(y);
            fillSpan(y + origin_.y, x0 + origin_.x, x1 + origin_.x, p);
        }
    }
    if (outline) {
        std::vector<Point> ring;
        outer.ring(inner, clip_.left - origin_.x, clip_.right - origin_.x, [&](int x, int y) {
            ring.push_back({x + origin_.x, y + origin_.y});
        });
        strokePixels(ring);
    }
}

void DrawContext::arc(Rect r, Point from, Point to) {
    if (!target_ || r.empty() || pen_.style == PenStyle::None) return;
    const int firstRow = clip_.top - origin_.y - 1;
    const int lastRow = clip_.bottom - origin_.y + 1;
    const EllipseSpans outer(r, firstRow, lastRow);
    const EllipseSpans inner = EllipseSpans::inset(r, std::max(1, pen_.width), firstRow, lastRow);
    const double cx = (static_cast<double>(r.left) + r.right) / 2.0;
    const double cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // Angles grow counter-clockwise on the screen (y points down).
    const auto angleOf = [&](double x, double y) {
        const double a = std::atan2(cy - y, x - cx);
        return a < 0 ? a + kTwoPi : a;
    };
    const double start = angleOf(from.x + 0.5, from.y + 0.5);
    double sweep = angleOf(to.x + 0.5, to.y + 0.5) - start;
    if (sweep < 0) sweep += kTwoPi;
    if (sweep < 1e-9) sweep = kTwoPi;  // same ray: the whole ellipse
    constexpr double kEpsilon = 1e-9;
    std::vector<Point> pixels;
    outer.ring(inner, clip_.left - origin_.x, clip_.right - origin_.x, [&](int x, int y) {
        double a = angleOf(x + 0.5, y + 0.5) - start;
        if (a < -kEpsilon) a += kTwoPi;
        if (a > kTwoPi - kEpsilon) a -= kTwoPi;
        if (a <= sweep + kEpsilon) pixels.push_back({x + origin_.x, y + origin_.y});
    });
    strokePixels(pixels);
}

// ---- pixels and text ----------------------------------------------------------------------------

void DrawContext::setPixel(Point p, ColorValue color) {
    if (isVisible(p)) target_->at(p.x + origin_.x, p.y + origin_.y) = toPixel(color);
}

ColorValue DrawContext::getPixel(Point p) const {
    if (!isVisible(p)) return kInvalidColor;
    return fromPixel(target_->at(p.x + origin_.x, p.y + origin_.y));
}

Size DrawContext::textExtent(std::string_view text) const {
    const Font& f = *font();
    return Size{f.textWidth(text), f.cellHeight()};
}

void DrawContext::drawText(std::string_view text, Rect r, unsigned flags) {
    if (!target_) return;
    const Font& f = *font();
    const Size extent{f.textWidth(text), f.cellHeight()};
    int x = r.left;
    if ((flags & 0x3u) == kTextCenter)
        x = r.left + floorDiv2(r.width() - extent.width);
    else if ((flags & 0x3u) == kTextRight)
        x = r.right - extent.width;
    int y = r.top;
    if (flags & kTextVCenter) y = r.top + floorDiv2(r.height() - extent.height);

    const Rect savedClip = clip_;
    if (!(flags & kTextNoClip)) clip_ = intersect(clip_, offset(r, origin_));
    if (!clip_.empty()) textOut({x, y}, text);
    clip_ = savedClip;
}

void DrawContext::textOut(Point p, std::string_view text) {
    if (!target_ || clip_.empty()) return;
    const Font& f = *font();
    const int left = p.x + origin_.x;
    const int top = p.y + origin_.y;
    if (backgroundMode_ == BackgroundMode::Opaque) {
        const int width = f.textWidth(text);
        const Pixel bk = toPixel(backgroundColor_);
        for (int y = top; y < top + f.cellHeight(); ++y) fillSpan(y, left, left + width, bk);
    }
    const Pixel ink = toPixel(textColor_);
    const int baseline = top + f.ascent();
    f.forEachGlyph(text, [&](const Glyph& g, int penX) {
        const int gx = left + penX + g.left;
        const int gy = baseline - g.top;
        const int y0 = std::max(gy, clip_.top);
        const int y1 = std::min(gy + g.height, clip_.bottom);
        const int x0 = std::max(gx, clip_.left);
        const int x1 = std::min(gx + g.width, clip_.right);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* cov =
                g.coverage + static_cast<std::ptrdiff_t>(y - gy) * g.width - gx;
            Pixel* row = target_->row(y);
            forEachVisiblePiece(excluded_, 0, y, x0, x1, [&](int a, int b) {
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
    // Destination and source rectangles in surface coordinates.
    int dx = dest.x + origin_.x;
    int dy = dest.y + origin_.y;
    int sx = srcPos.x + srcOrigin.x;
    int sy = srcPos.y + srcOrigin.y;
    int w = size.width;
    int h = size.height;
    // Trim to the source surface: pixels with no source stay as they are.
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    w = std::min(w, src.width() - sx);
    h = std::min(h, src.height() - sy);
    // Trim to the destination clip.
    const int cx0 = std::max(dx, clip_.left), cy0 = std::max(dy, clip_.top);
    const int cx1 = std::min(dx + w, clip_.right), cy1 = std::min(dy + h, clip_.bottom);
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
        forEachVisiblePiece(excluded_, 0, dy + j, dx, dx + w, [&](int a, int b) {
            if (!keyed) {
                std::copy(s + a, s + b, d + a);
                return;
            }
            keyedCopyRow(d + a, s + a, b - a, key);
        });
    }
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
