// value_readout.cpp: CValueReadout.
#include "editor/displays/value_readout.h"

#include <algorithm>
#include <cstring>

#include "editor/displays/display_layout.h"
#include "gui/painter.h"

namespace {

using display_layout::normalised;
using display_layout::textLeft;

// Without a drawing context the width counts as 0, so drawWithUnit then places the value as if the
// unit took no room.
int widthOf(CPainter& p, const char* text) {
    return p.context() ? p.context()->textExtent(text).width : 0;
}

// Air between a value and its unit.
constexpr int kUnitAir = 2;

}  // namespace

CValueReadout::CValueReadout(const CBounds& area, int width, int height, int placement,
                             CRgb textColour, CRgb backgroundColour)
    : CWidget(area),
      area_(area),
      centre_((area.right - area.left) / 2 + area.left, (area.bottom - area.top) / 2 + area.top),
      backgroundColour_(backgroundColour),
      textColour_(textColour),
      defaultWidth_(width),
      defaultHeight_(height),
      placement_(placement) {
    setFont(3, 9);
    setAlign(1);
}

// The same text goes to each of the first n lines. setText sizes unitBounds_ from these strings,
// so set the units before the text; otherwise the boxes still fit the former units.
void CValueReadout::setUnits(const char* text, int n) {
    n = std::clamp(n, 0, kMaxLines);
    for (int i = 0; i < n; ++i) {
        std::strncpy(units_[i], text ? text : "", kUnitLength - 1);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set by hand.
        units_[i][kUnitLength - 1] = '\0';
    }
    for (int i = n; i < kMaxLines; ++i) units_[i][0] = '\0';
    unitCount_ = n;
    showUnits_ = true;
}

CBounds CValueReadout::place(int x, int y, int w, int h) const {
    if (placement_ == 1) {
        int cx = x;
        // The box is centred on the point but pushed back inside the area's sides. With an area
        // from 0 to 200 and w = 60, a point at x = 10 gets cx = 30 and a box from 0 to 60.
        if (cx < area_.left + w / 2) {
            cx = area_.left + w / 2;
        } else if (cx > area_.right - w / 2) {
            cx = area_.right - w / 2;
        }
        // The centre goes one and a half heights above the point, or two and a half below it. With
        // h = 14, area top 0 and y = 20, cy is -1, less than 7, so 56 is added and the box spans
        // 48 to 62.
        int cy = y + static_cast<int>(-1.5f * static_cast<float>(h));
        if (cy < area_.top + h / 2) cy += 4 * h;  // no room above: below the point
        return normalised(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
    }
    // Beside the point, towards the area's centre.
    const bool leftHalf = x <= centre_.x;
    // A point exactly on the centre counts as left and upper. With the centre at (100, 100), a
    // point at (150, 30) and a 60 by 14 box, the result is (90, 45, 150, 59).
    const bool upperHalf = y <= centre_.y;
    if (leftHalf && upperHalf) return normalised(x + 15, y + 15, x + 15 + w, y + 15 + h);
    if (!leftHalf && upperHalf) return normalised(x - w, y + 15, x, y + 15 + h);
    if (leftHalf) return normalised(x + 5, y - 5 - h, x + 5 + w, y - 5);
    return normalised(x - 5 - w, y - 5 - h, x - 5, y - 5);
}

void CValueReadout::setText(const char* text, int x, int y, int width, int height, int placement) {
    // A placement other than -1 stays in force for later calls too.
    if (placement != -1) placement_ = placement;
    int w = defaultWidth_;
    int h = defaultHeight_;
    // A negative width selects both default sizes, and height is then ignored.
    if (width >= 0) {
        w = width;
        h = height;
    }
    box_ = place(x, y, w, h);

    lineCount_ = 0;
    const char* s = text ? text : "";
    // Null or empty text still yields one empty line. Lines beyond kMaxLines are dropped, and an
    // overlong line is cut while s still moves on to the next newline.
    while (lineCount_ < kMaxLines) {
        const char* end = std::strchr(s, '\n');
        const size_t length = end ? static_cast<size_t>(end - s) : std::strlen(s);
        const size_t kept = std::min(length, static_cast<size_t>(kLineLength - 1));
        std::memcpy(lines_[lineCount_], s, kept);
        lines_[lineCount_][kept] = '\0';
        ++lineCount_;
        if (!end) break;
        s = end + 1;
    }

    const float lineHeight = static_cast<float>(fontSize_) * 1.2f;
    for (int i = 0; i < kMaxLines; ++i) {
        // Each edge is computed from the line number, so rounding does not add up and one line's
        // bottom is the next one's top. Font size 9 gives a height of 10.8 and tops at 1, 11 and
        // 22 below the box top.
        const int top = box_.top + static_cast<int>(static_cast<float>(i) * lineHeight) + 1;
        const int bottom = box_.top + static_cast<int>(static_cast<float>(i + 1) * lineHeight) + 1;
        lineBounds_[i] = CBounds(box_.left, top, box_.right, bottom);
        // No painter is at hand here, so the width is estimated at 0.8 of the font size per
        // character: two characters at size 9 give 14 pixels.
        const int unitWidth = static_cast<int>(static_cast<float>(std::strlen(units_[i])) *
                                               static_cast<float>(fontSize_) * 0.8f);
        unitBounds_[i] = CBounds(box_.right - unitWidth, top, box_.right, bottom);
    }
}

void CValueReadout::draw(CPainter& p) {
    p.setPaintColour(backgroundColour_);
    p.paintBox(box_);
    p.selectFont(fontId_, fontSize_);
    p.setTextColour(textColour_);
    p.setLineColour(textColour_);
    p.setLineStyle(0);
    p.setLineWidth(1);
    for (int i = 0; i < lineCount_; ++i) {
        if (showUnits_ && i < unitCount_ && units_[i][0]) {
            drawWithUnit(p, i);
        } else {
            drawLine(p, i);
        }
    }
    if (showUnits_) {
        // The loop runs to unitCount_, not lineCount_, so a unit is drawn even beside a line
        // without text.
        for (int i = 0; i < unitCount_; ++i) p.drawText(units_[i], unitBounds_[i], false, align_);
    }
    p.outlineBox(box_);
}

void CValueReadout::drawWithUnit(CPainter& p, int i) {
    // The line's last word is its value: it goes right-aligned against the
    // unit, a little apart from it, so values line up and never run into
    // their unit whatever the blanks before them.
    const char* line = lines_[i];
    size_t end = std::strlen(line);
    while (end > 0 && line[end - 1] == ' ') --end;
    // A line "Gain  -12.0 " splits into the head "Gain  " and the value "-12.0". Without an inner
    // blank the whole text is the value and the head is empty.
    size_t start = end;
    while (start > 0 && line[start - 1] != ' ') --start;
    char head[kLineLength];
    char value[kLineLength];
    std::memcpy(head, line, start);
    head[start] = '\0';
    std::memcpy(value, line + start, end - start);
    value[end - start] = '\0';
    const CBounds& u = unitBounds_[i];
    // The unit's real left edge counts, not its estimated box. A 10 pixel unit centred in a box
    // from 80 to 94 starts at 82, so the value ends at 80.
    const int unitLeft = textLeft(u, widthOf(p, units_[i]), align_);
    const CBounds& b = lineBounds_[i];
    valueBounds_[i] = CBounds(b.left, b.top, unitLeft - kUnitAir, b.bottom);
    p.drawText(head, b, false, align_);
    p.drawText(value, valueBounds_[i], false, 2);
}

void CValueReadout::drawLine(CPainter& p, int i) {
    if (align_ != 1) {
        p.drawText(lines_[i], lineBounds_[i], false, align_);
        return;
    }
    // Centred: the blanks that pad a number to its width do not count, so
    // " 9.0 dB" sits in the middle of its box as "-12.0 dB" does.
    const char* line = lines_[i];
    // For a line of blanks start reaches end, and an empty text is drawn.
    size_t start = 0;
    size_t end = std::strlen(line);
    while (start < end && line[start] == ' ') ++start;
    while (end > start && line[end - 1] == ' ') --end;
    char text[kLineLength];
    std::memcpy(text, line + start, end - start);
    text[end - start] = '\0';
    p.drawText(text, lineBounds_[i], false, 1);
}
