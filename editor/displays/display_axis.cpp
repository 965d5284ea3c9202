// display_axis.cpp: CDisplayAxis.
//
// Contents: construction, setters, layout and placement, tick generators, drawing.
#include "editor/displays/display_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/units.h"
#include "editor/displays/display_layout.h"
#include "gui/painter.h"
#include "gui/picture.h"

namespace {

using display_layout::textLeft;

// Positions far outside any strip are cut here, so a value at the edge of a
// degenerate range never reaches an integer conversion it does not fit.
constexpr float kPositionLimit = 100000.0f;
// Products that should land on a whole pixel but come out a hair below it in
// float arithmetic are lifted by this much before truncation.
constexpr float kPixelEpsilon = 1e-3f;

int toPixel(float d) {
    if (!std::isfinite(d)) return 0;
    d = std::clamp(d, -kPositionLimit, kPositionLimit);
    return static_cast<int>(d + (d >= 0.0f ? kPixelEpsilon : -kPixelEpsilon));
}

float logOf(float v, int base) {
    const float a = std::fabs(v);
    return base == 2 ? std::log2(a) : std::log10(a);
}

// Width of a label in pixels with the painter's current font; an estimate
// when the painter has no context (it then draws nothing anyway).
int textWidth(CPainter& p, const char* text) {
    if (p.context()) return p.context()->textExtent(text).width;
    return static_cast<int>(std::strlen(text)) * std::max(1, p.fontSize()) * 6 / 10;
}

// Least distance between two labels, and between a label and the unit: one
// blank of the label font.
int labelGap(CPainter& p) { return std::max(2, textWidth(p, " ")); }

void formatValue(char (&out)[32], float value) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    std::snprintf(out, sizeof out, "%g", static_cast<double>(value));
}

constexpr float kStepFactor[10] = {0.2f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f};
constexpr int kSubdivisions[10] = {4, 5, 5, 5, 5, 5, 5, 5, 5, 4};
constexpr float kOctaveStarts[] = {1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f,
                                   5.0f,  6.0f, 7.5f, 8.0f, 9.0f};

struct LevelTick {
    float dB;
    bool major;
};
constexpr LevelTick kLevelTicks[] = {
    {0.0f, true},    {-0.5f, false},  {-1.0f, true},   {-1.5f, false}, {-2.0f, true},
    {-2.5f, false},  {-3.0f, true},   {-3.5f, false},  {-4.0f, true},  {-5.0f, false},
    {-6.0f, true},   {-7.0f, false},  {-8.0f, false},  {-9.0f, true},  {-10.0f, false},
    {-11.0f, false}, {-12.0f, true},  {-15.0f, false}, {-18.0f, true}, {-24.0f, false},
    {-30.0f, false}, {-60.0f, false}, {-90.0f, true},
};

}  // namespace

// ---- construction -------------------------------------------------------------------------------

CDisplayAxis::CDisplayAxis(const CBounds& bounds, float min, float max, CPicture* picture)
    : CWidget(bounds), picture_(picture), stripBounds_(bounds), min_(min), max_(max) {
    if (picture_) picture_->remember();
    lineBounds_ = bounds;
    setFont(5, 9);
    layout(bounds.left + 5, bounds.right - 5);
    flags_ = 0x65;
    unitText_.clear();
    setVerticalLabelOffset(1.2f);
    setHorizontalLabelOffset(1.4f);
}

CDisplayAxis::~CDisplayAxis() {
    if (picture_) picture_->forget();
}

// ---- setters ------------------------------------------------------------------------------------

void CDisplayAxis::setRange(float min, float max) {
    min_ = min;
    max_ = max;
    if (laidOut_) layout(from_, to_);
}

void CDisplayAxis::setOrientation(int orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    int from = from_;
    int to = to_;
    if (orientation & 2) {
        from = stripBounds_.left + 5;
        to = stripBounds_.right - 5;
        lineBounds_.top = stripBounds_.top;
        lineBounds_.bottom = stripBounds_.bottom;
        setHorizontalLabelOffset(horizontalFactor_);
    } else if (orientation & 4) {
        from = stripBounds_.top + 5;
        to = stripBounds_.bottom - 5;
        lineBounds_.left = stripBounds_.left;
        lineBounds_.right = stripBounds_.right;
        setVerticalLabelOffset(verticalFactor_);
    }
    layout(from, to);
}

void CDisplayAxis::setFont(int id, int size) {
    fontId_ = id;
    fontSize_ = size;
    majorLength_ = size;
    minorLength_ = static_cast<int>(size * 0.5f);
}

void CDisplayAxis::setUnitText(const char* text, int x, int y) {
    unitText_ = text ? text : "";
    unitX_ = x;
    unitY_ = y;
    hasUnit_ = 1;
}

void CDisplayAxis::setUnit(const char* text) {
    if (isHorizontal()) {
        setUnitText(text, stripBounds_.right - 10, horizontalOffset_);
    } else {
        setUnitText(text, verticalOffset_, stripBounds_.bottom);
    }
}

void CDisplayAxis::setTickLengths(int minor, int major) {
    minorLength_ = minor;
    majorLength_ = major;
}

void CDisplayAxis::setLabelMinorTicks(bool on) {
    if (on) {
        flags_ |= 0x64;
    } else {
        flags_ &= ~0x64;
    }
}

void CDisplayAxis::setMinorTicks(bool on) {
    if (on) {
        flags_ |= 0x65;
    } else {
        flags_ &= ~0x65;
    }
}

void CDisplayAxis::setLogarithmic(bool on) {
    if ((logarithmic_ != 0) == on) return;
    generator_ = on ? Generator::Octave : Generator::Linear;
    logarithmic_ = on ? 1 : 0;
    setRange(min_, max_);
}

void CDisplayAxis::setLevelScale(bool on) {
    if ((levelScale_ != 0) == on) return;
    generator_ = on ? Generator::Level : Generator::Linear;
    levelScale_ = on ? 1 : 0;
    setRange(min_, max_);
}

void CDisplayAxis::setVerticalLabelOffset(float factor) {
    verticalFactor_ = factor;
    if (orientation_ == kVerticalRight) {
        verticalOffset_ = static_cast<int>(majorLength_ * factor);
    } else if (orientation_ == kVerticalLeft) {
        verticalOffset_ = 0;
    }
}

void CDisplayAxis::setHorizontalLabelOffset(float factor) {
    horizontalFactor_ = factor;
    if (orientation_ == kHorizontalDown) {
        horizontalOffset_ = static_cast<int>(majorLength_ * factor);
    } else if (orientation_ == kHorizontalUp) {
        horizontalOffset_ = 0;
    }
}

// ---- layout and placement -----------------------------------------------------------------------

void CDisplayAxis::layout(int from, int to) {
    from_ = from;
    to_ = to;
    laidOut_ = 1;
    if (logarithmic_) {
        const float lo = min_ == 0.0f ? 0.000001f : min_;
        const float hi = max_ == 0.0f ? 0.000001f : max_;
        logMin_ = logOf(lo, logBase_);
        logMax_ = logOf(hi, logBase_);
    }
    if (isHorizontal()) {
        setHorizontalLine(from, to);
    } else {
        setVerticalLine(from, to);
    }
    // An empty or non-finite range gives a scale of 0: every tick at the start.
    float denominator = 1.0f;
    if (logarithmic_) {
        denominator = logMax_ - logMin_;
    } else if (!levelScale_) {
        denominator = max_ - min_;
    }
    const float s = static_cast<float>(span_ - 1) / denominator;
    scale_ = (std::isfinite(s) && denominator != 0.0f) ? s : 0.0f;
}

void CDisplayAxis::setHorizontalLine(int from, int to) {
    lineBounds_ = CBounds(from - stripBounds_.left, stripBounds_.top, to - stripBounds_.left,
                          stripBounds_.bottom);
    start_ = lineBounds_.left;
    span_ = lineBounds_.right - lineBounds_.left;
}

void CDisplayAxis::setVerticalLine(int from, int to) {
    lineBounds_ = CBounds(stripBounds_.left, from - stripBounds_.top, stripBounds_.right,
                          to - stripBounds_.top);
    start_ = lineBounds_.bottom - 1;
    span_ = lineBounds_.bottom - lineBounds_.top;
}

int CDisplayAxis::pixelOf(float value) const {
    float d;
    if (logarithmic_) {
        d = logOf(value, logBase_) - logMin_;
    } else if (levelScale_) {
        d = dsp::outputGainFactor(dsp::Decibels{value}) - min_;
    } else {
        d = value - min_;
    }
    const int p = toPixel(d * scale_);
    return isHorizontal() ? start_ + p : start_ - p;
}

void CDisplayAxis::placeTicks() {
    majorCount_ = 0;
    for (int i = 0; i < tickCount_; ++i) {
        positions_[i] = pixelOf(values_[i]);
        if (major_[i]) majorPositions_[majorCount_++] = positions_[i];
    }
}

void CDisplayAxis::update() {
    tickCount_ = 0;
    switch (generator_) {
        case Generator::Linear: makeLinearTicks(); break;
        case Generator::Octave: makeOctaveTicks(); break;
        case Generator::Level: makeLevelTicks(); break;
    }
    placeTicks();
}

// ---- tick generators ----------------------------------------------------------------------------

bool CDisplayAxis::addTick(float value, bool isMajor) {
    if (tickCount_ >= kMaxTicks) return false;
    values_[tickCount_] = value;
    major_[tickCount_] = isMajor ? 1 : 0;
    ++tickCount_;
    return true;
}

bool CDisplayAxis::makeLinearTicks() {
    tickCount_ = 0;
    const float r = max_ - min_;
    // An empty, reversed or non-finite range has no steps to find.
    if (!std::isfinite(r) || !(r > 0.0f)) return false;
    const float eps = r * 0.0001f;
    float d = r;
    float m = 1.0f;
    while (d < 1.0001f) {
        d *= 10.0f;
        m *= 0.1f;
    }
    while (d >= 10.001f) {
        d *= 0.1f;
        m *= 10.0f;
    }
    // d lies in [1.0001, 10.001), so k is 0..9; the clamp keeps a rounding
    // at either end from reading outside the tables.
    const int k = std::clamp(static_cast<int>(0.9999f * d) - 1, 0, 9);
    const float step = m * kStepFactor[k];
    const int sub = kSubdivisions[k];
    const float minorStep = step / static_cast<float>(sub);
    if (!(step > 0.0f) || !std::isfinite(step)) return false;

    const double firstD = min_ > 0.0f ? min_ / step + 0.0001 : min_ / step - 0.9999;
    const double lastD = max_ >= 0.0f ? max_ / step + 0.9999 : max_ / step - 0.0001;
    // Far from zero the steps are lost in the float resolution of the limits.
    if (std::fabs(firstD) > 1e9 || std::fabs(lastD) > 1e9) return false;
    const long long first = static_cast<long long>(firstD);
    const long long last = static_cast<long long>(lastD);
    const float lo = min_ - eps;
    const float hi = max_ + eps;
    const bool minorOn = (flags_ & 0x65) != 0;
    for (long long n = first; n <= last; ++n) {
        const float v = static_cast<float>(n) * step;
        if (lo < v && v < hi && !addTick(v, true)) return false;
        if (!minorOn) continue;
        for (int j = 1; j < sub; ++j) {
            const float w = v + static_cast<float>(j) * minorStep;
            if (lo < w && w < hi && !addTick(w, false)) return false;
        }
    }
    return true;
}

bool CDisplayAxis::makeOctaveTicks() {
    tickCount_ = 0;
    float a = min_;
    float b = max_;
    const bool mirrored = min_ < 0.0f && max_ <= 0.0f;
    if (mirrored) {
        a = std::fabs(max_);
        b = std::fabs(min_);
    }
    // Octaves need a positive start; a range through or at zero has none.
    if (!std::isfinite(a) || !std::isfinite(b) || !(a > 0.0f) || b < a) return false;
    float d = a;
    float m = 1.0f;
    while (d < 1.0f) {
        d *= 10.0f;
        m *= 0.1f;
    }
    while (d >= 10.0f) {
        d *= 0.1f;
        m *= 10.0f;
    }
    float first = 10.0f;
    for (float s : kOctaveStarts) {
        if (s > 0.999f * d) {
            first = s;
            break;
        }
    }
    float v = m * first;
    while (v <= b && tickCount_ < kMaxTicks) {
        addTick(v, true);
        for (int j = 1; j <= 3; ++j) {
            const float w = v + static_cast<float>(j) * v * 0.25f;
            if (w <= b) addTick(w, false);
        }
        v *= 2.0f;
    }
    if (mirrored) {
        for (int i = 0, j = tickCount_ - 1; i < j; ++i, --j) {
            std::swap(values_[i], values_[j]);
            std::swap(major_[i], major_[j]);
        }
        for (int i = 0; i < tickCount_; ++i) values_[i] = -values_[i];
    }
    return true;
}

bool CDisplayAxis::makeLevelTicks() {
    tickCount_ = 0;
    for (const LevelTick& t : kLevelTicks) addTick(t.dB, t.major);
    return true;
}

// ---- drawing ------------------------------------------------------------------------------------

bool CDisplayAxis::isLabelled(int i) const {
    return i >= 0 && i < tickCount_ && (major_[i] != 0 || (flags_ & 0x64) != 0);
}

CBounds CDisplayAxis::labelBox(int pos, int x, int y, int width) const {
    if (isHorizontal()) {
        const int w = std::max(24, width + 2);
        // Centred under the tick, but moved in where the strip would cut the
        // text itself (its box may stick out, it is transparent).
        const int margin = (w - width) / 2;
        int left = pos + x - w / 2;
        left = std::min(left, x + stripBounds_.width() - w + margin);
        left = std::max(left, x - margin);
        return CBounds(left, y + horizontalOffset_, left + w, y + horizontalOffset_ + fontSize_);
    }
    // Right-aligned boxes, all ending on one column so the digits line up;
    // they grow to the right from the label offset as far as the strip goes,
    // and to the left beyond that.
    const int w = std::max(12, width + 1);
    const int stripRight = x + stripBounds_.width();
    int right = x + verticalOffset_ + w;
    if (right > stripRight) right = std::max(stripRight, x + verticalOffset_ + 12);
    return CBounds(right - w, pos + y - 5, right, pos + y + 5);
}

void CDisplayAxis::drawAt(CPainter& p, int x, int y) {
    if (picture_) {
        picture_->draw(p, CBounds(x, y, x + stripBounds_.width(), y + stripBounds_.height()),
                       CPos(0, 0));
    } else {
        p.setPaintColour(backgroundColour_);
        p.paintBox(stripBounds_);
    }
    p.selectFont(fontId_, fontSize_);
    p.setTextColour(textColour_);
    p.setLineColour(textColour_);
    if (isHorizontal()) {
        drawHorizontal(p, x, y);
    } else {
        drawVertical(p, x, y);
    }
}

void CDisplayAxis::placeLabels(int x, int y, const int* widths, const CBounds* unit, int gap) {
    const bool horizontal = isHorizontal();
    auto clear = [&](const CBounds& a, const CBounds& b) {
        if (horizontal) return a.right + gap <= b.left || b.right + gap <= a.left;
        return a.bottom + gap <= b.top || b.bottom + gap <= a.top;
    };
    int first = -1;
    int last = -1;
    for (int i = 0; i < tickCount_; ++i) {
        labelShown_[i] = false;
        if (!isLabelled(i)) continue;
        const CBounds box = labelBox(positions_[i], x, y, widths[i]);
        const int left = textLeft(box, widths[i], horizontal ? 1 : 2);
        labelText_[i] = CBounds(left, box.top, left + widths[i], box.bottom);
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return;
    auto clearOfUnit = [&](int i) { return !unit || clear(labelText_[i], *unit); };
    // The end labels name the range: they are placed first, the rest in order
    // between them wherever they keep a blank's distance.
    labelShown_[first] = clearOfUnit(first);
    if (last != first) {
        labelShown_[last] = clearOfUnit(last) &&
                            (!labelShown_[first] || clear(labelText_[first], labelText_[last]));
    }
    int previous = labelShown_[first] ? first : -1;
    for (int i = first + 1; i < last; ++i) {
        if (!isLabelled(i)) continue;
        // Under a horizontal axis a label crowded by the one before may move
        // right, as long as its tick stays under its text (the end label,
        // moved in from the strip's edge, would otherwise cost its neighbour).
        if (horizontal && previous >= 0 && !clear(labelText_[previous], labelText_[i])) {
            const int need = labelText_[previous].right + gap - labelText_[i].left;
            if (need <= (widths[i] - 1) / 2 - 1) {
                labelText_[i].left += need;
                labelText_[i].right += need;
            }
        }
        if (!clearOfUnit(i)) continue;
        if (previous >= 0 && !clear(labelText_[previous], labelText_[i])) continue;
        if (labelShown_[last] && !clear(labelText_[i], labelText_[last])) continue;
        labelShown_[i] = true;
        previous = i;
    }
}

void CDisplayAxis::drawHorizontal(CPainter& p, int x, int y) {
    char text[32];
    int widths[kMaxTicks] = {};
    for (int i = 0; i < tickCount_; ++i) {
        if (!isLabelled(i)) continue;
        formatValue(text, values_[i]);
        widths[i] = textWidth(p, text);
    }
    const CBounds unitBox(x + unitX_, y + unitY_, x + unitX_ + 20, y + unitY_ + fontSize_);
    const int unitWidth = hasUnit_ ? textWidth(p, unitText_.c_str()) : 0;
    const int unitLeft = textLeft(unitBox, unitWidth, 1);
    const CBounds unitText(unitLeft, unitBox.top, unitLeft + unitWidth, unitBox.bottom);
    placeLabels(x, y, widths, hasUnit_ ? &unitText : nullptr, labelGap(p));
    drawnMajorLength_ = majorLength_;
    for (int i = 0; i < tickCount_; ++i) {
        const int len = major_[i] ? majorLength_ : minorLength_;
        const int px = positions_[i] + x;
        const int y0 = orientation_ == kHorizontalUp ? y + stripBounds_.height() - len : y;
        p.moveTo(CPos(px, y0));
        p.lineTo(CPos(px, y0 + len));
        if (!labelShown_[i]) continue;
        formatValue(text, values_[i]);
        // Where placeLabels put the text (moved off its centre if crowded).
        const CBounds box = labelBox(positions_[i], x, y, widths[i]);
        const int shift = labelText_[i].left - textLeft(box, widths[i], 1);
        p.drawText(text, CBounds(box.left + shift, box.top, box.right + shift, box.bottom), false,
                   1);
    }
    if (hasUnit_) p.drawText(unitText_.c_str(), unitBox, false, 1);
}

void CDisplayAxis::drawVertical(CPainter& p, int x, int y) {
    char text[32];
    // One right edge for every label: that of the widest.
    int widest = 0;
    for (int i = 0; i < tickCount_; ++i) {
        if (!isLabelled(i)) continue;
        formatValue(text, values_[i]);
        widest = std::max(widest, textWidth(p, text));
    }
    int widths[kMaxTicks];
    std::fill(std::begin(widths), std::end(widths), widest);
    const CBounds unitBox(x + unitX_, y + unitY_, x + unitX_ + 20, y + unitY_ + fontSize_);
    const int unitWidth = hasUnit_ ? textWidth(p, unitText_.c_str()) : 0;
    const int unitLeft = textLeft(unitBox, unitWidth, 0);
    const CBounds unitText(unitLeft, unitBox.top, unitLeft + unitWidth, unitBox.bottom);
    placeLabels(x, y, widths, hasUnit_ ? &unitText : nullptr, 1);

    // A blank's air between a major tick's end and the labels, or a minus
    // sign would read as the tick going on: in a strip too narrow for both,
    // the ticks give way, the minor ones in proportion.
    const int stripRight = x + stripBounds_.width();
    const int air = labelGap(p);
    int room = majorLength_;
    for (int i = 0; i < tickCount_; ++i) {
        if (!labelShown_[i]) continue;
        const CBounds& t = labelText_[i];
        room = std::min(
            room, orientation_ == kVerticalLeft ? stripRight - t.right - air : t.left - x - air);
    }
    drawnMajorLength_ = std::clamp(room, 1, std::max(1, majorLength_));
    const int minorDrawn =
        drawnMajorLength_ < majorLength_
            ? std::max(1, drawnMajorLength_ * minorLength_ / std::max(1, majorLength_))
            : std::min(minorLength_, drawnMajorLength_);

    for (int i = 0; i < tickCount_; ++i) {
        const int len = major_[i] ? drawnMajorLength_ : minorDrawn;
        const int py = positions_[i] + y;
        const int x0 = orientation_ == kVerticalLeft ? stripRight - len : x;
        p.moveTo(CPos(x0, py));
        p.lineTo(CPos(x0 + len, py));
        if (!labelShown_[i]) continue;
        formatValue(text, values_[i]);
        p.drawText(text, labelBox(positions_[i], x, y, widest), false, 2);
    }
    if (hasUnit_) p.drawText(unitText_.c_str(), unitBox, false, 0);
}
