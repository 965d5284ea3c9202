// handle_line.cpp: CHandleLine.
//
// Contents: construction, drawing, insert / move / remove, selection, hit
// tests (handles, segments), point access.
#include "editor/displays/handle_line.h"

#include <algorithm>
#include <cstdlib>

#include "gui/painter.h"

namespace {

// Points closer than this (in either direction) leave no line visible
// between their handles.
constexpr int kCrowdedSpacing = 10;

}  // namespace

CHandleLine::CHandleLine(const CBounds& bounds, int maxPoints, int constraints, CRgb lineColour,
                         CRgb handleColour, CRgb selectedColour)
    : lineColour_(lineColour),
      handleColour_(handleColour),
      selectedColour_(selectedColour),
      bounds_(bounds),
      maxPoints_(std::max(2, maxPoints)) {
    (void)constraints;  // the curve model's business
    // For bounds (0, 0, 100, 60) this gives limits (5, 5, 94, 54). clampToLimits accepts both
    // ends, so x = 94 is a valid point position.
    const int l = bounds.left + 5;
    const int r = bounds.right - 6;
    const int t = bounds.top + 5;
    const int b = bounds.bottom - 6;
    // Bounds narrower than 11 pixels would put r left of l: a width of 8 gives l = 5 and r = 2.
    // Sorting the corners keeps the low end first, which std::clamp requires.
    limits_ = CBounds(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
    // The three vectors get their full size here and are not resized later; count_ says how many
    // leading entries are in use. maxPoints_ is at least 2, so the two starting points fit.
    points_.assign(static_cast<size_t>(maxPoints_), CPos());
    hitBoxes_.assign(static_cast<size_t>(maxPoints_), CBounds());
    selected_.assign(static_cast<size_t>(maxPoints_), 0);
    count_ = 2;
    points_[0] = CPos(limits_.left, limits_.bottom);
    points_[1] = CPos(limits_.right, limits_.top);
    rebuildHitBoxes();
}

CHandleLine::~CHandleLine() = default;

CPos CHandleLine::clampToLimits(CPos p) const {
    return CPos(std::clamp(p.x, limits_.left, limits_.right),
                std::clamp(p.y, limits_.top, limits_.bottom));
}

// Hit boxes are derived from points_, and both draw and hitTest read them instead of the points.
// Code that shifts or replaces several points must call this afterwards; a change to one point may
// refresh just its own box.
void CHandleLine::rebuildHitBoxes() {
    for (int i = 0; i < count_; ++i) hitBoxes_[i] = boxAround(points_[i]);
}

CBounds CHandleLine::hitBox(int index) const {
    return validIndex(index) ? hitBoxes_[index] : CBounds();
}

void CHandleLine::draw(CPainter& p) {
    p.setLineWidth(lineWidth_);
    p.setLineColour(lineColour_);
    p.drawPolyline(points_.data(), count_);
    p.setLineWidth(1);
    if (!showHandles_) return;
    for (int i = 0; i < count_; ++i) {
        p.setPaintColour(selected_[i] ? selectedColour_ : handleColour_);
        p.paintBox(hitBoxes_[i]);
        p.setPixel(points_[i], lineColour_);
    }
    // Where two handles crowd each other they would hide the line between
    // them: that part is drawn again, thin, over them.
    p.setLineColour(lineColour_);
    // Handles are 7 pixels wide, so close neighbours cover the line between them. Points 6 apart
    // in x and 9 in y have a larger distance of 9 and are joined again; at 10 in either direction
    // the pair is skipped.
    for (int i = 0; i + 1 < count_; ++i) {
        const CPos a = points_[i];
        const CPos b = points_[i + 1];
        if (std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) >= kCrowdedSpacing) continue;
        p.moveTo(a);
        p.lineTo(b);
    }
}

// The selection flags move with their points, so a selection survives an
// insert or a delete elsewhere on the line.
void CHandleLine::insertPoint(int index, int x, int y) {
    if (count_ >= maxPoints_ || index < 0 || index > count_) return;
    // Copying runs from the end downwards so that no entry is overwritten before it has moved.
    // With four points and index 2, entry 3 goes to 4, then 2 to 3. An index equal to count_ moves
    // nothing and appends.
    for (int i = count_; i > index; --i) {
        points_[i] = points_[i - 1];
        selected_[i] = selected_[i - 1];
    }
    points_[index] = clampToLimits(CPos(x, y));
    selected_[index] = 1;
    ++count_;
    rebuildHitBoxes();
}

void CHandleLine::movePoint(int index, int dx, int dy) {
    if (!validIndex(index)) return;
    // The clamp acts on the result, so movement beyond the edge is lost: with a right limit of 94,
    // a point at 94 moved by +10 and then by -10 ends at 84.
    points_[index] = clampToLimits(CPos(points_[index].x + dx, points_[index].y + dy));
    hitBoxes_[index] = boxAround(points_[index]);
}

void CHandleLine::removePoint(int index) {
    if (count_ <= 2 || !validIndex(index)) return;
    for (int i = index; i < count_ - 1; ++i) {
        points_[i] = points_[i + 1];
        selected_[i] = selected_[i + 1];
    }
    --count_;
    // The slot just freed still holds the old last point's flag. Clearing it keeps the flags past
    // count_ at zero, which setPoint relies on: it can append a point there without touching the
    // flag.
    selected_[count_] = 0;
    rebuildHitBoxes();
}

void CHandleLine::select(int index) {
    if (validIndex(index)) selected_[index] = 1;
}

void CHandleLine::deselect(int index) {
    if (index >= 0 && index < maxPoints_) selected_[index] = 0;
}

void CHandleLine::clearSelection() { std::fill(selected_.begin(), selected_.end(), 0); }

bool CHandleLine::isSelected(int index) const { return validIndex(index) && selected_[index]; }

int CHandleLine::selectedCount() const {
    int n = 0;
    for (int i = 0; i < count_; ++i) n += selected_[i] ? 1 : 0;
    return n;
}

// Segments are tried from the first point on, and the first match wins. The result is the index
// insertPoint needs to put a new point between the segment's two ends.
int CHandleLine::findSegment(int x, int y, int tolerance) {
    for (int s = 0; s + 1 < count_; ++s) {
        const CPos a = points_[s];
        const CPos b = points_[s + 1];
        const int dx = b.x - a.x;
        const int dy = b.y - a.y;
        if (dx == 0 || dy == 0) continue;  // level or upright segments are never hit
        // The longer extent drives the interpolation, so the divisor is not zero and the error is
        // measured across the shorter one. From (10, 50) to (50, 30), x = 30 gives 50 + 20 * -20 /
        // 40 = 40; a click at y = 43 is 3 away and hits with tolerance 4, but not with 3.
        if (std::abs(dx) > std::abs(dy)) {
            if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
            if (std::abs(a.y + (x - a.x) * dy / dx - y) < tolerance) return s + 1;
        } else {
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
            if (std::abs(a.x + (y - a.y) * dx / dy - x) < tolerance) return s + 1;
        }
    }
    return -1;
}

int CHandleLine::hitTest(int x, int y) {
    // draw paints handles in index order, so a later one lies over an earlier one; searching
    // backwards picks the handle the user sees on top.
    for (int k = count_ - 1; k >= 0; --k) {
        const CBounds b = hitBoxes_[k];
        if (CBounds(b.left - 4, b.top - 4, b.right + 4, b.bottom + 4).contains(CPos(x, y))) {
            return k;
        }
    }
    return -1;
}

void CHandleLine::setPoint(int index, int x, int y) {
    // At most one point past the end, so no point in between stays undefined.
    if (index < 0 || index >= maxPoints_ || index > count_) return;
    if (index >= count_) count_ = index + 1;
    points_[index] = clampToLimits(CPos(x, y));
    hitBoxes_[index] = boxAround(points_[index]);
}

CPos CHandleLine::getPoint(int index) { return validIndex(index) ? points_[index] : CPos(); }

int CHandleLine::getPoints(CPos* out, int* outCount) {
    // The caller's array needs room for count_ points; maxPoints() entries are enough in every
    // case.
    if (out) std::copy(points_.begin(), points_.begin() + count_, out);
    if (outCount) *outCount = count_;
    return count_;
}

void CHandleLine::setPoints(const CPos* points, int n) {
    if (!points || n < 2 || n > maxPoints_) return;
    // These points are stored without clamping, unlike in setPoint, so they should already lie
    // inside limits_. Flags of the first n entries stay as they were, by index.
    std::copy(points, points + n, points_.begin());
    count_ = n;
    std::fill(selected_.begin() + n, selected_.end(), 0);
    rebuildHitBoxes();
}
