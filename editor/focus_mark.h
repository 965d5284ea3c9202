// focus_mark.h: CFocusMark, the dotted frame around a panel control that has
// the keyboard focus (the band handles draw their own inside their display).
//
// It draws around `around`, outside it, and erases by putting the panel's
// background picture back under the frame. Added last, it lies on top.
#pragma once

#include "gui/colour.h"
#include "gui/widget.h"

class CFocusMark : public CWidget {
public:
    static constexpr int kGap = 2;

    explicit CFocusMark(CRgb colour) : CWidget(CBounds()), colour_(colour) {}

    void draw(CPainter& p) override;
    void update(CPainter& p) override;

    // An empty rectangle hides the mark.
    void show(CPainter& p, const CBounds& around);
    bool isShown() const { return shown_; }
    const CBounds& frame() const { return frame_; }

private:
    void erase(CPainter& p);

    CRgb colour_;
    CBounds frame_;
    bool shown_ = false;
    bool dirty_ = false;
};
