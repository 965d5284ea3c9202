// toggle_switch.cpp: CToggleSwitch.
#include "gui/toggle_switch.h"

#include "gui/picture.h"

CToggleSwitch::CToggleSwitch(const CBounds& bounds, CWidgetListener* listener, int tag,
                             CPicture* picture)
    : CParamWidget(bounds, listener, tag), picture_(picture) {
    if (picture_) picture_->remember();
}

CToggleSwitch::~CToggleSwitch() {
    if (picture_) picture_->forget();
}

void CToggleSwitch::draw(CPainter& p) {
    if (picture_) {
        // The lower half of the picture is the on image: with a height of 40, copying starts at
        // row 20 for any non-zero value.
        int y = value_ == 0.0f ? 0 : picture_->height() / 2;
        picture_->draw(p, bounds_, CPos(0, y));
    }
    lastDrawn_ = value_;
}

void CToggleSwitch::mouse(CPainter& p, const CPos& where) {
    (void)where;
    if (!mouseEnabled_) return;
    value_ = static_cast<int>(value_) != 0 ? 0.0f : 1.0f;
    // Drawn before the listener is told, so the new image already shows when the listener hears of
    // the change.
    draw(p);
    notifyListener(p);
}
