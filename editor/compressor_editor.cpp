// compressor_editor.cpp: CCompressorEditor.
//
// Contents: reading parameters, construction and opening, idle, parameter echoes and program data,
// user changes, mouse wheel.
#include "editor/compressor_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/filter_bank.h"
#include "dsp/units.h"
#include "editor/displays/band_display.h"
#include "editor/displays/curve_display.h"
#include "editor/focus_mark.h"
#include "editor/output_dial.h"
#include "editor/value_entry.h"
#include "effect/compressor_effect.h"
#include "effect/effect_base.h"
#include "effect/param_set.h"
#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/picture.h"
#include "gui/picture_set.h"
#include "gui/popup_picture.h"
#include "gui/tick_source.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"
#include "resources/panel_layout.h"

namespace pl = panel_layout;

namespace {

constexpr CRgb kGridColour{150, 100, 0};
constexpr CRgb kActiveColour{100, 255, 0};
constexpr CRgb kBandColour{0, 200, 0};
constexpr float kUnchanged = 1e-4f;  // a pushed-back value closer than this is left alone

// ---- reading parameters -------------------------------------------------------------------------

// Truncation toward zero; values that are not finite or do not fit give fallback.
int truncatedOr(float v, int fallback) {
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return fallback;
    return static_cast<int>(v);
}

// "Bands": counts below 1 are ignored, larger ones are the most bands.
int bandCountFrom(float v, int fallback) {
    const int n = truncatedOr(v, 0);
    if (n < 1) return fallback;
    return std::min(n, CCompressorEditor::kMaxBands);
}

// "ActBand": band indices outside 0 .. 4 are ignored.
int activeBandFrom(float v, int fallback) {
    const int n = truncatedOr(v, -1);
    if (n < 0 || n >= CCompressorEditor::kMaxBands) return fallback;
    return n;
}

bool saneRate(float rate) { return rate >= 1.0f && rate <= 10000000.0f; }

uint32_t gLastIdle = 0;  // one clock for every compressor editor of the process
bool gIdleRan = false;

}  // namespace

// ---- construction and opening -------------------------------------------------------------------

CCompressorEditor::CCompressorEditor(CEffect* effect, CParamSet* paramSet)
    : CPanelEditor(effect), paramSet_(paramSet), curves_(new BandCurveRecord[kBandCount]) {
    std::memset(curves_, 0, sizeof(BandCurveRecord) * kBandCount);
}

CCompressorEditor::~CCompressorEditor() {
    // The panel goes with close; a host that forgot it leaves it to the base.
    delete[] curves_;
}

void CCompressorEditor::gainText(float value, char* text) {
    // Signed as it is rounded: a gain that reads 0.0 has no sign (not
    // "-0.0" for -0.04), one that reads above it gets a "+".
    char digits[CValueDisplay::kTextSize];
    std::snprintf(digits, sizeof digits, "%.1f", double(value));
    const char* magnitude = digits[0] == '-' ? digits + 1 : digits;
    const bool zero = std::strspn(magnitude, "0.") == std::strlen(magnitude);
    const char* sign = zero ? "" : digits[0] == '-' ? "-" : value > 0.0f ? "+" : "";
    std::snprintf(text, CValueDisplay::kTextSize, "%s%s dB", sign, magnitude);
}

void CCompressorEditor::resetIdleClock() { gIdleRan = false; }

int32_t CCompressorEditor::open(void* window) {
    // Opened twice without a close between: start afresh, with new pictures.
    // Not while the panel handles a press (the host answered a widget's
    // request with it): its widgets are still at work.
    if (panel_ && panel_->handlingInput()) return 0;
    if (panel_ || pictures_) close();
    CPanelEditor::open(window);
    pictures_ = new CPictureSet(pl::kPanelPicture, 5);
    rect_ = EditorRect{0, 0, static_cast<int16_t>(pictures_->height(pl::kPanelPicture)),
                       static_cast<int16_t>(pictures_->width(pl::kPanelPicture))};
    if (!paramSet_) return 0;

    auto parent = static_cast<platform::WindowHandle>(window);
    panel_ = new CPanel(CBounds(0, 0, pl::kPanelWidth, pl::kPanelHeight), parent, this);
    if (parent && !panel_->window()) return 0;
    CPicture* background = pictures_->get(pl::kPanelPicture);
    panel_->setBackground(background);

    aboutPopup_ = new CPopupPicture(pl::kLogo, this, 0, pictures_->get(pl::kAboutPicture),
                                    pl::kAboutArea, CPos(0, 0));
    if (!panel_->addWidget(aboutPopup_)) {
        delete aboutPopup_;
        aboutPopup_ = nullptr;
        return 0;
    }

    CPicture* switchPicture = pictures_->get(pl::kSwitchPicture);
    struct SwitchPlace {
        CToggleSwitch** field;
        CPos at;
        int tag;
    };
    const SwitchPlace switches[] = {{&soloSwitch_, pl::kSolo, 4},
                                    {&softClipSwitch_, pl::kSoftClip, 7},
                                    {&complexSwitch_, pl::kComplex, 6},
                                    {&classicSwitch_, pl::kClassic, 5}};
    for (const SwitchPlace& s : switches) {
        auto* w = new CToggleSwitch(pl::switchBounds(s.at), this, s.tag, switchPicture);
        if (!panel_->addWidget(w)) {
            delete w;
            return 0;
        }
        *s.field = w;
    }

    // One position a parameter step: 241 for -12 .. +12 dB in 0.1 dB. The
    // record's step count is not rounded (239.99998 in floats), so round it.
    const float positions = std::round(paramSet_->record(kParamGain).steps) + 1.0f;
    outputDial_ = new COutputDial(pl::kOutputDial, this, 1, pl::kOutputDial.topLeft(), background,
                                  pictures_->get(pl::kPointerPicture), positions);
    if (!panel_->addWidget(outputDial_)) {
        delete outputDial_;
        outputDial_ = nullptr;
        return 0;
    }
    outputDial_->attach();
    outputDial_->setCoarseStep(kCoarseStep);

    outputReadout_ = new CValueDisplay(pl::kOutputReadout, pictures_->get(pl::kReadoutPicture), 0);
    outputReadout_->setFontId(kFontCompact);
    outputReadout_->setTextColour(kActiveColour);
    outputReadout_->setBackColour(kBlack);
    outputReadout_->setConverter(&gainText);
    if (!panel_->addWidget(outputReadout_)) {
        delete outputReadout_;
        outputReadout_ = nullptr;
    }

    bandCount_ = bandCountFrom(paramSet_->getValue(kParamBands), 1);
    activeBand_ = activeBandFrom(paramSet_->getValue(kParamActBand), 0);
    // The curves as the set holds them now: one whole copy.
    paramSet_->getData(kParamCurves, curves_, kCurvesSize, 0);

    bandsDisplay_ =
        new CBandDisplay(pl::kBandsDisplay, this, 2, kMaxBands, int(sampleRate_), nullptr);
    if (panel_->addWidget(bandsDisplay_)) {
        bandsDisplay_->setBandCount(bandCount_, true);
        bandsDisplay_->setActiveBand(displayActiveBand());
        bandsDisplay_->setGainRange(paramInfo(kParamBandGain1).min, paramInfo(kParamBandGain1).max);
        bandsDisplay_->setAddRemoveEnabled(true);
        bandsDisplay_->setPinOuterBorders(true);
        bandsDisplay_->setCrossoverShapes(true);
        bandsDisplay_->setShowActive(true);
        bandsDisplay_->setGridColour(kGridColour);
        bandsDisplay_->setActiveColour(kActiveColour);
        bandsDisplay_->setBandColour(kBandColour);
    } else {
        delete bandsDisplay_;
        bandsDisplay_ = nullptr;
    }

    curveDisplay_ = new CCurveDisplay(pl::kCurveDisplay, this, 3, kMaxBands, nullptr, CPos(0, 0));
    curveDisplay_->setGridColour(kGridColour);
    curveDisplay_->setActiveColour(kActiveColour);
    curveDisplay_->setLineColour(kBandColour);
    curveDisplay_->setBandCount(bandCount_);
    curveDisplay_->setCurves(curves_);
    curveDisplay_->setActiveBand(displayActiveBand());
    if (!panel_->addWidget(curveDisplay_)) {
        delete curveDisplay_;
        curveDisplay_ = nullptr;
    }
    // Last, so that they lie on top of everything.
    focusMark_ = new CFocusMark(kActiveColour);
    if (!panel_->addWidget(focusMark_)) {
        delete focusMark_;
        focusMark_ = nullptr;
    }
    entry_ = new CValueEntry(kActiveColour);
    if (!panel_->addWidget(entry_)) {
        delete entry_;
        entry_ = nullptr;
    }
    tooltip_ = new CTooltip(CBounds(0, 0, pl::kPanelWidth, pl::kPanelHeight));
    if (!panel_->addWidget(tooltip_)) {
        delete tooltip_;
        tooltip_ = nullptr;
    }
    hoverInside_ = false;
    tooltipShownHere_ = false;
    focus_ = -1;
    inGesture_ = false;
    meterSequence_ = 0;
    staleMeterPasses_ = 0;
    opened_ = true;

    // Initial values, in the parameters' own units.
    const float solo = paramSet_->getValue(kParamSolo);
    soloSwitch_->setValue(solo);
    if (bandsDisplay_) bandsDisplay_->setSolo(truncatedOr(solo, 0) != 0);
    softClipSwitch_->setValue(paramSet_->getValue(kParamLimiter));
    setParameter(kParamType, paramSet_->getValue(kParamType));
    const float gain = paramSet_->getValue(kParamGain);
    outputDial_->setValue(paramSet_->normalize(kParamGain, gain));
    if (outputReadout_) outputReadout_->setValue(gain);
    if (bandsDisplay_) {
        for (int b = 0; b < kMaxBands; ++b)
            bandsDisplay_->setBandGain(b, paramSet_->getValue(uint32_t(bandGainParam(b))));
        applyProgramBorders();
    }
    history_.reset(captureState());
    postUpdate();
    return 1;
}

void CCompressorEditor::close() {
    if (deferCloseDuringInput()) return;  // the widgets are still at work
    CPanelEditor::close();
    aboutPopup_ = nullptr;
    soloSwitch_ = classicSwitch_ = complexSwitch_ = softClipSwitch_ = nullptr;
    outputDial_ = nullptr;
    outputReadout_ = nullptr;
    bandsDisplay_ = nullptr;
    curveDisplay_ = nullptr;
    focusMark_ = nullptr;
    entry_ = nullptr;
    tooltip_ = nullptr;
    focus_ = -1;
    inGesture_ = false;
    opened_ = false;
    delete pictures_;
    pictures_ = nullptr;
}

// ---- idle ---------------------------------------------------------------------------------------

void CCompressorEditor::idle() {
    const uint32_t now = gui::currentTicks();
    if (gIdleRan && now - gLastIdle < uint32_t(kIdleIntervalMs)) return;
    gIdleRan = true;
    gLastIdle = now;
    if (!paramSet_) return;
    // The meter is read, and the panel redrawn, only while readerCount holds
    // the audio side off it; peakTaken then asks for a fresh value.
    paramSet_->raiseReaders();
    if (curveDisplay_) curveDisplay_->setLevel(paramSet_->getValue(kParamPeak));
    showBandMeters();
    updateTooltip();
    CPanelEditor::idle();
    paramSet_->lowerReaders();
    paramSet_->setPeakTaken(1);
    // Changes from outside (a preset, a host) become one step each pass.
    if (opened_ && !inGesture_) commitHistory();
}

void CCompressorEditor::showBandMeters() {
    auto* compressor = dynamic_cast<CCompressorEffect*>(effect_);
    if (!bandsDisplay_ || !compressor) return;
    dsp::CBandMeterPublisher::Reading r;
    if (compressor->bandMeters().read(r) && r.sequence != meterSequence_) {
        meterSequence_ = r.sequence;
        staleMeterPasses_ = 0;
        bandsDisplay_->setMeters(r.level, r.gain, std::min(r.bands, bandCount_));
    } else if (++staleMeterPasses_ > kStaleMeterPasses) {
        // Nothing new for a while (stopped, bypassed): the bars go.
        bandsDisplay_->setMeters(nullptr, nullptr, 0);
    }
}

// ---- parameter echoes and program data ----------------------------------------------------------

int CCompressorEditor::displayActiveBand() const {
    return activeBand_ >= 0 && activeBand_ < bandCount_ ? activeBand_ : -1;
}

void CCompressorEditor::setActiveBandOnDisplays() {
    const int band = displayActiveBand();
    if (bandsDisplay_) bandsDisplay_->setActiveBand(band);
    if (curveDisplay_) curveDisplay_->setActiveBand(band);
}

float CCompressorEditor::engineBorder(int k) const {
    const float v = paramSet_->getValue(uint32_t(borderParam(k)));
    if (!std::isfinite(v)) return v;  // the engine keeps its last border; so does the display
    const dsp::Hertz asked = dsp::toHertz(dsp::Log2Hertz{v});
    const dsp::Hertz taken = dsp::CFilterBank::borderFrequency(asked, int(sampleRate_));
    return taken.value == asked.value ? v : dsp::toLog2Hertz(taken).value;
}

bool CCompressorEditor::borderDiffersFromEngine(int k) const {
    return std::fabs(bandsDisplay_->getBorder(k) - engineBorder(k)) > kUnchanged;
}

void CCompressorEditor::applyProgramBorders() {
    if (!bandsDisplay_ || !paramSet_) return;
    // The display shows what the engine does with the program, and tells it
    // nothing: a program keeps its sound until the user moves a border.
    float borders[kBorderCount];
    for (int k = 0; k < kBorderCount; ++k) borders[k] = engineBorder(k + 1);
    bandsDisplay_->setProgramBorders(borders, kBorderCount);
}

void CCompressorEditor::setParameter(int32_t index, float value) {
    if (!paramSet_) {
        postUpdate();
        return;
    }
    switch (index) {
        case kParamGain:
            if (outputDial_) outputDial_->setValue(value);
            if (outputReadout_) outputReadout_->setValue(paramSet_->getValue(kParamGain));
            break;
        case kParamSolo:
            if (bandsDisplay_) bandsDisplay_->setSolo(truncatedOr(value, 0) != 0);
            if (soloSwitch_) soloSwitch_->setValue(value);
            break;
        case kParamBandGain1:
        case kParamBandGain1 + 1:
        case kParamBandGain1 + 2:
        case kParamBandGain1 + 3:
        case kParamBandGain5:
            // The display keeps what the user drags (a fine drag is finer
            // than the parameter's step); echoes of other changes move it.
            if (bandsDisplay_ && !ownChange_)
                bandsDisplay_->setBandGain(index - kParamBandGain1,
                                           paramSet_->getValue(uint32_t(index)));
            break;
        case kParamActBand:
            activeBand_ = activeBandFrom(paramSet_->getValue(kParamActBand), activeBand_);
            setActiveBandOnDisplays();
            break;
        case kParamBands:
            bandCount_ = bandCountFrom(paramSet_->getValue(kParamBands), bandCount_);
            dropBandFocus();
            if (bandsDisplay_) bandsDisplay_->setBandCount(bandCount_, false);
            if (!ownChange_) applyProgramBorders();  // a new count shows other borders
            if (curveDisplay_) curveDisplay_->setBandCount(bandCount_);
            setActiveBandOnDisplays();
            break;
        case kParamBorder1:
        case kParamBorder1 + 1:
        case kParamBorder1 + 2:
        case kParamBorder4:
            if (!ownChange_) applyProgramBorders();
            break;
        case kParamType: {
            const bool complex = value != 0.0f;
            if (complexSwitch_) {
                complexSwitch_->setValue(complex ? 1.0f : 0.0f);
                complexSwitch_->setMouseEnabled(!complex);
            }
            if (classicSwitch_) {
                classicSwitch_->setValue(complex ? 0.0f : 1.0f);
                classicSwitch_->setMouseEnabled(complex);
            }
            break;
        }
        case kParamLimiter:
            if (softClipSwitch_) softClipSwitch_->setValue(value);
            break;
        default: break;
    }
    postUpdate();
}

float CCompressorEditor::getDefaultValue(CParamWidget* widget) {
    if (!paramSet_ || !widget || widget->tag() != 1) return 0.0f;
    return paramSet_->normalize(kParamGain, paramSet_->record(kParamGain).defaultValue);
}

void CCompressorEditor::setParameterData(int32_t index, const void* data, int32_t size,
                                         int32_t flags) {
    (void)flags;
    if (index != kParamCurves || !data || size <= 0) return;
    // Only what the caller has: a short blob replaces the first bytes, and
    // the display reads the editor's whole copy, never the caller's memory.
    std::memcpy(curves_, data, size_t(std::min(size, kCurvesSize)));
    if (curveDisplay_) curveDisplay_->setCurves(curves_);
}

void CCompressorEditor::sampleRateChanged(float rate) {
    // 0, negative, NaN or absurd rates would reach log2 and an int conversion.
    if (!saneRate(rate)) return;
    sampleRate_ = rate;
    if (bandsDisplay_) {
        // The engine takes the program's borders afresh at the new rate; the
        // display follows it and writes nothing back.
        bandsDisplay_->setSampleRate(int(rate));
        applyProgramBorders();
    }
}

// ---- user changes -------------------------------------------------------------------------------

void CCompressorEditor::valueChanged(CPainter& p, CParamWidget* widget) {
    if (!widget || !paramSet_ || !effect_) return;
    ++ownChange_;
    switch (widget->tag()) {
        case 1:
            effect_->setParameterAndReport(kParamGain, widget->getValue());
            if (outputReadout_) outputReadout_->update(p);
            break;
        case 2:
            if (widget == bandsDisplay_) bandsChanged(p);
            break;
        case 3:
            if (curveDisplay_ && widget == curveDisplay_ && displayActiveBand() >= 0) {
                curveDisplay_->getCurves(curves_);
                paramSet_->setData(kParamCurves, curves_, kCurvesSize, 0);
            }
            break;
        case 4: effect_->setParameterAndReport(kParamSolo, widget->getValue()); break;
        case 5:
            if (widget->getValue() != 0.0f) effect_->setParameter(kParamType, 0.0f);
            break;
        case 6:
            if (widget->getValue() != 0.0f) effect_->setParameter(kParamType, 1.0f);
            break;
        case 7: effect_->setParameter(kParamLimiter, widget->getValue()); break;
        default: break;
    }
    --ownChange_;
    widget->update(p);
}

void CCompressorEditor::resetCurve(int band) {
    if (band < 0 || band >= kMaxBands) return;
    BandCurveRecord& r = curves_[band];
    std::memset(&r, 0, sizeof r);
    r.x[1] = r.y[1] = 1.0f;
    r.count = 2;
}

void CCompressorEditor::pullBackTopBorder() {
    // The top inner border may not lie above a quarter of the sample rate.
    const int top = bandsDisplay_->bandCount() - 1;
    if (top < 1) return;
    const float limit = sampleRate_ * 0.25f;
    if (bandsDisplay_->getBorderFrequency(top) > limit)
        bandsDisplay_->setBorderFrequency(top, limit);
}

void CCompressorEditor::pushAllBands() {
    if (!bandsDisplay_) return;
    pullBackTopBorder();
    // Only what differs from the program: values the user did not change are
    // not written back.
    const int count = bandsDisplay_->bandCount();
    for (int b = 0; b < count && b < kMaxBands; ++b) {
        const float gain = bandsDisplay_->getBandGain(b);
        const uint32_t index = uint32_t(bandGainParam(b));
        if (std::fabs(gain - paramSet_->getValue(index)) > kUnchanged)
            effect_->setParameterAndReport(int32_t(index), paramSet_->normalize(index, gain));
    }
    for (int k = 1; k < count && k <= 4; ++k) {
        if (borderDiffersFromEngine(k))
            effect_->setParameter(borderParam(k), bandsDisplay_->getBorder(k));
    }
}

void CCompressorEditor::bandsChanged(CPainter& p) {
    const int code = bandsDisplay_->takeChangeCode();
    const int before = bandCount_;
    if (code & CBandDisplay::kCountChanged) {
        if (curveDisplay_) curveDisplay_->getCurves(curves_);  // the user's edits so far
        switch (code & 15) {
            case CBandDisplay::kAddedBelow:
                for (int k = std::min(before, kMaxBands - 1); k >= 1; --k)
                    curves_[k] = curves_[k - 1];
                resetCurve(0);
                break;
            case CBandDisplay::kRemovedFirst:
                for (int k = 0; k + 1 < before && k + 1 < kMaxBands; ++k)
                    curves_[k] = curves_[k + 1];
                resetCurve(before - 1);
                break;
            case CBandDisplay::kRemovedLast: resetCurve(before - 1); break;
            case CBandDisplay::kAddedAbove: resetCurve(before); break;
            default: break;
        }
        bandCount_ = std::clamp(bandsDisplay_->bandCount(), 1, kMaxBands);
        dropBandFocus();
        activeBand_ = bandsDisplay_->activeBand();
        if (curveDisplay_) {
            curveDisplay_->setBandCount(bandCount_);
            curveDisplay_->setCurves(curves_);
        }
        pushAllBands();
        effect_->setParameter(kParamBands, float(bandCount_));
        if (activeBand_ >= 0) effect_->setParameter(kParamActBand, float(activeBand_));
        paramSet_->setData(kParamCurves, curves_, kCurvesSize, 0);
    } else if (code & CBandDisplay::kGainChanged) {
        const int band = code & 15;
        if (band < kMaxBands) {
            const uint32_t index = uint32_t(bandGainParam(band));
            effect_->setParameterAndReport(
                int32_t(index), paramSet_->normalize(index, bandsDisplay_->getBandGain(band)));
        }
    } else if (code & CBandDisplay::kBorderMoved) {
        const int k = code & 15;
        // A press that moved nothing (an outer border, a program's border
        // only grabbed) leaves the program as it is.
        if (k >= 1 && k <= 4 && borderDiffersFromEngine(k)) {
            pullBackTopBorder();
            effect_->setParameter(borderParam(k), bandsDisplay_->getBorder(k));
            // The pull-back may have moved the top border rather than this one.
            const int top = bandsDisplay_->bandCount() - 1;
            if (top >= 1 && top <= 4 && top != k && borderDiffersFromEngine(top))
                effect_->setParameter(borderParam(top), bandsDisplay_->getBorder(top));
        }
    }
    if (code &
        (CBandDisplay::kCountChanged | CBandDisplay::kBandClicked | CBandDisplay::kGainChanged)) {
        const int band = bandsDisplay_->activeBand();
        if (band >= 0 && band < kMaxBands) {
            activeBand_ = band;
            effect_->setParameter(kParamActBand, float(band));
        }
    }
    bandsDisplay_->update(p);
}

// ---- mouse wheel --------------------------------------------------------------------------------

bool CCompressorEditor::mouseWheel(CPainter& p, const CPos& where, int delta, bool fine) {
    if (!opened_ || !panel_ || panel_->modalWidget()) return false;
    bool taken = false;
    if (outputDial_ && outputDial_->bounds().contains(where)) {
        int notches = delta / 120;
        if (notches == 0 && delta != 0) notches = delta > 0 ? 1 : -1;
        taken = outputDial_->turn(p, notches, fine);
    } else if (bandsDisplay_ && bandsDisplay_->bounds().contains(where)) {
        taken = bandsDisplay_->wheel(p, where, delta, fine);
    }
    if (taken) commitHistory();
    return taken;
}
