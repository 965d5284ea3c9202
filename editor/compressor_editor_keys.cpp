// compressor_editor_keys.cpp: CCompressorEditor beyond plain presses.
//
// Contents: states and the history, typed values, double clicks and
// gestures, the keyboard focus and keys.
//
// Every step goes through the effect as a user's change does (the audio side
// sees nothing but parameter changes); the history compares whole states, so
// a gesture that changed nothing leaves no step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/compressor_editor.h"
#include "editor/displays/band_display.h"
#include "editor/displays/curve_display.h"
#include "editor/focus_mark.h"
#include "editor/output_dial.h"
#include "editor/value_entry.h"
#include "effect/effect_x.h"
#include "effect/param_set.h"
#include "effect/value_parse.h"
#include "gui/modifier_keys.h"
#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/value_display.h"
#include "platform/message.h"
#include "resources/panel_layout.h"

namespace {

// Least size of the typed entry's box. beginEntry takes the larger of this and the readout's own
// size, side by side, so a readout of 40 by 10 gets a box of 64 by 14.
constexpr int kEntryWidth = 64;
constexpr int kEntryHeight = 14;

// Counts on the border parameters being numbered in one run, as isTypedParam does for the band
// gains.
bool isBorder(int param) { return param >= kParamBorder1 && param <= kParamBorder4; }

bool isTypedParam(int param) {
    return param == kParamGain || (param >= kParamBandGain1 && param <= kParamBandGain5) ||
           isBorder(param);
}

// The text an entry opens with: what the user would type for the value.
void entryText(int param, float value, char* text, std::size_t size) {
    // A border is held as the base-2 logarithm of its frequency: 9.0 opens as "512Hz", 10.0 (1024
    // Hz) as "1.02kHz".
    if (isBorder(param)) {
        const double hz = std::exp2(double(value));
        // From 999.5 on, "%.0f" would round up to 1000, so 999.7 already reads "1.00kHz" and not
        // "1000Hz".
        if (hz < 999.5)
            std::snprintf(text, size, "%.0fHz", hz);
        else
            std::snprintf(text, size, "%.2fkHz", hz * 0.001);
    } else {
        std::snprintf(text, size, "%.1f", double(value));
    }
}

}  // namespace

// ---- states and the history ---------------------------------------------------------------------

EditorState CCompressorEditor::captureState() const {
    EditorState s;
    if (!paramSet_) return s;
    // Counts on the number parameters filling the indices below kParamCurves. They are read one at
    // a time, the curves as one whole copy.
    for (int i = 0; i < kParamCurves; ++i) s.values[i] = paramSet_->getValue(uint32_t(i));
    paramSet_->getData(kParamCurves, s.curves, int32_t(sizeof s.curves), 0);
    return s;
}

void CCompressorEditor::commitHistory() {
    if (paramSet_ && opened_) history_.commit(captureState());
}

// Sends only what differs from the present state. ownChange_ is not raised here, so the echoes are
// free to move the widgets to the restored values.
void CCompressorEditor::restoreState(const EditorState& s) {
    const EditorState now = captureState();
    auto differs = [&](int i) {
        // Compares the bits, without tolerance: the smallest change counts, and a NaN equals
        // itself.
        return std::memcmp(&now.values[i], &s.values[i], sizeof(float)) != 0;
    };
    // The band count first: the borders, gains and curves that follow are the
    // new count's.
    if (differs(kParamBands)) effect_->setParameter(kParamBands, s.values[kParamBands]);
    for (int k = 1; k <= kBorderCount; ++k) {
        if (differs(borderParam(k)))
            effect_->setParameter(borderParam(k), s.values[borderParam(k)]);
    }
    // These go through setParameterAndReport, which is handed the normalized value, while
    // setParameter is handed the value as the set holds it. Passing one scale to the other call
    // would set a wrong value.
    const int reported[] = {kParamGain,          kParamSolo,          kParamBandGain1,
                            kParamBandGain1 + 1, kParamBandGain1 + 2, kParamBandGain1 + 3,
                            kParamBandGain5};
    for (int i : reported) {
        if (differs(i))
            effect_->setParameterAndReport(i, paramSet_->normalize(uint32_t(i), s.values[i]));
    }
    for (int i : {int(kParamType), int(kParamLimiter)}) {
        if (differs(i)) effect_->setParameter(i, s.values[i]);
    }
    // The curves are no single number, so they bypass setParameter: the editor's copy is renewed
    // first, the set gets that copy whole, and the display is told directly. One changed point
    // sends all of them.
    if (std::memcmp(now.curves, s.curves, sizeof s.curves) != 0) {
        std::memcpy(curves_, s.curves, size_t(kCurvesSize));
        paramSet_->setData(kParamCurves, curves_, kCurvesSize, 0);
        if (curveDisplay_) curveDisplay_->setCurves(curves_);
    }
    // The active band goes last, when the band count and the curves it selects from are in place.
    if (differs(kParamActBand)) effect_->setParameter(kParamActBand, s.values[kParamActBand]);
}

// The order commit, step back, restore, resync matters. With 0 dB committed and 3 dB set since,
// the commit first records 3 dB, so the step back gives 0 dB and not the state before that.
bool CCompressorEditor::undo() {
    if (!paramSet_ || !effect_ || !opened_) return false;
    commitHistory();  // what is not committed yet is the step undone
    EditorState s;
    if (!history_.undo(s)) return false;
    restoreState(s);
    // What the parameters made of it, so their rounding is no step of its own.
    history_.resync(captureState());
    return true;
}

bool CCompressorEditor::redo() {
    if (!paramSet_ || !effect_ || !opened_) return false;
    commitHistory();  // a change since the undo ends the redo steps
    EditorState s;
    if (!history_.redo(s)) return false;
    restoreState(s);
    // Without this, a value rounded on its way through the parameters would look like a new change
    // at the next commit and end the remaining redo steps.
    history_.resync(captureState());
    return true;
}

// ---- typed values -------------------------------------------------------------------------------

bool CCompressorEditor::beginEntry(CPainter& p, int param, const CBounds& at) {
    if (!entry_ || !paramSet_ || !opened_ || !isTypedParam(param)) return false;
    char text[CValueEntry::kMaxText + 1];
    entryText(param, paramSet_->getValue(uint32_t(param)), text, sizeof text);
    const int w = std::max(at.width(), kEntryWidth);
    const int h = std::max(at.height(), kEntryHeight);
    // Inside the panel, over the readout as far as it can.
    const int left = std::clamp(at.left, 0, std::max(0, panel_layout::kPanelWidth - w - 1));
    // Extra height is split above and below: a readout at top 100, 10 high, gets a 14 high box
    // from 98 to 112. The inner max keeps the upper limit from falling below 0, since std::clamp
    // needs its limits in order.
    const int top = std::clamp(at.top - (h - at.height()) / 2, 0,
                               std::max(0, panel_layout::kPanelHeight - h - 1));
    // The entry keeps the parameter number for finishEntry to read back. The parameter itself
    // stays untouched until then.
    entry_->open(CBounds(left, top, left + w, top + h), param, text);
    entry_->draw(p);
    return true;
}

// Ends the entry, either taking the text (apply) or dropping it. Nothing reaches the effect before
// the text has parsed, and a refused text returns ahead of close(), so the entry goes on receiving
// the keys.
void CCompressorEditor::finishEntry(CPainter& p, bool apply) {
    if (!entry_ || !entry_->isOpen()) return;
    const int param = entry_->param();
    if (apply) {
        EffectParameterInfo info{};
        // Parsing needs the parameter's description, which is asked of CEffectX. An effect of
        // another type gives null here and is treated like a text that does not parse.
        auto* described = dynamic_cast<CEffectX*>(effect_);
        float value = 0.0f;
        std::string problem;
        if (!described || !described->getParameterInfo(param, &info) ||
            !parseParameterValue(info, paramInfo(param).name, entry_->text(), value, problem)) {
            // Stays open, in the error colour, for another try or Escape.
            entry_->markRefused();
            entry_->draw(p);
            return;
        }
        // The same split as in restoreState: borders go in on the set's own scale, gains
        // normalized and reported.
        if (isBorder(param))
            effect_->setParameter(param, value);
        else
            effect_->setParameterAndReport(param, paramSet_->normalize(uint32_t(param), value));
    }
    entry_->close();
    redrawAll(p);
    // Comes after the effect has the new value, so the typed value is a step of its own. A dropped
    // text commits nothing.
    if (apply) commitHistory();
}

void CCompressorEditor::redrawAll(CPainter& p) {
    if (!panel_) return;
    // The echoes' new values first, so the picture is whole at once.
    panel_->update(p);
    panel_->draw(p);
}

// ---- double clicks and gestures -----------------------------------------------------------------

bool CCompressorEditor::doubleClick(CPainter& p, const CPos& where) {
    if (!opened_ || !panel_ || panel_->modalWidget()) return false;
    // A second press inside the open entry is swallowed. One elsewhere drops the typed text and
    // then acts on whatever lies there.
    if (entry_ && entry_->isOpen()) {
        if (entry_->bounds().contains(where)) return true;
        finishEntry(p, false);
    }
    if (outputReadout_ && outputReadout_->bounds().contains(where))
        return beginEntry(p, kParamGain, outputReadout_->bounds());
    // Tested ahead of the displays below, where the same press would reset a control instead of
    // opening the entry. Focus 0 is the dial, whose readout is handled above.
    if (bandsDisplay_ && focus_ > 0 && bandsDisplay_->focusReadoutBox().contains(where))
        return beginEntry(p, focusParam(focus_), bandsDisplay_->focusReadoutBox());
    // A control's second press is the Shift press that resets it (a curve
    // point: that deletes it).
    CWidget* control = nullptr;
    if (curveDisplay_ && curveDisplay_->bounds().contains(where))
        control = curveDisplay_;
    else if (bandsDisplay_ && bandsDisplay_->bounds().contains(where))
        control = bandsDisplay_;
    else if (outputDial_ && outputDial_->bounds().contains(where))
        control = outputDial_;
    if (!control) return false;
    // Keeps an idle pass during the press from committing a half-done change; the reset becomes
    // one step at the commit below.
    inGesture_ = true;
    {
        // The braces limit the simulated Shift to this one press, so it is gone before the history
        // is committed.
        CModifierKeys::ShiftHeld reset;
        control->mouse(p, where);
    }
    inGesture_ = false;
    if (opened_) commitHistory();
    return true;
}

void CCompressorEditor::gestureBegins(CPainter& p, const CPos& where) {
    // A press inside the entry leaves it open; one outside drops the text, as Escape does.
    if (entry_ && entry_->isOpen() && !entry_->bounds().contains(where)) finishEntry(p, false);
    if (tooltip_ && tooltip_->isShown()) {
        tooltip_->hide();
        tooltip_->update(p);
    }
    inGesture_ = true;
}

void CCompressorEditor::gestureEnds(CPainter& p) {
    (void)p;
    inGesture_ = false;
    // One commit per press: a drag from 0 to 3 dB through many values in between is a single undo
    // step.
    commitHistory();
}

// ---- the keyboard focus and keys ----------------------------------------------------------------

int CCompressorEditor::focusCount() const {
    // Each band has a gain handle and each neighbouring pair a border: 3 bands give 1 + 2 * 3 - 1
    // = 6 places, numbered 0 to 5.
    if (!opened_) return 0;
    return 1 + (bandsDisplay_ ? 2 * bandsDisplay_->bandCount() - 1 : 0);
}

// Even j is a gain, odd j a border. The display numbers gains from 0 and border k as bandCount +
// k, so with 3 bands focus 1 to 5 gives handles 0, 4, 1, 5, 2.
int CCompressorEditor::focusHandle(int focus) const {
    if (focus <= 0 || !bandsDisplay_) return -1;
    const int j = focus - 1;
    return j % 2 == 0 ? j / 2 : bandsDisplay_->bandCount() + (j + 1) / 2;
}

// Must keep the same left-to-right order as focusHandle, or the keys would move one handle and the
// entry set another. Bands count from 0 and borders from 1: focus 3 is the second band's gain,
// focus 4 is border 2.
int CCompressorEditor::focusParam(int focus) const {
    if (focus == 0) return kParamGain;
    const int j = focus - 1;
    if (focus < 0 || !bandsDisplay_) return -1;
    return j % 2 == 0 ? bandGainParam(j / 2) : borderParam((j + 1) / 2);
}

void CCompressorEditor::setFocus(CPainter& p, int focus) {
    focus_ = focus >= 0 && focus < focusCount() ? focus : -1;
    // The mark frames only the dial and gets an empty box for any other focus; the band display
    // shows its focused handle itself.
    if (focusMark_)
        focusMark_->show(p, focus_ == 0 && outputDial_ ? outputDial_->bounds() : CBounds());
    if (bandsDisplay_) {
        bandsDisplay_->setFocusHandle(focusHandle(focus_));
        bandsDisplay_->update(p);
    }
}

// Leaves a focus on the dial alone, as its number does not depend on the band count. There is no
// painter here, so nothing is drawn at once.
void CCompressorEditor::dropBandFocus() {
    if (focus_ <= 0) return;
    focus_ = -1;
    if (bandsDisplay_) bandsDisplay_->setFocusHandle(-1);
}

// Each nudge that moves something is a step of its own. The result tells whether there is a focus,
// not whether the value moved, so an arrow key at the end of a range still counts as handled.
bool CCompressorEditor::nudgeFocused(CPainter& p, int steps, bool fine) {
    bool moved = false;
    if (focus_ == 0 && outputDial_)
        moved = outputDial_->turn(p, steps, fine);
    else if (focus_ > 0 && bandsDisplay_)
        moved = bandsDisplay_->nudge(p, focusHandle(focus_), steps, fine);
    if (moved) commitHistory();
    return focus_ >= 0;
}

bool CCompressorEditor::keyDown(CPainter& p, uint32_t key, int held) {
    if (!opened_ || !panel_ || panel_->modalWidget()) return false;
    const bool control = (held & kHeldControl) != 0;
    const bool shift = (held & kHeldShift) != 0;
    if (entry_ && entry_->isOpen()) {
        // Every key stays with the entry while it is open.
        if (key == platform::kKeyReturn) {
            finishEntry(p, true);
        } else if (key == platform::kKeyEscape) {
            finishEntry(p, false);
        } else if (!control && entry_->key(key, held)) {
            entry_->update(p);
        }
        // Reached also for keys the entry did not take, so Ctrl+Z while typing does not undo a
        // parameter change.
        return true;
    }
    // The band count may have shrunk since the focus was set: 5 bands have 10 places, 2 bands only
    // 4.
    if (focus_ >= focusCount()) setFocus(p, -1);
    // Ctrl+Y and Ctrl+Shift+Z both redo. The key counts as handled even when there is no step
    // left.
    if (control && (key == 'Z' || key == 'Y')) {
        if (key == 'Y' || shift)
            redo();
        else
            undo();
        panel_->update(p);
        return true;
    }
    switch (key) {
        case platform::kKeyTab: {
            const int n = focusCount();
            if (n <= 0) return false;
            // Adding n - 1 steps back without going negative: with n = 6, Shift+Tab from 0 gives 5
            // % 6 = 5, and Tab from 5 gives 0. Without a focus, Tab starts at the dial and
            // Shift+Tab at the last handle.
            const int next = focus_ < 0 ? (shift ? n - 1 : 0) : (focus_ + (shift ? n - 1 : 1)) % n;
            setFocus(p, next);
            return true;
        }
        case platform::kKeyEscape:
            // Without a focus to drop, Escape is left unhandled for the caller.
            if (focus_ < 0) return false;
            setFocus(p, -1);
            return true;
        case platform::kKeyUp:
        case platform::kKeyRight: return nudgeFocused(p, 1, control);
        case platform::kKeyDown:
        case platform::kKeyLeft: return nudgeFocused(p, -1, control);
        case platform::kKeyDelete:
            if (curveDisplay_ && curveDisplay_->removeSelectedPoints(p)) {
                commitHistory();
                return true;
            }
            return false;
        case platform::kKeyReturn:
            if (focus_ == 0 && outputReadout_)
                return beginEntry(p, kParamGain, outputReadout_->bounds());
            if (focus_ > 0 && bandsDisplay_)
                return beginEntry(p, focusParam(focus_), bandsDisplay_->focusReadoutBox());
            return false;
        default: return false;
    }
}
