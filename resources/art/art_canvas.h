// art_canvas.h: CArtCanvas, an offscreen painter with the few shading helpers
// the program's pictures need (gradients, antialiased discs and rings,
// embossed labels, bevels). Everything goes through the toolkit's painter;
// blending reads the painter's own bitmap back.
//
// Coordinates are logical; a canvas made at a display scale draws every
// shape at the device resolution (discs, rings and lines with their coverage
// worked out per device pixel, text in the scaled font).
#pragma once

#include <functional>

#include "gui/offscreen_painter.h"
#include "platform/surface.h"

class CArtCanvas {
public:
    CArtCanvas(int width, int height, CRgb background, double scale = 1.0);

    CPainter& painter() { return painter_; }
    const platform::Surface& pixels() const { return painter_.bitmap(); }
    int width() const { return painter_.width(); }
    int height() const { return painter_.height(); }
    double scale() const { return scale_; }

    CRgb pixel(int x, int y) const;
    // Mixes colour over the (logical) pixel with the given opacity (0 .. 1).
    void blend(int x, int y, CRgb colour, float alpha);
    // Top-to-bottom gradient over left..right-1 x top..bottom-1.
    void verticalGradient(CBounds area, CRgb top, CRgb bottom);
    // A filled rectangle (left..right-1 x top..bottom-1).
    void fill(CBounds area, CRgb colour);
    // Light edge above and left, dark edge below and right, around area
    // (left..right-1 x top..bottom-1), `width` pixels thick.
    void bevel(CBounds area, CRgb light, CRgb dark, int width = 1);
    // A sunken window: dark inside, shadow above and left, light lip below and right.
    void recess(CBounds area, CRgb inside);

    // Antialiased disc around (cx, cy) in pixel-centre coordinates; colourAt
    // gives the colour for a point (dx, dy from the centre) so faces can be shaded.
    void disc(float cx, float cy, float radius, const std::function<CRgb(float, float)>& colourAt,
              float alpha = 1.0f);
    void disc(float cx, float cy, float radius, CRgb colour, float alpha = 1.0f);
    // Antialiased ring between inner and outer radius.
    void ring(float cx, float cy, float inner, float outer, CRgb colour, float alpha = 1.0f);
    // An antialiased line of the given width from (x0, y0) to (x1, y1).
    void line(float x0, float y0, float x1, float y1, float width, CRgb colour);

    // Text with a one-pixel dark shadow below it, which keeps small labels
    // crisp on the plate. align as the painter's drawText.
    void label(const char* text, CBounds b, int fontId, int size, CRgb colour, int align,
               bool shadow = true);
    int textWidth(const char* text, int fontId, int size);

private:
    void blendDevice(int x, int y, CRgb colour, float alpha);
    float toDeviceCentre(float v) const;

    COffscreenPainter painter_;
    double scale_;
};

// A rounded mounting screw with a slot, centred on (cx, cy).
void drawScrew(CArtCanvas& c, float cx, float cy, float slotAngle);
