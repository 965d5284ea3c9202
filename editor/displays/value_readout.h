// value_readout.h: CValueReadout, the small box that follows a dragged handle
// and shows up to six lines of text, with an optional column of unit texts at
// its right edge.
//
// Interface summary:
//   CValueReadout(area, width, height, placement, textColour, backgroundColour)
//       area: where the box must stay (the plot); width x height: the default
//       box size; placement 0 = beside the point, away from the area's centre,
//       1 = centred above the point (below it near the area's top).
//       Font 3 ("Arial") at size 9, centred text.
//   setFont(id, size), setAlign(0 left | 1 centre | 2 right)
//   setUnits(text, n)   the unit text for the first n lines (n <= 6), shown
//   setText(text, x, y, width = -1, height = -1, placement = -1)
//       places the box for the point (x, y) and cuts text at line feeds;
//       width < 0 keeps the default size, placement -1 the stored one
//   draw(painter)       fill, lines, units, frame; with a unit column, a
//                       line's last word (its value) is right-aligned a
//                       little left of its unit; centred lines are centred
//                       without their padding blanks
//   valueBounds(i)      where line i's value went in the last draw
//   box(), lineCount(), line(i), lineBounds(i), unitBounds(i)
#pragma once

#include "gui/colour.h"
#include "gui/widget.h"

class CPainter;

class CValueReadout : public CWidget {
public:
    static constexpr int kMaxLines = 6;
    static constexpr int kLineLength = 32;  // characters with the terminating zero
    static constexpr int kUnitLength = 8;

    CValueReadout(const CBounds& area, int width, int height, int placement, CRgb textColour,
                  CRgb backgroundColour);

    void setFont(int id, int size) {
        fontId_ = id;
        fontSize_ = size;
    }
    void setAlign(int align) { align_ = align; }
    void setUnits(const char* text, int n);
    void setText(const char* text, int x, int y, int width = -1, int height = -1,
                 int placement = -1);
    void draw(CPainter& p) override;

    const CBounds& box() const { return box_; }
    const CBounds& area() const { return area_; }
    int lineCount() const { return lineCount_; }
    const char* line(int i) const { return lines_[i]; }
    const CBounds& lineBounds(int i) const { return lineBounds_[i]; }
    const CBounds& unitBounds(int i) const { return unitBounds_[i]; }
    const CBounds& valueBounds(int i) const { return valueBounds_[i]; }
    int placement() const { return placement_; }
    int defaultWidth() const { return defaultWidth_; }
    int defaultHeight() const { return defaultHeight_; }

private:
    CBounds place(int x, int y, int w, int h) const;
    void drawWithUnit(CPainter& p, int i);
    void drawLine(CPainter& p, int i);

    CBounds lineBounds_[kMaxLines];
    CBounds unitBounds_[kMaxLines];
    CBounds valueBounds_[kMaxLines];
    CBounds box_;
    CBounds area_;
    CPos centre_;
    CRgb backgroundColour_;
    CRgb textColour_;
    int align_ = 1;
    int fontId_ = 3;
    int fontSize_ = 9;
    int lineCount_ = 0;
    int defaultWidth_;
    int defaultHeight_;
    int placement_;
    char lines_[kMaxLines][kLineLength] = {};
    char units_[kMaxLines][kUnitLength] = {};
    int unitCount_ = 0;
    bool showUnits_ = false;
};
