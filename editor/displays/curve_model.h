// curve_model.h: CCurveModel, a band characteristic being edited: a handle
// line whose every pixel point also carries its normalised value pair (input
// level x, output level y, 0.0 to 1.0), with the end points pinned to the left
// and right edges, the points kept in increasing order, and group moves.
//
// Interface summary (beside CHandleLine's):
//   CCurveModel(bounds, maxPoints, constraints, lineColour, handleColour, selectedColour)
//       constraints bit 0: x increasing, bit 1: y increasing (the display passes 3);
//       values (0, 0) and (1, 1)
//   insertPoint(index, x, y)      pixels; the new point also obeys the order
//   removePoint(index)            inner points only
//   setPoint(index, x, y)         pixels; pinned ends, order, limits
//   movePoint(index, dx, dy)      pixels; limits only
//   setValue(index, vx, vy)       normalised; pinned ends, order, [0, 1]
//   moveValue(index, dvx, dvy)
//   moveSelectedValues(dvx, dvy)  rigid group move in values
//   moveSelectedPoints(index, x, y)   rigid group move so that point index goes
//                                 to (x, y) as far as every selected point allows
//   selectInRect(l, t, r, b)      points 1 .. count - 1
//   setValues(xs, ys, n)          as stored, n clamped to 2 .. maxPoints, values
//                                 that are not numbers or outside [0, 1] clamped
//   getValues(xs, ys) -> count, getValue(index, vx, vy)
//
// Pixels and values: x pixel limits.left .. limits.right is 0.0 .. 1.0, y pixel
// limits.bottom .. limits.top is 0.0 .. 1.0; a value's pixel is the nearest one.
// Group moves never reverse the direction the mouse moved: the common delta
// shrinks towards zero and stops there.
#pragma once

#include <vector>

#include "dsp/value_scale.h"
#include "editor/displays/handle_line.h"

class CCurveModel : public CHandleLine {
public:
    enum : int { kKeepXOrder = 1, kKeepYOrder = 2 };
    static constexpr float kValueGap = 0.01f;  // least step between neighbours, in values
    static constexpr int kPixelGap = 2;        // the same in pixels

    CCurveModel(const CBounds& bounds, int maxPoints, int constraints, CRgb lineColour,
                CRgb handleColour, CRgb selectedColour);
    ~CCurveModel() override;

    void insertPoint(int index, int x, int y) override;
    void movePoint(int index, int dx, int dy) override;
    void removePoint(int index) override;
    void setPoint(int index, int x, int y) override;

    void setValue(int index, float vx, float vy);
    void moveValue(int index, float dvx, float dvy);
    void moveSelectedValues(float dvx, float dvy);
    void moveSelectedPoints(int index, int x, int y);
    void selectInRect(int left, int top, int right, int bottom);
    void setValues(const float* xs, const float* ys, int n);
    int getValues(float* xs, float* ys) const;
    void getValue(int index, float& vx, float& vy) const;

    int constraints() const { return constraints_; }
    const dsp::CValueScale& xScale() const { return *xScale_; }
    const dsp::CValueScale& yScale() const { return *yScale_; }

protected:
    int constrainX(int index, int x) const;
    int constrainY(int index, int y) const;
    float constrainValueX(int index, float vx) const;
    float constrainValueY(int index, float vy) const;
    void limitPixelDelta(int& dx, int& dy) const;
    void limitValueDelta(float& dvx, float& dvy) const;
    // The pixel of a value pair, clamped into limits.
    CPos pixelOf(float vx, float vy) const;
    void storePixel(int index, CPos p);

    dsp::CValueScale* yScale_;
    dsp::CValueScale* xScale_;
    std::vector<float> xs_;
    std::vector<float> ys_;
    int constraints_;
};
