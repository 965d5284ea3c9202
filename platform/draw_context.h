#pragma once
// A software drawing context on a Surface.
//
// Coordinates given to drawing calls are logical: logical (0, 0) is the
// surface pixel at origin(). The clip is kept in surface coordinates: a
// rectangle the owner allows (a window's visible client area, the surface by
// default) minus any excluded rectangles (child windows). Nothing is ever
// drawn outside the surface.
//
// Surface coordinates are logical too. A surface drawn at a display scale
// (Surface::scale, display_scale.h) holds scale x scale device pixels per
// logical pixel: the context maps every edge to device pixels (floor of
// logical x scale), so fills and straight lines stay crisp at every scale;
// slanted lines and text are drawn at the device resolution, and fonts at
// the scaled size. The rules below are stated in logical pixels.
//
// Pixel rules:
//  - a line covers its start point and leaves out its end point; consecutive
//    lines therefore join without drawing a pixel twice; horizontal and
//    vertical lines cover whole pixels, slanted solid lines are antialiased
//    (a line of the pen's width, coverage blended over what is there, round
//    at the start, cut square a pixel before the end point, and joined to
//    the line before without darkening the shared pixels);
//  - a filled rectangle (l, t, r, b) covers l..r-1 x t..b-1;
//  - an ellipse or an arc is inscribed in its rectangle: its
//    pixels lie inside l..r-1 x t..b-1 and reach all four sides; both are
//    antialiased (partly covered pixels blended), the pen's border lying
//    inside the ellipse;
//  - arcs run counter-clockwise (as seen on the screen) from the ray towards
//    their start point to the ray towards their end point; equal rays give the
//    whole ellipse;
//  - a polygon's area covers the pixels whose centres lie inside it (alternate
//    fill rule), so the polygon (10,10) (20,10) (20,20) (10,20) fills exactly
//    what fillRect(10, 10, 20, 20) fills;
//  - a dotted pen draws runs of kDotLength pixels on and off along the line,
//    the pattern carried on from one line to the next until moveTo; in opaque
//    background mode the gaps get the background colour; pens wider than one
//    pixel always draw solid;
//  - a pen of width w > 1 on a horizontal or vertical line draws a stamp w
//    pixels across (square up to 3, round beyond) centred on every pixel the
//    one-pixel line covers, so it too leaves the end point's stamp out; on
//    rectangles, ellipses and arcs a wide pen's border lies inside the
//    shape's rectangle;
//  - ellipse and arc borders are drawn solid whatever the pen style;
//  - text is drawn on one line, antialiased, in the text colour; in opaque
//    background mode its cell (advance width x font cell height) is filled with
//    the background colour first.
// Block transfers copy pixels one to one; the keyed transfer leaves out the
// source pixels that are exactly the key colour (white unless told).
//
// Colours are ColorValues (red in the low byte), as in the toolkit.
// Not thread safe; every context is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/surface.h"

namespace platform {

enum class PenStyle : std::uint8_t { Solid, Dotted, None };
enum class BrushStyle : std::uint8_t { Solid, None };
enum class BackgroundMode : std::uint8_t { Opaque, Transparent };

constexpr int kDotLength = 3;                      // dotted pens: 3 pixels on, 3 off
constexpr ColorValue kInvalidColor = 0xFFFFFFFFu;  // getPixel outside the clip
constexpr ColorValue kWhiteColor = 0x00FFFFFFu;
constexpr ColorValue kBlackColor = 0x00000000u;

constexpr ColorValue makeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<ColorValue>(red) | (static_cast<ColorValue>(green) << 8) |
           (static_cast<ColorValue>(blue) << 16);
}

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;  // <= 1 draws one pixel wide
    ColorValue color = kBlackColor;
};

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColorValue color = kWhiteColor;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Text layout flags for drawText; combine one horizontal choice with the rest.
enum : unsigned {
    kTextLeft = 0x0u,
    kTextCenter = 0x1u,
    kTextRight = 0x2u,
    kTextVCenter = 0x4u,   // centre the line vertically in the rectangle (else top)
    kTextNoClip = 0x100u,  // do not clip to the rectangle (the context clip still holds)
};

class DrawContext {
public:
    // A context with no target draws nothing and reads kInvalidColor.
    DrawContext() = default;
    // The whole surface is the clip; origin (0, 0); the initial state is the
    // platform default: black one-pixel solid pen, white solid brush, black
    // text, white background, opaque background mode, the default font
    // (Arial 12), current position (0, 0).
    explicit DrawContext(Surface& target);
    DrawContext(Surface& target, Point origin, Rect clip);

    DrawContext(const DrawContext&) = default;
    DrawContext& operator=(const DrawContext&) = default;

    Surface* target() const { return target_; }
    // Device pixels per logical pixel: the target's scale (1 without one).
    double scale() const { return scale_; }
    // Re-targets the context (clip becomes the whole new surface, origin 0).
    void setTarget(Surface* target);

    // --- geometry of the target ---
    Point origin() const { return origin_; }
    void setOrigin(Point origin) { origin_ = origin; }
    // Clip in surface coordinates, always limited to the surface. Setting it
    // drops the exclusions.
    Rect clip() const { return clip_; }
    void setClip(Rect surfaceRect);
    void intersectClip(Rect surfaceRect);
    void excludeClip(Rect surfaceRect);
    const std::vector<Rect>& excludedRects() const { return excluded_; }
    // Drops the exclusions made after the first `count`, for a caller that
    // excluded rectangles for a while.
    void keepExclusions(std::size_t count);
    // The device pixels of the target that a logical rectangle covers.
    Rect deviceRect(Rect logical) const;
    // Whether the logical point may be drawn.
    bool isVisible(Point logical) const;

    // --- state (each setter returns the previous value) ---
    Pen setPen(const Pen& pen);
    const Pen& pen() const { return pen_; }
    Brush setBrush(const Brush& brush);
    const Brush& brush() const { return brush_; }
    std::shared_ptr<const Font> setFont(std::shared_ptr<const Font> font);
    const std::shared_ptr<const Font>& font() const;  // never null
    ColorValue setTextColor(ColorValue color);
    ColorValue textColor() const { return textColor_; }
    ColorValue setBackgroundColor(ColorValue color);
    ColorValue backgroundColor() const { return backgroundColor_; }
    BackgroundMode setBackgroundMode(BackgroundMode mode);
    BackgroundMode backgroundMode() const { return backgroundMode_; }

    // --- lines ---
    Point moveTo(Point p);  // returns the previous current position
    Point currentPosition() const { return position_; }
    void lineTo(Point p);  // leaves out p; p becomes the current position
    // Lines through the points (end point of the last left out); does not use
    // or change the current position.
    void polyline(const Point* points, int count);

    // --- areas ---
    void fillRect(Rect r, ColorValue color);  // l..r-1 x t..b-1, no pen
    void fillRect(Rect r);                    // with the current brush (nothing with a null brush)
    // Brush inside, pen on the border; the whole shape covers l..r-1 x t..b-1.
    void rectangle(Rect r);
    // Area in the brush (alternate rule), then the closed outline with the pen.
    void polygon(const Point* points, int count);
    // Ellipse inscribed in r: brush inside, pen on its border.
    void ellipse(Rect r);
    // The counter-clockwise arc of the ellipse inscribed in r from the ray
    // towards `from` to the ray towards `to`, with the pen.
    void arc(Rect r, Point from, Point to);

    // --- pixels ---
    void setPixel(Point p, ColorValue color);
    ColorValue getPixel(Point p) const;  // kInvalidColor outside the clip

    // --- text ---
    // One line of text placed in r by flags (kTextLeft/Center/Right,
    // kTextVCenter), clipped to r unless kTextNoClip.
    void drawText(std::string_view text, Rect r, unsigned flags);
    // Draws text with its cell's top-left corner at p (no clipping but the
    // context's); the current position is left alone.
    void textOut(Point p, std::string_view text);
    // Width = sum of advances, height = the font's cell height.
    Size textExtent(std::string_view text) const;

    // --- block transfers (logical coordinates on both sides) ---
    // Copies the w x h block of src at srcPos to dest. Source pixels outside
    // src's surface leave the destination as it is; overlapping copies within
    // one surface are handled.
    void copyFrom(const DrawContext& src, Point dest, Size size, Point srcPos);
    void copyFrom(const Surface& src, Point dest, Size size, Point srcPos);
    // As copyFrom, but source pixels exactly equal to key stay out.
    void copyKeyedFrom(const DrawContext& src, Point dest, Size size, Point srcPos,
                       ColorValue key = kWhiteColor);
    void copyKeyedFrom(const Surface& src, Point dest, Size size, Point srcPos,
                       ColorValue key = kWhiteColor);
    // The device rectangle copyFrom(src, dest, size, srcPos) writes, clip and
    // exclusions aside; empty for a source at another scale than the target's
    // (such a copy may leave single pixels out).
    Rect copyCover(const Surface& src, Point dest, Size size, Point srcPos) const;

private:
    // A slanted line in device coordinates (pixel centres of its ends).
    struct Segment {
        double ax = 0, ay = 0, bx = 0, by = 0;
        double halfWidth = 0.5;
        double endCut = 0;  // distance from a to the square cut near b
    };

    // Device-coordinate primitives, clipped.
    void fillSpan(int y, int x0, int x1, Pixel color);  // x0..x1-1
    void plot(int x, int y, Pixel color);
    void blendSpan(int y, int x0, int x1, Pixel color, const float* coverage);
    // Logical-surface-coordinate primitives: the device pixels of a logical
    // rectangle or pixel.
    void fillSurfaceRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                         Pixel color);
    void plotLogical(std::int64_t x, std::int64_t y, Pixel color);
    void stamp(std::int64_t x, std::int64_t y, int width, Pixel color);

    void strokeLine(Point from, Point to);  // logical, end left out, pen state
    void strokeSlanted(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    void strokeDevicePixels(const std::vector<Point>& devicePoints);
    // The part of an arc's ring a device pixel centre belongs to.
    struct ArcSweep {
        double cx = 0, cy = 0, start = 0, sweep = 0;
        bool holds(double x, double y) const;
        // Device pixels that may belong to the arc of the ellipse with these
        // semi-axes.
        Rect bounds(double a, double b) const;
    };
    void ellipseCoverage(Rect r, bool fill, bool outline, const ArcSweep* sweep);
    void blit(const Surface& src, Point srcOrigin, Point dest, Size size, Point srcPos, bool keyed,
              Pixel key);
    // A copy between surfaces of one scale, in device pixels, trimmed to the
    // source: w x h pixels from (sx, sy) of the source to (dx, dy).
    struct DeviceCopy {
        int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
    };
    DeviceCopy deviceCopy(const Surface& src, Point srcOrigin, Point dest, Size size,
                          Point srcPos) const;
    void updateDeviceClip();
    const Font& deviceFont() const;                             // the font at the device's size
    void drawGlyphs(int left, int top, std::string_view text);  // device position

    double scale_ = 1.0;
    Rect deviceClip_{};
    std::vector<Rect> deviceExcluded_;
    mutable std::shared_ptr<const Font> deviceFont_;    // font_ scaled; null at scale 1
    mutable std::shared_ptr<const Font> deviceFontOf_;  // the font deviceFont_ scales
    // The slanted line drawn last, while the next may continue it.
    bool joinable_ = false;
    Segment lastSegment_{};
    std::vector<float> coverage_;  // one row of a slanted line

    Surface* target_ = nullptr;
    Point origin_{};
    Rect clip_{};
    std::vector<Rect> excluded_;

    Pen pen_{};
    Brush brush_{};
    std::shared_ptr<const Font> font_;
    ColorValue textColor_ = kBlackColor;
    ColorValue backgroundColor_ = kWhiteColor;
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    Point position_{};
    int dotPhase_ = 0;  // pixels into the dotted pattern
};

}  // namespace platform
