// painter.h: CPainter, the short-lived drawing context every widget draws
// through, and the live input queries of mouse-tracking loops.
//
// A painter wraps a platform drawing context for one event. It keeps a small
// state (line colour, width and style, paint colour, text colour, font), sets
// the context's pen, brush and font from it only when the state changes, and
// puts back what the context had when it is destroyed.
//
// Pixel rules (those of the platform's drawing context):
//  - lineTo leaves out its end point;
//  - outlineBox(b) draws all four edges, right column and bottom row
//    included; paintBox(b) fills exactly its inside, left+1..right-1 x
//    top+1..bottom-1;
//  - paintEllipse is inscribed in (left+1, top+1, right, bottom), outlineArc
//    in (left, top, right+1, bottom+1), arcs counter-clockwise;
//  - drawText: one line, vertically centred in b, clipped to b; align 1
//    centres, 2 aligns right, anything else starts at left + 1.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gui/colour.h"
#include "gui/geometry.h"
#include "platform/draw_context.h"
#include "platform/message.h"

class CPanel;

// Bits of heldKeys().
enum : int {
    kHeldLeft = 1,
    kHeldMiddle = 2,
    kHeldRight = 4,
    kHeldShift = 8,
    kHeldControl = 16,
    kHeldAlt = 32,
};

// Font ids of selectFont, by what they give; the faces behind them ("Arial",
// "Small Fonts", "Symbol") are the platform's business (painter.cpp).
enum : int {
    kFontBold = 0,     // 12 px, bold
    kFontLarge = 1,    // 18 px
    kFontMedium = 2,   // 14 px
    kFontNormal = 3,   // 12 px
    kFontCompact = 4,  // 11 px
    kFontSmall = 5,    // 9 px, a face for small sizes
    kFontSymbol = 6,   // 13 px, symbol glyphs on the byte codes
};

class CPainter {
public:
    // context may be null: the painter then draws nothing until a derived
    // painter supplies one.
    CPainter(CPanel* panel, platform::DrawContext* context, platform::WindowHandle window);
    virtual ~CPainter();

    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;

    // --- state ---
    void setLineColour(CRgb colour);
    void setLineWidth(int width);
    void setLineStyle(int style);  // 1 dotted; every other value solid
    void setPaintColour(CRgb colour);
    void setTextColour(CRgb colour);
    // id outside 0..6 falls back to 0; size 0 to the id's default size.
    void selectFont(int id, int size);

    CRgb lineColour() const { return lineColour_; }
    int lineWidth() const { return lineWidth_; }
    int lineStyle() const { return lineStyle_; }
    CRgb paintColour() const { return paintColour_; }
    CRgb textColour() const { return textColour_; }
    int fontSize() const { return fontSize_; }

    // --- drawing ---
    void moveTo(CPos p);
    void lineTo(CPos p);
    void drawPolyline(const CPos* points, int count);
    void paintPolygon(const CPos* points, int count);
    void outlineBox(CBounds b);
    void paintBox(CBounds b);
    void paintEllipse(CBounds b);
    void outlineArc(CBounds b, CPos from, CPos to);
    void setPixel(CPos p, CRgb colour);
    void drawText(const char* text, CBounds b, bool opaque, int align);

    // --- live input ---
    // Bits of what is held now (kHeld...). Every call pumps the platform's
    // events and shows what was drawn, so a tracking loop's drawing appears at
    // once; the platform paces the calls so such a loop does not spin. Nothing
    // is held once the panel has ended its input (the editor is closing, or
    // its window is gone): tracking loops end there.
    int heldKeys();
    // The cursor in the client coordinates of the painter's window.
    void cursorPos(CPos& out);

    CPanel* panel() const { return panel_; }
    platform::DrawContext* context() const { return context_; }
    platform::WindowHandle window() const { return window_; }
    // Lets go of the context (its window is gone): the painter draws nothing
    // from now on and leaves the context as it is.
    void dropContext() {
        context_ = nullptr;
        saved_ = false;
    }

    // Whether the painter has made its own pen, brush and font.
    bool hasPen() const { return ownPen_.has_value(); }
    bool hasBrush() const { return ownBrush_.has_value(); }
    bool hasFont() const { return ownFont_ != nullptr; }

protected:
    // For painters that make their own context after construction.
    void attachContext(platform::DrawContext* context) { context_ = context; }

private:
    void makePen();
    void toPoints(const CPos* points, int count);

    CPanel* panel_;
    platform::DrawContext* context_;
    platform::WindowHandle window_;

    int fontSize_ = 0;
    CRgb textColour_ = kWhite;
    int lineWidth_ = 1;
    CRgb lineColour_ = kWhite;
    CRgb paintColour_ = kBlack;
    int lineStyle_ = 0;

    std::optional<platform::Pen> ownPen_;
    std::optional<platform::Brush> ownBrush_;
    std::shared_ptr<const platform::Font> ownFont_;

    bool saved_ = false;
    platform::Pen savedPen_;
    platform::Brush savedBrush_;
    std::shared_ptr<const platform::Font> savedFont_;

    std::vector<platform::Point> scratch_;  // points handed to the context
};
