// snapshot_pictures.cpp: draws the snapshot's pictures offscreen and keeps
// their pixels as resources for the rest of the process.
#include "snapshot_pictures.h"

#include <deque>
#include <vector>

#include "gui/offscreen_painter.h"
#include "platform/resources.h"

namespace {

// Resources refer to their pixels without copying them: the pixels stay
// here for the life of the process.
std::deque<std::vector<platform::Pixel>>& keptPixels() {
    static std::deque<std::vector<platform::Pixel>> kept;  // a deque never moves its elements
    return kept;
}

// Copies the painter's pixels as they are now, so it must be the last step of each drawing
// function; the painter itself is gone when that function returns.
void keep(int id, const COffscreenPainter& off) {
    const platform::Surface& bits = off.bitmap();
    // Counts width times height pixels from one pointer, which relies on the rows lying one after
    // another without padding.
    keptPixels().emplace_back(bits.data(), bits.data() + bits.width() * bits.height());
    // Registers the kept copy, not the painter's own pixels. Later calls add further vectors
    // without disturbing this pointer, and nothing is ever removed.
    platform::registerResourcePixels(platform::ResourceKind::Bitmap, id, bits.width(),
                                     bits.height(), keptPixels().back().data());
}

void label(CPainter& p, const char* text, CBounds b, int align = 0) {
    p.selectFont(kFontBold, 0);
    p.setTextColour(CRgb(210, 220, 230));
    p.drawText(text, b, false, align);
}

// Paints everything on the panel that is not a widget: title, labels, frames and the closed badge.
// When a widget moves in buildSnapshotPanel, its label or frame here has to move with it.
void drawBackground() {
    COffscreenPainter p(nullptr, kSnapWidth, kSnapHeight, CRgb(40, 46, 56));
    for (int y = 0; y < kSnapHeight; ++y) {  // a soft vertical gradient
        // Integer steps from 40 in the top row to 63 in the bottom one. Blue, the largest part,
        // ends at 79, so the casts to a byte lose nothing.
        int shade = 40 + y * 24 / kSnapHeight;
        p.setLineColour(CRgb(static_cast<uint8_t>(shade), static_cast<uint8_t>(shade + 6),
                             static_cast<uint8_t>(shade + 16)));
        p.moveTo(CPos(0, y));
        p.lineTo(CPos(kSnapWidth, y));
    }
    p.setLineColour(CRgb(120, 130, 150));
    p.outlineBox(CBounds(2, 2, kSnapWidth - 3, kSnapHeight - 3));
    p.selectFont(kFontLarge, 0);
    p.setTextColour(kWhite);
    p.drawText("Toolkit snapshot", CBounds(12, 6, 400, 32), false, 0);

    label(p, "Toggle switches", CBounds(16, 44, 200, 60));
    label(p, "off", CBounds(50, 66, 90, 80));
    label(p, "on", CBounds(50, 86, 90, 100));
    label(p, "disabled", CBounds(50, 106, 120, 120));
    label(p, "Value displays", CBounds(16, 134, 200, 150));
    label(p, "Painter", CBounds(230, 44, 400, 60));
    label(p, "Fonts", CBounds(430, 44, 600, 60));
    label(p, "Popup picture: click the badge", CBounds(230, 270, 470, 290));
    // Boxes that frame the areas.
    p.setLineColour(CRgb(80, 90, 110));
    // Style 1 is for the area frames only; it goes back to 0 before the badge is outlined.
    p.setLineStyle(1);
    p.outlineBox(CBounds(10, 40, 218, 128));
    p.outlineBox(CBounds(10, 130, 218, 300));
    p.outlineBox(CBounds(224, 40, 420, 262));
    p.outlineBox(CBounds(424, 40, 604, 262));
    // The badge the popup sits on.
    p.setPaintColour(CRgb(200, 120, 40));
    p.setLineStyle(0);
    p.setLineColour(CRgb(250, 200, 120));
    // These bounds are repeated for the popup widget in buildSnapshotPanel. If they differ, the
    // visible badge and the area that takes the click no longer coincide.
    p.paintBox(CBounds(480, 270, 600, 300));
    p.outlineBox(CBounds(480, 270, 600, 300));
    p.selectFont(kFontBold, 0);
    p.setTextColour(kWhite);
    p.drawText("About", CBounds(480, 270, 600, 300), false, 1);
    keep(kSnapBackground, p);
}

// Two states stacked in one 27 by 26 picture, 13 rows each: the upper half grey with the knob at
// the left, the lower half green with the knob at the right.
void drawSwitch() {
    COffscreenPainter p(nullptr, 27, 26, kWhite);
    for (int half = 0; half < 2; ++half) {
        int top = half * 13;
        p.setPaintColour(half ? CRgb(40, 160, 70) : CRgb(70, 70, 80));
        p.setLineColour(CRgb(20, 20, 24));
        p.outlineBox(CBounds(0, top, 26, top + 12));
        p.paintBox(CBounds(0, top, 26, top + 12));
        p.setPaintColour(CRgb(230, 230, 235));
        // The knob is 11 wide, so it spans 1 to 12 in the upper half and 14 to 25 in the lower,
        // the same distance from either end of the 0 to 26 body.
        int knob = half ? 14 : 1;
        p.paintBox(CBounds(knob, top + 1, knob + 11, top + 11));
    }
    keep(kSnapSwitch, p);
}

// The size must stay equal to the open rectangle given to the popup in buildSnapshotPanel.
void drawAbout() {
    COffscreenPainter p(nullptr, 420, 220, CRgb(245, 240, 225));
    p.setLineColour(CRgb(90, 60, 20));
    p.setLineWidth(3);
    p.outlineBox(CBounds(2, 2, 417, 217));
    // Back to 1 once the thick border is drawn, as the painter keeps the width.
    p.setLineWidth(1);
    p.selectFont(kFontLarge, 0);
    p.setTextColour(CRgb(90, 60, 20));
    p.drawText("About this toolkit", CBounds(0, 14, 420, 44), false, 1);
    p.selectFont(kFontNormal, 0);
    p.setTextColour(kBlack);
    p.drawText("Panels, widgets and pictures drawn in software.", CBounds(0, 60, 420, 80), false,
               1);
    p.drawText("Any click on this picture closes it.", CBounds(0, 84, 420, 104), false, 1);
    p.setPaintColour(CRgb(200, 120, 40));
    // Centred under the text: 170 to 250 has its middle at 210, half of the picture's 420.
    p.paintEllipse(CBounds(170, 120, 250, 200));
    keep(kSnapAbout, p);
}

void drawReadout() {
    COffscreenPainter p(nullptr, 53, 12, CRgb(10, 14, 10));
    p.setLineColour(CRgb(60, 70, 60));
    // 0 to 52 and 0 to 11 are the first and last columns and rows of the 53 by 12 picture.
    p.outlineBox(CBounds(0, 0, 52, 11));
    keep(kSnapReadout, p);
}

}  // namespace

// Must run before any CPicture is made from these ids. Each call draws again and keeps another set
// of pixels for the rest of the process, so once is enough.
void registerSnapshotPictures() {
    drawBackground();
    drawSwitch();
    drawAbout();
    drawReadout();
}
