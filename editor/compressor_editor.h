// compressor_editor.h: CCompressorEditor, the compressor's panel and its
// wiring to the parameters.
//
// The effect echoes every parameter change to setParameter, whatever its
// origin, and the editor moves its widgets; widget changes come in through
// valueChanged and go to the effect. The editor keeps its own copy of the
// five band curves (parameter 15), which it shares with the Characteristic
// display.
//
// What the editor reads of the parameter set on the GUI thread, while the
// audio thread works on it:
//   - number values: single atomic floats (never torn);
//   - the curves: only whole copies (getData / setData, or what a program
//     hands over in setParameterData); never a pointer into the set;
//   - the meter ("Peak"): only between raising and lowering readerCount, then
//     peakTaken = 1 (the audio side refreshes it only while nobody reads).
// Band counts and the active band are read the engine's way: truncated,
// counts below 1 ignored, above 5 taken as 5.
//
// Beyond the panel (compressor_editor_keys.cpp): typed values over the
// readouts, undo and redo of whole gestures (editor_history.h), double-click
// resets, a keyboard focus that Tab moves and the arrows nudge.
//
// Additional virtual operations after CPanelEditor's: setParameterData,
// sampleRateChanged (declared by the editor protocol).
#pragma once

#include <cstdint>

#include "editor/editor_history.h"
#include "editor/tooltip.h"
#include "effect/param_info.h"
#include "effect/program_chunk.h"
#include "gui/panel_editor.h"
#include "gui/widget_listener.h"

class CBandDisplay;
class CCurveDisplay;
class CFocusMark;
class CValueEntry;
class COutputDial;
class CParamSet;
class CPictureSet;
class CPopupPicture;
class CToggleSwitch;
class CValueDisplay;

class CCompressorEditor : public CPanelEditor, public CWidgetListener {
public:
    static constexpr int kMaxBands = kBandCount;
    static constexpr int kIdleIntervalMs = 17;  // the least time between two idle passes
    static constexpr int kCoarseStep = 5;       // dial positions per angle step: 0.5 dB
    static constexpr int kCurvesSize = kParamInfo[kParamCurves].size;  // 1300
    // Idle passes without a new reading before the band meters are hidden.
    static constexpr int kStaleMeterPasses = 30;

    CCompressorEditor(CEffect* effect, CParamSet* paramSet);
    ~CCompressorEditor() override;

    // Builds the panel; 1 when it is open. An editor that is open already is
    // closed and built afresh, except while its panel handles a press (0).
    int32_t open(void* window) override;
    // Deferred while the panel handles a press (see CPanelEditor::close).
    void close() override;
    void idle() override;
    void setParameter(int32_t index, float value) override;
    float getDefaultValue(CParamWidget* widget) override;
    void setParameterData(int32_t index, const void* data, int32_t size, int32_t flags) override;
    void sampleRateChanged(float rate) override;
    bool mouseWheel(CPainter& p, const CPos& where, int delta, bool fine) override;

    void valueChanged(CPainter& p, CParamWidget* widget) override;

    // The panel's input beyond presses (compressor_editor_keys.cpp).
    bool doubleClick(CPainter& p, const CPos& where) override;
    void gestureBegins(CPainter& p, const CPos& where) override;
    void gestureEnds(CPainter& p) override;
    bool keyDown(CPainter& p, uint32_t key, int held) override;
    void mouseHover(const CPos& where, bool inside) override;
    CTooltip* tooltip() const { return tooltip_; }
    // How long the pointer rests before a tooltip shows.
    static constexpr int kTooltipDelayMs = 600;

    // Undo and redo of whole steps; false when there is none.
    bool undo();
    bool redo();
    const CEditorHistory& history() const { return history_; }

    // The keyboard focus: -1 none, 0 the Output dial, then the Frequency Bands
    // display's handles left to right (band 1's gain, border 1, band 2's
    // gain, ...).
    int focus() const { return focus_; }
    int focusCount() const;
    CValueEntry* valueEntry() const { return entry_; }
    CFocusMark* focusMark() const { return focusMark_; }
    // Opens the typed entry for a parameter (Gain, a band gain or a border)
    // over at; false for other parameters or while closed.
    bool beginEntry(CPainter& p, int param, const CBounds& at);

    // Widgets while open (null otherwise).
    CPopupPicture* aboutPopup() const { return aboutPopup_; }
    CToggleSwitch* soloSwitch() const { return soloSwitch_; }
    CToggleSwitch* classicSwitch() const { return classicSwitch_; }
    CToggleSwitch* complexSwitch() const { return complexSwitch_; }
    CToggleSwitch* softClipSwitch() const { return softClipSwitch_; }
    COutputDial* outputDial() const { return outputDial_; }
    CValueDisplay* outputReadout() const { return outputReadout_; }
    CBandDisplay* bandsDisplay() const { return bandsDisplay_; }
    CCurveDisplay* curveDisplay() const { return curveDisplay_; }

    const BandCurveRecord* curves() const { return curves_; }
    float sampleRate() const { return sampleRate_; }
    int activeBand() const { return activeBand_; }
    int bandCount() const { return bandCount_; }
    bool isOpen() const { return opened_; }

    // The Gain value in dB with one decimal: "+1.5 dB", "0.0 dB", "-3.0 dB".
    static void gainText(float value, char* text);
    // Lets the next idle pass run at once (tests; the interval is process-wide).
    static void resetIdleClock();

private:
    void bandsChanged(CPainter& p);
    void resetCurve(int band);
    void pushAllBands();
    void pullBackTopBorder();
    void applyProgramBorders();
    float engineBorder(int k) const;  // Border k of the program where the engine puts it
    bool borderDiffersFromEngine(int k) const;
    void setActiveBandOnDisplays();
    // The bands' meters from the effect, for the Frequency Bands display.
    void showBandMeters();
    // compressor_editor_tooltips.cpp: shows the tooltip once the pointer has
    // rested long enough; describe writes up to three lines for a control.
    void updateTooltip();
    int describe(const CPos& at, char (*lines)[CTooltip::kLineLength]) const;
    int displayActiveBand() const;

    EditorState captureState() const;
    void restoreState(const EditorState& state);
    void commitHistory();
    void finishEntry(CPainter& p, bool apply);
    void setFocus(CPainter& p, int focus);
    // The band display's handle index of a focus (-1 for the dial or none).
    int focusHandle(int focus) const;
    int focusParam(int focus) const;
    bool nudgeFocused(CPainter& p, int steps, bool fine);
    void redrawAll(CPainter& p);
    // A new band count renumbers the handles: a focus on one is dropped.
    void dropBandFocus();

    CParamSet* paramSet_;
    CPopupPicture* aboutPopup_ = nullptr;
    CToggleSwitch* soloSwitch_ = nullptr;
    CToggleSwitch* classicSwitch_ = nullptr;
    CToggleSwitch* complexSwitch_ = nullptr;
    CToggleSwitch* softClipSwitch_ = nullptr;
    COutputDial* outputDial_ = nullptr;
    CValueDisplay* outputReadout_ = nullptr;
    CPictureSet* pictures_ = nullptr;
    CBandDisplay* bandsDisplay_ = nullptr;
    CCurveDisplay* curveDisplay_ = nullptr;
    BandCurveRecord* curves_;
    float sampleRate_ = 44100.0f;
    int activeBand_ = 0;
    int bandCount_ = 0;
    bool opened_ = false;
    // Set while the editor's own change goes through the effect: the echo
    // must not move the widget the user is moving.
    int ownChange_ = 0;
    CEditorHistory history_;
    CValueEntry* entry_ = nullptr;
    CFocusMark* focusMark_ = nullptr;
    int focus_ = -1;
    bool inGesture_ = false;  // a press is being handled: idle passes commit nothing
    CTooltip* tooltip_ = nullptr;
    CPos hoverAt_;
    uint32_t hoverSince_ = 0;
    bool hoverInside_ = false;
    bool tooltipShownHere_ = false;  // once per resting place
    uint32_t meterSequence_ = 0;
    int staleMeterPasses_ = 0;
};
