// curve_display.h: CCurveDisplay, the Characteristic box: the transfer curve
// of every band in an input-level / output-level plane (linear in amplitude,
// labelled in dB), the active band's curve editable, an In/Out/Gain readout
// while a handle moves and a dot at the active band's present level.
//
// Interface summary (GUI thread):
//   CCurveDisplay(bounds, listener, tag, maxBands, background, backgroundOffset)
//   setGridColour, setLineColour (inactive curves), setActiveColour
//   setBandCount(count)        1 .. maxBands, other counts ignored; new curves
//                              are the straight line (0, 0)-(1, 1)
//   setActiveBand(band)        -1 for none; band < bandCount
//   setCurves(records)         maxBands BandCurveRecords; counts and values are
//                              clamped before use
//   getCurves(records)         writes the records of bands 0 .. bandCount - 1
//   setLevel(amplitude)        the level dot; <= 0 hides it
//   bandCount(), activeBand(), curve(band)
//
// The listener's valueChanged comes after every mouse movement of an edit, after
// a point was inserted (even if the mouse does not move afterwards) and after a
// deletion; the editor then calls getCurves.
//
// Delete (removeSelectedPoints): the selected inner points of the active curve,
// or, with none selected, the inner point pressed last; the listener is told.
//
// Mouse on the active curve: press on a handle drags it (Shift: deletes it);
// press within 5 pixels of a segment inserts a point there and drags it (not on
// a full curve); press elsewhere drags a selection rectangle, whose points then
// move together on the next drag. Control moves in fine value steps.
#pragma once

#include "dsp/curve_table.h"
#include "dsp/value_scale.h"
#include "effect/program_chunk.h"
#include "gui/colour.h"
#include "gui/editor_widget.h"
#include "gui/modifier_keys.h"

class CCurveModel;
class CDisplayAxis;
class CDisplayGrid;
class CPicture;
class CValueReadout;
class CWidgetListener;

class CCurveDisplay : public CEditorWidget, public CModifierKeys {
public:
    static constexpr int kCurvePointLimit = kCurvePoints;  // 32
    static constexpr int kMaxBandLimit = 16;

    CCurveDisplay(const CBounds& bounds, CWidgetListener* listener, int tag, int maxBands,
                  CPicture* background, CPos backgroundOffset);
    ~CCurveDisplay() override;

    void draw(CPainter& p) override;
    bool coversBounds() const override { return true; }
    void mouse(CPainter& p, const CPos& where) override;
    void update(CPainter& p) override;

    void setGridColour(CRgb colour);
    void setLineColour(CRgb colour);
    void setActiveColour(CRgb colour);
    void setBandCount(int count);
    void setActiveBand(int band);
    void setCurves(const BandCurveRecord* records);
    void getCurves(BandCurveRecord* records);
    void setLevel(float amplitude);

    int bandCount() const { return bandCount_; }
    int activeBand() const { return activeBand_; }
    int maxBands() const { return maxBands_; }
    CCurveModel* curve(int band) const;
    bool isDirty() const { return dirty_ != 0; }
    bool isOver() const { return over_ != 0; }
    bool isSelecting() const { return selecting_ != 0; }
    bool isGroupMove() const { return groupMove_ != 0; }
    bool isReadoutShown() const { return readoutShown_ != 0; }
    int handle() const { return handle_; }
    float level() const { return level_; }
    const CBounds& dotRect() const { return dotRect_; }
    const CBounds& plotBounds() const { return plotBounds_; }
    const CBounds& curveBounds() const { return curveBounds_; }
    const CBounds& selectionRect() const { return selectionRect_; }
    const CDisplayAxis& xAxis() const { return *xAxis_; }
    const CDisplayAxis& yAxis() const { return *yAxis_; }
    const CValueReadout& readout() const { return *readout_; }
    CRgb gridColour() const { return gridColour_; }
    CRgb lineColour() const { return lineColour_; }
    CRgb activeColour() const { return activeColour_; }

    static constexpr CRgb kHandleColour{150, 150, 150};
    static constexpr CRgb kSelectedColour{250, 250, 250};
    static constexpr CRgb kDotColour{220, 220, 0};
    static constexpr CRgb kOverColour{250, 0, 0};
    static constexpr CRgb kReadoutColour{255, 255, 0};

    // True if a point went.
    bool removeSelectedPoints(CPainter& p);

private:
    CCurveModel* activeCurve() const;
    void rebuildTable();
    void press(CPainter& p, int x, int y);
    void drag(int x, int y, int lastX, int lastY);
    void setReadout(int point);
    void drawCurveArea(CPainter& p);
    // The colour fill where there is no background picture.
    void paintPlainBackground(CPainter& p);
    CPos toWidget(const CPos& panelPos) const;
    CPos clampToPlot(CPos p) const;
    void endEdit();

    int dirty_ = 0;
    CPicture* background_;
    CPos backgroundOffset_;
    CDisplayAxis* xAxis_;
    CDisplayAxis* yAxis_;
    CDisplayGrid* grid_;
    CValueReadout* readout_;
    CCurveModel* curves_[kMaxBandLimit] = {};
    dsp::CCurveTable* table_;
    dsp::CValueScale* levelScaleX_;
    dsp::CValueScale* levelScaleY_;
    dsp::CValueScale* pixelScaleX_;
    dsp::CValueScale* pixelScaleY_;
    CPos bandAnchor_;
    CBounds plotBounds_;
    CBounds curveBounds_;
    CBounds xAxisBounds_;
    CBounds yAxisBounds_;
    CBounds selectionRect_;
    CBounds dotRect_;
    CRgb backgroundColour_{0, 0, 0};
    CRgb lineColour_{0, 200, 0};
    CRgb activeColour_{100, 255, 0};
    CRgb handleColour_ = kHandleColour;
    CRgb selectedColour_ = kSelectedColour;
    CRgb gridColour_{20, 80, 60};
    CRgb dotColour_ = kDotColour;
    CRgb overColour_ = kOverColour;
    CRgb readoutColour_ = kReadoutColour;
    BandCurveRecord records_[kMaxBandLimit] = {};
    float level_ = -1.0f;
    int maxBands_;
    int bandCount_ = 0;
    int activeBand_ = -1;
    int handle_ = -1;
    int lastPressed_ = -1;  // the point a press took last, on the active curve
    int16_t selecting_ = 0;
    int16_t groupMove_ = 0;
    int16_t readoutShown_ = 0;
    int16_t over_ = 0;
    // The curve an edit in progress works on; a band change from elsewhere
    // (a program load during the drag) ends the edit instead of moving
    // another band's points.
    CCurveModel* editCurve_ = nullptr;
};
