// band_display.h: CBandDisplay, the Frequency Bands box: one to maxBands bands
// as rounded tabs over a logarithmic frequency axis, a handle on every border
// and a gain handle on top of every band.
//
// Interface summary (GUI thread):
//   CBandDisplay(bounds, listener, tag, maxBands, sampleRate, background)
//   setGridColour, setBandColour, setActiveColour
//   setGainRange(minDb, maxDb)     gain axis and scale
//   setSampleRate(rate)            top of the range = rate / 2; borders set again
//   setShowActive(flag), setSolo(flag)
//   setActiveBand(band)            -1 for none
//   setBandCount(count, reset)     1 .. maxBands, other counts ignored
//   setAddRemoveEnabled(flag)      outer border drags add and remove bands
//   setPinOuterBorders(flag)       borders 0 and bandCount stay at the range's ends
//   setCrossoverShapes(flag)       bands drawn as their crossovers shape them, border
//                                  handles where the bands hand over (band_shapes.h);
//                                  off: rounded tabs between the borders
//   resetLayout()                  evenly spaced borders, 0 dB
//   setBandGain(band, dB), getBandGain(band)
//   setBorder(b, log2Hz), setBorderFrequency(b, Hz), getBorder(b), getBorderFrequency(b)
//   setBorders(values, count)      borders 1 .. count at once: all stored, then
//                                  clamped once, low to high
//   setProgramBorders(values, count)  borders 1 .. count as the engine has them:
//                                  stored unclamped and drawn as they are (one
//                                  beyond the axis at its end, a band between
//                                  borders out of order empty); the first drag
//                                  of one applies the rules above to it
//   defaultBorder(b)
//   setFocusHandle(handle)         the keyboard focus: -1 none, a gain handle 0 ..
//                                  bandCount - 1 or a border bandCount + b; drawn as a
//                                  dotted frame with the handle's readout beside it
//   nudge(painter, handle, steps, fine)  arrow keys: a gain by 0.5 dB (fine 0.1 dB), a
//                                  border by 0.1 octave (fine 0.01); notifies as a drag
//   focusReadoutBox()              the focused handle's readout, panel coordinates
//   setMeters(levels, gains, count) every band's input level and the gain its
//                                  compressor applies (linear); count 0 hides them.
//                                  Drawn beside the gain handles: the level as a bar up
//                                  from the bottom (-60 dB .. 0 dB over the plot), the
//                                  reduction as a bar down from the gain handle on the
//                                  gain axis (band_display_meters.cpp)
//   takeChangeCode()               the code of the last notification, then 0
//   bandCount(), activeBand()      read by the editor after a notification
//   wheel(painter, where, delta, fine)  mouse wheel over a gain handle: 0.5 dB a
//                                  notch (delta 120), 0.1 dB when fine; true if taken
//
// Change codes (stored before every valueChanged):
//   kBorderMoved  + border   (0 .. bandCount)
//   kGainChanged  + band     (that band is now active)
//   kBandClicked  + band     (now active)
//   kCountChanged + side     (kAddedBelow, kAddedAbove, kRemovedFirst, kRemovedLast)
//
// A press takes the handle nearest the pointer among those whose box it
// hits; of two as near, the one painted on top. The pinned outer borders are
// painted first, under the rest: where inner borders lie on them (beyond the
// axis's end) a press takes an inner one, which can move.
//
// Fine drags (Control) keep their own offset from where the fine move began,
// so an echo of the value rounded by the parameter does not swallow them.
#pragma once

#include <string>

#include "dsp/value_scale.h"
#include "gui/colour.h"
#include "gui/editor_widget.h"
#include "gui/modifier_keys.h"

class CBandShapes;
class CDisplayAxis;
class CDisplayGrid;
class CPicture;
class CValueReadout;
class CWidgetListener;

class CBandDisplay : public CEditorWidget, public CModifierKeys {
public:
    // Change codes and the sides of a band count change.
    static constexpr int kBorderMoved = 16;
    static constexpr int kGainChanged = 32;
    static constexpr int kBandClicked = 64;
    static constexpr int kCountChanged = 128;
    static constexpr int kRemovedFirst = 1;
    static constexpr int kRemovedLast = 2;
    static constexpr int kAddedBelow = 3;
    static constexpr int kAddedAbove = 4;
    static constexpr int kMaxBandLimit = 16;  // capacity of the fixed arrays
    static constexpr int kPaintSequenceSize = 3 * kMaxBandLimit + 2;

    CBandDisplay(const CBounds& bounds, CWidgetListener* listener, int tag, int maxBands,
                 int sampleRate, CPicture* background);
    ~CBandDisplay() override;

    void draw(CPainter& p) override;
    bool coversBounds() const override { return true; }
    void mouse(CPainter& p, const CPos& where) override;
    void update(CPainter& p) override;

    void setGridColour(CRgb colour);
    void setBandColour(CRgb colour) { bandColour_ = colour; }
    void setActiveColour(CRgb colour) { activeColour_ = colour; }
    void setGainRange(float minGain, float maxGain);
    void setSampleRate(int rate);
    void setShowActive(bool flag);
    void setActiveBand(int band);
    void setBandCount(int count, bool reset);
    void setSolo(bool flag);
    void setAddRemoveEnabled(bool flag) { addRemoveEnabled_ = flag ? 1 : 0; }
    void setPinOuterBorders(bool flag) { pinOuterBorders_ = flag ? 1 : 0; }
    void setCrossoverShapes(bool flag);
    void resetLayout();
    void setBandGain(int band, float dB);
    void setBorder(int b, float value);
    void setBorderFrequency(int b, float hz);
    void setBorders(const float* values, int count);
    void setProgramBorders(const float* values, int count);
    float getBorder(int b) const;
    float getBorderFrequency(int b) const;
    float getBandGain(int band) const;
    float defaultBorder(int b) const;
    int takeChangeCode();

    bool wheel(CPainter& p, const CPos& where, int delta, bool fine);
    void setFocusHandle(int handle);
    int focusHandle() const { return focusHandle_; }
    bool nudge(CPainter& p, int handle, int steps, bool fine);
    CBounds focusReadoutBox() const;
    void setMeters(const float* levels, const float* gains, int count);
    int meterCount() const { return meterCount_; }
    // The rows the bars of band b reach (tests): level bar top, reduction bar bottom.
    int levelRow(int band) const;
    int reductionRow(int band) const;

    int bandCount() const { return bandCount_; }
    int activeBand() const { return activeBand_; }
    int maxBands() const { return maxBands_; }
    int sampleRate() const { return sampleRate_; }
    int changeCode() const { return changeCode_; }
    bool isDirty() const { return dirty_ != 0; }
    bool isDragging() const { return dragging_ != 0; }
    bool isSolo() const { return solo_ != 0; }
    int dragHandle() const { return dragHandle_; }
    float minFrequency() const { return minFrequency_; }
    float maxFrequency() const { return maxFrequency_; }
    float minGain() const { return minGain_; }
    float maxGain() const { return maxGain_; }
    CPos borderHandle(int b) const;
    CPos gainHandle(int band) const;
    const CBounds& plotBounds() const { return plotBounds_; }
    const CBounds& areaBounds() const { return areaBounds_; }
    const CDisplayAxis& xAxis() const { return *xAxis_; }
    const CDisplayAxis& yAxis() const { return *yAxis_; }
    const CValueReadout& readout() const { return *readout_; }
    const CBandShapes* shapes() const { return shapes_; }
    const char* readoutText() const { return readoutText_; }
    CRgb gridColour() const { return gridColour_; }
    CRgb bandColour() const { return bandColour_; }
    CRgb activeColour() const { return activeColour_; }

    static constexpr CRgb kHandleFrame{100, 100, 100};
    static constexpr CRgb kHandleFill{200, 200, 200};
    static constexpr CRgb kReadoutColour{250, 250, 0};

private:
    void recompute();
    void rebuildScales();
    void refreshGrid();
    void track(int x, int y, int lastX, int lastY);
    void setBorderFromPoint(int b, int x, int y);
    void addBand(int side);
    void removeBand(int side);
    void notify(CPainter& p, int code);
    void setReadoutForGain(int band);
    void setReadoutForBorder(int b);
    void drawTab(CPainter& p, int band);
    void drawOutline(CPainter& p, int band);
    // The border value for a handle at column x (the crossover's inverse
    // when the shapes are on and b is an inner border).
    float borderAtColumn(int b, int x) const;
    void drawHandles(CPainter& p);
    void drawHandle(CPainter& p, CPos at, CPos half);
    // The focus frame, and the readout text of the focused handle (band_display_focus.cpp).
    void drawFocus(CPainter& p);
    void drawMeters(CPainter& p);
    float clampBorder(int b, float v, float below, float above) const;
    int gainPixel(float dB) const;
    int paintSequence(int* handles) const;
    int paintOrder(int handle) const;
    int handleAt(CPos at) const;
    bool validBorder(int b) const { return b >= 0 && b <= bandCount_; }
    bool validBand(int band) const { return band >= 0 && band < bandCount_; }
    int handleCount() const { return 2 * bandCount_ + 1; }

    CPicture* background_;
    dsp::CValueScale* xScale_;
    dsp::CValueScale* yScale_;
    CDisplayAxis* xAxis_;
    CDisplayAxis* yAxis_;
    CValueReadout* readout_;
    CDisplayGrid* grid_;
    CBandShapes* shapes_ = nullptr;
    CPos borderHandles_[kMaxBandLimit + 1];
    CPos gainHandles_[kMaxBandLimit + 1];
    CBounds hitBoxes_[2 * kMaxBandLimit + 1];
    int tabLeft_[kMaxBandLimit] = {};  // pixel columns of every band's tab
    int tabRight_[kMaxBandLimit] = {};
    CBounds plotBounds_;
    CBounds areaBounds_;
    CBounds xAxisBounds_;
    CBounds yAxisBounds_;
    CRgb backgroundColour_{0, 0, 0};
    CRgb bandColour_{0, 200, 0};
    CRgb activeColour_{100, 255, 0};
    CRgb handleFrameColour_ = kHandleFrame;
    CRgb handleFillColour_ = kHandleFill;
    CRgb readoutColour_ = kReadoutColour;
    CRgb gridColour_{10, 40, 30};
    CPainter* trackingPainter_ = nullptr;
    float minFrequency_ = 25.0f;
    float maxFrequency_;
    float minBorderGap_ = 0.5f;
    float minGain_ = -20.0f;
    float maxGain_ = 20.0f;
    float borders_[kMaxBandLimit + 1] = {};
    float gains_[kMaxBandLimit] = {};
    int sampleRate_;
    int maxBands_;
    int bandCount_;
    int activeBand_ = -1;
    int edgeMargin_ = 10;
    int dragHandle_ = -1;
    int focusHandle_ = -1;
    int meterCount_ = 0;
    float meterLevelDb_[kMaxBandLimit] = {};
    float meterReductionDb_[kMaxBandLimit] = {};
    int changeCode_ = 0;
    char readoutText_[64] = {};
    int16_t moved_ = 0;
    int16_t dirty_ = 0;
    int16_t addRemoveEnabled_ = 0;
    int16_t pinOuterBorders_ = 0;
    int16_t showActive_ = 0;
    int16_t dragging_ = 0;
    int16_t solo_ = 0;
    // Fine (Control) drag: the unrounded value it has reached, kept apart from
    // the gains and borders, which the editor's echo may round.
    bool fineActive_ = false;
    float fineBase_ = 0.0f;
};
