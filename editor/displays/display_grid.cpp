// display_grid.cpp: CDisplayGrid.
#include "editor/displays/display_grid.h"

#include "gui/painter.h"

CDisplayGrid::CDisplayGrid(const CBounds& bounds, int xCount, int yCount, const int* xPositions,
                           const int* yPositions, CRgb colour)
    : CWidget(bounds), plotBounds_(bounds), colour_(colour) {
    setTicks(xCount, yCount, xPositions, yPositions);
}

// Both lists are emptied first, so a null array or a count of zero or less also removes that
// direction's old lines.
void CDisplayGrid::setTicks(int xCount, int yCount, const int* xPositions, const int* yPositions) {
    xPositions_.clear();
    yPositions_.clear();
    if (xPositions && xCount > 0) xPositions_.assign(xPositions, xPositions + xCount);
    if (yPositions && yCount > 0) yPositions_.assign(yPositions, yPositions + yCount);
}

// Positions are drawn as they stand, with no plot origin added and no check against plotBounds_,
// so the caller must pass them in the same coordinates as the plot rectangle.
void CDisplayGrid::paint(CPainter& p) {
    p.setLineColour(colour_);
    for (int y : yPositions_) {
        p.moveTo(CPos(plotBounds_.left, y));
        p.lineTo(CPos(plotBounds_.right, y));
    }
    for (int x : xPositions_) {
        p.moveTo(CPos(x, plotBounds_.top));
        p.lineTo(CPos(x, plotBounds_.bottom));
    }
    p.outlineBox(plotBounds_);
}
