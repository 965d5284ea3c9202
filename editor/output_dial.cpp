// output_dial.cpp: COutputDial.
#include "editor/output_dial.h"

#include <algorithm>
#include <cmath>

#include "gui/offscreen_painter.h"
#include "gui/painter.h"
#include "gui/panel_editor.h"
#include "gui/picture.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kArcStart = 45.0f;    // degrees clockwise from straight down
constexpr float kArcLength = 270.0f;  // to 315
constexpr float kArcMiddle = 180.0f;
constexpr float kArcHalf = 135.0f;

}  // namespace

// The radii are half of what the bounds leave beside the pointer, so its square stays inside:
// bounds 40 wide and a pointer of 6 give a radius of 17. pointerSize_ must stay declared before
// pointerHalf_ and the radii, which are computed from it.
COutputDial::COutputDial(const CBounds& bounds, CWidgetListener* listener, int tag,
                         CPos backgroundOffset, CPicture* background, CPicture* pointer,
                         float positions)
    : CEditorWidget(bounds, listener, tag),
      centreX_((bounds.left + bounds.right) / 2),
      centreY_((bounds.top + bounds.bottom) / 2),
      backgroundOffset_(backgroundOffset),
      background_(background),
      pointer_(pointer),
      localBounds_(0, 0, bounds.width(), bounds.height()),
      pointerSize_(static_cast<int16_t>(pointer ? pointer->width() : 0)),
      pointerHalf_(static_cast<int16_t>(pointerSize_ / 2)),
      radiusX_(float(bounds.right - bounds.left - pointerSize_) * 0.5f),
      radiusY_(float(bounds.bottom - bounds.top - pointerSize_) * 0.5f),
      positions_(positions),
      // A dial of one position has no distance between positions: its only
      // value is 0 (1 / (positions - 1) would divide by zero).
      positionStep_(positions > 1.0f ? 1.0f / (positions - 1.0f) : 0.0f) {
    if (background_) background_->remember();
    if (pointer_) pointer_->remember();
    attach();
}

COutputDial::~COutputDial() {
    if (background_) background_->forget();
    if (pointer_) pointer_->forget();
}

void COutputDial::attach() {
    ready_ = background_ && pointer_;
    attachEditor();
}

void COutputDial::setCoarseStep(int n) {
    // Refusing 0 and less keeps 1 / coarseStep_ in valueFromPoint finite. A continuous dial
    // accepts no n and stays at 1.
    if (n > 0 && float(n) < positions_ - 1.0f) coarseStep_ = float(n);
}

void COutputDial::stickToEnds(float& v, float old) {
    // With old at 1, a pointer carried past the bottom to the left end reads 0 and is turned back
    // into 1, until the angle itself gives 0.5 or more.
    if (old > 0.8f && v < 0.5f)
        v = 1.0f;
    else if (old < 0.2f && v > 0.5f)
        v = 0.0f;
}

float COutputDial::getPosition() {
    if (positions_ <= 0.0f) return -1.0f;
    return std::floor(value_ * std::max(positions_ - 1.0f, 0.0f));
}

void COutputDial::setPosition(float p) {
    if (positions_ <= 0.0f) return;
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    // With 101 positions, p = 150 becomes 100 and the value 1.
    p = std::clamp(p, 0.0f, std::max(positions_ - 1.0f, 0.0f));
    setValue(std::clamp(p * positionStep_, 0.0f, 1.0f));
}

void COutputDial::getPointerBounds(CBounds& out) {
    // Value 0.5 gives a = 0 and 180 degrees; the added quarter turn makes 270, with cosine 0 and
    // sine -1, which is the top because y grows downwards.
    const float a = value_ * 2.0f - 1.0f;
    const float angle = a * kArcHalf + kArcMiddle;
    const float r = angle * kPi / 180.0f + kPi / 2.0f;
    const int x = int(std::cos(r) * radiusX_ + float(centreX_) - float(pointerHalf_));
    const int y = int(std::sin(r) * radiusY_ + float(centreY_) - float(pointerHalf_));
    out = CBounds(x, y, x + pointerSize_, y + pointerSize_);
}

float COutputDial::valueFromPoint(int x, int y, float old) const {
    const float dx = float(x - centreX_), dy = float(y - centreY_);
    // These arguments measure clockwise from straight down: left is 90, up 180, right -90 and so
    // 270 after the correction.
    float angle = std::atan2(-dx, dy) * 180.0f / kPi;
    if (angle < 0.0f) angle += 360.0f;
    float v = std::clamp((angle - kArcStart) / kArcLength, 0.0f, 1.0f);
    const_cast<COutputDial*>(this)->stickToEnds(v, old);
    if (positions_ > 0.0f) {
        // Rounds down twice, to a position and then to a multiple of coarseStep_: with 101
        // positions and a step of 5, v = 0.437 gives i = 43, j = 8 and the value 0.4.
        const int i = int(v * std::max(positions_ - 1.0f, 0.0f));
        const int j = int(float(i) * (1.0f / coarseStep_));
        v = float(j) * coarseStep_ * positionStep_;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

void COutputDial::draw(CPainter& p) {
    // Face and pointer are joined off screen and reach p in one copy, so the bare face never shows
    // in between.
    COffscreenPainter off(panel_, bounds_.width(), bounds_.height(), kBlack,
                          ready_ ? background_ : nullptr, localBounds_, backgroundOffset_);
    if (ready_) {
        CBounds at;
        getPointerBounds(at);
        pointer_->drawTransparent(off, at.offset(-bounds_.left, -bounds_.top), CPos(0, 0));
        off.copyTo(p, bounds_, CPos(0, 0));
    }
    lastDrawn_ = value_;
}

void COutputDial::mouse(CPainter& p, const CPos& where) {
    if (isShiftDown()) {
        if (editor_) {
            setValue(editor_->getDefaultValue(this));
            notifyListener(p);
        }
        return;
    }
    // Starting from the press point means a click without movement leaves the value alone.
    CPos last = where;
    float old = value_;
    float pos = 0.0f;
    int lastX = where.x;
    const bool fine = positions_ > 0.0f && isControlDown();
    if (fine) {
        beginFine();
        pos = getPosition();
    }
    while (p.heldKeys() != 0) {
        CPos now;
        p.cursorPos(now);
        if (!(now == last)) {
            last = now;
            if (fine) {
                // The counter runs on past the ends; setPosition clamps.
                if (now.x != lastX) {
                    // With 101 positions, three moves right from 100 bring pos to 103, and only
                    // the fourth move left lowers the value.
                    pos += now.x > lastX ? 1.0f : -1.0f;
                    setPosition(pos);
                    notifyListener(p);
                }
                lastX = now.x;
                old = value_;
            } else {
                const float v = valueFromPoint(now.x, now.y, old);
                if (v != old) {
                    setValue(v);
                    notifyListener(p);
                    old = v;
                }
            }
        }
        doIdle();
    }
    if (fine) endFine();
}

bool COutputDial::turn(CPainter& p, int notches, bool fine) {
    if (notches == 0 || positions_ <= 1.0f) return false;
    const float step = fine ? 1.0f : coarseStep_;
    // From the nearest position, so a value between positions lands on one.
    const float here = std::round(value_ * (positions_ - 1.0f));
    // Counts from the nearest position without snapping to multiples of the step: with 101
    // positions and a step of 5, one notch takes 0.43 to position 48.
    const float target = std::clamp(here + float(notches) * step, 0.0f, positions_ - 1.0f);
    const float before = value_;
    setPosition(target);
    if (value_ == before) return false;
    notifyListener(p);
    return true;
}
