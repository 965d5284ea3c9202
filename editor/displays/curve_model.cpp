// curve_model.cpp: CCurveModel.
//
// Contents: construction, the overridden point operations, value operations,
// group moves, order constraints and delta limits, record exchange.
#include "editor/displays/curve_model.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN has to be caught first, since std::clamp would hand it straight back. Infinities of either
// sign become 0 as well, not the nearer limit.
float clampUnit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The part of a wanted move that is allowed, never against its direction.
template <typename T>
T limitTowardsZero(T wanted, T allowed) {
    // A wanted 5 with 3 allowed gives 3. With -2 allowed it gives 0, so a point already too close
    // to its neighbour stops the move instead of being pushed back.
    if (wanted >= T(0)) return std::clamp(allowed, T(0), wanted);
    return std::clamp(allowed, wanted, T(0));
}

}  // namespace

// The scales are built from limits_, which the base class constructor has to set first. The y
// scale runs from bottom to top, so a falling pixel y is a rising value. Both scales belong to
// this object.
CCurveModel::CCurveModel(const CBounds& bounds, int maxPoints, int constraints, CRgb lineColour,
                         CRgb handleColour, CRgb selectedColour)
    : CHandleLine(bounds, maxPoints, constraints, lineColour, handleColour, selectedColour),
      yScale_(new dsp::CValueScale(static_cast<float>(limits_.bottom),
                                   static_cast<float>(limits_.top), 0.0f, 1.0f, 0)),
      xScale_(new dsp::CValueScale(static_cast<float>(limits_.left),
                                   static_cast<float>(limits_.right), 0.0f, 1.0f, 0)),
      xs_(static_cast<size_t>(maxPoints_), 0.0f),
      ys_(static_cast<size_t>(maxPoints_), 0.0f),
      constraints_(constraints) {
    // The starting line takes up two entries, so maxPoints_ must be at least 2.
    xs_[0] = 0.0f;
    ys_[0] = 0.0f;
    xs_[1] = 1.0f;
    ys_[1] = 1.0f;
}

CCurveModel::~CCurveModel() {
    delete yScale_;
    delete xScale_;
}

CPos CCurveModel::pixelOf(float vx, float vy) const {
    // Adding a half and taking the floor rounds to the nearest pixel: 43.3 becomes 43 and 43.6
    // becomes 44.
    const float px = xScale_->unmap(vx) + 0.5f;
    const float py = yScale_->unmap(vy) + 0.5f;
    return clampToLimits(CPos(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py))));
}

// Keeps the hit box in step with the point. The value pair is left alone, so every caller writes
// xs_ and ys_ itself.
void CCurveModel::storePixel(int index, CPos p) {
    points_[index] = p;
    hitBoxes_[index] = boxAround(p);
}

// --- order constraints -------------------------------------------------------

int CCurveModel::constrainX(int index, int x) const {
    // A selected neighbour sets no limit, because it moves along with the group. Between
    // unselected neighbours at 10 and 20, x stays within 12 to 18.
    if (index > 0 && !selected_[index - 1]) x = std::max(x, points_[index - 1].x + kPixelGap);
    if (index < count_ - 1 && !selected_[index + 1]) {
        x = std::min(x, points_[index + 1].x - kPixelGap);
    }
    return x;
}

int CCurveModel::constrainY(int index, int y) const {
    // Pixel y grows downwards, so on a rising curve the previous point has the larger y. With
    // neighbours at y 100 and 60, the result lies within 62 to 98.
    if (index > 0 && !selected_[index - 1]) y = std::min(y, points_[index - 1].y - kPixelGap);
    if (index < count_ - 1 && !selected_[index + 1]) {
        y = std::max(y, points_[index + 1].y + kPixelGap);
    }
    return y;
}

float CCurveModel::constrainValueX(int index, float vx) const {
    // Neighbours at 0.2 and 0.5 leave the range 0.21 to 0.49.
    if (index > 0 && !selected_[index - 1]) vx = std::max(vx, xs_[index - 1] + kValueGap);
    if (index < count_ - 1 && !selected_[index + 1]) vx = std::min(vx, xs_[index + 1] - kValueGap);
    return vx;
}

float CCurveModel::constrainValueY(int index, float vy) const {
    // Values rise with the index, so the bounds are not swapped here as they are in constrainY.
    if (index > 0 && !selected_[index - 1]) vy = std::max(vy, ys_[index - 1] + kValueGap);
    if (index < count_ - 1 && !selected_[index + 1]) vy = std::min(vy, ys_[index + 1] - kValueGap);
    return vy;
}

// --- point operations (pixels) -----------------------------------------------

void CCurveModel::insertPoint(int index, int x, int y) {
    // Only between two points: the ends stay pinned to the edges.
    if (count_ >= maxPoints_ || index < 1 || index > count_ - 1) return;
    // The new point takes the place of the one now at index, which becomes its right-hand
    // neighbour.
    const CPos before = points_[index - 1];
    const CPos after = points_[index];
    // The new point must fit strictly between its neighbours in every kept
    // order, or the curve would stop increasing.
    if ((constraints_ & kKeepXOrder) && after.x - before.x < 2 * kPixelGap) return;
    if ((constraints_ & kKeepYOrder) && before.y - after.y < 2 * kPixelGap) return;
    // The gap checks above guarantee that the lower bound of each clamp below does not exceed the
    // upper one. A distance of exactly 4 pixels leaves a single place, in the middle.
    CPos p = clampToLimits(CPos(x, y));
    if (constraints_ & kKeepXOrder) {
        p.x = std::clamp(p.x, before.x + kPixelGap, after.x - kPixelGap);
    }
    if (constraints_ & kKeepYOrder) {
        p.y = std::clamp(p.y, after.y + kPixelGap, before.y - kPixelGap);
    }
    // Values shift from the top down so that none is overwritten before it is copied. This relies
    // on the old count_, so it comes before the base class inserts the pixel point.
    for (int i = count_; i > index; --i) {
        xs_[i] = xs_[i - 1];
        ys_[i] = ys_[i - 1];
    }
    xs_[index] = clampUnit(xScale_->map(static_cast<float>(p.x)));
    ys_[index] = clampUnit(yScale_->map(static_cast<float>(p.y)));
    CHandleLine::insertPoint(index, p.x, p.y);
}

void CCurveModel::removePoint(int index) {
    // The bounds keep both pinned ends and so at least two points.
    if (count_ <= 2 || index < 1 || index > count_ - 2) return;
    for (int i = index; i < count_ - 1; ++i) {
        xs_[i] = xs_[i + 1];
        ys_[i] = ys_[i + 1];
    }
    CHandleLine::removePoint(index);
}

void CCurveModel::setPoint(int index, int x, int y) {
    // An index equal to count_ appends a point. The count grows before the ends are tested, so the
    // appended point is treated as the last and pinned to the right edge.
    if (index < 0 || index >= maxPoints_ || index > count_) return;
    if (index >= count_) count_ = index + 1;
    if (index == count_ - 1) x = limits_.right;
    if (index == 0) x = limits_.left;
    if (constraints_ & kKeepXOrder) x = constrainX(index, x);
    if (constraints_ & kKeepYOrder) y = constrainY(index, y);
    // Clamping comes after the order constraints, so the limits win over the gap. The values are
    // then taken from the final pixel, not from the requested one.
    const CPos p = clampToLimits(CPos(x, y));
    xs_[index] = clampUnit(xScale_->map(static_cast<float>(p.x)));
    ys_[index] = clampUnit(yScale_->map(static_cast<float>(p.y)));
    storePixel(index, p);
}

// Neighbours are not consulted here. moveSelectedPoints has already cut the delta to what the
// whole group may do.
void CCurveModel::movePoint(int index, int dx, int dy) {
    if (!validIndex(index)) return;
    CPos p = clampToLimits(CPos(points_[index].x + dx, points_[index].y + dy));
    if (index == count_ - 1) p.x = limits_.right;
    if (index == 0) p.x = limits_.left;
    xs_[index] = clampUnit(xScale_->map(static_cast<float>(p.x)));
    ys_[index] = clampUnit(yScale_->map(static_cast<float>(p.y)));
    storePixel(index, p);
}

// --- value operations --------------------------------------------------------

void CCurveModel::setValue(int index, float vx, float vy) {
    // Here the value leads and the pixel follows, the reverse of setPoint. Steps smaller than a
    // pixel are therefore kept and add up over several calls.
    if (index < 0 || index >= maxPoints_ || index > count_) return;
    if (index >= count_) count_ = index + 1;
    vx = clampUnit(vx);
    vy = clampUnit(vy);
    if (index == count_ - 1) vx = 1.0f;
    if (index == 0) vx = 0.0f;
    if (constraints_ & kKeepXOrder) vx = constrainValueX(index, vx);
    if (constraints_ & kKeepYOrder) vy = constrainValueY(index, vy);
    xs_[index] = vx;
    ys_[index] = vy;
    storePixel(index, pixelOf(vx, vy));
}

void CCurveModel::moveValue(int index, float dvx, float dvy) {
    if (!validIndex(index)) return;
    setValue(index, xs_[index] + dvx, ys_[index] + dvy);
}

void CCurveModel::limitValueDelta(float& dvx, float& dvy) const {
    // Point 0 never takes part in a group move. Each selected point can only shrink the delta left
    // by those before it. With 0.90 and 0.95 selected and the end at 1.0, a wanted 0.1 in x passes
    // the first point, but the second may reach only 0.99, so both move 0.04.
    for (int i = 1; i < count_; ++i) {
        if (!selected_[i]) continue;
        float nx = xs_[i] + dvx;
        float ny = ys_[i] + dvy;
        if (constraints_ & kKeepXOrder) nx = constrainValueX(i, nx);
        if (constraints_ & kKeepYOrder) ny = constrainValueY(i, ny);
        // The group stops together at the edges too, instead of being squeezed
        // there point by point.
        nx = std::clamp(nx, 0.0f, 1.0f);
        ny = std::clamp(ny, 0.0f, 1.0f);
        dvx = limitTowardsZero(dvx, nx - xs_[i]);
        dvy = limitTowardsZero(dvy, ny - ys_[i]);
    }
}

void CCurveModel::limitPixelDelta(int& dx, int& dy) const {
    for (int i = 1; i < count_; ++i) {
        if (!selected_[i]) continue;
        CPos target(points_[i].x + dx, points_[i].y + dy);
        if (constraints_ & kKeepXOrder) target.x = constrainX(i, target.x);
        if (constraints_ & kKeepYOrder) target.y = constrainY(i, target.y);
        // Stops the group at the plot edges, as the clamp to 0 and 1 does for values.
        target = clampToLimits(target);
        dx = limitTowardsZero(dx, target.x - points_[i].x);
        dy = limitTowardsZero(dy, target.y - points_[i].y);
    }
}

void CCurveModel::moveSelectedValues(float dvx, float dvy) {
    // The ends cannot move sideways. If one is selected the whole group moves only vertically, or
    // its shape would change.
    if (selected_[0] || selected_[count_ - 1]) dvx = 0.0f;
    limitValueDelta(dvx, dvy);
    if (dvx == 0.0f && dvy == 0.0f) return;  // nothing the group may do
    for (int i = 1; i < count_; ++i) {
        if (selected_[i]) moveValue(i, dvx, dvy);
    }
}

void CCurveModel::moveSelectedPoints(int index, int x, int y) {
    if (!validIndex(index)) return;
    // The delta is measured from where the point really is, so a group that was held back catches
    // up with the pointer once there is room.
    int dx = x - points_[index].x;
    int dy = y - points_[index].y;
    if (selected_[0] || selected_[count_ - 1]) dx = 0;
    limitPixelDelta(dx, dy);
    for (int i = 1; i < count_; ++i) {
        if (selected_[i]) movePoint(i, dx, dy);
    }
}

void CCurveModel::selectInRect(int left, int top, int right, int bottom) {
    // Points outside the rectangle are deselected, so this replaces the earlier selection. The
    // edges count as inside.
    for (int i = 1; i < count_; ++i) {
        const CPos p = points_[i];
        selected_[i] = (left <= p.x && p.x <= right && top <= p.y && p.y <= bottom) ? 1 : 0;
    }
}

// --- records -----------------------------------------------------------------

void CCurveModel::setValues(const float* xs, const float* ys, int n) {
    if (!xs || !ys) return;
    // Counts come from stored programs: keep them inside what the line holds.
    n = std::clamp(n, 2, maxPoints_);
    // Both arrays must hold at least two entries even if the given count is 0, because of the
    // clamp above.
    count_ = n;
    // Only the range is enforced here, not the order or the pinned ends.
    for (int i = 0; i < n; ++i) {
        xs_[i] = clampUnit(xs[i]);
        ys_[i] = clampUnit(ys[i]);
        storePixel(i, pixelOf(xs_[i], ys_[i]));
    }
    // The old flags would otherwise mark unrelated points of the new curve.
    clearSelection();
}

int CCurveModel::getValues(float* xs, float* ys) const {
    // Either array may be null to skip it. One that is given needs room for count_ entries.
    if (xs) std::copy(xs_.begin(), xs_.begin() + count_, xs);
    if (ys) std::copy(ys_.begin(), ys_.begin() + count_, ys);
    return count_;
}

void CCurveModel::getValue(int index, float& vx, float& vy) const {
    if (!validIndex(index)) {
        vx = vy = 0.0f;
        return;
    }
    vx = xs_[index];
    vy = ys_[index];
}
