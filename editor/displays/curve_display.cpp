// curve_display.cpp: CCurveDisplay.
//
// Contents: construction and layout, colours and bands, records, level dot, drawing, edit loop,
// readout.
#include "editor/displays/curve_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dsp/units.h"
#include "editor/displays/curve_model.h"
#include "editor/displays/display_axis.h"
#include "editor/displays/display_grid.h"
#include "editor/displays/display_layout.h"
#include "editor/displays/value_readout.h"
#include "gui/offscreen_painter.h"
#include "gui/painter.h"
#include "gui/picture.h"
#include "gui/widget_listener.h"

namespace {

using display_layout::normalised;

// Draws and edits one transfer curve per band. The CCurveModel objects hold the live points,
// records_ is the copy that setCurves and getCurves exchange with the caller, and table_ is a
// reversed lookup of the active curve from which setLevel places the dot. mouse runs a whole drag
// in its own loop: press picks a handle, adds a point or starts a selection rectangle, then drag
// applies each movement before the listener is told and the display repainted. draw paints the
// widget with its axes, update only the curve area and only when dirty_ is set.
constexpr float kLowestAmplitude = 0.000001f;  // curve coordinate 0.0
constexpr float kFineStep = 0.0001f;           // value per pixel with Control
constexpr int kSegmentTolerance = 5;

// A non-finite coordinate becomes 0, since clamp alone would let a NaN through.
float clampUnit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void makeDiagonal(BandCurveRecord& r) {
    r = BandCurveRecord{};
    r.x[1] = 1.0f;
    r.y[1] = 1.0f;
    r.count = 2;
}

// Converting a NaN or an out-of-range float to int is undefined in C++, so the value is limited
// first. The limit also leaves room for the margins that setLevel adds around the dot.
int toInt(float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e5f, 1e5f)) : 0; }

}  // namespace

// ---- construction and layout --------------------------------------------------------------------

CCurveDisplay::CCurveDisplay(const CBounds& bounds, CWidgetListener* listener, int tag,
                             int maxBands, CPicture* background, CPos backgroundOffset)
    : CEditorWidget(bounds, listener, tag),
      background_(background),
      backgroundOffset_(backgroundOffset),
      maxBands_(std::clamp(maxBands, 1, kMaxBandLimit)) {
    if (background_) background_->remember();
    const int w = bounds.width();
    const int h = bounds.height();
    // The 24 pixels left free on the right and at the bottom hold the two axes.
    curveBounds_ = normalised(0, 0, w - 24, h - 24);
    plotBounds_ = normalised(curveBounds_.left + 5, curveBounds_.top + 5, curveBounds_.right - 5,
                             curveBounds_.bottom - 5);
    xAxisBounds_ = normalised(curveBounds_.left, curveBounds_.bottom, curveBounds_.right, h);
    yAxisBounds_ = normalised(curveBounds_.right, 0, w, curveBounds_.bottom);

    levelScaleX_ = new dsp::CValueScale(0.0f, 1.0f, kLowestAmplitude, 1.0f, 0);
    levelScaleY_ = new dsp::CValueScale(0.0f, 1.0f, kLowestAmplitude, 1.0f, 0);
    // The right and bottom edges are exclusive, hence the - 1: a plot from 5 to 105 puts value 1.0
    // on column 104.
    pixelScaleX_ = new dsp::CValueScale(0.0f, 1.0f, static_cast<float>(plotBounds_.left),
                                        static_cast<float>(plotBounds_.right - 1), 0);
    // Rows grow downwards, so value 0.0 goes to the bottom row and 1.0 to the top one.
    pixelScaleY_ = new dsp::CValueScale(0.0f, 1.0f, static_cast<float>(plotBounds_.bottom - 1),
                                        static_cast<float>(plotBounds_.top), 0);

    xAxis_ = new CDisplayAxis(xAxisBounds_, 0.0f, 120.0f);
    xAxis_->setBackgroundColour(kBlack);
    xAxis_->setLogBase(10);
    xAxis_->setLevelScale(true);
    xAxis_->setLabelMinorTicks(false);
    xAxis_->setUnitText("dB", xAxisBounds_.right, 6);
    xAxis_->update();
    yAxis_ = new CDisplayAxis(yAxisBounds_, 0.0f, 120.0f);
    yAxis_->setOrientation(CDisplayAxis::kVerticalRight);
    yAxis_->setBackgroundColour(kBlack);
    yAxis_->setLogBase(10);
    yAxis_->setLevelScale(true);
    yAxis_->setLabelMinorTicks(false);
    yAxis_->update();

    // The curves reach the plot's last column and row, where the 0 dB and
    // -90 dB grid lines lie: the frame closes there, one pixel all round.
    const CBounds framed(plotBounds_.left, plotBounds_.top, plotBounds_.right - 1,
                         plotBounds_.bottom - 1);
    // The grid takes its lines from the axes' major ticks, so both axes have to be updated before
    // it is built.
    grid_ = new CDisplayGrid(framed, xAxis_->majorCount(), yAxis_->majorCount(),
                             xAxis_->majorPositions(), yAxis_->majorPositions(), gridColour_);
    readout_ = new CValueReadout(plotBounds_, 60, 30, 0, readoutColour_, kBlack);
    readout_->setFont(kFontBold, 8);  // bold, as the Frequency Bands readout
    readout_->setAlign(0);
    readout_->setUnits("dB", 3);

    table_ = new dsp::CCurveTable(kLowestAmplitude, 1.0f, kLowestAmplitude, 1.0f, 0, 256);
    for (BandCurveRecord& r : records_) makeDiagonal(r);
    setBandCount(1);
}

CCurveDisplay::~CCurveDisplay() {
    for (CCurveModel*& c : curves_) {
        delete c;
        c = nullptr;
    }
    delete xAxis_;
    delete yAxis_;
    delete grid_;
    delete readout_;
    delete table_;
    delete levelScaleX_;
    delete levelScaleY_;
    delete pixelScaleX_;
    delete pixelScaleY_;
    // Balances the remember call in the constructor.
    if (background_) background_->forget();
}

// ---- colours and bands --------------------------------------------------------------------------

void CCurveDisplay::setGridColour(CRgb colour) {
    gridColour_ = colour;
    grid_->setColour(colour);
    dirty_ = 1;
}

void CCurveDisplay::setLineColour(CRgb colour) {
    lineColour_ = colour;
    for (int b = 0; b < bandCount_; ++b) {
        // The active curve is passed over because it wears activeColour_; it gets this colour when
        // setActiveBand moves on.
        if (b != activeBand_) curves_[b]->setLineColour(colour);
    }
    dirty_ = 1;
}

void CCurveDisplay::setActiveColour(CRgb colour) {
    activeColour_ = colour;
    if (CCurveModel* c = activeCurve()) c->setLineColour(colour);
    dirty_ = 1;
}

CCurveModel* CCurveDisplay::curve(int band) const {
    return band >= 0 && band < bandCount_ ? curves_[band] : nullptr;
}

CCurveModel* CCurveDisplay::activeCurve() const { return curve(activeBand_); }

void CCurveDisplay::setBandCount(int count) {
    // A count out of range is ignored, not clamped, and the present curves stay as they are.
    if (count < 1 || count > maxBands_) return;
    // The active curve moves down to the new top band while the old curves
    // still exist, so nothing is left pointing at a destroyed one.
    if (activeBand_ >= count) setActiveBand(count - 1);
    for (int b = count; b < bandCount_; ++b) {
        // With editCurve_ cleared, a drag still running in mouse does not go on to edit a
        // destroyed curve.
        if (curves_[b] == editCurve_) editCurve_ = nullptr;
        delete curves_[b];
        curves_[b] = nullptr;
    }
    // Only the added bands are created; going from 2 to 4 makes bands 2 and 3 and leaves 0 and 1
    // with their points.
    for (int b = bandCount_; b < count; ++b) {
        curves_[b] = new CCurveModel(curveBounds_, kCurvePointLimit, 3, lineColour_, handleColour_,
                                     selectedColour_);
        makeDiagonal(records_[b]);
    }
    bandCount_ = count;
    dirty_ = 1;
}

void CCurveDisplay::setActiveBand(int band) {
    // Every negative number means that no band is active. A band at or past the count is ignored
    // below.
    if (band < 0) band = -1;
    if (band == activeBand_ || band >= bandCount_) return;
    // The index belongs to a point of the old curve and means nothing on the new one.
    lastPressed_ = -1;
    // The old curve must be fetched before activeBand_ changes, because activeCurve looks it up by
    // that index.
    if (CCurveModel* old = activeCurve()) {
        old->setShowHandles(false);
        old->setLineColour(lineColour_);
        old->setLineWidth(1);
    }
    activeBand_ = band;
    if (CCurveModel* now = activeCurve()) {
        now->setShowHandles(true);
        now->setLineColour(activeColour_);
        now->setLineWidth(2);
        rebuildTable();
    }
    dirty_ = 1;
}

// The table maps an output level of the curve back to its input level: the
// coordinates go in exchanged.
void CCurveDisplay::rebuildTable() {
    CCurveModel* c = activeCurve();
    if (!c) return;
    float xs[kCurvePointLimit];
    float ys[kCurvePointLimit];
    const int n = c->getValues(xs, ys);
    // A curve point with input 0.5 and output 0.8 is stored as 0.8 leading to 0.5.
    table_->build(ys, xs, n);
}

// ---- records ------------------------------------------------------------------------------------

void CCurveDisplay::setCurves(const BandCurveRecord* records) {
    // The caller's array must hold at least bandCount_ records; null leaves everything unchanged.
    if (!records) return;
    lastPressed_ = -1;
    for (int b = 0; b < bandCount_; ++b) {
        BandCurveRecord& r = records_[b];
        r = records[b];
        // Stored programs are not trusted: the count and every coordinate are
        // brought into range before they index or place anything.
        r.count = std::clamp(r.count, 2, kCurvePointLimit);
        // Slots past the count are cleaned too, because getCurves hands out the whole record.
        for (int i = 0; i < kCurvePoints; ++i) {
            r.x[i] = clampUnit(r.x[i]);
            r.y[i] = clampUnit(r.y[i]);
        }
        curves_[b]->setValues(r.x, r.y, r.count);
    }
    // An edit in progress goes on with the new points, but never with an
    // index the new curve does not have.
    if (CCurveModel* c = activeCurve(); c && handle_ >= c->getCount()) handle_ = -1;
    rebuildTable();
    dirty_ = 1;
}

// Reads the live points back into records_. With null nothing is copied out, but records_ and the
// table are still brought up to date.
void CCurveDisplay::getCurves(BandCurveRecord* records) {
    for (int b = 0; b < bandCount_; ++b) {
        BandCurveRecord& r = records_[b];
        r.count = curves_[b]->getCount();
        curves_[b]->getValues(r.x, r.y);
        if (records) records[b] = r;
    }
    // Inserting or dragging a point does not rebuild the table itself, so the dot follows such an
    // edit once this has run.
    rebuildTable();
}

// ---- level dot ----------------------------------------------------------------------------------

void CCurveDisplay::setLevel(float amplitude) {
    if (activeBand_ < 0) return;
    // A non-finite level is turned into a negative one, which hides the dot, as only levels above
    // 0 are shown.
    if (!std::isfinite(amplitude)) amplitude = -1.0f;
    const bool wasShown = level_ > 0.0f;
    level_ = amplitude;
    const bool shown = level_ > 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    // The amplitude is looked up as an output level. Since the table was built with the
    // coordinates exchanged, a is the output and sets the row, and b is the input and sets the
    // column.
    const int16_t over = table_->evaluate(amplitude, &a, &b) == 1 ? 1 : 0;
    const int x = toInt(pixelScaleX_->map(b));
    const int y = toInt(pixelScaleY_->map(a));
    // The far edges are exclusive: for x = 50 the box runs from 45 to 56, eleven pixels with 50 in
    // the middle.
    const CBounds dot(x - 5, y - 5, x + 6, y + 6);
    // Only a dot that looks different is worth a repaint.
    if (shown != wasShown || (shown && (over != over_ || !(dot == dotRect_)))) dirty_ = 1;
    over_ = over;
    dotRect_ = dot;
}

// ---- drawing ------------------------------------------------------------------------------------

void CCurveDisplay::paintPlainBackground(CPainter& p) {
    if (background_) return;  // the offscreen painter started with the picture
    p.setPaintColour(backgroundColour_);
    p.paintBox(curveBounds_);
}

void CCurveDisplay::draw(CPainter& p) {
    const int w = bounds_.width();
    const int h = bounds_.height();
    // Everything is composed offscreen and copied in one go, so no half-drawn state reaches the
    // panel.
    COffscreenPainter off(panel_, w, h, kBlack, background_, CBounds(0, 0, w, h),
                          backgroundOffset_);
    paintPlainBackground(off);
    xAxis_->drawAt(off, xAxisBounds_.left, xAxisBounds_.top);
    yAxis_->drawAt(off, yAxisBounds_.left, yAxisBounds_.top);
    drawCurveArea(off);
    off.copyTo(p, bounds_, CPos(0, 0));
}

void CCurveDisplay::update(CPainter& p) {
    if (!dirty_) return;
    const int w = curveBounds_.width();
    const int h = curveBounds_.height();
    COffscreenPainter off(panel_, w, h, kBlack, background_, CBounds(0, 0, w, h),
                          backgroundOffset_);
    paintPlainBackground(off);
    drawCurveArea(off);
    // The curve area starts at the widget's own corner, so drawCurveArea can use the same
    // coordinates here and in draw. The axes are not part of the copy and stay on the panel as
    // draw left them.
    off.copyTo(p, CBounds(bounds_.left, bounds_.top, bounds_.left + w, bounds_.top + h),
               CPos(0, 0));
}

void CCurveDisplay::drawCurveArea(CPainter& p) {
    grid_->paint(p);
    for (int b = 0; b < bandCount_; ++b) curves_[b]->draw(p);
    // The active curve is drawn a second time so that it and its handles lie on top of the other
    // bands.
    if (CCurveModel* c = activeCurve()) c->draw(p);
    if (selecting_) {
        // Dotted over the grid: the gaps show what lies below, whatever the
        // background mode an offscreen starts in.
        if (p.context()) p.context()->setBackgroundMode(platform::BackgroundMode::Transparent);
        p.setLineColour(handleColour_);
        p.setLineStyle(1);
        p.outlineBox(selectionRect_);
        p.setLineStyle(0);
    }
    if (readoutShown_) readout_->draw(p);
    // The dot gives way while a point's readout is shown.
    if (level_ > 0.0f && !readoutShown_ && activeBand_ >= 0) {
        const CRgb c = over_ ? overColour_ : dotColour_;
        p.setLineColour(c);
        p.setPaintColour(c);
        p.paintEllipse(dotRect_);
    }
    // Cleared here because both draw and update end up in this method.
    dirty_ = 0;
}

// ---- edit loop ----------------------------------------------------------------------------------

CPos CCurveDisplay::toWidget(const CPos& panelPos) const {
    return CPos(panelPos.x - bounds_.left, panelPos.y - bounds_.top);
}

CPos CCurveDisplay::clampToPlot(CPos p) const {
    return CPos(std::clamp(p.x, plotBounds_.left, plotBounds_.right),
                std::clamp(p.y, plotBounds_.top, plotBounds_.bottom));
}

// Drops the edit without waiting for the button. The loop in mouse keeps running until release,
// but with editCurve_ null it no longer calls drag.
void CCurveDisplay::endEdit() {
    handle_ = -1;
    selecting_ = 0;
    groupMove_ = 0;
    readoutShown_ = 0;
    selectionRect_ = CBounds();
    editCurve_ = nullptr;
    dirty_ = 1;
}

void CCurveDisplay::mouse(CPainter& p, const CPos& where) {
    if (activeBand_ < 0) return;
    // Remembered so that each pass of the loop can tell whether the active curve is still the one
    // that was pressed.
    editCurve_ = activeCurve();
    CPos last = toWidget(where);
    press(p, last.x, last.y);
    dirty_ = 1;
    update(p);
    while (p.heldKeys() & kHeldLeft) {
        CPos now;
        p.cursorPos(now);
        now = toWidget(now);
        // A band change from elsewhere during the drag (a program load, the
        // band count) ends the edit; the rest of the drag does nothing.
        if (editCurve_ && editCurve_ != activeCurve()) endEdit();
        if (now != last && editCurve_) {
            // The points move first, then the listener is told and the display repainted, so a
            // listener that calls getCurves reads the new positions.
            drag(now.x, now.y, last.x, last.y);
            last = now;
            dirty_ = 1;
            notifyListener(p);
            update(p);
        }
        // Runs on every pass, even when the mouse rests, so the loop does not hold up idle work
        // while the button is down.
        doIdle();
    }
    // After a rectangle the selection and groupMove_ are kept, so the next press on a handle can
    // drag all the selected points together. After any other press both are cleared.
    if (CCurveModel* c = activeCurve(); c && !selecting_) {
        c->clearSelection();
        groupMove_ = 0;
    }
    selectionRect_ = CBounds();
    selecting_ = 0;
    readoutShown_ = 0;
    handle_ = -1;
    editCurve_ = nullptr;
    dirty_ = 1;
    update(p);
}

void CCurveDisplay::press(CPainter& p, int x, int y) {
    CCurveModel* c = activeCurve();
    if (!c) return;
    const CPos at = clampToPlot(CPos(x, y));
    // Handles are tried before segments; otherwise a press on an existing point could insert
    // another one beside it.
    handle_ = c->hitTest(at.x, at.y);
    if (handle_ >= 0) {
        selecting_ = 0;
        if (isShiftDown()) {
            c->removePoint(handle_);
            handle_ = -1;
            // The removal changes the curve's shape, so the table is renewed before the listener
            // hears of it.
            rebuildTable();
            notifyListener(p);
        } else {
            c->select(handle_);
            lastPressed_ = handle_;
            readoutShown_ = 1;
            setReadout(handle_);
        }
        return;
    }
    const int s = c->findSegment(at.x, at.y, kSegmentTolerance);
    if (s >= 0) {
        const int before = c->getCount();
        c->insertPoint(s, at.x, at.y);
        // A full curve, or no room between the neighbours, takes no point:
        // the press then starts a selection rectangle like one in empty space.
        if (c->getCount() > before) {
            // The segment's index serves as the index of the new point, which the same drag then
            // goes on to move.
            handle_ = s;
            lastPressed_ = s;
            readoutShown_ = 1;
            setReadout(s);
            selecting_ = 0;
            notifyListener(p);  // the new point counts even if the mouse never moves
            return;
        }
    }
    handle_ = -1;
    // The fixed corner of the selection rectangle; it has nothing to do with the frequency bands.
    bandAnchor_ = at;
    groupMove_ = 0;
    readoutShown_ = 0;
    selecting_ = 1;
}

void CCurveDisplay::drag(int x, int y, int lastX, int lastY) {
    CCurveModel* c = activeCurve();
    if (!c) return;
    const int dx = x - lastX;
    const int dy = y - lastY;
    const CPos at = clampToPlot(CPos(x, y));
    if (handle_ >= c->getCount()) handle_ = -1;
    // This takes in both -1, no handle, and point 0: the first point can be pressed and read, but
    // it does not move.
    if (handle_ < 1) {
        groupMove_ = 0;
        readoutShown_ = 0;
    } else if (groupMove_) {
        if (isControlDown()) {
            // Control moves by the distance since the last pass, not to the cursor: 10 pixels to
            // the right add 0.001. The row difference is negated because rows grow downwards while
            // values grow upwards.
            c->moveSelectedValues(static_cast<float>(dx) * kFineStep,
                                  static_cast<float>(-dy) * kFineStep);
        } else {
            c->moveSelectedPoints(handle_, at.x, at.y);
        }
        readoutShown_ = 0;
    } else {
        if (isControlDown()) {
            c->moveValue(handle_, static_cast<float>(dx) * kFineStep,
                         static_cast<float>(-dy) * kFineStep);
        } else {
            c->setPoint(handle_, at.x, at.y);
        }
        readoutShown_ = 1;
        setReadout(handle_);
    }
    if (selecting_) {
        selectionRect_ = normalised(bandAnchor_.x, bandAnchor_.y, at.x, at.y);
        c->selectInRect(selectionRect_.left, selectionRect_.top, selectionRect_.right,
                        selectionRect_.bottom);
        // Set for the press that follows, not for this drag, in which handle_ is -1 and nothing
        // moves.
        groupMove_ = 1;
    }
}

// ---- readout ------------------------------------------------------------------------------------

void CCurveDisplay::setReadout(int point) {
    CCurveModel* c = activeCurve();
    if (!c) return;
    float vx = 0.0f;
    float vy = 0.0f;
    c->getValue(point, vx, vy);
    // The coordinates are turned into amplitudes before the conversion to dB: 0.0 stands for
    // 0.000001, which is -120 dB, and 1.0 for 0 dB.
    const float in = dsp::decibelsOf(levelScaleX_->map(vx)).value;
    const float out = dsp::decibelsOf(levelScaleY_->map(vy)).value;
    char text[96];
    char a[32];
    char b[32];
    char g[32];
    std::snprintf(a, sizeof a, " In:      %-5.1f", static_cast<double>(in));
    std::snprintf(b, sizeof b, " Out:    %-5.1f", static_cast<double>(out));
    // The gain is a difference of two dB values: in at -40 and out at -30 reads as 10.0.
    std::snprintf(g, sizeof g, " Gain:  %-5.1f", static_cast<double>(out - in));
    std::snprintf(text, sizeof text, "%s\n%s\n%s", a, b, g);
    const CPos at = c->getPoint(point);
    readout_->setText(text, at.x, at.y);
}
