// art_canvas.cpp: CArtCanvas.
#include "resources/art/art_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/display_scale.h"
#include "platform/draw_context.h"
#include "resources/art/palette.h"

namespace {

// Four per axis make 16 samples per device pixel, so coverage moves in steps of 1/16; the work
// grows with the square of this number.
constexpr int kSubSamples = 4;  // per axis, for the coverage of discs and lines

// Alpha 0 keeps under and 1 gives over. The difference is taken in float because it may be
// negative: 200 towards 100 at 0.25 gives 175.
uint8_t mixByte(uint8_t under, uint8_t over, float alpha) {
    const float v = float(under) + (float(over) - float(under)) * alpha;
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// The scale is read back from the painter, so both work with the same value. This needs painter_
// declared before scale_ in the class, as members are initialised in declaration order.
CArtCanvas::CArtCanvas(int width, int height, CRgb background, double scale)
    : painter_(nullptr, width, height, background, scale), scale_(painter_.scale()) {}

// Reads the single device pixel the logical point maps to, not an average of the block it covers.
// Outside the bitmap the result is a default CRgb, which a caller cannot tell from a real pixel of
// that colour.
CRgb CArtCanvas::pixel(int x, int y) const {
    const platform::Surface& s = painter_.bitmap();
    const platform::Point d = platform::toDevice(platform::Point{x, y}, scale_);
    if (!s.contains(d.x, d.y)) return CRgb();
    return CRgb::fromValue(platform::fromPixel(s.at(d.x, d.y)));
}

// The block runs from this pixel's mapped corner up to, but not including, the next one's.
// Neighbours share that edge, so at fractional scales they neither overlap, which would blend
// twice, nor leave a gap.
void CArtCanvas::blend(int x, int y, CRgb colour, float alpha) {
    const platform::Point a = platform::toDevice(platform::Point{x, y}, scale_);
    const platform::Point b = platform::toDevice(platform::Point{x + 1, y + 1}, scale_);
    for (int dy = a.y; dy < b.y; ++dy)
        for (int dx = a.x; dx < b.x; ++dx) blendDevice(dx, dy, colour, alpha);
}

// Takes device coordinates, unlike blend. The shape loops rely on the bounds test here and may run
// past the bitmap's edges.
void CArtCanvas::blendDevice(int x, int y, CRgb colour, float alpha) {
    platform::Surface& s = painter_.bitmapForArt();
    if (!s.contains(x, y) || alpha <= 0.0f) return;
    alpha = std::min(alpha, 1.0f);
    const CRgb under = CRgb::fromValue(platform::fromPixel(s.at(x, y)));
    s.at(x, y) = platform::toPixel(CRgb(mixByte(under.red, colour.red, alpha),
                                        mixByte(under.green, colour.green, alpha),
                                        mixByte(under.blue, colour.blue, alpha))
                                       .value());
}

// Logical pixel-centre coordinates (and lengths) -> device ones.
float CArtCanvas::toDeviceCentre(float v) const {
    // A pixel's centre lies half a pixel from its edge, so the half is added before scaling and
    // taken off after: at scale 2, 3 becomes 6.5, midway between device pixels 6 and 7. Radii and
    // widths are multiplied by the scale alone, since the shift belongs to positions.
    return (v + 0.5f) * static_cast<float>(scale_) - 0.5f;
}

void CArtCanvas::fill(CBounds area, CRgb colour) {
    // paintBox fills the inside of its bounds; widen by one on the top left.
    painter_.setPaintColour(colour);
    // An area from 10 to 20 is passed as 9 to 20, whose inside is 10 to 19.
    painter_.paintBox(CBounds(area.left - 1, area.top - 1, area.right, area.bottom));
}

void CArtCanvas::verticalGradient(CBounds area, CRgb top, CRgb bottom) {
    // Dividing by one less than the height lets the last row reach the bottom colour exactly: 5
    // rows give t = 0, 0.25, 0.5, 0.75, 1. The minimum of 1 avoids dividing by zero for a single
    // row, which gets the top colour.
    const int rows = std::max(1, area.height() - 1);
    for (int y = area.top; y < area.bottom; ++y) {
        const float t = float(y - area.top) / float(rows);
        painter_.setLineColour(CRgb(mixByte(top.red, bottom.red, t),
                                    mixByte(top.green, bottom.green, t),
                                    mixByte(top.blue, bottom.blue, t)));
        painter_.moveTo(CPos(area.left, y));
        painter_.lineTo(CPos(area.right, y));
    }
}

// Draws nested one-pixel frames inwards from the area's edge, light on the left and top, dark on
// the right and bottom. Exchanging the two colours makes the frame look sunken, as recess does.
void CArtCanvas::bevel(CBounds area, CRgb light, CRgb dark, int width) {
    for (int i = 0; i < width; ++i) {
        const int l = area.left + i, t = area.top + i, r = area.right - 1 - i,
                  b = area.bottom - 1 - i;
        painter_.setLineColour(light);
        painter_.moveTo(CPos(l, b));
        painter_.lineTo(CPos(l, t));
        painter_.lineTo(CPos(r + 1, t));
        painter_.setLineColour(dark);
        // Starting one row down leaves the top right corner light.
        painter_.moveTo(CPos(r, t + 1));
        painter_.lineTo(CPos(r, b));
        painter_.lineTo(CPos(l, b));
    }
}

// The frame lies one pixel outside the area, so the inside keeps its full size but whatever
// borders it is drawn over.
void CArtCanvas::recess(CBounds area, CRgb inside) {
    fill(area, inside);
    bevel(CBounds(area.left - 1, area.top - 1, area.right + 1, area.bottom + 1), CRgb(6, 6, 7),
          palette::kRecessLight);
}

// colourAt is asked once per touched pixel, at the pixel's centre. On the rim that centre can lie
// slightly beyond the radius, so the function must accept such offsets.
void CArtCanvas::disc(float cx, float cy, float radius,
                      const std::function<CRgb(float, float)>& colourAt, float alpha) {
    // Shaded by the logical offset from the centre, drawn on device pixels.
    const float s = static_cast<float>(scale_);
    cx = toDeviceCentre(cx), cy = toDeviceCentre(cy), radius *= s;
    const int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
    const int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSubSamples; ++sy)
                for (int sx = 0; sx < kSubSamples; ++sx) {
                    // The samples sit at -0.375, -0.125, 0.125 and 0.375 around the pixel's
                    // centre, which is at the whole number.
                    const float px = float(x) + (float(sx) + 0.5f) / kSubSamples - 0.5f - cx;
                    const float py = float(y) + (float(sy) + 0.5f) / kSubSamples - 0.5f - cy;
                    if (px * px + py * py <= radius * radius) ++inside;
                }
            if (inside == 0) continue;
            const float coverage = float(inside) / float(kSubSamples * kSubSamples);
            blendDevice(x, y, colourAt((float(x) - cx) / s, (float(y) - cy) / s), coverage * alpha);
        }
}

void CArtCanvas::disc(float cx, float cy, float radius, CRgb colour, float alpha) {
    disc(
        cx, cy, radius, [colour](float, float) { return colour; }, alpha);
}

// Sampled like disc, but a sample must also lie on or outside the inner circle; comparing squared
// distances saves the root.
void CArtCanvas::ring(float cx, float cy, float inner, float outer, CRgb colour, float alpha) {
    const float s = static_cast<float>(scale_);
    cx = toDeviceCentre(cx), cy = toDeviceCentre(cy), inner *= s, outer *= s;
    const int x0 = int(std::floor(cx - outer - 1)), x1 = int(std::ceil(cx + outer + 1));
    const int y0 = int(std::floor(cy - outer - 1)), y1 = int(std::ceil(cy + outer + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSubSamples; ++sy)
                for (int sx = 0; sx < kSubSamples; ++sx) {
                    const float px = float(x) + (float(sx) + 0.5f) / kSubSamples - 0.5f - cx;
                    const float py = float(y) + (float(sy) + 0.5f) / kSubSamples - 0.5f - cy;
                    const float d2 = px * px + py * py;
                    if (d2 <= outer * outer && d2 >= inner * inner) ++inside;
                }
            if (inside)
                blendDevice(x, y, colour, alpha * float(inside) / float(kSubSamples * kSubSamples));
        }
}

// Covers the points within half the width of the segment, which gives round ends reaching that far
// past both end points.
void CArtCanvas::line(float x0, float y0, float x1, float y1, float width, CRgb colour) {
    x0 = toDeviceCentre(x0), y0 = toDeviceCentre(y0), x1 = toDeviceCentre(x1),
    y1 = toDeviceCentre(y1), width *= static_cast<float>(scale_);
    const float dx = x1 - x0, dy = y1 - y0;
    // The floor keeps the division below defined when both ends coincide; the line then becomes a
    // round dot.
    const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
    const float half = width * 0.5f;
    const int left = int(std::floor(std::min(x0, x1) - half - 1));
    const int right = int(std::ceil(std::max(x0, x1) + half + 1));
    const int top = int(std::floor(std::min(y0, y1) - half - 1));
    const int bottom = int(std::ceil(std::max(y0, y1) + half + 1));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSubSamples; ++sy)
                for (int sx = 0; sx < kSubSamples; ++sx) {
                    const float px = float(x) + (float(sx) + 0.5f) / kSubSamples - 0.5f;
                    const float py = float(y) + (float(sy) + 0.5f) / kSubSamples - 0.5f;
                    // t is the sample's projection onto the segment, 0 at the start and 1 at the
                    // end. For a line from (0, 0) to (10, 0), a sample at (12, 0) has 1.2, clamped
                    // to 1, and so is measured from the end point, 2 away.
                    const float t =
                        std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0f, 1.0f);
                    const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
                    if (ex * ex + ey * ey <= half * half) ++inside;
                }
            if (inside) blendDevice(x, y, colour, float(inside) / float(kSubSamples * kSubSamples));
        }
}

void CArtCanvas::label(const char* text, CBounds b, int fontId, int size, CRgb colour, int align,
                       bool shadow) {
    painter_.selectFont(fontId, size);
    // The shadow goes first, one unit lower, so that the text covers it where they overlap.
    if (shadow) {
        painter_.setTextColour(palette::kLabelShadow);
        painter_.drawText(text, b.offset(0, 1), false, align);
    }
    painter_.setTextColour(colour);
    painter_.drawText(text, b, false, align);
}

// Measuring selects the font on the painter and leaves it selected, which is why this is not
// const. Without a draw context the width is 0.
int CArtCanvas::textWidth(const char* text, int fontId, int size) {
    painter_.selectFont(fontId, size);
    return painter_.context() ? painter_.context()->textExtent(text).width : 0;
}

void drawScrew(CArtCanvas& c, float cx, float cy, float slotAngle) {
    c.disc(cx + 0.6f, cy + 0.8f, 4.2f, CRgb(0, 0, 0), 0.55f);  // its shadow on the plate
    c.disc(cx, cy, 4.0f, [](float dx, float dy) {
        // Brightness falls from top left to bottom right: the centre has t = 0.5 and so red 125,
        // and the clamp holds red between 70 and 180 at the rim.
        const float t = std::clamp(0.5f - (dx + dy) * 0.09f, 0.0f, 1.0f);
        return CRgb(uint8_t(70 + 110 * t), uint8_t(72 + 110 * t), uint8_t(76 + 110 * t));
    });
    // Half the slot as a vector, 3 units long, so it ends inside the head's radius of 4; the angle
    // is in radians, and 0 lies horizontal.
    const float ca = std::cos(slotAngle) * 3.0f, sa = std::sin(slotAngle) * 3.0f;
    c.line(cx - ca, cy - sa, cx + ca, cy + sa, 1.1f, CRgb(30, 31, 34));
}
