// band_display.cpp: CBandDisplay.
//
// Contents: construction and layout, setters, handle positions, drawing, drag loop, mouse wheel,
// readout texts.
#include "editor/displays/band_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dsp/units.h"
#include "editor/displays/band_shapes.h"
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

// Rates outside this range cannot hold a frequency axis from 25 Hz.
constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 10000000;

constexpr float kFineGainPerPixel = 0.01f;     // dB
constexpr float kFineBorderPerPixel = 0.001f;  // octaves
constexpr float kWheelGainStep = 0.5f;         // dB a notch
constexpr float kWheelFineGainStep = 0.1f;
constexpr int kWheelNotch = 120;

// Half the width and half the height of the rhomb-shaped handles.
constexpr CPos kGainShape{4, 6};
constexpr CPos kBorderShape{6, 4};

// Gain rows keep this many pixels from the plot's frame, so a tab at either
// end of the range stands clear of it.
constexpr int kGainInset = 3;

CPos clampInto(CPos p, const CBounds& b) {
    return CPos(std::clamp(p.x, b.left, b.right), std::clamp(p.y, b.top, b.bottom));
}

// The hit box of a handle at p.
CBounds boxAround(CPos p) { return CBounds(p.x - 3, p.y - 3, p.x + 4, p.y + 4); }

CBounds widened(const CBounds& b, int by) {
    return CBounds(b.left - by, b.top - by, b.right + by, b.bottom + by);
}

}  // namespace

// ---- construction and layout --------------------------------------------------------------------

CBandDisplay::CBandDisplay(const CBounds& bounds, CWidgetListener* listener, int tag, int maxBands,
                           int sampleRate, CPicture* background)
    : CEditorWidget(bounds, listener, tag),
      background_(background),
      sampleRate_(sampleRate >= kLowestRate && sampleRate <= kHighestRate ? sampleRate : 44100),
      maxBands_(std::clamp(maxBands, 1, kMaxBandLimit)),
      bandCount_(maxBands_) {
    if (background_) background_->remember();
    maxFrequency_ = static_cast<float>(sampleRate_) * 0.5f;
    const int w = bounds.width();
    const int h = bounds.height();
    areaBounds_ = normalised(0, 0, w - 24, h - 20);
    plotBounds_ = normalised(areaBounds_.left + 5, areaBounds_.top + 6, areaBounds_.right - 5,
                             areaBounds_.bottom - 6);
    xAxisBounds_ = normalised(areaBounds_.left, areaBounds_.bottom, areaBounds_.right, h);
    yAxisBounds_ = normalised(areaBounds_.right, 0, w, areaBounds_.bottom);
    xScale_ = new dsp::CValueScale(0.0f, 1.0f, 0.0f, 1.0f, 0);
    yScale_ = new dsp::CValueScale(0.0f, 1.0f, 0.0f, 1.0f, 0);
    rebuildScales();

    xAxis_ = new CDisplayAxis(xAxisBounds_, minFrequency_ * 0.001f, maxFrequency_ * 0.001f);
    xAxis_->setBackgroundColour(kBlack);
    xAxis_->setLogBase(2);
    xAxis_->setLogarithmic(true);
    xAxis_->setLabelMinorTicks(false);
    xAxis_->setUnit("kHz");
    xAxis_->update();

    yAxis_ = new CDisplayAxis(yAxisBounds_, minGain_, maxGain_);
    yAxis_->setOrientation(CDisplayAxis::kVerticalRight);
    // The gain axis runs over exactly the rows the gain scale uses, so a
    // handle at a tick's gain sits on that tick's grid line.
    yAxis_->layout(plotBounds_.top + kGainInset, plotBounds_.bottom - kGainInset);
    yAxis_->setBackgroundColour(kBlack);
    yAxis_->setLabelMinorTicks(false);
    yAxis_->setUnit("dB");
    yAxis_->update();

    grid_ = new CDisplayGrid(plotBounds_, xAxis_->majorCount(), yAxis_->majorCount(),
                             xAxis_->majorPositions(), yAxis_->majorPositions(), gridColour_);
    // Bold: at this size a regular face's strokes fall between pixels and
    // the coloured text reads dim and soft against its frame ("12.35 kHz"
    // needs the width).
    readout_ = new CValueReadout(plotBounds_, 50, 10, 1, readoutColour_, kBlack);
    readout_->setFont(kFontBold, 9);
    resetLayout();
}

CBandDisplay::~CBandDisplay() {
    delete xScale_;
    delete yScale_;
    delete xAxis_;
    delete yAxis_;
    delete grid_;
    delete readout_;
    delete shapes_;
    if (background_) background_->forget();
}

void CBandDisplay::rebuildScales() {
    yScale_->setRange(minGain_, maxGain_, static_cast<float>(plotBounds_.bottom - kGainInset - 1),
                      static_cast<float>(plotBounds_.top + kGainInset));
    xScale_->setRange(std::log2(minFrequency_), std::log2(maxFrequency_),
                      static_cast<float>(plotBounds_.left),
                      static_cast<float>(plotBounds_.right - 1));
}

void CBandDisplay::refreshGrid() {
    grid_->setTicks(xAxis_->majorCount(), yAxis_->majorCount(), xAxis_->majorPositions(),
                    yAxis_->majorPositions());
}

// ---- setters ------------------------------------------------------------------------------------

void CBandDisplay::setGridColour(CRgb colour) {
    gridColour_ = colour;
    grid_->setColour(colour);
    dirty_ = 1;
}

void CBandDisplay::setGainRange(float minGain, float maxGain) {
    if (!std::isfinite(minGain) || !std::isfinite(maxGain) || !(minGain < maxGain)) return;
    minGain_ = minGain;
    maxGain_ = maxGain;
    rebuildScales();
    yAxis_->setRange(minGain, maxGain);
    yAxis_->update();
    refreshGrid();
    dirty_ = 1;
}

void CBandDisplay::setSampleRate(int rate) {
    if (rate < kLowestRate || rate > kHighestRate) return;
    sampleRate_ = rate;
    maxFrequency_ = static_cast<float>(rate) * 0.5f;
    rebuildScales();
    xAxis_->setRange(minFrequency_ * 0.001f, maxFrequency_ * 0.001f);
    xAxis_->update();
    refreshGrid();
    for (int b = bandCount_; b >= 0; --b) setBorder(b, borders_[b]);
}

void CBandDisplay::setCrossoverShapes(bool flag) {
    if (flag == (shapes_ != nullptr)) return;
    if (flag) {
        shapes_ = new CBandShapes;
    } else {
        delete shapes_;
        shapes_ = nullptr;
    }
    recompute();
}

void CBandDisplay::setShowActive(bool flag) {
    showActive_ = flag ? 1 : 0;
    dirty_ = 1;
}

void CBandDisplay::setActiveBand(int band) {
    activeBand_ = band < 0 ? -1 : band;
    dirty_ = 1;
}

void CBandDisplay::setBandCount(int count, bool reset) {
    if (count < 1 || count > maxBands_) return;
    bandCount_ = count;
    if (activeBand_ >= count) activeBand_ = count - 1;
    if (reset) {
        resetLayout();
    } else {
        // A count from a program: the borders stay as they are (the program's
        // own follow); only pinned outer ones move to the new ends.
        if (pinOuterBorders_) {
            borders_[0] = std::log2(minFrequency_);
            borders_[bandCount_] = std::log2(maxFrequency_);
        }
        recompute();
    }
    dirty_ = 1;
}

void CBandDisplay::setSolo(bool flag) {
    solo_ = flag ? 1 : 0;
    dirty_ = 1;
}

void CBandDisplay::resetLayout() {
    for (int b = 0; b <= bandCount_; ++b) borders_[b] = 0.0f;
    for (int b = bandCount_; b >= 0; --b) setBorder(b, defaultBorder(b));
    for (int g = 0; g < bandCount_; ++g) setBandGain(g, 0.0f);
    dirty_ = 1;
}

void CBandDisplay::setBandGain(int band, float dB) {
    if (band < 0 || band >= maxBands_ || !std::isfinite(dB)) return;
    gains_[band] = std::clamp(dB, minGain_, maxGain_);
    recompute();
}

float CBandDisplay::getBandGain(int band) const {
    return band >= 0 && band < maxBands_ ? gains_[band] : 0.0f;
}

float CBandDisplay::clampBorder(int b, float v, float below, float above) const {
    const float lo = std::log2(minFrequency_);
    const float hi = std::log2(maxFrequency_);
    v = std::min(std::max(v, lo), hi);
    if (pinOuterBorders_) {
        if (b == 0) v = lo;
        if (b == bandCount_) v = hi;
    }
    if (b > 0) v = std::max(v, below + minBorderGap_);
    if (b < bandCount_) v = std::min(v, above - minBorderGap_);
    return v;
}

void CBandDisplay::setBorder(int b, float value) {
    if (b < 0 || b > maxBands_ || !std::isfinite(value)) return;
    if (b > bandCount_) {
        // Not shown with this band count: kept as given (within the range) for
        // when the count grows again.
        borders_[b] = std::min(std::max(value, std::log2(minFrequency_)), std::log2(maxFrequency_));
        return;
    }
    borders_[b] = clampBorder(b, value, b > 0 ? borders_[b - 1] : 0.0f,
                              b < bandCount_ ? borders_[b + 1] : 0.0f);
    recompute();
}

// All of them first, then one clamping pass: up from the bottom for the
// least gaps, then down from the top, whose rule wins where the range is too
// narrow. Borders that were legal keep their values exactly.
void CBandDisplay::setBorders(const float* values, int count) {
    if (!values) return;
    count = std::min(count, maxBands_);
    for (int b = 1; b <= count; ++b) {
        if (std::isfinite(values[b - 1])) borders_[b] = values[b - 1];
    }
    const float lo = std::log2(minFrequency_);
    const float hi = std::log2(maxFrequency_);
    for (int b = 0; b <= maxBands_; ++b) borders_[b] = std::min(std::max(borders_[b], lo), hi);
    if (pinOuterBorders_) {
        borders_[0] = lo;
        borders_[bandCount_] = hi;
    }
    for (int b = 1; b <= bandCount_; ++b) {
        if (b < bandCount_ || !pinOuterBorders_) {
            borders_[b] = std::max(borders_[b], borders_[b - 1] + minBorderGap_);
        }
    }
    borders_[bandCount_] = std::min(borders_[bandCount_], hi);
    for (int b = bandCount_ - 1; b >= 1; --b) {
        borders_[b] = std::min(borders_[b], borders_[b + 1] - minBorderGap_);
    }
    recompute();
}

void CBandDisplay::setProgramBorders(const float* values, int count) {
    if (!values) return;
    count = std::min(count, maxBands_);
    for (int b = 1; b <= count; ++b) {
        if (std::isfinite(values[b - 1])) borders_[b] = values[b - 1];
    }
    if (pinOuterBorders_) {
        borders_[0] = std::log2(minFrequency_);
        borders_[bandCount_] = std::log2(maxFrequency_);
    }
    recompute();
}

void CBandDisplay::setBorderFrequency(int b, float hz) {
    if (!(hz > 0.0f)) return;
    setBorder(b, dsp::toLog2Hertz(dsp::Hertz{hz}).value);
}

float CBandDisplay::getBorder(int b) const { return b >= 0 && b <= maxBands_ ? borders_[b] : 0.0f; }

float CBandDisplay::getBorderFrequency(int b) const {
    return dsp::toHertz(dsp::Log2Hertz{getBorder(b)}).value;
}

float CBandDisplay::defaultBorder(int b) const {
    return std::log2(minFrequency_) + std::log2(maxFrequency_ / minFrequency_) *
                                          static_cast<float>(b) / static_cast<float>(bandCount_);
}

int CBandDisplay::takeChangeCode() {
    const int code = changeCode_;
    changeCode_ = 0;
    return code;
}

CPos CBandDisplay::borderHandle(int b) const { return validBorder(b) ? borderHandles_[b] : CPos(); }

CPos CBandDisplay::gainHandle(int band) const {
    return validBand(band) ? gainHandles_[band] : CPos();
}

// ---- handle positions ---------------------------------------------------------------------------

int CBandDisplay::gainPixel(float dB) const { return yAxis_->pixelOf(dB); }

void CBandDisplay::recompute() {
    borders_[0] = std::max(borders_[0], std::log2(minFrequency_));
    borders_[bandCount_] = std::min(borders_[bandCount_], std::log2(maxFrequency_));
    if (shapes_)
        shapes_->rebuild(sampleRate_, borders_, gains_, bandCount_, *xScale_, *yAxis_, minGain_,
                         plotBounds_, areaBounds_.bottom - 1);
    for (int b = 0; b <= bandCount_; ++b) {
        const bool inner = shapes_ && b > 0 && b < bandCount_;
        const float x = xScale_->map(inner ? shapes_->handover(b) : borders_[b]) + 0.5f;
        const int px = std::isfinite(x) ? static_cast<int>(std::clamp(x, -1e5f, 1e5f)) : 0;
        borderHandles_[b] = clampInto(CPos(px, plotBounds_.bottom), plotBounds_);
        hitBoxes_[bandCount_ + b] = boxAround(borderHandles_[b]);
    }
    // A band reaches from the highest border below it to the highest border
    // at its top: with borders out of order (a program's), the engine's band
    // between them is empty, and so is its tab.
    int reach = borderHandles_[0].x;
    for (int g = 0; g < bandCount_; ++g) {
        tabLeft_[g] = reach;
        reach = std::max(reach, borderHandles_[g + 1].x);
        tabRight_[g] = reach;
        const int x = tabLeft_[g] + (tabRight_[g] - tabLeft_[g]) / 2;
        gainHandles_[g] = clampInto(CPos(x, gainPixel(gains_[g])), plotBounds_);
        hitBoxes_[g] = boxAround(gainHandles_[g]);
    }
    dirty_ = 1;
}

// The handles in the order draw paints them, bottom first: the pinned outer
// borders, which never move, under everything; then for every band its gain
// handle and its inner borders, so a border shared by two bands is painted
// again over the upper band's gain handle. In solo only the active band's.
int CBandDisplay::paintSequence(int* handles) const {
    int n = 0;
    auto border = [&](int b) { handles[n++] = bandCount_ + b; };
    const bool solo = solo_ && validBand(activeBand_);
    const int first = solo ? activeBand_ : 0;
    const int last = solo ? activeBand_ : bandCount_ - 1;
    auto pinned = [&](int b) { return pinOuterBorders_ && (b == 0 || b == bandCount_); };
    for (int b : {first, last + 1})
        if (pinned(b)) border(b);
    for (int g = first; g <= last; ++g) {
        handles[n++] = g;
        if (!pinned(g)) border(g);
        if (!pinned(g + 1)) border(g + 1);
    }
    return n;
}

// Where a handle is painted last in the sequence; -1 for one not painted.
int CBandDisplay::paintOrder(int handle) const {
    int sequence[kPaintSequenceSize];
    const int n = paintSequence(sequence);
    for (int i = n - 1; i >= 0; --i)
        if (sequence[i] == handle) return i;
    return -1;
}

int CBandDisplay::handleAt(CPos at) const {
    int best = -1;
    long bestDistance = 0;
    for (int k = 0; k <= 2 * bandCount_; ++k) {
        if (!widened(hitBoxes_[k], 5).contains(at)) continue;
        const CPos c = k < bandCount_ ? gainHandles_[k] : borderHandles_[k - bandCount_];
        const long dx = c.x - at.x;
        const long dy = c.y - at.y;
        const long distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance ||
            (distance == bestDistance && paintOrder(k) > paintOrder(best))) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

// ---- drawing ------------------------------------------------------------------------------------

void CBandDisplay::update(CPainter& p) {
    if (!dirty_) return;
    draw(p);
}

void CBandDisplay::draw(CPainter& p) {
    const int w = bounds_.width();
    const int h = bounds_.height();
    COffscreenPainter off(
        panel_, w, h, kBlack, background_,
        background_ ? CBounds(0, 0, background_->width(), background_->height()) : CBounds(),
        CPos(0, 0));
    if (!background_) {
        off.setPaintColour(backgroundColour_);
        off.paintBox(areaBounds_);
    }
    grid_->paint(off);

    off.setLineColour(bandColour_);
    if (solo_ && validBand(activeBand_)) {
        off.setLineColour(activeColour_);
        off.setLineWidth(2);
        drawOutline(off, activeBand_);
        off.setLineWidth(1);
    } else {
        for (int i = 0; i < bandCount_; ++i) drawOutline(off, i);
        if (showActive_ && validBand(activeBand_)) {
            off.setLineColour(activeColour_);
            off.setLineWidth(2);
            drawOutline(off, activeBand_);
            off.setLineWidth(1);
        }
    }
    drawHandles(off);
    xAxis_->drawAt(off, xAxisBounds_.left, xAxisBounds_.top);
    yAxis_->drawAt(off, yAxisBounds_.left, yAxisBounds_.top);
    drawMeters(off);
    drawFocus(off);
    if (dragging_ || (focusHandle_ >= 0 && focusHandle_ < handleCount())) readout_->draw(off);
    off.copyTo(p, bounds_, CPos(0, 0));
    dirty_ = 0;
}

void CBandDisplay::drawTab(CPainter& p, int band) {
    const int left = tabLeft_[band];
    const int top = gainHandles_[band].y;
    const int right = tabRight_[band];
    if (right <= left) return;  // an empty band
    const int bottom = areaBounds_.bottom - 1;
    const int r = std::max(0, std::min(bottom - top, 9));
    p.moveTo(CPos(left, bottom - 2));
    p.lineTo(CPos(left, top + r - 2));
    p.outlineArc(CBounds(left, top, left + 2 * r, top + 2 * r), CPos(left + r, top),
                 CPos(left, top + r));
    if (right - 2 * r - left > 0) {
        p.moveTo(CPos(left + r, top));
        p.lineTo(CPos(right - r, top));
    }
    p.outlineArc(CBounds(right - 2 * r, top, right, top + 2 * r), CPos(right, top + r),
                 CPos(right - r, top));
    p.moveTo(CPos(right, top + r));
    p.lineTo(CPos(right, bottom - 2));
}

void CBandDisplay::drawOutline(CPainter& p, int band) {
    if (shapes_)
        shapes_->draw(p, band);
    else
        drawTab(p, band);
}

// Row by row, so the fill reaches the outline everywhere; the outline runs
// along every edge but the upper left one and stays unbroken where an edge
// is flatter than a diagonal: in each row it covers what the row nearer the
// tip leaves out.
void CBandDisplay::drawHandle(CPainter& p, CPos at, CPos half) {
    auto reach = [&](int dy) {
        dy = std::abs(dy);
        if (dy > half.y) return -1;
        return (2 * half.x * (half.y - dy) + half.y) / (2 * half.y);  // rounded
    };
    auto run = [&](int y, int from, int to) {
        p.moveTo(CPos(at.x + from, at.y + y));
        p.lineTo(CPos(at.x + to + 1, at.y + y));
    };
    for (int dy = -half.y; dy <= half.y; ++dy) {
        const int w = reach(dy);
        const int edge = std::min(w, reach(std::abs(dy) + 1) + 1);
        p.setLineColour(handleFillColour_);
        run(dy, -w, w);
        p.setLineColour(handleFrameColour_);
        run(dy, edge, w);
        if (dy >= 0) run(dy, -w, -edge);
    }
}

void CBandDisplay::drawHandles(CPainter& p) {
    const CRgb line = p.lineColour();
    int sequence[kPaintSequenceSize];
    const int n = paintSequence(sequence);
    for (int i = 0; i < n; ++i) {
        const int k = sequence[i];
        if (k < bandCount_)
            drawHandle(p, gainHandles_[k], kGainShape);
        else
            drawHandle(p, borderHandles_[k - bandCount_], kBorderShape);
    }
    p.setLineColour(line);
}

// ---- drag loop ----------------------------------------------------------------------------------

void CBandDisplay::notify(CPainter& p, int code) {
    changeCode_ = code;
    notifyListener(p);
}

void CBandDisplay::mouse(CPainter& p, const CPos& where) {
    trackingPainter_ = &p;
    fineActive_ = false;
    CPos last = where;
    track(where.x, where.y, where.x, where.y);
    dirty_ = 1;
    update(p);
    while (p.heldKeys() & kHeldLeft) {
        CPos now;
        p.cursorPos(now);
        if (now != last) {
            moved_ = 1;
            track(now.x, now.y, last.x, last.y);
            last = now;
            dirty_ = 1;
            update(p);
        }
        doIdle();
    }
    dragHandle_ = -1;
    moved_ = 0;
    dragging_ = 0;
    fineActive_ = false;
    trackingPainter_ = nullptr;
    dirty_ = 1;
    update(p);
}

void CBandDisplay::track(int x, int y, int lastX, int lastY) {
    const int dx = x - lastX;
    const int dy = y - lastY;
    x -= bounds_.left;
    y -= bounds_.top;
    y = (y < 5 || y > 30000) ? 5 : std::min(y, plotBounds_.bottom - 1);
    x = (x < 5 || x > 30000) ? 5 : std::min(x, plotBounds_.right - 1);
    CPainter& p = *trackingPainter_;

    // A program loaded while the mouse is held may have taken the handle
    // away (fewer bands): the drag ends there.
    if (dragHandle_ >= handleCount()) {
        dragHandle_ = -1;
        dragging_ = 0;
        return;
    }
    if (dragHandle_ == -1) dragHandle_ = handleAt(CPos(x, y));

    if (dragHandle_ >= 0 && dragHandle_ < bandCount_) {
        const int g = dragHandle_;
        dragging_ = 1;
        if (moved_) gainHandles_[g] = CPos(x, y);
        activeBand_ = g;
        if (isShiftDown()) {
            fineActive_ = false;
            setBandGain(g, 0.0f);
        } else if (isControlDown()) {
            // The offset counts from where the fine move began; the echo of a
            // rounded value does not reset it.
            if (!fineActive_) {
                fineActive_ = true;
                fineBase_ = gains_[g];
            }
            setBandGain(g, fineBase_ - static_cast<float>(dy) * kFineGainPerPixel);
            fineBase_ = gains_[g];  // before the echo, which may round it
        } else {
            fineActive_ = false;
            if (moved_) {
                const CPos c = clampInto(CPos(x, y), plotBounds_);
                setBandGain(g, yScale_->unmap(static_cast<float>(c.y)));
            } else {
                setBandGain(g, gains_[g]);
            }
        }
        setReadoutForGain(g);
        notify(p, g + kGainChanged);
        return;
    }

    if (dragHandle_ >= bandCount_ && dragHandle_ <= 2 * bandCount_) {
        const int b = dragHandle_ - bandCount_;
        dragging_ = 1;
        if (moved_) borderHandles_[b] = CPos(x, y);
        if (isShiftDown()) {
            fineActive_ = false;
            setBorder(b, defaultBorder(b));
        } else if (isControlDown()) {
            if (!fineActive_) {
                fineActive_ = true;
                fineBase_ = borders_[b];
            }
            setBorder(b, fineBase_ + static_cast<float>(dx) * kFineBorderPerPixel);
            fineBase_ = borders_[b];
        } else {
            fineActive_ = false;
            if (moved_) {
                setBorderFromPoint(b, x, y);
            } else {
                recompute();  // a press alone leaves a program's border as it is
            }
        }
        const int border = std::clamp(dragHandle_ - bandCount_, 0, bandCount_);
        setReadoutForBorder(border);
        notify(p, border + kBorderMoved);
        // The listener may have moved it on (the top border's pull-back): the
        // readout shows where it went.
        if (border <= bandCount_) setReadoutForBorder(border);
        return;
    }

    // Empty space: the band under the pointer becomes the active one (where
    // its tab starts; an empty band's is taken by the band above it).
    int band = -1;
    for (int i = bandCount_ - 1; i >= 0; --i) {
        if (tabLeft_[i] <= x) {
            band = i;
            break;
        }
    }
    if (band < 0) return;
    activeBand_ = band;
    notify(p, band + kBandClicked);
}

void CBandDisplay::setBorderFromPoint(int b, int x, int y) {
    const CPos c = clampInto(CPos(x, y), plotBounds_);
    setBorder(b, borderAtColumn(b, c.x));
    if (!addRemoveEnabled_) return;
    // An added band's border is an inner one: it follows the mouse by the inverse.
    const float at = xScale_->unmap(static_cast<float>(c.x));
    const float here = shapes_ ? CBandShapes::borderFor(sampleRate_, at) : at;
    if (b == 0 && c.x > plotBounds_.left + edgeMargin_ + 3) {
        if (bandCount_ < maxBands_) {
            addBand(kAddedBelow);
            setBorder(1, here);  // the dragged border goes on following the mouse
        }
    }
    if (b == bandCount_ && c.x < plotBounds_.right - edgeMargin_ - 3) {
        if (bandCount_ < maxBands_) {
            addBand(kAddedAbove);
            setBorder(b, here);
        }
    }
    if (b == 1 && c.x < plotBounds_.left + edgeMargin_ - 3) removeBand(kRemovedFirst);
    if (b == bandCount_ - 1 && c.x > plotBounds_.right - edgeMargin_ + 3) {
        removeBand(kRemovedLast);
    }
}

float CBandDisplay::borderAtColumn(int b, int x) const {
    const float at = xScale_->unmap(static_cast<float>(x));
    if (!shapes_ || b <= 0 || b >= bandCount_) return at;
    return CBandShapes::borderFor(sampleRate_, at);
}

void CBandDisplay::addBand(int side) {
    if (bandCount_ >= maxBands_) return;
    if (side == kAddedBelow) {
        for (int k = bandCount_ + 1; k >= 1; --k) borders_[k] = borders_[k - 1];
        for (int k = bandCount_; k >= 1; --k) gains_[k] = gains_[k - 1];
        borders_[0] = 0.0f;  // raised to the range's start below
        dragHandle_ += 2;
        if (activeBand_ >= 0) activeBand_ += 1;
    } else {
        borders_[bandCount_ + 1] = 100000.0f;  // lowered to the range's end below
        gains_[bandCount_] = gains_[bandCount_ - 1];
        dragHandle_ += 1;
    }
    ++bandCount_;
    recompute();
    notify(*trackingPainter_, side + kCountChanged);
}

void CBandDisplay::removeBand(int side) {
    if (bandCount_ <= 1) return;
    if (side == kRemovedFirst) {
        for (int k = 1; k <= bandCount_; ++k) borders_[k - 1] = borders_[k];
        for (int k = 1; k <= bandCount_ - 1; ++k) gains_[k - 1] = gains_[k];
        dragHandle_ -= 2;
        if (activeBand_ > 0) activeBand_ -= 1;
    } else {
        dragHandle_ -= 1;
        if (activeBand_ >= bandCount_ - 1) activeBand_ -= 1;
    }
    --bandCount_;
    if (pinOuterBorders_) {
        borders_[0] = std::log2(minFrequency_);
        borders_[bandCount_] = std::log2(maxFrequency_);
    }
    recompute();
    notify(*trackingPainter_, side + kCountChanged);
}

// ---- mouse wheel --------------------------------------------------------------------------------

bool CBandDisplay::wheel(CPainter& p, const CPos& where, int delta, bool fine) {
    const CPos at(where.x - bounds_.left, where.y - bounds_.top);
    for (int g = bandCount_ - 1; g >= 0; --g) {
        if (!widened(hitBoxes_[g], 5).contains(at)) continue;
        const float notches = static_cast<float>(delta) / static_cast<float>(kWheelNotch);
        const float step = fine ? kWheelFineGainStep : kWheelGainStep;
        activeBand_ = g;
        setBandGain(g, gains_[g] + notches * step);
        notify(p, g + kGainChanged);
        update(p);
        return true;
    }
    return false;
}

// ---- readout texts ------------------------------------------------------------------------------

void CBandDisplay::setReadoutForGain(int band) {
    std::snprintf(readoutText_, sizeof readoutText_, " %4.1f dB",
                  static_cast<double>(gains_[band]));
    readout_->setText(readoutText_, gainHandles_[band].x, gainHandles_[band].y);
}

void CBandDisplay::setReadoutForBorder(int b) {
    const float f = dsp::toHertz(dsp::Log2Hertz{borders_[b]}).value;
    // Whole hertz up to 9999 Hz, four digits above (12.35 kHz): a border
    // reads as precisely as a drag can place it. 9999.5 Hz and up would
    // print as "10000 Hz": those read in kHz.
    if (f < 9999.5f) {
        std::snprintf(readoutText_, sizeof readoutText_, " %3.0f Hz", static_cast<double>(f));
    } else {
        std::snprintf(readoutText_, sizeof readoutText_, " %.2f kHz",
                      static_cast<double>(f * 0.001f));
    }
    readout_->setText(readoutText_, borderHandles_[b].x, borderHandles_[b].y);
}
