// handle_line.h: CHandleLine, a polyline of up to maxPoints pixel points with
// a square handle and a selection flag per point: drawing, hit tests of
// handles and segments, insert, move and remove.
//
// Interface summary:
//   CHandleLine(bounds, maxPoints, constraints, lineColour, handleColour, selectedColour)
//       two points: (limits.left, limits.bottom) and (limits.right, limits.top)
//   draw(painter)                   line; handles when showHandles
//   insertPoint(index, x, y)        only below maxPoints; the new point is selected
//   movePoint(index, dx, dy)        clamped into limits
//   removePoint(index)              keeps at least two points
//   select(i), deselect(i), clearSelection(), isSelected(i)
//   setShowHandles, setLineWidth, setLineColour, setHandleColour
//   findSegment(x, y, tolerance)    insertion index (segment + 1) or -1
//   hitTest(x, y)                   topmost point whose hit box widened by 4 holds (x, y)
//   getCount, setPoint, getPoint, getPoints, setPoints
//
// limits = (5, 5, width - 6, height - 6) of bounds: the last usable column and
// row lie one inside bounds' inset of 5, so that the point range meets the
// display axes' tick range pixel for pixel (the axes place 0 dB at
// start + span - 1).
//
// Selection flags travel with their points on insert and remove, so a group
// move after an insert or a delete still moves the points the user selected.
// Indices out of range are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/colour.h"
#include "gui/geometry.h"

class CPainter;

class CHandleLine {
public:
    CHandleLine(const CBounds& bounds, int maxPoints, int constraints, CRgb lineColour,
                CRgb handleColour, CRgb selectedColour);
    virtual ~CHandleLine();

    CHandleLine(const CHandleLine&) = delete;
    CHandleLine& operator=(const CHandleLine&) = delete;

    virtual void draw(CPainter& p);
    virtual void insertPoint(int index, int x, int y);
    virtual void movePoint(int index, int dx, int dy);
    virtual void removePoint(int index);
    virtual void select(int index);
    virtual void clearSelection();
    virtual void deselect(int index);
    virtual void setShowHandles(bool show) { showHandles_ = show ? 1 : 0; }
    virtual void setLineWidth(int width) { lineWidth_ = width; }
    virtual void setLineColour(CRgb colour) { lineColour_ = colour; }
    virtual void setHandleColour(CRgb colour) { handleColour_ = colour; }
    virtual int findSegment(int x, int y, int tolerance);
    virtual int hitTest(int x, int y);
    virtual int getCount() { return count_; }
    virtual void setPoint(int index, int x, int y);
    virtual CPos getPoint(int index);
    virtual int getPoints(CPos* out, int* outCount);
    virtual void setPoints(const CPos* points, int n);

    bool isSelected(int index) const;
    int selectedCount() const;
    bool showHandles() const { return showHandles_ != 0; }
    int lineWidth() const { return lineWidth_; }
    CRgb lineColour() const { return lineColour_; }
    CRgb handleColour() const { return handleColour_; }
    CRgb selectedColour() const { return selectedColour_; }
    int maxPoints() const { return maxPoints_; }
    const CBounds& limits() const { return limits_; }
    const CBounds& bounds() const { return bounds_; }
    CBounds hitBox(int index) const;
    const CPos* points() const { return points_.data(); }

    // The hit box of a point: (x - 3, y - 3, x + 4, y + 4).
    static CBounds boxAround(CPos p) { return CBounds(p.x - 3, p.y - 3, p.x + 4, p.y + 4); }

protected:
    CPos clampToLimits(CPos p) const;
    void rebuildHitBoxes();
    bool validIndex(int index) const { return index >= 0 && index < count_; }

    CRgb lineColour_;
    CRgb handleColour_;
    CRgb selectedColour_;
    CBounds bounds_;
    CBounds limits_;
    std::vector<CBounds> hitBoxes_;
    std::vector<CPos> points_;
    int lineWidth_ = 1;
    int maxPoints_;
    int count_ = 2;
    std::vector<uint8_t> selected_;
    uint8_t showHandles_ = 0;
};
