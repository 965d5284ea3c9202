// toolbar_art.cpp: keys and strip of the toolbar.
//
// A key is a small raised block: lit top and left edges, shadowed bottom and
// right edges, a glyph in the label colour. Pressed, the bevel turns over,
// the face darkens, and the glyph moves one pixel down and right and lights
// up green (the colour of the active curve), so a running transport is seen
// at a glance. The switches of the second strip carry engraved names and an
// amber lamp that lights when pressed.
#include "resources/toolbar_art.h"

#include "gui/offscreen_painter.h"
#include "resources/demo_palette.h"
#include "resources/demo_resource_ids.h"

namespace toolbar_art {
namespace {

using namespace demo_palette;
using namespace demo_resources;

platform::Surface finish(const COffscreenPainter& p) { return p.bitmap(); }

void bevel(CPainter& p, CBounds b, bool pressed) {
    const CRgb lit = pressed ? kFaceDark : kFaceLight;
    const CRgb shade = pressed ? kFaceLight : kFaceDark;
    p.setLineColour(kFaceDark);
    p.outlineBox(b);  // outer rim
    p.setLineColour(lit);
    p.moveTo(CPos(b.left + 1, b.bottom - 1));
    p.lineTo(CPos(b.left + 1, b.top + 1));
    p.lineTo(CPos(b.right, b.top + 1));
    p.setLineColour(shade);
    p.moveTo(CPos(b.right - 1, b.top + 2));
    p.lineTo(CPos(b.right - 1, b.bottom - 1));
    p.lineTo(CPos(b.left + 1, b.bottom - 1));
}

void face(CPainter& p, CBounds b, bool pressed) {
    p.setPaintColour(pressed ? kKeyDown : kKey);
    p.paintBox(b);
    bevel(p, b, pressed);
}

void polygon(CPainter& p, std::initializer_list<CPos> points, CPos shift) {
    CPos pts[8];
    int n = 0;
    for (CPos q : points) pts[n++] = CPos(q.x + shift.x, q.y + shift.y);
    p.paintPolygon(pts, n);
}

void glyph(CPainter& p, Key key, CPos o, CRgb colour) {
    p.setPaintColour(colour);
    p.setLineColour(colour);
    switch (key) {
        case Key::Open:  // a folder
            polygon(p, {{5, 7}, {10, 7}, {11, 9}, {18, 9}, {18, 16}, {5, 16}}, o);
            p.setPaintColour(kKeyDown);
            polygon(p, {{6, 11}, {17, 11}, {17, 15}, {6, 15}}, o);
            p.setPaintColour(colour);
            polygon(p, {{7, 12}, {19, 12}, {17, 16}, {5, 16}}, o);
            break;
        case Key::Stop:  // a square
            polygon(p, {{7, 6}, {16, 6}, {16, 15}, {7, 15}}, o);
            break;
        case Key::Play:  // a triangle pointing right
            polygon(p, {{8, 5}, {17, 11}, {8, 17}}, o);
            break;
        case Key::Info:  // a lower-case i in a ring
            p.setLineWidth(1);
            p.outlineArc(CBounds(o.x + 4, o.y + 3, o.x + 18, o.y + 17), CPos(o.x + 18, o.y + 10),
                         CPos(o.x + 18, o.y + 10));
            polygon(p, {{10, 6}, {13, 6}, {13, 8}, {10, 8}}, o);
            polygon(p, {{10, 9}, {13, 9}, {13, 15}, {10, 15}}, o);
            break;
    }
}

}  // namespace

platform::Surface drawBackground(double scale) {
    COffscreenPainter p(nullptr, kToolbarWidth, kToolbarHeight, kFace, scale);
    for (int y = 0; y < kToolbarHeight; ++y) {  // the plate's gradient, lighter at the top
        auto mix = [y](uint8_t top, uint8_t bottom) {
            return static_cast<uint8_t>(top + (bottom - top) * y / (kToolbarHeight - 1));
        };
        p.setLineColour(CRgb(mix(kPlateTop.red, kFace.red), mix(kPlateTop.green, kFace.green),
                             mix(kPlateTop.blue, kFace.blue)));
        p.moveTo(CPos(0, y));
        p.lineTo(CPos(kToolbarWidth, y));
    }
    p.setLineColour(kFaceLight);
    p.moveTo(CPos(0, 0));
    p.lineTo(CPos(kToolbarWidth, 0));
    p.setLineColour(kAmber);  // the amber seam above the second strip
    p.moveTo(CPos(0, kToolbarHeight - 1));
    p.lineTo(CPos(kToolbarWidth, kToolbarHeight - 1));

    // Wells the keys sit in: Open alone, Stop and Play as a pair, Info at the right.
    p.setPaintColour(kFaceDark);
    for (CBounds well : {CBounds(3, 2, 30, 28), CBounds(81, 2, 134, 28), CBounds(585, 2, 612, 28)})
        p.paintBox(well);

    p.selectFont(kFontSmall, 9);
    p.setTextColour(kLabelDim);
    p.drawText("FILE", CBounds(33, 8, 80, 22), false, 0);
    p.drawText("TRANSPORT", CBounds(137, 8, 220, 22), false, 0);
    p.drawText("HELP", CBounds(540, 8, 583, 22), false, 2);

    p.selectFont(kFontBold, 15);
    p.setTextColour(kLabel);
    p.drawText("COMPRESSOR DEMO", CBounds(230, 3, 500, 19), false, 1);
    p.selectFont(kFontSmall, 9);
    p.setTextColour(kAmberLit);
    p.drawText("five-band dynamics", CBounds(230, 17, 500, 29), false, 1);
    return finish(p);
}

platform::Surface drawKey(Key key, double scale) {
    COffscreenPainter p(nullptr, kKeyWidth, 2 * kKeyHeight, kFace, scale);
    for (int pressed = 0; pressed < 2; ++pressed) {
        const int top = pressed * kKeyHeight;
        face(p, CBounds(0, top, kKeyWidth - 1, top + kKeyHeight - 1), pressed != 0);
        const CPos at(pressed, top + pressed);
        glyph(p, key, at, pressed ? kGreenLit : kLabel);
    }
    return finish(p);
}

platform::Surface drawSwitch(Switch which, double scale) {
    COffscreenPainter p(nullptr, kSwitchWidth, 2 * kSwitchHeight, kFace, scale);
    const char* name = which == Switch::Bypass ? "BYPASS" : "PRESET";
    for (int pressed = 0; pressed < 2; ++pressed) {
        const int top = pressed * kSwitchHeight;
        face(p, CBounds(0, top, kSwitchWidth - 1, top + kSwitchHeight - 1), pressed != 0);
        // Pressed, the name lights amber over a lit lamp line along the bottom.
        if (pressed) {
            p.setLineColour(kAmberLit);
            p.moveTo(CPos(4, top + kSwitchHeight - 3));
            p.lineTo(CPos(kSwitchWidth - 4, top + kSwitchHeight - 3));
        }
        p.selectFont(kFontCompact, 8);
        p.setTextColour(pressed ? kAmberLit : kLabel);
        p.drawText(name, CBounds(pressed, top + pressed, kSwitchWidth - 1 + pressed, top + 11),
                   false, 1);
    }
    return finish(p);
}

}  // namespace toolbar_art
