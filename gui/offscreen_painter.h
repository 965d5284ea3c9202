// offscreen_painter.h: a painter that draws into a bitmap of its own and
// copies the finished picture to a window painter in one step, so the screen
// never shows a half-drawn state.
//
// Sizes are logical; the bitmap holds device pixels at the scale of the
// panel's window (so the copy is one to one), or at the scale asked for.
#pragma once

#include "gui/painter.h"
#include "platform/draw_context.h"
#include "platform/surface.h"

class CPicture;

class COffscreenPainter : public CPainter {
public:
    // Every pixel starts as background. Like any fresh drawing context, the
    // bitmap's background mode is opaque until the first drawText.
    COffscreenPainter(CPanel* panel, int width, int height, CRgb background);
    // At a given scale (1, 1.5, 2, 3), whatever the panel's window.
    COffscreenPainter(CPanel* panel, int width, int height, CRgb background, double scale);
    // Starts with picture copied from `from` to dest (when picture is not
    // null) over the background. A picture that covers the whole bitmap is
    // all there is: the background fill under it is left out.
    COffscreenPainter(CPanel* panel, int width, int height, CRgb background, CPicture* picture,
                      CBounds dest, CPos from);
    ~COffscreenPainter() override;

    // Whether copyTo(target, dest, CPos(0, 0)) from an offscreen painter of
    // dest's size, at target's scale, writes every device pixel of dest (at
    // scales such as 1.5 an edge may round a pixel further out than the
    // bitmap reaches).
    static bool coversExactly(const CPainter& target, CBounds dest);

    // Copies the area of the bitmap that starts at from and has dest's size to
    // dest's top-left corner on target.
    void copyTo(CPainter& target, CBounds dest, CPos from);

    int width() const { return width_; }
    int height() const { return height_; }
    CRgb background() const { return background_; }
    double scale() const { return bitmap_.scale(); }
    const platform::Surface& bitmap() const { return bitmap_; }
    // Direct access for the picture generators' per-pixel shading.
    platform::Surface& bitmapForArt() { return bitmap_; }

private:
    struct Unfilled {};
    COffscreenPainter(CPanel* panel, int width, int height, CRgb background, double scale,
                      Unfilled);

    int width_;
    int height_;
    CRgb background_;
    platform::Surface bitmap_;
    platform::DrawContext memory_;
};
