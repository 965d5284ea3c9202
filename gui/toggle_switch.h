// toggle_switch.h: CToggleSwitch, an on/off switch drawn from a picture that
// holds the off image above the on image, each of the widget's size.
//
// Any non-zero value shows the on image; a click sets 1.0 when the value
// truncated to an integer is 0, else 0.0 (the panel passes only the left
// button). The switch does not follow the mouse.
#pragma once

#include "gui/param_widget.h"

class CPicture;

class CToggleSwitch : public CParamWidget {
public:
    // Remembers picture (may be null: the switch then draws nothing).
    CToggleSwitch(const CBounds& bounds, CWidgetListener* listener, int tag, CPicture* picture);
    ~CToggleSwitch() override;

    void draw(CPainter& p) override;
    void mouse(CPainter& p, const CPos& where) override;

    CPicture* picture() const { return picture_; }

private:
    CPicture* picture_;
};
