// band_display_focus.cpp: CBandDisplay's keyboard side: the focused handle
// and the arrow-key nudges.
#include <algorithm>

#include "editor/displays/band_display.h"
#include "editor/displays/value_readout.h"
#include "gui/painter.h"

namespace {

// Covers both kinds of handle with one index: 0 to bandCount_ - 1 are gain handles and the numbers
// from bandCount_ on are borders. Setting the focus only marks the display dirty. drawFocus puts
// the frame and the readout on that handle, while nudge changes its value, notifies the listener
// and repaints at once.
constexpr float kNudgeGain = 0.5f;  // dB, as a wheel notch
constexpr float kFineNudgeGain = 0.1f;
constexpr float kNudgeBorder = 0.1f;  // octaves, the border parameter's step
constexpr float kFineNudgeBorder = 0.01f;
constexpr int kFrameMargin = 8;  // around the handle's centre

}  // namespace

void CBandDisplay::setFocusHandle(int handle) {
    const int focus = handle >= 0 && handle < handleCount() ? handle : -1;
    if (focus == focusHandle_) return;
    focusHandle_ = focus;
    dirty_ = 1;
}

void CBandDisplay::drawFocus(CPainter& p) {
    // Checked again because setFocusHandle tested the index against the handle count of that
    // moment.
    if (focusHandle_ < 0 || focusHandle_ >= handleCount()) return;
    const bool gain = focusHandle_ < bandCount_;
    const CPos at = gain ? gainHandles_[focusHandle_] : borderHandles_[focusHandle_ - bandCount_];
    // During a drag the readout follows the dragged handle.
    if (!dragging_) {
        if (gain)
            setReadoutForGain(focusHandle_);
        else
            setReadoutForBorder(focusHandle_ - bandCount_);
    }
    const CRgb line = p.lineColour();
    const int style = p.lineStyle();
    p.setLineColour(activeColour_);
    p.setLineStyle(1);
    p.outlineBox(CBounds(at.x - kFrameMargin, at.y - kFrameMargin, at.x + kFrameMargin,
                         at.y + kFrameMargin));
    p.setLineStyle(style);
    p.setLineColour(line);
}

CBounds CBandDisplay::focusReadoutBox() const {
    if (focusHandle_ < 0 || focusHandle_ >= handleCount()) return CBounds();
    const CBounds& b = readout_->box();
    // The readout keeps its box relative to the widget, so the widget's corner is added.
    return CBounds(b.left + bounds_.left, b.top + bounds_.top, b.right + bounds_.left,
                   b.bottom + bounds_.top);
}

bool CBandDisplay::nudge(CPainter& p, int handle, int steps, bool fine) {
    if (steps == 0 || handle < 0 || handle >= handleCount()) return false;
    if (handle < bandCount_) {
        const float step = fine ? kFineNudgeGain : kNudgeGain;
        activeBand_ = handle;
        setBandGain(handle, gains_[handle] + static_cast<float>(steps) * step);
        notify(p, handle + kGainChanged);
    } else {
        // With 3 bands, handle 4 is border 4 - 3 = 1; handle 3 is border 0 and is refused.
        const int b = handle - bandCount_;
        // The outer borders are the axis's ends here.
        if (b <= 0 || b >= bandCount_) return false;
        const float step = fine ? kFineNudgeBorder : kNudgeBorder;
        setBorder(b, borders_[b] + static_cast<float>(steps) * step);
        notify(p, b + kBorderMoved);
    }
    update(p);
    // True means that the handle takes nudges. The value is not compared before and after.
    return true;
}
