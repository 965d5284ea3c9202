// snapshot_panel.cpp: the widgets of the snapshot panel.
#include "snapshot_panel.h"

#include <cstdio>

#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/picture.h"
#include "gui/popup_picture.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"
#include "snapshot_pictures.h"

namespace {

// Lines, shapes and text through every painter operation.
class PainterShowcase : public CWidget {
public:
    explicit PainterShowcase(const CBounds& b) : CWidget(b) {}
    // All positions are offsets from the widget's top left corner, so the drawing moves with its
    // bounds. The offsets reach 190 across and 196 down, inside the 196 by 206 area that
    // buildSnapshotPanel gives it.
    void draw(CPainter& p) override {
        const int l = bounds_.left, t = bounds_.top;
        p.setLineColour(kYellow);
        p.moveTo(CPos(l + 10, t + 10));
        p.lineTo(CPos(l + 80, t + 10));
        p.setLineStyle(1);
        p.setLineColour(kCyan);
        p.moveTo(CPos(l + 10, t + 20));
        p.lineTo(CPos(l + 80, t + 20));
        // Line style and width stay set in the painter until changed. Each is put back after its
        // sample line, or the shapes below would inherit it.
        p.setLineStyle(0);
        p.setLineWidth(3);
        p.setLineColour(kMagenta);
        p.moveTo(CPos(l + 10, t + 32));
        p.lineTo(CPos(l + 80, t + 32));
        p.setLineWidth(1);

        const CPos zig[] = {{l + 100, t + 40},
                            {l + 120, t + 10},
                            {l + 140, t + 40},
                            {l + 160, t + 10},
                            {l + 180, t + 40}};
        p.setLineColour(kGreen);
        p.drawPolyline(zig, 5);

        p.setPaintColour(CRgb(60, 120, 220));
        p.paintEllipse(CBounds(l + 10, t + 50, l + 70, t + 100));
        p.setLineColour(kWhite);
        // The two points are the middles of the right and left edges of the box, so the arc covers
        // half of the ellipse.
        p.outlineArc(CBounds(l + 80, t + 50, l + 130, t + 100), CPos(l + 130, t + 75),
                     CPos(l + 80, t + 75));
        const CPos triangle[] = {{l + 140, t + 100}, {l + 165, t + 50}, {l + 190, t + 100}};
        p.setPaintColour(CRgb(220, 90, 60));
        p.paintPolygon(triangle, 3);

        p.setPaintColour(CRgb(30, 30, 30));
        p.paintBox(CBounds(l + 10, t + 110, l + 90, t + 150));
        p.setLineColour(kRed);
        // Same bounds as the fill, and drawn after it so that the fill cannot cover the outline.
        p.outlineBox(CBounds(l + 10, t + 110, l + 90, t + 150));
        // Twenty separate pixels, three apart across and one down each time: from l + 100, t + 110
        // to l + 157, t + 129.
        for (int i = 0; i < 60; i += 3) p.setPixel(CPos(l + 100 + i, t + 110 + i / 3), kYellow);

        p.selectFont(kFontNormal, 0);
        p.setTextColour(kWhite);
        p.setPaintColour(CRgb(90, 40, 120));
        // Three texts share one box and differ only in the last argument, the alignment: 0 left, 1
        // centre, 2 right. The outline drawn last shows the edges they are aligned to.
        p.drawText("left", CBounds(l + 10, t + 160, l + 190, t + 176), false, 0);
        p.drawText("centre", CBounds(l + 10, t + 160, l + 190, t + 176), false, 1);
        p.drawText("right", CBounds(l + 10, t + 160, l + 190, t + 176), false, 2);
        p.drawText("opaque cells", CBounds(l + 10, t + 180, l + 190, t + 196), true, 1);
        p.setLineColour(CRgb(120, 120, 140));
        p.outlineBox(CBounds(l + 10, t + 160, l + 190, t + 176));
    }
};

class FontShowcase : public CWidget {
public:
    explicit FontShowcase(const CBounds& b) : CWidget(b) {}
    // Draws one row for each font id. The index into names is the id passed to selectFont, so the
    // array and the loop bound of 7 must change together.
    void draw(CPainter& p) override {
        static const char* names[] = {"0 Arial bold 12",   "1 Arial 18", "2 Arial 14",
                                      "3 Arial 12",        "4 Arial 11", "5 Small Fonts 9",
                                      "6 Symbol 13: abgdp"};
        int y = bounds_.top + 8;
        p.setTextColour(CRgb(230, 230, 200));
        for (int id = 0; id < 7; ++id) {
            p.selectFont(id, 0);
            // Asked after selectFont, because the size belongs to the selected font. A size of 12
            // gives a row of 20 and moves y down by 22.
            int h = p.fontSize() + 8;
            p.drawText(names[id], CBounds(bounds_.left + 6, y, bounds_.right - 4, y + h), false, 0);
            y += h + 2;
        }
    }
};

// Maps a value of 0 to 1 onto -12 to +12 dB: 0.5 gives "+0.0 dB" and 0.75 gives "+6.0 dB". The
// caller's buffer must hold 256 characters.
void dbText(float value, char* text) {
    std::snprintf(text, 256, "%+.1f dB", static_cast<double>(value * 24.0f - 12.0f));
}

}  // namespace

// The caller deletes the returned panel; popup points to one of its widgets and must not be used
// after that. Widget positions have to agree with the labels and frames that drawBackground
// paints, since the two are linked only by equal numbers.
SnapshotPanel buildSnapshotPanel(platform::WindowHandle parent) {
    // Has to come before the first CPicture, which names its pixels by resource id.
    registerSnapshotPictures();
    SnapshotPanel s;
    s.panel = new CPanel(CBounds(0, 0, kSnapWidth, kSnapHeight), parent, nullptr);
    CPicture* background = new CPicture(kSnapBackground);
    s.panel->setBackground(background);
    background->forget();

    CPicture* switchPic = new CPicture(kSnapSwitch);
    // Each switch is 27 by 13, the size of one half of the picture from drawSwitch. The tops at
    // 66, 86 and 106 match the painted labels "off", "on" and "disabled".
    auto* off = new CToggleSwitch(CBounds(16, 66, 43, 79), nullptr, 1, switchPic);
    auto* on = new CToggleSwitch(CBounds(16, 86, 43, 99), nullptr, 2, switchPic);
    on->setValue(1.0f);
    auto* disabled = new CToggleSwitch(CBounds(16, 106, 43, 119), nullptr, 3, switchPic);
    disabled->setValue(1.0f);
    // The value is set to 1 first, so this switch shows the on state while taking no mouse input.
    disabled->setMouseEnabled(false);
    // All three switches share this picture, so the creator lets go of it only after the last one
    // has been built with it.
    switchPic->forget();
    s.panel->addWidget(off);
    s.panel->addWidget(on);
    s.panel->addWidget(disabled);

    struct DisplaySpec {
        int style;
        float value;
        int align;
        CRgb text, back, frame;
    };
    const DisplaySpec specs[] = {
        {0, 0.25f, 1, kWhite, kBlack, kGrey},
        {kValueShadow, 0.5f, 0, kYellow, CRgb(20, 20, 60), kBlue},
        {kValueFrame3D, 0.75f, 1, kBlack, CRgb(230, 230, 230), CRgb(90, 90, 90)},
        {kValueFrame3DInverse, 1.0f, 2, kBlack, CRgb(230, 230, 230), CRgb(90, 90, 90)},
    };
    // Rows are 18 high with a gap of 8, so the tops fall at 156, 182, 208 and 234 and the last row
    // ends at 252, inside the painted frame that ends at 300.
    int y = 156;
    for (const DisplaySpec& d : specs) {
        auto* v = new CValueDisplay(CBounds(16, y, 120, y + 18), nullptr, d.style);
        v->setValue(d.value);
        v->setAlign(d.align);
        v->setTextColour(d.text);
        v->setBackColour(d.back);
        v->setFrameColour(d.frame);
        // Only the shadow display shows decibels; its value of 0.5 reads "+0.0 dB".
        if (d.style == kValueShadow) v->setConverter(dbText);
        s.panel->addWidget(v);
        y += 26;
    }
    CPicture* readoutPic = new CPicture(kSnapReadout);
    // 53 by 12, the exact size of the picture from drawReadout, placed to the right of the first
    // row.
    auto* readout = new CValueDisplay(CBounds(130, 156, 183, 168), readoutPic, 0);
    readoutPic->forget();
    readout->setFontId(kFontCompact);
    readout->setTextColour(CRgb(100, 255, 0));
    readout->setConverter(dbText);
    readout->setValue(0.5f);
    s.panel->addWidget(readout);

    // Both showcases start 16 below the top of their painted frames, which leaves room for the
    // captions "Painter" and "Fonts".
    s.panel->addWidget(new PainterShowcase(CBounds(224, 56, 420, 262)));
    s.panel->addWidget(new FontShowcase(CBounds(424, 56, 604, 262)));

    CPicture* about = new CPicture(kSnapAbout);
    // The first box is the badge, which the background picture already contains, so no picture is
    // passed for it. The second is where the popup opens: 518 - 98 by 266 - 46 is 420 by 220, the
    // size of the picture from drawAbout.
    s.popup = new CPopupPicture(CBounds(480, 270, 600, 300), nullptr, 0, about,
                                CBounds(98, 46, 518, 266), CPos(0, 0));
    about->forget();
    s.panel->addWidget(s.popup);
    return s;
}
