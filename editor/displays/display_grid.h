// display_grid.h: CDisplayGrid, the grid lines of a plot at the major tick
// positions of its two axes, and a frame around the plot.
//
// Interface summary:
//   CDisplayGrid(plotBounds, xCount, yCount, xPositions, yPositions, colour)
//   setTicks(xCount, yCount, xPositions, yPositions)   copies the positions
//   setColour(colour)
//   paint(painter)      rows, then columns, then the frame (outlineBox of the plot)
// The owner paints it; it is never added to a panel. Negative counts or null
// position arrays count as no lines.
#pragma once

#include <vector>

#include "gui/colour.h"
#include "gui/widget.h"

class CPainter;

class CDisplayGrid : public CWidget {
public:
    CDisplayGrid(const CBounds& bounds, int xCount, int yCount, const int* xPositions,
                 const int* yPositions, CRgb colour);

    void setTicks(int xCount, int yCount, const int* xPositions, const int* yPositions);
    void setColour(CRgb colour) { colour_ = colour; }
    void paint(CPainter& p);

    const CBounds& plotBounds() const { return plotBounds_; }
    CRgb colour() const { return colour_; }
    int xCount() const { return static_cast<int>(xPositions_.size()); }
    int yCount() const { return static_cast<int>(yPositions_.size()); }
    const std::vector<int>& xPositions() const { return xPositions_; }
    const std::vector<int>& yPositions() const { return yPositions_; }

private:
    CBounds plotBounds_;
    CRgb colour_;
    std::vector<int> yPositions_;
    std::vector<int> xPositions_;
};
