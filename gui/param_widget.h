// param_widget.h: CParamWidget, the base of every widget that carries a value.
//
// On a click a parameter widget changes its own value, draws itself at once
// with the event's painter and then tells its listener. Values set from
// elsewhere (setValue) are drawn by the next idle update pass: update draws
// when the value differs from the one last drawn.
//
// Operations after CWidget's, in order: update (override), doIdle, setValue,
// getValue, setMouseEnabled, isMouseEnabled.
#pragma once

#include "gui/widget.h"

class CWidgetListener;

class CParamWidget : public CWidget {
public:
    CParamWidget(const CBounds& bounds, CWidgetListener* listener, int tag)
        : CWidget(bounds), listener_(listener), tag_(tag) {}

    // Draws when the value changed since the last draw (exact comparison).
    void update(CPainter& p) override;
    // Lets the host run (at most every 50 ms) during a mouse-tracking loop;
    // call it on every turn of the loop.
    virtual void doIdle();
    virtual void setValue(float value) { value_ = value; }
    virtual float getValue() { return value_; }
    virtual void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    virtual bool isMouseEnabled() { return mouseEnabled_; }

    int tag() const { return tag_; }
    CWidgetListener* listener() const { return listener_; }
    float lastDrawn() const { return lastDrawn_; }

protected:
    // Tells the listener, if there is one.
    void notifyListener(CPainter& p);

    CWidgetListener* listener_;
    int tag_;
    bool mouseEnabled_ = true;
    float lastDrawn_ = -1.0f;
    float value_ = 0.0f;
};
