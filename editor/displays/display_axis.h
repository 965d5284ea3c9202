// display_axis.h: CDisplayAxis, one scale strip of a graphic display: tick
// marks, numeric labels and an optional unit text, and the pixel position of
// every tick so the display's grid can draw lines at the labelled ones.
//
// Interface summary:
//   CDisplayAxis(bounds, min, max, picture = nullptr)  horizontal (orientation 2),
//       linear, minor ticks on and labelled, Small Fonts 9, laid out over
//       bounds.left + 5 .. bounds.right - 5
//   setRange(min, max)            re-lays out; call update() to regenerate ticks
//   setOrientation(2|3|4|5)       2/3 horizontal (ticks down/up), 4/5 vertical
//   setLogarithmic(on), setLogBase(2|10)   octave ticks
//   setLevelScale(on)             fixed dB ticks placed linearly in amplitude
//   setMinorTicks(on), setLabelMinorTicks(on), setUnit(text), setUnitText(text, x, y)
//   setFont(id, size), setTickLengths(minor, major), setBackgroundColour,
//   setTextColour, layout(from, to)
//   update()                      generate the ticks and place them
//   drawAt(painter, x, y)         draw the strip with its top-left corner at (x, y)
//   tickCount(), majorCount(), majorPositions(), positions(), values(), isMajor(i)
//   pixelOf(value)                where a value lies, by the same rule as the ticks
//
// Ticks: at most kMaxTicks. Degenerate ranges (empty, reversed, not finite,
// logarithmic limits of different signs) give no ticks rather than a loop or a
// division by zero. Label boxes are as wide as their text (at least the
// classic 24 / 12 pixels), so a label such as "-10" keeps its minus sign.
// Labels never collide: a label that would come closer than a blank to a
// label already placed (the end labels first) or to the unit text is left
// out, its tick stays. A vertical strip too narrow for a full major tick, a
// pixel of air and its widest label draws its major ticks that much shorter.
#pragma once

#include <string>

#include "gui/colour.h"
#include "gui/widget.h"

class CPainter;
class CPicture;

class CDisplayAxis : public CWidget {
public:
    static constexpr int kMaxTicks = 64;

    enum : int {
        kHorizontalDown = 2,  // ticks hang from the top edge, labels below them
        kHorizontalUp = 3,    // ticks rise from the bottom edge, labels at the top
        kVerticalRight = 4,   // ticks point right from the left edge, labels right of them
        kVerticalLeft = 5,    // ticks point left from the right edge, labels at the left
    };

    CDisplayAxis(const CBounds& bounds, float min, float max, CPicture* picture = nullptr);
    ~CDisplayAxis() override;

    virtual void setRange(float min, float max);
    virtual void setBackgroundColour(CRgb colour) { backgroundColour_ = colour; }
    virtual void setOrientation(int orientation);
    virtual void setFont(int id, int size);
    virtual void setUnitText(const char* text, int x, int y);
    virtual void setUnit(const char* text);
    virtual void setTickLengths(int minor, int major);
    virtual void layout(int from, int to);
    virtual void setLabelMinorTicks(bool on);
    virtual void setMinorTicks(bool on);
    virtual void setLogarithmic(bool on);
    virtual void setLevelScale(bool on);
    virtual void setLogBase(int base) { logBase_ = base == 2 ? 2 : 10; }
    virtual void setVerticalLabelOffset(float factor);
    virtual void setHorizontalLabelOffset(float factor);
    virtual void drawAt(CPainter& p, int x, int y);
    // Regenerates the ticks and their positions (the widget's update is not
    // used: an axis is painted by its owner).
    virtual void update();
    using CWidget::update;

    void setTextColour(CRgb colour) { textColour_ = colour; }

    // Pixel position of a value along the strip (relative to its left or top
    // edge), by the rule the ticks are placed with.
    int pixelOf(float value) const;

    int tickCount() const { return tickCount_; }
    int majorCount() const { return majorCount_; }
    const int* majorPositions() const { return majorPositions_; }
    const int* positions() const { return positions_; }
    const float* values() const { return values_; }
    bool isMajor(int i) const { return i >= 0 && i < tickCount_ && major_[i] != 0; }
    bool isLabelled(int i) const;
    int orientation() const { return orientation_; }
    int start() const { return start_; }
    int fontId() const { return fontId_; }
    int fontSize() const { return fontSize_; }
    int majorLength() const { return majorLength_; }
    int minorLength() const { return minorLength_; }
    int verticalOffset() const { return verticalOffset_; }
    int horizontalOffset() const { return horizontalOffset_; }
    const CBounds& stripBounds() const { return stripBounds_; }
    const CBounds& lineBounds() const { return lineBounds_; }
    float scale() const { return scale_; }
    const std::string& unitText() const { return unitText_; }

    // The box a label of textWidth pixels gets at tick position pos, drawing
    // origin (x, y): centred under the tick (horizontal) or right-aligned
    // before the strip's right edge (vertical). Exposed for the tests.
    CBounds labelBox(int pos, int x, int y, int textWidth) const;

    // Of the last drawAt: whether tick i's label was drawn, the rectangle its
    // text took (drawing coordinates), the length major ticks were drawn with.
    bool labelShown(int i) const { return i >= 0 && i < tickCount_ && labelShown_[i]; }
    const CBounds& labelTextBounds(int i) const { return labelText_[i < 0 ? 0 : i]; }
    int drawnMajorLength() const { return drawnMajorLength_; }

protected:
    virtual bool makeLinearTicks();
    virtual bool makeOctaveTicks();
    virtual bool makeLevelTicks();
    virtual void placeTicks();
    virtual void drawHorizontal(CPainter& p, int x, int y);
    virtual void drawVertical(CPainter& p, int x, int y);
    virtual void setHorizontalLine(int from, int to);
    virtual void setVerticalLine(int from, int to);

    // Appends one tick; false when the arrays are full.
    bool addTick(float value, bool isMajor);
    // Fills labelText_ and labelShown_ for a drawing at (x, y); widths[i] is
    // the text width of tick i's label (vertical labels share the widest).
    void placeLabels(int x, int y, const int* widths, const CBounds* unit, int gap);
    bool isHorizontal() const { return (orientation_ & 2) != 0; }

    CPicture* picture_;
    CBounds stripBounds_;
    CBounds lineBounds_;
    int fontId_ = 5;
    float min_;
    float max_;
    float scale_ = 0.0f;
    float logMin_ = 0.0f;
    float logMax_ = 0.0f;
    float values_[kMaxTicks] = {};
    float verticalFactor_ = 1.2f;
    float horizontalFactor_ = 1.4f;
    std::string unitText_;
    int positions_[kMaxTicks] = {};
    int majorPositions_[kMaxTicks] = {};
    int tickCount_ = 0;
    int majorCount_ = 0;
    int major_[kMaxTicks] = {};
    int majorLength_ = 9;
    int minorLength_ = 4;
    int start_ = 0;
    int span_ = 0;
    int logBase_ = 10;
    int orientation_ = kHorizontalDown;
    int fontSize_ = 9;
    int verticalOffset_ = 0;
    int horizontalOffset_ = 12;
    int from_ = 0;
    int to_ = 0;
    CRgb backgroundColour_{0, 0, 0};
    CRgb textColour_{255, 255, 255};
    int flags_ = 0x65;
    int logarithmic_ = 0;
    int levelScale_ = 0;
    int hasUnit_ = 0;
    int laidOut_ = 0;
    int unitX_ = 0;
    int unitY_ = 0;
    CBounds labelText_[kMaxTicks];
    bool labelShown_[kMaxTicks] = {};
    int drawnMajorLength_ = 9;
    enum class Generator { Linear, Octave, Level } generator_ = Generator::Linear;
};
