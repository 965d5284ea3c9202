// compressor_editor_tooltips.cpp: CCompressorEditor's tooltips: what a
// control is, its value and what dragging it does, once the pointer has
// rested on it for kTooltipDelayMs.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/compressor_editor.h"
#include "editor/displays/band_display.h"
#include "editor/displays/curve_display.h"
#include "editor/output_dial.h"
#include "editor/tooltip.h"
#include "editor/value_entry.h"
#include "effect/param_set.h"
#include "gui/panel.h"
#include "gui/tick_source.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"

namespace {

constexpr int kHandleReach = 8;  // how near a handle the pointer must rest
constexpr int kMoveSlop = 3;     // a move this small leaves a shown tooltip

// The reach is a square that includes its edge: with reach 8, a point 8 off in both directions is
// still near.
bool near(const CPos& a, const CPos& b, int reach) {
    return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach;
}

// Fills the three lines, cutting each to the line length, and returns their number so that
// describe can pass it straight on.
int say(char (*out)[CTooltip::kLineLength], const char* name, const char* value,
        const char* action) {
    std::snprintf(out[0], CTooltip::kLineLength, "%s", name);
    std::snprintf(out[1], CTooltip::kLineLength, "%s", value);
    std::snprintf(out[2], CTooltip::kLineLength, "%s", action);
    return 3;
}

}  // namespace

// While a tooltip is shown, a small move returns without renewing hoverAt_, so drift adds up from
// the resting place: 2 pixels and then 2 more the same way make 4, above the slop, and hide it.
// Any other move starts the wait afresh.
void CCompressorEditor::mouseHover(const CPos& where, bool inside) {
    if (tooltip_ && tooltip_->isShown() && near(where, hoverAt_, kMoveSlop)) return;
    if (tooltip_) tooltip_->hide();
    hoverAt_ = where;
    hoverInside_ = inside;
    hoverSince_ = gui::currentTicks();
    tooltipShownHere_ = false;
}

void CCompressorEditor::updateTooltip() {
    if (!tooltip_) return;
    // A press or an open entry takes precedence over the tooltip, even one already shown.
    if (inGesture_ || (entry_ && entry_->isOpen())) {
        tooltip_->hide();
        return;
    }
    if (!hoverInside_ || tooltipShownHere_ || tooltip_->isShown()) return;
    if (gui::currentTicks() - hoverSince_ < uint32_t(kTooltipDelayMs)) return;
    // Set before describe is asked, so a place with nothing to tell is looked up once and not on
    // each later call. The next move that restarts the wait clears it.
    tooltipShownHere_ = true;
    char lines[CTooltip::kLines][CTooltip::kLineLength] = {};
    const int count = describe(hoverAt_, lines);
    if (count <= 0) return;
    const char* shown[CTooltip::kLines] = {lines[0], lines[1], lines[2]};
    tooltip_->show(hoverAt_, shown, count);
}

// Takes a position in panel coordinates and returns the number of lines written, 0 where no
// control lies. The first match wins, so the order of the tests decides wherever areas overlap.
int CCompressorEditor::describe(const CPos& at, char (*lines)[CTooltip::kLineLength]) const {
    char(*out)[CTooltip::kLineLength] = lines;
    char value[CTooltip::kLineLength];
    if (!paramSet_) return 0;
    // A switch that does not exist reads as "Off".
    const auto onOff = [](CToggleSwitch* s) { return s && s->getValue() != 0.0f ? "On" : "Off"; };
    if (outputDial_ && outputDial_->bounds().contains(at)) {
        std::snprintf(value, sizeof value, "%.1f dB", double(paramSet_->getValue(kParamGain)));
        return say(out, "Output gain", value,
                   "Drag to turn (Ctrl: fine; Shift or double-click: 0 dB)");
    }
    if (outputReadout_ && outputReadout_->bounds().contains(at)) {
        std::snprintf(value, sizeof value, "%.1f dB", double(paramSet_->getValue(kParamGain)));
        return say(out, "Output gain", value, "Double-click to type a value");
    }
    if (soloSwitch_ && soloSwitch_->bounds().contains(at))
        return say(out, "Solo", onOff(soloSwitch_), "Click: hear the active band alone");
    if (softClipSwitch_ && softClipSwitch_->bounds().contains(at))
        return say(out, "SoftClip", onOff(softClipSwitch_), "Click: soft clipping of the output");
    if ((classicSwitch_ && classicSwitch_->bounds().contains(at)) ||
        (complexSwitch_ && complexSwitch_->bounds().contains(at))) {
        // The mode comes from the parameter, not from a switch, so both switches show the same
        // text.
        const bool complex = paramSet_->getValue(kParamType) != 0.0f;
        return say(out, "Mode", complex ? "Complex" : "Classic",
                   "Click: Classic (one stage) or Complex (two stages)");
    }
    if (bandsDisplay_ && bandsDisplay_->bounds().contains(at)) {
        const CBandDisplay& d = *bandsDisplay_;
        // The display gives its handles relative to its own corner: with its left edge at 100, a
        // pointer at x = 120 is compared as 20.
        const CPos local(at.x - d.bounds().left, at.y - d.bounds().top);
        // Gains are tried before borders, so where both are within reach the gain handle is
        // described; between two gains the lower band wins.
        for (int b = 0; b < d.bandCount(); ++b) {
            if (!near(local, d.gainHandle(b), kHandleReach)) continue;
            char name[CTooltip::kLineLength];
            std::snprintf(name, sizeof name, "Band %d gain", b + 1);
            std::snprintf(value, sizeof value, "%.1f dB", double(d.getBandGain(b)));
            return say(out, name, value,
                       "Drag up or down (Ctrl: fine; Shift or double-click: 0 dB)");
        }
        // Borders count from 1 and there is one fewer than bands, so a single band skips this
        // loop.
        for (int b = 1; b < d.bandCount(); ++b) {
            if (!near(local, d.borderHandle(b), kHandleReach)) continue;
            char name[CTooltip::kLineLength];
            std::snprintf(name, sizeof name, "Border %d", b);
            // The border is a base-2 logarithm here too: 13.0 is 8192 Hz and reads "8.19 kHz". The
            // limit of 999.5 matches entryText, so tooltip and typed entry change units at the
            // same point.
            const float hz = std::exp2(d.getBorder(b));
            if (hz < 999.5f)
                std::snprintf(value, sizeof value, "%.0f Hz", double(hz));
            else
                std::snprintf(value, sizeof value, "%.2f kHz", double(hz) * 0.001);
            return say(out, name, value,
                       "Drag sideways (Ctrl: fine; Shift or double-click: default)");
        }
        // No handle is near, so the display as a whole is described: "1 band", "3 bands".
        std::snprintf(value, sizeof value, "%d band%s", d.bandCount(),
                      d.bandCount() == 1 ? "" : "s");
        return say(out, "Frequency Bands", value,
                   "Drag an end handle inward: one band more; outward: one less");
    }
    if (curveDisplay_ && curveDisplay_->bounds().contains(at)) {
        const int band = displayActiveBand();
        char name[CTooltip::kLineLength];
        std::snprintf(name, sizeof name, "Characteristic of band %d", band + 1);
        // The band counts from 0 and is shown from 1. The test keeps a negative band from indexing
        // curves_ and shows 0 points instead.
        std::snprintf(value, sizeof value, "%d points", band >= 0 ? int(curves_[band].count) : 0);
        return say(out, name, value, "Drag a point; click the line to add one; Delete removes");
    }
    return 0;
}
