// value_display.cpp: CValueDisplay.
#include "gui/value_display.h"

#include <cstdio>

#include "gui/painter.h"
#include "gui/picture.h"

CValueDisplay::CValueDisplay(const CBounds& bounds, CPicture* picture, int style)
    : CParamWidget(bounds, nullptr, 0), style_(style), picture_(picture) {
    if (picture_) picture_->remember();
}

CValueDisplay::~CValueDisplay() {
    if (picture_) picture_->forget();
}

void CValueDisplay::formatText(char* text) const {
    // Emptied first, so a converter that writes nothing yields an empty text.
    text[0] = '\0';
    if (converter_) {
        converter_(value_, text);
        text[kTextSize - 1] = '\0';  // a converter that forgot the end still ends here
    } else {
        // A value of 0.5 gives "0.50"; the size limit includes the terminating zero.
        std::snprintf(text, kTextSize, "%2.2f", static_cast<double>(value_));
    }
}

void CValueDisplay::draw(CPainter& p) {
    char text[kTextSize];
    formatText(text);

    const bool frame3D = (style_ & (kValueFrame3D | kValueFrame3DInverse)) != 0;
    if (picture_) {
        picture_->draw(p, bounds_, pictureOffset_);
    } else {
        p.setPaintColour(backColour_);
        p.paintBox(bounds_);
        if (!frame3D) {
            p.setLineColour(frameColour_);
            p.outlineBox(bounds_);
        }
    }
    if (frame3D) {
        // With both frame bits set, kValueFrame3D wins and backColour_ goes above and left.
        const bool raised = (style_ & kValueFrame3D) != 0;
        const CRgb first = raised ? backColour_ : frameColour_;
        const CRgb second = raised ? frameColour_ : backColour_;
        p.setLineColour(first);
        p.moveTo(CPos(bounds_.left, bounds_.bottom));
        p.lineTo(CPos(bounds_.left, bounds_.top));
        p.lineTo(CPos(bounds_.right + 1, bounds_.top));
        p.setLineColour(second);
        // Starts one row below the top, so the top-right corner keeps the first colour.
        p.moveTo(CPos(bounds_.right, bounds_.top + 1));
        p.lineTo(CPos(bounds_.right, bounds_.bottom));
        p.lineTo(CPos(bounds_.left, bounds_.bottom));
    }
    p.selectFont(fontId_, 0);
    // The shadow goes down first so that the text covers it where the two overlap.
    if (style_ & kValueShadow) {
        p.setTextColour(shadowColour_);
        p.drawText(text, bounds_.offset(1, 1), false, align_);
    }
    p.setTextColour(textColour_);
    p.drawText(text, bounds_, false, align_);
    // Also ends a redraw asked for by redrawDue, as lastDrawn_ equals value_ again.
    lastDrawn_ = value_;
}

void CValueDisplay::setFontId(int id) {
    if (id != fontId_) redrawDue();
    fontId_ = id;
}

// Shared by the four colour setters, each passing its own member as field. A changed colour makes
// redrawDue move lastDrawn_ off value_, for instance to 0.6 at a value of 0.5, until draw sets it
// back.
void CValueDisplay::setColour(CRgb& field, CRgb colour) {
    if (!field.sameColour(colour)) redrawDue();
    field = colour;
}

void CValueDisplay::setTextColour(CRgb colour) { setColour(textColour_, colour); }
void CValueDisplay::setBackColour(CRgb colour) { setColour(backColour_, colour); }
void CValueDisplay::setFrameColour(CRgb colour) { setColour(frameColour_, colour); }
void CValueDisplay::setShadowColour(CRgb colour) { setColour(shadowColour_, colour); }

// Setting the same alignment again asks for no redraw.
void CValueDisplay::setAlign(int align) {
    if (align != align_) redrawDue();
    align_ = align;
}
